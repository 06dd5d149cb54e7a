// Picture and point files written and read by the portable side: BMP files
// and packed bitmaps over a table of fixtures and a mutated corpus, the
// placeable metafile header, and saving a display list's points.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics_host.h"
#include "dib.h"
#include "display_list.h"
#include "picture_filter.h"
#include "placeable_wmf.h"
#include "pointdata.h"
#include "safe_save.h"
#include "save_temporary.h"
#include "save_points.h"
#include "scratch_folder.h"
#include "test_heap.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// As the program's Win32 side installs it: the C library's rename refuses
// an existing target there.
int ReplaceWithMove(const char *from, const char *to) {
    // Gives 1 when the move succeeds and 0 when it fails, since MoveFileExA reports success with a
    // nonzero result; MOVEFILE_REPLACE_EXISTING lets the move overwrite a target that is already
    // there.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}
// The comma expression stores the hook during static initialisation, before any test runs; the
// bool exists only so the assignment has a place at namespace scope.
const bool kReplaceInstalled = (gGraphicsHost.replaceFile = ReplaceWithMove, true);
#endif

using Bytes = std::vector<unsigned char>;

// Every file of these tests lies in the program's own temporary folder.
std::string At(const char *name) { return ScratchPath(name); }

// Little-endian, low byte first: 0x1234 gives the bytes 0x34, 0x12. Only the low 16 bits of v are
// kept, which is how the core header gets its 16-bit width and height.
void Put16(Bytes &b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
// Little-endian, four bytes, low byte first, as every 32-bit BMP and info-header field is stored.
void Put32(Bytes &b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}

// A BMP as other programs write them: the file header (optional), a core or
// info header, the colour table, rows of a recognisable pattern.
struct BmpSpec {
    // When false, the 14-byte "BM" header is left out and the bytes begin with the core or info
    // header, as a packed bitmap in memory does.
    bool fileHeader = true;
    // Writes the 12-byte core header with 16-bit fields and 3-byte table entries in place of the
    // 40-byte info header with 4-byte entries.
    bool core = false;
    // A negative height stands for top-down rows; the number of rows written is its absolute
    // value.
    int32_t width = 3, height = 2;
    unsigned bits = 24;
    // Written only into the info header; the core header has no such field.
    uint32_t compression = 0;
    // 0 means a full table for depths up to 8 bits and none above; the value itself is also
    // written into the info header's count field.
    uint32_t clrUsed = 0;
    int64_t sizeImage = -1;  // -1: rows x stride
    // A negative value adds bytes past the computed rows: -4 writes four extra row bytes.
    int64_t cutRows = 0;     // bytes of rows left out at the end
    // Filler bytes of 0xEE go between the table and the rows. A negative value writes no filler
    // but moves the stated offset back into the headers.
    int64_t offsetDelta = 0; // added to the offset of the rows
    // Replaces only the header's size field; the fields that follow keep the 12- or 40-byte
    // layout.
    unsigned headerSize = 0; // 0: 12 or 40
};

// colors is the count of table entries actually written. For example, 4 bits with clrUsed 0 gives
// 16, 24 bits gives 0, and clrUsed 0x40000000 is capped at 256 while the header still states the
// full count. Each row is padded to whole 32-bit words: at 24 bits and width 3 that is (72 + 31) /
// 32 × 4 = 12 bytes, so 2 rows make 24 bytes. The image is capped at 64 KiB, so a 60000 × 60000
// picture still yields a small file.
Bytes MakeBmp(const BmpSpec &s) {
    Bytes header;
    // Tables of refused giant counts are never written out in full.
    uint32_t colors = std::min<uint32_t>(s.clrUsed ? s.clrUsed : (s.bits <= 8 ? 1u << s.bits : 0), 256);
    // The negation is done in 64 bits, so INT32_MIN gives 2^31 rows instead of overflowing.
    uint64_t rows = s.height < 0 ? -int64_t(s.height) : s.height;
    // Sizes of the refused giants are never written out in full.
    uint64_t image = std::min<uint64_t>((uint64_t(s.bits) * uint32_t(s.width) + 31) / 32 * 4 * rows, 1 << 16);
    if (s.core) {
        Put32(header, s.headerSize ? s.headerSize : 12);
        Put16(header, s.width);
        Put16(header, s.height);
        Put16(header, 1);
        Put16(header, s.bits);
        // Three bytes per core entry, with values i, i+1, i+2; the read test expects these same
        // bytes followed by a 0 in the widened 4-byte entries.
        for (uint32_t i = 0; i < colors; ++i) header.insert(header.end(), {uint8_t(i), uint8_t(i + 1), uint8_t(i + 2)});
    } else {
        Put32(header, s.headerSize ? s.headerSize : 40);
        Put32(header, s.width);
        Put32(header, static_cast<uint32_t>(s.height));
        Put16(header, 1);
        Put16(header, s.bits);
        Put32(header, s.compression);
        // -1 writes the computed (and capped) size; any other value is written as stated,
        // truncated to 32 bits, so the reader can be handed sizes that do not match the rows.
        Put32(header, s.sizeImage < 0 ? uint32_t(image) : static_cast<uint32_t>(s.sizeImage));
        // Pixels per metre in each direction; the reader's results are not checked against these
        // fields.
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, s.clrUsed);
        Put32(header, 0);
        for (uint32_t i = 0; i < colors; ++i) header.insert(header.end(), {uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), 0});
    }
    Bytes out;
    if (s.fileHeader) {
        out = {'B', 'M'};
        // The stated file size counts the headers and the computed rows, but neither the filler
        // nor the bytes added or removed by cutRows.
        Put32(out, uint32_t(14 + header.size() + image));
        Put32(out, 0);
        // Offset of the rows: for the 24-bit default it is 14 + 40 = 54, and with offsetDelta -30
        // it is 24, which points inside the info header.
        Put32(out, static_cast<uint32_t>(14 + header.size() + s.offsetDelta));
    }
    out.insert(out.end(), header.begin(), header.end());
    for (int64_t i = 0; i < s.offsetDelta; ++i) out.push_back(0xEE);
    // Row byte i is the low byte of i × 7 + 1, so the first two bytes are 1 and 8, which the read
    // tests look for at the start of the rows. The loop stops cutRows bytes early, or runs past
    // the image when cutRows is negative.
    for (int64_t i = 0; i + s.cutRows < int64_t(image); ++i) out.push_back(static_cast<unsigned char>(i * 7 + 1));
    return out;
}

// A failed open makes ASSERT_NE return from this helper only; the calling test keeps running and
// fails at its next check. An empty vector leaves an empty file.
void WriteFile(const std::string &name, const Bytes &bytes) {
    FILE *f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A file that cannot be opened yields an empty vector; several tests rely on this to check that no
// temporary file was left behind.
Bytes ReadFile(const std::string &name) {
    Bytes bytes;
    if (FILE *f = std::fopen(name.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
    }
    return bytes;
}

// colors is the number of table entries the read block must hold after conversion, compared both
// with the counts reported by GetDibColorCount and with the bytes of the block.
struct ReadCase {
    const char *name;
    BmpSpec spec;
    BmpStatus status;
    uint32_t colors;  // table entries in the block
};

TEST(BmpFile, ReadsFixturesAndRefusesBadOnes) {
    auto core4 = BmpSpec{};
    // A 4-bit core header with no stated count must come back with all 16 entries, widened to 4
    // bytes each.
    core4.core = true, core4.bits = 4, core4.width = 5;
    auto bare = BmpSpec{};
    // Without the file header, the reader has to find the rows straight after the 256-entry table,
    // since there is no stated offset.
    bare.fileHeader = false, bare.bits = 8;
    auto topDown = BmpSpec{};
    topDown.height = -4;
    auto used20 = BmpSpec{};
    used20.bits = 8, used20.clrUsed = 20;
    auto one = BmpSpec{};
    // At 1 bit, width 33 needs two 32-bit words per row, so each row is 8 bytes and 3 rows are 24
    // bytes.
    one.bits = 1, one.width = 33, one.height = 3;
    auto gap = BmpSpec{};
    // Six filler bytes sit before the rows; the stated offset covers them, and the block must not
    // keep them.
    gap.offsetDelta = 6;
    auto tinyCore = BmpSpec{};
    // 14 + 12 + 2 × 3 + 4 = 36 bytes in all, so the file is shorter than an info header alone.
    tinyCore.core = true, tinyCore.bits = 1, tinyCore.width = 1, tinyCore.height = 1;
    auto zeroSize = BmpSpec{};
    // A stated image size of 0 in an uncompressed picture is accepted, and the rows are sized from
    // the dimensions.
    zeroSize.sizeImage = 0;
    auto rle = BmpSpec{};
    // Compression 1 with a stated size of 6 bytes, while MakeBmp writes 8 bytes of rows after the
    // table.
    rle.bits = 8, rle.compression = 1, rle.sizeImage = 6;
    auto padded = BmpSpec{};
    // The header states 40 bytes, but the file ends 4 bytes past the 24 bytes of rows the
    // dimensions need, which the reader must accept.
    padded.sizeImage = 40, padded.cutRows = -4;  // stated size beyond the rows, file cut at the rows

    auto badHeader = BmpSpec{};
    badHeader.headerSize = 64;
    auto tooManyColors = BmpSpec{};
    // A 4-bit picture can index only 16 colours, so a stated count of 17 is refused.
    tooManyColors.bits = 4, tooManyColors.clrUsed = 17;
    auto hugeColors = BmpSpec{};
    hugeColors.bits = 24, hugeColors.clrUsed = 0x40000000;  // 40 + 4 x colours overflows
    auto smallImage = BmpSpec{};
    // 5 bytes is less than the 24 that two 12-byte rows need.
    smallImage.sizeImage = 5;
    auto short24 = BmpSpec{};
    // The last row byte is missing, so the file ends one byte short of the rows.
    short24.cutRows = 1;
    auto zeroWidth = BmpSpec{};
    zeroWidth.width = 0;
    auto zeroHeight = BmpSpec{};
    zeroHeight.height = 0;
    auto wide = BmpSpec{};
    // At 24 bits a row would need about 6 GiB; the header states this width, but MakeBmp writes at
    // most 64 KiB of rows.
    wide.width = 0x7FFFFFFF, wide.height = 1;
    auto minHeight = BmpSpec{};
    // INT32_MIN has no positive int32 counterpart, so a top-down reading of it cannot be formed.
    minHeight.height = INT32_MIN;
    auto badDepth = BmpSpec{};
    badDepth.bits = 7;
    auto jpeg = BmpSpec{};
    jpeg.compression = 4;
    auto topDownRle = BmpSpec{};
    // Top-down rows combined with run-length compression are refused as a compression error, not
    // as a size error.
    topDownRle.bits = 8, topDownRle.compression = 1, topDownRle.sizeImage = 6, topDownRle.height = -2;
    auto offsetInside = BmpSpec{};
    // The offset of 24 points back into the headers, so the rows would overlap them.
    offsetInside.offsetDelta = -30;
    auto big = BmpSpec{};
    // 60000 × 24 bits is 180000 bytes per row, about 10.8 GB in all, so the reader refuses with
    // kBmpTooLarge whatever bytes follow.
    big.width = 60000, big.height = 60000;

    // Sizes and counts beyond what the data hold; every one must fail cleanly.
    const ReadCase cases[] = {
        {"24 bits", BmpSpec{}, kBmpOk, 0},
        {"core header, 4 bits", core4, kBmpOk, 16},
        {"no file header", bare, kBmpOk, 256},
        {"top-down", topDown, kBmpOk, 0},
        {"used colours", used20, kBmpOk, 20},
        {"1 bit", one, kBmpOk, 2},
        {"rows after a gap", gap, kBmpOk, 0},
        {"core, shorter than 40 bytes", tinyCore, kBmpOk, 2},
        {"image size 0", zeroSize, kBmpOk, 0},
        {"run-length 8 bits", rle, kBmpOk, 256},
        {"stated size beyond the rows", padded, kBmpOk, 0},
        {"header size 64", badHeader, kBmpBadHeaderSize, 0},
        {"17 colours for 4 bits", tooManyColors, kBmpBadColorCount, 0},
        {"colour count overflows", hugeColors, kBmpBadColorCount, 0},
        {"image size below rows", smallImage, kBmpBadImageSize, 0},
        {"rows cut short", short24, kBmpTruncated, 0},
        {"width 0", zeroWidth, kBmpBadDimensions, 0},
        {"height 0", zeroHeight, kBmpBadDimensions, 0},
        {"width 2^31-1", wide, kBmpBadDimensions, 0},
        {"height INT32_MIN", minHeight, kBmpBadDimensions, 0},
        {"7 bits", badDepth, kBmpBadDimensions, 0},
        {"JPEG compression", jpeg, kBmpBadCompression, 0},
        {"top-down run-length", topDownRle, kBmpBadCompression, 0},
        {"rows inside the headers", offsetInside, kBmpTruncated, 0},
        {"beyond the size limit", big, kBmpTooLarge, 0},
    };
    // Each case overwrites the same file; an ASSERT failure ends the whole test at the first
    // mismatching case, and SCOPED_TRACE names that case.
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = MakeBmp(c.spec);
        WriteFile(At("picture_case.bmp"), file);
        DibBlock dib{};
        ASSERT_EQ(ReadBmpFile(At("picture_case.bmp").c_str(), &dib), c.status);
        if (c.status != kBmpOk) {
            // A refused file must leave no block behind, so callers can tell failure by the null
            // pointer as well as by the status.
            EXPECT_EQ(dib.bytes, nullptr);
            continue;
        }
        BmpInfo info;
        ASSERT_EQ(GetDibInfo(dib, &info), kBmpOk);
        // Core headers are converted on reading: every block starts with a 40-byte info header.
        EXPECT_EQ(info.headerSize, 40u);
        EXPECT_EQ(info.width, c.spec.width);
        EXPECT_EQ(info.height, c.spec.height);
        EXPECT_EQ(info.bitCount, c.spec.bits);
        EXPECT_EQ(GetDibColorCount(info), c.colors);
        EXPECT_EQ(GetDibColorTableSize(info), 4 * c.colors);
        // The table arrives in file order as blue, green, red, 0.
        for (uint32_t i = 0; i < c.colors; ++i) {
            // The table begins right after the 40-byte header, because the block holds no file
            // header.
            const unsigned char *e = dib.bytes + 40 + 4 * i;
            ASSERT_EQ(e[0], uint8_t(i));
            ASSERT_EQ(e[1], uint8_t(i + 1));
            ASSERT_EQ(e[2], uint8_t(i + 2));
            ASSERT_EQ(e[3], 0);
        }
        // The rows are the file's rows, from their offset.
        const unsigned char *rows = GetDibBitsPointer(dib);
        // The rows follow the table directly, so filler and offsets from the file are gone from
        // the block.
        EXPECT_EQ(rows, dib.bytes + 40 + 4 * c.colors);
        EXPECT_EQ(rows[0], 1);
        EXPECT_EQ(rows[1], 8);
        FreeDib(&dib);
    }
}

TEST(BmpFile, WritesWhatItReadsWithTheFileHeader) {
    BmpSpec s;
    // With 5 pixels at 8 bits a row is (40 + 31) / 32 × 4 = 8 bytes, so the block is 40 + 80 + 24
    // = 144 bytes.
    s.bits = 8, s.clrUsed = 20, s.width = 5, s.height = 3;
    WriteFile(At("picture_in.bmp"), MakeBmp(s));
    DibBlock dib{};
    ASSERT_EQ(ReadBmpFile(At("picture_in.bmp").c_str(), &dib), kBmpOk);
    // Removing the output first means the later size check sees only what this write produced.
    std::remove(At("picture_out.bmp").c_str());
    ASSERT_EQ(WriteBmpFile(At("picture_out.bmp").c_str(), dib), kBmpOk);
    Bytes out = ReadFile(At("picture_out.bmp"));
    ASSERT_EQ(out.size(), dib.size + 14);
    EXPECT_EQ(out[0], 'B');
    EXPECT_EQ(out[1], 'M');
    // The low three bytes of the stated file size are enough here, since the file is far below 16
    // MiB.
    EXPECT_EQ(out[2] | out[3] << 8 | out[4] << 16, int(dib.size + 14));
    // 14 + 40 + 20 × 4 = 134.
    EXPECT_EQ(out[10] | out[11] << 8, 14 + 40 + 80) << "rows behind a table of 20 entries";
    EXPECT_EQ(0, std::memcmp(out.data() + 14, dib.bytes, dib.size));
    // And it reads back as the same block.
    DibBlock again{};
    ASSERT_EQ(ReadBmpFile(At("picture_out.bmp").c_str(), &again), kBmpOk);
    ASSERT_EQ(again.size, dib.size);
    EXPECT_EQ(0, std::memcmp(again.bytes, dib.bytes, dib.size));
    FreeDib(&again);

    // A block that lies about itself is refused and leaves the old file.
    dib.size -= 1;
    EXPECT_EQ(WriteBmpFile(At("picture_out.bmp").c_str(), dib), kBmpTruncated);
    // The file from the first write still has its full size.
    EXPECT_EQ(ReadFile(At("picture_out.bmp")).size(), out.size());
    FreeDib(&dib);
    DibBlock none{};
    // An empty block must fail with some error status; which one is not fixed here.
    EXPECT_NE(WriteBmpFile(At("picture_out.bmp").c_str(), none), kBmpOk);
}

TEST(BmpFile, MissingFileAndUnwritableTarget) {
    DibBlock dib{};
    EXPECT_EQ(ReadBmpFile(At("no_such_picture.bmp").c_str(), &dib), kBmpCannotOpen);
    WriteFile(At("picture_in.bmp"), MakeBmp(BmpSpec{}));
    ASSERT_EQ(ReadBmpFile(At("picture_in.bmp").c_str(), &dib), kBmpOk);
    // The folder does not exist, so the open fails and the write reports kBmpCannotOpen.
    EXPECT_EQ(WriteBmpFile(At("no_such_folder/x.bmp").c_str(), dib), kBmpCannotOpen);
    FreeDib(&dib);
}

TEST(BmpFile, ClipboardBlocksAreCheckedWhole) {
    WriteFile(At("picture_in.bmp"), MakeBmp(BmpSpec{}));
    DibBlock dib{};
    ASSERT_EQ(ReadBmpFile(At("picture_in.bmp").c_str(), &dib), kBmpOk);
    // CheckDib validates a block in memory the way clipboard data arrive: a size shorter than the
    // header, table and rows is refused.
    EXPECT_EQ(CheckDib(dib.bytes, dib.size), kBmpOk);
    EXPECT_EQ(CheckDib(dib.bytes, dib.size - 1), kBmpTruncated);
    // 39 bytes are one fewer than the info header needs.
    EXPECT_EQ(CheckDib(dib.bytes, 39), kBmpTruncated);
    // A null pointer is refused even when the stated size is nonzero.
    EXPECT_EQ(CheckDib(nullptr, 100), kBmpTruncated);
    FreeDib(&dib);
}

// Seeds of the corpus: the good fixtures; every mutation of them must end in
// a status, never a read outside a block (ASan watches the host tree).
TEST(BmpFile, MutatedCorpusNeverReadsPastItsData) {
    std::vector<Bytes> seeds;
    BmpSpec s;
    seeds.push_back(MakeBmp(s));
    // s keeps its other defaults, so this seed is a 3 × 2 picture at 4 bits with a core header.
    s.core = true, s.bits = 4;
    seeds.push_back(MakeBmp(s));
    s = BmpSpec{};
    s.bits = 8, s.clrUsed = 20, s.fileHeader = false;
    seeds.push_back(MakeBmp(s));
    s = BmpSpec{};
    // A 1-bit, 40-pixel, top-down picture with 5 rows of 8 bytes each.
    s.bits = 1, s.width = 40, s.height = -5;
    seeds.push_back(MakeBmp(s));
    // A fixed seed makes every run apply the same mutations, so a failure repeats on the next run.
    std::mt19937 random(25);
    int accepted = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes b = seeds[round % seeds.size()];
        // Between 1 and 4 edits per round, drawn from the four kinds below.
        int edits = 1 + random() % 4;
        for (int e = 0; e < edits; ++e) {
            switch (random() % 4) {
            case 0: b[random() % b.size()] = static_cast<unsigned char>(random()); break;
            case 1: b.resize(random() % (b.size() + 1)); break;
            // With the file header present, bytes 14 to 39 are info-header fields; seeds without
            // it get an earlier part of their header hit.
            case 2: if (b.size() > 40) b[14 + random() % 26] = 0xFF; break;  // header fields
            // An inserted byte shifts everything after it, so offsets and sizes stop matching the
            // data.
            default: b.insert(b.begin() + random() % (b.size() + 1), static_cast<unsigned char>(random()));
            }
            // Keeps at least one byte, since the next edit takes random() % b.size() and an empty
            // vector would divide by zero.
            if (b.empty()) b.push_back(0);
        }
        WriteFile(At("picture_fuzz.bmp"), b);
        DibBlock dib{};
        if (ReadBmpFile(At("picture_fuzz.bmp").c_str(), &dib) == kBmpOk) {
            ++accepted;
            // An accepted block must pass the same whole-block check the clipboard path uses.
            ASSERT_EQ(CheckDib(dib.bytes, dib.size), kBmpOk);
            BmpInfo info;
            ASSERT_EQ(GetDibInfo(dib, &info), kBmpOk);
            // Reading the last byte through a volatile makes the sanitizer catch a stated size
            // larger than the allocation.
            volatile unsigned char last = dib.bytes[dib.size - 1];
            (void)last;
            FreeDib(&dib);
        } else {
            ASSERT_EQ(dib.bytes, nullptr);
        }
    }
    // Guards against a reader that refuses everything, which would pass the loop without testing
    // any accepted block.
    EXPECT_GT(accepted, 0) << "some mutations leave a readable picture";
}

// A header's stated image size buys no memory: uncompressed rows take what
// the dimensions give, and compressed rows are read as they arrive. The
// first file is a 1 x 1 monochrome picture whose header claims 256 MiB.
TEST(BmpFile, StatedImageSizeIsNeverAllocated) {
    const std::string corpus = std::string(VR_SOURCE_DIR) + "/tests/fuzz/bmp_file/";
    const Bytes claims256 = ReadFile(corpus + "stated_size_256mib.bmp");
    // 66 = 14 + 40 + 2 × 4 + 4, a two-entry table and one padded row; the size checks that the
    // fixture is present and complete.
    ASSERT_EQ(claims256.size(), 66u);
    const Bytes headerOnly = ReadFile(corpus + "stated_size_header_only.bmp");
    // 54 = 14 + 40: the headers with neither table nor rows.
    ASSERT_EQ(headerOnly.size(), 54u);
    BmpSpec rleSpec;
    // 200 MiB stated for compressed rows, which the reader must not allocate up front.
    rleSpec.bits = 8, rleSpec.compression = 1, rleSpec.sizeImage = 200 << 20;
    Bytes rle = MakeBmp(rleSpec);
    // The 4 appended bytes follow the 8 row bytes MakeBmp writes, so the data are a tiny fraction
    // of the stated size.
    rle.insert(rle.end(), {2, 0, 0, 1});  // a few bytes of runs, far from 200 MiB

    struct Case {
        const char *name;
        const Bytes &file;
        BmpStatus status;
    } cases[] = {
        {"1 x 1 claiming 256 MiB", claims256, kBmpOk},
        {"its header alone", headerOnly, kBmpTruncated},
        {"run-length rows claiming 200 MiB", rle, kBmpTruncated},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(At("picture_claim.bmp"), c.file);
        // Clears the test heap's record of its largest request, so each case measures only its own
        // read.
        ResetLargestHeapRequest();
        DibBlock dib{};
        ASSERT_EQ(ReadBmpFile(At("picture_claim.bmp").c_str(), &dib), c.status);
        // The peak request must stay within twice the first read's size, well below the stated
        // image size.
        EXPECT_LE(LargestHeapRequest(), 2 * kBmpFirstReadBytes) << "a block near the stated size";
        if (c.status != kBmpOk) {
            EXPECT_EQ(dib.bytes, nullptr);
            continue;
        }
        BmpInfo info;
        ASSERT_EQ(GetDibInfo(dib, &info), kBmpOk);
        EXPECT_EQ(info.width, 1);
        EXPECT_EQ(info.height, 1);
        // The block's size field is rewritten to the 4 bytes the single row takes, no longer the
        // 256 MiB claim.
        EXPECT_EQ(info.sizeImage, 4u) << "the block states what it holds";
        // Info header, two 4-byte table entries and one 4-byte row.
        ASSERT_EQ(dib.size, 40u + 8 + 4);
        EXPECT_EQ(GetDibBitsPointer(dib)[0], 0x80);
        // Written back it is a picture of a few bytes, not of 256 MiB.
        std::remove(At("picture_claim_out.bmp").c_str());
        ASSERT_EQ(WriteBmpFile(At("picture_claim_out.bmp").c_str(), dib), kBmpOk);
        // Written back, the file is again 66 bytes: file header plus the 52-byte block.
        EXPECT_EQ(ReadFile(At("picture_claim_out.bmp")).size(), 66u);
        FreeDib(&dib);
    }
}

TEST(PlaceableWmf, HeaderChecksumAndRefusals) {
    // The fields here are read back as right 640, bottom 480 and 96 units to the inch.
    PlaceableHeader h = {0, 0, 640, 480, 96};
    unsigned char bytes[kPlaceableHeaderSize];
    StorePlaceableHeader(h, bytes);
    const unsigned char start[] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0};
    // The stored header must begin with these six bytes.
    EXPECT_EQ(0, std::memcmp(bytes, start, sizeof start));
    uint16_t x = 0;
    // The eleven 16-bit little-endian words of the 22-byte header XOR to zero when the last word
    // is the checksum of the first ten.
    for (int i = 0; i < 11; ++i) x ^= static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    EXPECT_EQ(x, 0) << "the XOR of all eleven words is 0";
    EXPECT_EQ(bytes[14] | bytes[15] << 8, 96);

    Bytes file(bytes, bytes + sizeof bytes);
    // Zeros stand for the standard metafile header, so the parse sees both headers at full length.
    file.resize(file.size() + kWindowsMetafileHeaderSize, 0);
    PlaceableHeader back{};
    ASSERT_EQ(ParsePlaceableHeader(file.data(), file.size(), &back), kWmfOk);
    EXPECT_EQ(back.right, 640);
    EXPECT_EQ(back.bottom, 480);
    int32_t cx, cy;
    // 640 × 2540 / 96 = 16933 and 480 × 2540 / 96 = 12700 in integer arithmetic.
    PlaceableExtentHimetric(back, &cx, &cy);
    EXPECT_EQ(cx, 640 * 2540 / 96);
    EXPECT_EQ(cy, 480 * 2540 / 96);

    // An inch of 0 would divide by zero; a file shorter than its headers
    // would be read past its end.
    Bytes zero = file;
    zero[14] = zero[15] = 0;
    EXPECT_EQ(ParsePlaceableHeader(zero.data(), zero.size(), &back), kWmfZeroInch);
    // Shorter than the two headers together, although it holds the whole placeable header.
    EXPECT_EQ(ParsePlaceableHeader(file.data(), kPlaceableHeaderSize + 5, &back), kWmfTruncated);
    EXPECT_EQ(ParsePlaceableHeader(file.data(), 3, &back), kWmfTruncated);
    Bytes other = file;
    // Changing the first byte breaks the key, so the data are not taken as a placeable file.
    other[0] = 1;
    EXPECT_EQ(ParsePlaceableHeader(other.data(), other.size(), &back), kWmfNotPlaceable);

    std::remove(At("picture.wmf").c_str());
    const unsigned char bits[20] = {1, 0, 9, 0};
    ASSERT_EQ(WritePlaceableWmfFile(At("picture.wmf").c_str(), h, bits, sizeof bits), kWmfOk);
    Bytes written = ReadFile(At("picture.wmf"));
    // 22 bytes of placeable header followed by the 20 bytes given, copied unchanged.
    ASSERT_EQ(written.size(), 42u);
    EXPECT_EQ(0, std::memcmp(written.data(), bytes, 22));
    EXPECT_EQ(written[22], 1);
    // The folder does not exist, so the write reports kWmfCannotWrite.
    EXPECT_EQ(WritePlaceableWmfFile(At("no_such_folder/p.wmf").c_str(), h, bits, sizeof bits), kWmfCannotWrite);
}

TEST(SafeSave, FailedSaveKeepsTheOldFile) {
    WriteFile(At("safe_target.txt"), Bytes{'o', 'l', 'd'});
    SafeSave save;
    // With 1 as the last argument, the committed file is the old contents followed by what was
    // written, as the "old+" check below shows.
    ASSERT_TRUE(BeginSafeSave(&save, At("safe_target.txt").c_str(), 1));
    std::fputs("new", save.file);
    // Abandoning discards what was written: both the target and the temporary path must show no
    // trace of it.
    AbandonSafeSave(&save);
    EXPECT_EQ(ReadFile(At("safe_target.txt")), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(ReadFile(At("safe_target.txt.vr~")).empty()) << "no temporary file left";
    ASSERT_TRUE(BeginSafeSave(&save, At("safe_target.txt").c_str(), 1));
    std::fputs("+", save.file);
    ASSERT_TRUE(CommitSafeSave(&save));
    EXPECT_EQ(ReadFile(At("safe_target.txt")), (Bytes{'o', 'l', 'd', '+'}));
    errno = 0;
    // Opening the temporary in a missing folder fails with errno set, so callers can report the
    // system's reason.
    EXPECT_FALSE(BeginSafeSave(&save, At("no_such_folder/x").c_str(), 0));
    EXPECT_NE(errno, 0);
}

// The temporary names: the target's with the suffix where that fits the
// system's limits (a path of 259 characters, a name of 255), else short ones
// in its folder, none longer than the target's own name.
TEST(SafeSave, TemporaryNames) {
    // longFolder is 3 + 249 + 1 = 253 characters and longerFolder 259, so adding "ab" gives 255
    // and "a" gives 260.
    const std::string folder = "dir/", longName(255, 'n'), longFolder = "C:\\" + std::string(249, 'd') + "\\";
    const std::string longerFolder = "C:\\" + std::string(255, 'd') + "\\";
    const struct {
        std::string path;
        unsigned index;
        SaveTemporaryKind kind;
        std::string name;  // for a short name
    } cases[] = {
        {folder + "abc.txt", 0, kTemporaryNamed, ""},
        {folder + "abc.txt", 1, kTemporaryNone, ""},
        {folder + std::string(251, 'n'), 0, kTemporaryNamed, ""},  // a name of 255 with the suffix
        {folder + longName, 0, kTemporaryShort, "dir/~"},
        {folder + longName, 1, kTemporaryShort, "dir/~0"},
        {folder + longName, 36, kTemporaryShort, "dir/~z"},
        {folder + longName, 37, kTemporaryShort, "dir/~00"},
        {folder + longName, 999, kTemporaryShort, "dir/~qq"},
        {folder + longName, 1000, kTemporaryNone, ""},
        {longFolder + "ab", 0, kTemporaryNamed, ""},  // a path of 259 with the suffix
        {longFolder + "abc", 0, kTemporaryShort, longFolder + "~"},
        {longFolder + "abc", 36, kTemporaryShort, longFolder + "~z"},
        {longerFolder + "a", 0, kTemporaryShort, longerFolder + "~"},
        {longerFolder + "a", 1, kTemporaryNone, ""},
        {"C:" + std::string(258, 'x'), 0, kTemporaryShort, "C:~"},
        {std::string(300, 'd') + "/", 0, kTemporaryNamed, ""},  // no file: refused as the target is
    };
    // Short names use the base-36 digits 0-9 then a-z: index 0 is "~", 1 to 36 are one digit ("~0"
    // to "~z"), and from 37 two digits follow, with 999 − 37 = 962 = 26 × 36 + 26 giving "~qq".
    // Index 1000 gives none. A target with no separator, such as "C:" followed by x characters,
    // gets its short name right after the "C:".
    for (const auto &c : cases) {
        // The buffer holds the path plus the size of the suffix, enough for the named form; a
        // short name is never longer than the target's own name.
        std::vector<char> name(c.path.size() + sizeof kSaveTemporarySuffix);
        const SaveTemporaryKind kind = SaveTemporaryName(c.path.c_str(), kSaveTemporarySuffix, c.index, name.data());
        EXPECT_EQ(kind, c.kind) << c.path << " " << c.index;
        // A named temporary is always the target's path plus the suffix; the table's name is used
        // only for short names.
        const std::string wanted = kind == kTemporaryNamed ? c.path + kSaveTemporarySuffix : c.name;
        if (kind != kTemporaryNone) {
            EXPECT_EQ(std::string(name.data()), wanted) << c.path << " " << c.index;
        }
    }
}

// A target whose name is the longest the system takes leaves no room for
// the suffix: the save goes through a short name beside it, never one that
// a file has.
TEST(SafeSave, TheLongestNameTheSystemTakesIsSavedThroughAShortName) {
    // "~" is taken by another file, so the first short name cannot be used and the save must move
    // on to "~0".
    const std::string name = LongestScratchName(), target = ScratchPath(name), theirs = ScratchPath("~");
    ASSERT_GT(name.size(), 2u);
    WriteFile(target, Bytes{'o', 'l', 'd'});
    WriteFile(theirs, Bytes{'t'});
    ASSERT_EQ(ReadFile(target), (Bytes{'o', 'l', 'd'}));
    SafeSave save;
    ASSERT_TRUE(BeginSafeSave(&save, target.c_str(), 1)) << std::strerror(errno);
    EXPECT_EQ(std::string(save.temporary), ScratchPath("~0"));
    std::fputs("+", save.file);
    EXPECT_TRUE(CommitSafeSave(&save));
    EXPECT_EQ(ReadFile(target), (Bytes{'o', 'l', 'd', '+'}));
    // The file already at "~" must keep its contents, since the save only uses names no file has.
    EXPECT_EQ(ReadFile(theirs), Bytes{'t'});
    EXPECT_TRUE(ReadFile(ScratchPath("~0")).empty()) << "no temporary file left";
    std::remove(target.c_str());
    std::remove(theirs.c_str());
}

// ---- Saving points

class SavePoints : public ::testing::Test {
protected:
    GraphWindowState g{};
    SavePointsSettings settings{};

    void SetUp() override {
        g.capture = -1;
        g.displayPenWidth = -1;
        // AppendDisplayPoint takes no window, so making g the current graph is what lets Polyline
        // fill g's display list.
        gCurrentGraph = &g;
        settings.clip = 0;
    }
    void TearDown() override {
        // Resets the hooks so a pump hook set by one test never runs in the next.
        FreeDisplayList(&g);
        gCurrentGraph = nullptr;
        gDisplayReplayHooks = DisplayReplayHooks{};
    }
    // The first point starts a new stroke and the rest draw lines from it; each stroke appears in
    // a saved file behind a break.
    void Polyline(std::initializer_list<std::pair<double, double>> points) {
        bool first = true;
        for (auto p : points) {
            AppendDisplayPoint(first ? kDisplayPoint : kDisplayLine, p.first, p.second);
            first = false;
        }
    }
    // The file as points and breaks, through the shared reader.
    std::vector<std::string> ReadBack(const std::string &path) {
        std::vector<std::string> items;
        FILE *f = std::fopen(path.c_str(), "rb");
        if (!f) return items;
        PointReader r;
        // The reader's kind comes from the file name's extension, so one reader checks all three
        // formats.
        OpenPointReader(&r, f, GetDataFileKind(path.c_str()), "%lg %lg", 20479, 0);
        double x, y;
        for (PointItem it; (it = ReadPointItem(&r, &x, &y)) != kItemEnd;) {
            char text[64];
            // Nine significant digits show the stored precision: 0.1 held as a float32 prints as
            // 0.100000001.
            std::snprintf(text, sizeof text, "%.9g %.9g", x, y);
            items.push_back(it == kItemBreak ? "|" : text);
        }
        ClosePointReader(&r);
        std::fclose(f);
        return items;
    }
};

TEST_F(SavePoints, AllThreeKindsHoldTheSamePointsAndAppend) {
    Polyline({{0.1, 0.2}, {1.5, -2.25}, {3.0, 1e-3}});
    Polyline({{-7.0, 8.0}, {9.0, 10.0}});
    // The display list holds float32 values, so only values exact in float32, such as 1.5 and
    // -2.25, keep their short form.
    const std::vector<std::string> once = {"|", "0.100000001 0.200000003", "1.5 -2.25", "3 0.00100000005",
                                           "|", "-7 8", "9 10"};
    // The file kind follows the extension; "SINGLE" in capitals must still select float32.
    for (const std::string &name : {At("points.txt"), At("points.SINGLE"), At("points.double")}) {
        SCOPED_TRACE(name);
        // Removing the file first means the first save creates it and the second appends.
        std::remove(name.c_str());
        ASSERT_EQ(SaveDisplayPoints(&g, name.c_str(), settings), kSavePointsDone);
        EXPECT_EQ(ReadBack(name), once);
        ASSERT_EQ(SaveDisplayPoints(&g, name.c_str(), settings), kSavePointsDone);
        std::vector<std::string> twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(ReadBack(name), twice) << "the second save appends";
    }
    // Byte patterns: float64 pairs in .double (not text), the float32 break.
    Bytes d = ReadFile(At("points.double"));
    // Two saves, each with two 8-byte breaks and five 16-byte points.
    ASSERT_EQ(d.size(), 2 * (2 * 8 + 5 * 16u));
    const unsigned char nan64[8] = {0, 0, 0, 0, 0, 0xF0, 0xF8, 0x7F};
    // The file starts with the break's bytes, not a point.
    EXPECT_EQ(0, std::memcmp(d.data(), nan64, 8));
    double x;
    // The second point's x starts after the 8-byte break and the 16-byte first point, at offset
    // 24.
    std::memcpy(&x, d.data() + 8 + 16, 8);
    EXPECT_EQ(x, double(1.5f));
    Bytes s = ReadFile(At("points.SINGLE"));
    const unsigned char nan32[4] = {0x00, 0x80, 0xC7, 0x7F};
    EXPECT_EQ(0, std::memcmp(s.data(), nan32, 4));
    Bytes t = ReadFile(At("points.txt"));
    const std::string text(t.begin(), t.end());
    // The text file opens with an empty line for the break, then the first point.
    EXPECT_EQ(text.substr(0, 15), "\r\n0.100000001 0");
    // Every line ends in CR LF, breaks too.
    size_t lineEnds = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ++lineEnds;
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "LF alone at " << i;
        }
    // Two saves × (2 breaks + 5 points) = 14 lines.
    EXPECT_EQ(lineEnds, 2 * 7u);
}

TEST_F(SavePoints, ThinningAndClipping) {
    // Closer than d in both coordinates to the last point written is
    // dropped; d away in one of them is kept (values exact in float32).
    Polyline({{0.0, 0.0}, {0.125, 0.125}, {0.25, 0.0}, {0.375, 0.125}, {0.5, 0.375}});
    settings.minDistance = 0.25;
    std::remove(At("thin.txt").c_str());
    ASSERT_EQ(SaveDisplayPoints(&g, At("thin.txt").c_str(), settings), kSavePointsDone);
    EXPECT_EQ(ReadBack(At("thin.txt")), (std::vector<std::string>{"|", "0 0", "0.25 0", "0.5 0.375"}));

    // Empties the list so the clipping run sees only its own stroke.
    FreeDisplayList(&g);
    Polyline({{0.5, 0.5}, {2.0, 0.5}, {0.5, 0.5}});
    // Fresh settings bring minDistance back to its default, so no thinning affects the clipping
    // check.
    settings = SavePointsSettings{};
    settings.clip = 1;
    // The x corners are swapped, and the result shows the box used as x from 0 to 1. The
    // out-and-back stroke is cut at x = 1, and the way back starts a new stroke behind a break.
    settings.xMin = 1, settings.xMax = 0, settings.yMin = 0, settings.yMax = 1;  // swapped corners
    std::remove(At("clip.txt").c_str());
    ASSERT_EQ(SaveDisplayPoints(&g, At("clip.txt").c_str(), settings), kSavePointsDone);
    EXPECT_EQ(ReadBack(At("clip.txt")), (std::vector<std::string>{"|", "0.5 0.5", "1 0.5", "|", "1 0.5", "0.5 0.5"}));
}

// Esc arrives while the second record (the first point) is handled.
int gPumpCalls;
// Returns nonzero from the second pump call on, which the save reads as Esc.
int PressEscapeSoon() { return ++gPumpCalls >= 2; }

TEST_F(SavePoints, NothingToSaveEscapeAndOpenFailure) {
    std::remove(At("none.txt").c_str());
    // An empty list reports kSavePointsNothing and creates no file.
    EXPECT_EQ(SaveDisplayPoints(&g, At("none.txt").c_str(), settings), kSavePointsNothing);
    EXPECT_TRUE(ReadFile(At("none.txt")).empty());
    Polyline({{1, 2}, {3, 4}, {5, 6}});
    errno = 0;
    EXPECT_EQ(SaveDisplayPoints(&g, At("no_such_folder/p.txt").c_str(), settings), kSavePointsOpenFailed);
    // The failed open leaves errno as the system set it, here ENOENT for the missing folder.
    EXPECT_EQ(errno, ENOENT);
    // Esc keeps what was written up to then.
    gPumpCalls = 0;
    gDisplayReplayHooks.pumpCheckEscape = PressEscapeSoon;
    std::remove(At("esc.txt").c_str());
    EXPECT_EQ(SaveDisplayPoints(&g, At("esc.txt").c_str(), settings), kSavePointsDone);
    // Esc still reports done, with only the first break and point written before the second check.
    EXPECT_EQ(ReadBack(At("esc.txt")), (std::vector<std::string>{"|", "1 2"}));
}

// The pump of a save dispatches the message that destroys the window, as its
// WM_DESTROY does: the record and its list are freed in the middle of the walk.
GraphWindowState *gDoomed;
// gReplayInProgress as seen inside the pump; 1 means only the save's own walk was still open.
int gWalksInPump;
int DestroyWindowInPump() {
    // Acts only on the 100th pump call, well inside the save of 3000 points.
    if (++gPumpCalls != 100) return 0;
    // A repaint of another window meanwhile opens and ends a walk of its own;
    // the save's walk still refuses closing.
    GraphWindowState other{};
    RecordWalk repaint;
    BeginRecordWalk(&repaint, &other);
    EndRecordWalk(&repaint);
    gWalksInPump = gReplayInProgress;
    // Ends the replay of the window, then frees its list and the record, as its WM_DESTROY does.
    EndReplayOf(gDoomed);
    FreeDisplayList(gDoomed);
    std::free(gDoomed);
    return 0;
}

TEST_F(SavePoints, AWindowDestroyedWhileSavingStopsTheSaveAndLeavesTheFileAsItWas) {
    // Allocated on the heap so the pump hook can free it in the middle of the save.
    gDoomed = static_cast<GraphWindowState *>(std::calloc(1, sizeof(GraphWindowState)));
    gDoomed->capture = -1;
    gDoomed->displayPenWidth = -1;
    gCurrentGraph = gDoomed;
    // 3000 points fill many blocks, so the walk pumps at least 100 times.
    for (int i = 0; i < 3000; ++i) AppendDisplayPoint(i ? kDisplayLine : kDisplayPoint, i, i);  // many blocks
    // Restored so later appends in this test go to g, not to the doomed window.
    gCurrentGraph = &g;
    WriteFile(At("kept.txt"), Bytes{'o', 'l', 'd'});
    // Clears a temporary left by an earlier run, so the final check sees only this save.
    std::remove(At("kept.txt.vr~").c_str());
    gPumpCalls = 0;
    gWalksInPump = 0;
    gDisplayReplayHooks.pumpCheckEscape = DestroyWindowInPump;
    // The save notices that the record is gone and stops without committing.
    EXPECT_EQ(SaveDisplayPoints(gDoomed, At("kept.txt").c_str(), settings), kSavePointsInterrupted);
    EXPECT_EQ(gPumpCalls, 100);
    EXPECT_EQ(gWalksInPump, 1) << "the window refuses to close while its points are saved";
    EXPECT_EQ(gReplayInProgress, 0);
    EXPECT_EQ(ReadFile(At("kept.txt")), (Bytes{'o', 'l', 'd'}));
    // A non-null result would mean the temporary file survived the interrupted save.
    EXPECT_EQ(std::fopen(At("kept.txt.vr~").c_str(), "rb"), nullptr) << "no temporary file left";

    // Erase frees the list only: the save stops the same way.
    Polyline({{1, 2}, {3, 4}, {5, 6}});
    struct Erase {
        static int InPump() {
            // Frees the list of g, the current graph, on the second pump call while the save is
            // walking it.
            if (++gPumpCalls == 2) FreeDisplayList(gCurrentGraph);
            return 0;
        }
    };
    gPumpCalls = 0;
    gDisplayReplayHooks.pumpCheckEscape = Erase::InPump;
    EXPECT_EQ(SaveDisplayPoints(&g, At("kept.txt").c_str(), settings), kSavePointsInterrupted);
    // After the erase, the walk stops with no further pump call.
    EXPECT_EQ(gPumpCalls, 2);
    EXPECT_EQ(ReadFile(At("kept.txt")), (Bytes{'o', 'l', 'd'}));
}

}  // namespace

// ---- Filters from the image library's format list

namespace {

struct FakeFormat {
    const char *name, *extensions, *description;
    int reads;
    // 7 marks all three depths and 0 none.
    int bpps;  // bit set of 1 << depth... 1: 1 bit, 2: 8 bits, 4: 24 bits
};
std::vector<FakeFormat> gFormats;

int FakeCount() { return int(gFormats.size()); }
const char *FakeName(int i) { return gFormats[i].name; }
const char *FakeExtensions(int i) { return gFormats[i].extensions; }
const char *FakeDescription(int i) { return gFormats[i].description; }
int FakeReads(int i) { return gFormats[i].reads; }
// Depths other than 1, 8 and 24 map to no bit, so they are never exported.
int FakeExports(int i, int bpp) { return gFormats[i].bpps & (bpp == 1 ? 1 : bpp == 8 ? 2 : bpp == 24 ? 4 : 0); }
// Positional initialisation: the accessors must stay in the order in which ImageFormatList
// declares its members.
const ImageFormatList kFakeList = {FakeCount, FakeName, FakeExtensions, FakeDescription, FakeReads, FakeExports};

// Splits a filter of zero-terminated strings that ends with an empty one: "a\0b\0\0" gives {"a",
// "b"}.
std::vector<std::string> Pairs(const char *filter) {
    std::vector<std::string> parts;
    for (const char *p = filter; *p; p += std::strlen(p) + 1) parts.push_back(p);
    return parts;
}

}  // namespace

TEST(PictureFilter, ReadAndWriteFiltersFollowTheFormatList) {
    // JPEG reads 0, so it is left out of the read filter, and exports 0, so it is left out of the
    // write filter too.
    gFormats = {{"BMP", "bmp", "Windows or OS/2 Bitmap", 1, 7},
                {"PBM", "pbm", "Portable Bitmap (ASCII)", 1, 1},
                {"PGM", "pgm", "Portable Greymap (ASCII)", 1, 2},
                {"PNG", "png", "Portable Network Graphics", 1, 7},
                {"JPEG", "jpg,jif,jpeg", "JPEG", 0, 0},
                {"PPM", "ppm", "Portable Pixelmap (ASCII)", 1, 4}};
    int entries = 0;
    char *read = BuildReadFilter(kFakeList, &entries);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Pairs(read), (std::vector<std::string>{
                               "All graphics files", "*.bmp;*.wmf;*.pbm;*.pgm;*.png;*.ppm",
                               "Windows or OS/2 Bitmap (bmp)", "*.bmp",
                               "Windows metafiles (emf)", "*.emf",
                               "Portable Bitmap (ASCII) (pbm)", "*.pbm",
                               "Portable Greymap (ASCII) (pgm)", "*.pgm",
                               "Portable Network Graphics (png)", "*.png",
                               "Portable Pixelmap (ASCII) (ppm)", "*.ppm",
                               "All Files (*.*)", "*.*"}));
    // 5 readable library formats + 2 = 7, the same rule that gives 402 for 400 formats below.
    EXPECT_EQ(entries, 7);
    std::free(read);

    // For 24 bits only BMP (7), PNG (7) and PPM (4) have the 24-bit bit set; PBM (1), PGM (2) and
    // JPEG (0) are left out after the two fixed entries.
    char *write = BuildWriteFilter(kFakeList, 24, &entries);
    EXPECT_EQ(Pairs(write), (std::vector<std::string>{
                                "Uncompressed bitmap (bmp)", "*.bmp", "Windows metafile (wmf)", "*.wmf",
                                "Windows or OS/2 Bitmap (bmp)", "*.bmp", "Portable Network Graphics (png)", "*.png",
                                "Portable Pixelmap (ASCII) (ppm)", "*.ppm"}))
        << "never PGM or PBM for 24-bit pictures";
    EXPECT_EQ(entries, 5);
    std::free(write);

    // A list far longer than any fixed block: the filter grows with it.
    gFormats.assign(400, {"XYZ", "aaaaaaaaaa,bbbbbbbbbb,cccccccccc", "A long description of a format", 1, 4});
    read = BuildReadFilter(kFakeList, &entries);
    ASSERT_NE(read, nullptr);
    // More than 23080 characters, far beyond a fixed block of that size.
    EXPECT_GT(FilterLength(read), 2308ul * 10);
    EXPECT_EQ(entries, 402);
    EXPECT_EQ(Pairs(read).back(), "*.*");
    std::free(read);
}

TEST(PictureFilter, ChoiceFollowsExtensionThenPair) {
    // ".WMF" and ".emf" give metafile in every case here, whatever the index. ".bmp" gives
    // kPictureBmp at index 2 but the library at index 4, and ".png" always goes to the library.
    // Without an extension the pair index decides, and "dir.x\noext" shows that a dot in a folder
    // name does not count as an extension.
    struct Case {
        const char *name;
        int index;
        bool save, library;
        PictureChoice choice;
    } cases[] = {
        {"a.WMF", 3, false, true, kPictureMetafile},
        {"a.emf", 1, false, false, kPictureMetafile},
        {"a.bmp", 2, false, false, kPictureBmp},
        {"a.bmp", 2, true, true, kPictureBmp},
        {"a.bmp", 4, false, true, kPictureLibrary},
        // A PNG chosen under "All graphics files" is the library's, not a metafile.
        {"a.png", 3, false, true, kPictureLibrary},
        {"a.png", 7, true, true, kPictureLibrary},
        {"noext", 1, true, true, kPictureBmp},
        {"noext", 2, true, true, kPictureMetafile},
        {"noext", 5, false, true, kPictureMetafile},
        {"noext", 6, false, true, kPictureLibrary},
        {"dir.x\\noext", 2, false, false, kPictureMetafile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        EXPECT_EQ(ChoosePictureFormat(c.name, c.index, c.save, c.library), c.choice);
    }
}
