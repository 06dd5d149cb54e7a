// Stroke-font files: the bytes the writer produces, reading them back, the
// fixture font of the source tree, and malformed files.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fontfile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Built with an explicit length, so it holds exactly the 47 header bytes, the closing line feed
// included and no terminating NUL.
const std::string kHeader(StrokeFontFile::kHeader, kFontHeaderSize);
// VR_SOURCE_DIR must expand to a string literal; it is joined to the relative path at compile
// time.
const std::string kFixture = VR_SOURCE_DIR "/tests/data/fonts/sample.ft";

// Wrapping the array gives each test a fresh set of 256 characters, each with width 0 and no
// strokes.
struct Font {
    FChar chars[kFontCharCount];
};

// Each pair becomes one point, in the order given; the values are narrowed to signed char, so
// callers keep them within -128..127.
Stroke MakeStroke(std::initializer_list<std::pair<int, int>> points) {
    Stroke s;
    for (auto p : points) {
        Spoint sp;
        sp.x = static_cast<signed char>(p.first);
        sp.y = static_cast<signed char>(p.second);
        s.points.push_back(sp);
    }
    return s;
}

// Prepends the 47 header bytes, so case tables only spell out the records and the terminator.
Bytes WithHeader(const Bytes &body) {
    Bytes b(kHeader.begin(), kHeader.end());
    for (unsigned char c : body) b.push_back(c);
    return b;
}

// "x,y x,y|x,y" per stroke, "w" first: a readable picture of a character.
std::string Describe(const FChar &c) {
    // A character with no strokes reads as just "w:", and an empty stroke shows up as nothing
    // between two bars, e.g. "7:1,2||3,4".
    std::string s = std::to_string(c.GetWidth()) + ":";
    for (size_t i = 0; i < c.strokes.size(); ++i) {
        if (i) s += "|";
        for (size_t j = 0; j < c.strokes[i].points.size(); ++j) {
            const Spoint &p = c.strokes[i].points[j];
            // to_string sees the signed char promoted to int, so the output is a number and never
            // a character.
            s += (j ? " " : "") + std::to_string(p.x) + "," + std::to_string(p.y);
        }
    }
    return s;
}

// Returns an empty vector when the file can't be opened; the fixture test relies on this to report
// a missing file.
Bytes ReadFileBytes(const std::string &path) {
    Bytes b;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return b;
    int c;
    while ((c = std::getc(f)) != EOF) b.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    return b;
}

void WriteFileBytes(const std::string &path, const Bytes &b) {
    FILE *f = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns only from this helper, because ASSERT needs a void function; the
    // calling test goes on.
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Plain concatenation, relying on TempDir's trailing separator.
std::string TempPath(const char *name) { return ::testing::TempDir() + name; }

TEST(StrokeFontFile, HeaderLineIsFortySevenBytesEndingInALineFeed) {
    EXPECT_EQ(kHeader, "QVR 1.00 Font  (C) Quorvalestrandmoleck (2026)\n");
    EXPECT_EQ(kHeader.size(), 47u);
}

// Worked bytes: width 300 keeps its low 8 bits, 300 - 256 = 44; -1 is 0xFF and -127 is 0x81.
// Character 33 has only empty strokes, so IsEmpty is false and it gets a record, but one with no
// marker. The empty middle stroke of 65 writes nothing.
TEST(StrokeFontFile, WriterPinsTheRecordBytes) {
    Font f;
    // Width only; width 0 with only empty strokes; a negative point and a
    // dot; a width beyond a byte; empty strokes between strokes are dropped.
    f.chars[32].SetWidth(7);
    f.chars[33].strokes.resize(2);
    f.chars[65].SetWidth(50);
    f.chars[65].strokes = {MakeStroke({{-1, 5}, {20, 50}}), Stroke(), MakeStroke({{3, 4}})};
    f.chars[255].SetWidth(300);
    f.chars[255].strokes = {MakeStroke({{127, -127}})};
    const Bytes expected = WithHeader({
        32, 0x07, 0x80, 0x80,
        33, 0x00, 0x80, 0x80,
        65, 50, 0x80, 0xFF, 0x05, 20, 50, 0x80, 3, 4, 0x80, 0x80,
        255, 44, 0x80, 0x7F, 0x81, 0x80, 0x80,
        0x00});
    EXPECT_EQ(StrokeFontFile::Encode(f.chars), expected);
}

TEST(StrokeFontFile, EmptyFontIsTheHeaderAndAZero) {
    Font f;
    const Bytes bytes = StrokeFontFile::Encode(f.chars);
    // 47 header bytes plus the 0x00 terminator make 48.
    EXPECT_EQ(bytes, WithHeader({0x00}));
    EXPECT_EQ(bytes.size(), 48u);
    Font back;
    back.chars[9].SetWidth(3);  // reading clears what was there
    ASSERT_EQ(StrokeFontFile::Decode(bytes.data(), bytes.size(), back.chars), kFontFileOk);
    for (int c = 1; c < kFontCharCount; ++c) EXPECT_TRUE(back.chars[c].IsEmpty()) << c;
}

TEST(StrokeFontFile, RoundTripThroughAFileKeepsEveryByte) {
    Font f;
    // Widths are code % 90 + 1, never 0. Each code gets code % 5 + 1 strokes, and stroke s has 3s
    // + 1 points. For example, code 97 gets width 8 and three strokes of 1, 4 and 7 points.
    for (int code : {1, 2, 65, 97, 128, 200, 255}) {
        FChar &c = f.chars[code];
        c.SetWidth(code % 90 + 1);
        for (int s = 0; s < code % 5 + 1; ++s) {
            Stroke st;
            for (int p = 0; p <= s * 3; ++p) {
                Spoint pt;
                pt.x = static_cast<signed char>((code * 7 + p * 13) % 255 - 127);
                pt.y = static_cast<signed char>((code * 11 - p * 17 + s) % 255 - 127);
                st.points.push_back(pt);
            }
            c.strokes.push_back(st);
        }
    }
    const std::string path = TempPath("roundtrip.ft");
    ASSERT_EQ(StrokeFontFile::Write(path.c_str(), f.chars), kFontFileOk);
    const Bytes written = ReadFileBytes(path);
    EXPECT_EQ(written, StrokeFontFile::Encode(f.chars));

    Font back;
    ASSERT_EQ(StrokeFontFile::Read(path.c_str(), back.chars), kFontFileOk);
    // Comparing through Describe checks widths, stroke order and every point of all 255 codes.
    for (int c = 1; c < kFontCharCount; ++c) EXPECT_EQ(Describe(back.chars[c]), Describe(f.chars[c])) << c;
    // Writing back what was read must give the first file's bytes exactly.
    ASSERT_EQ(StrokeFontFile::Write(path.c_str(), back.chars), kFontFileOk);
    EXPECT_EQ(ReadFileBytes(path), written);
    std::remove(path.c_str());
}

TEST(StrokeFontFile, FixtureReadsAsDrawnAndWritesBackUnchanged) {
    const Bytes original = ReadFileBytes(kFixture);
    ASSERT_FALSE(original.empty()) << kFixture;
    Font f;
    ASSERT_EQ(StrokeFontFile::Read(kFixture.c_str(), f.chars), kFontFileOk);
    // Space is width only. Every other line pins strokes as the fixture draws them.
    EXPECT_EQ(Describe(f.chars[' ']), "30:");
    EXPECT_EQ(Describe(f.chars['-']), "40:5,25 35,25|20,40");
    EXPECT_EQ(Describe(f.chars['A']), "50:0,0 20,50 40,0|8,20 32,20");
    EXPECT_EQ(Describe(f.chars['g']), "45:35,30 35,-15 25,-20 5,-20");
    EXPECT_EQ(Describe(f.chars[255]), "44:-127,127 127,-127");
    int defined = 0;
    for (int c = 1; c < kFontCharCount; ++c) defined += !f.chars[c].IsEmpty();
    EXPECT_EQ(defined, 5);
    // The fixture must already be in the form Encode produces, or this byte comparison fails.
    EXPECT_EQ(StrokeFontFile::Encode(f.chars), original);
}

// Every malformed input is read without touching memory outside the font
// (the host tree runs this under AddressSanitizer) and gives what a user
// would expect: refused before anything changes, or the complete part kept.
TEST(StrokeFontFile, MalformedInputs) {
    const Bytes h(kHeader.begin(), kHeader.end());
    Bytes crlf(kHeader.begin(), kHeader.end() - 1);
    crlf.push_back('\r');
    crlf.push_back('\n');
    Bytes longLine(kHeader.begin(), kHeader.end() - 1);
    // The first line becomes 49 bytes, header text plus two spaces, and must still be refused.
    longLine.insert(longLine.end(), {' ', ' ', '\n'});
    Bytes noNewline(kHeader.begin(), kHeader.end() - 1);
    noNewline.insert(noNewline.end(), 10, 'x');
    Bytes wrongMagic = h;
    wrongMagic[0] = 'X';
    Bytes lateDifference = h;
    // Index 45 is the last character before the line feed at index 46.
    lateDifference[45] = ']';
    Bytes zeroInHeader = h;
    zeroInHeader[10] = 0;
    auto body = [&](Bytes b) { return WithHeader(b); };
    const struct {
        const char *what;
        Bytes bytes;
        FontFileResult result;
        int code;
        const char *expected;  // Describe() of that character; "" = untouched
    } cases[] = {
        {"empty file", {}, kFontFileNotAFontFile, 65, ""},
        {"short header", Bytes(h.begin(), h.begin() + 20), kFontFileNotAFontFile, 65, ""},
        {"header without its line feed", Bytes(h.begin(), h.end() - 1), kFontFileNotAFontFile, 65, ""},
        {"CR LF header", crlf, kFontFileNotAFontFile, 65, ""},
        {"longer first line", longLine, kFontFileNotAFontFile, 65, ""},
        {"no line feed at all", noNewline, kFontFileNotAFontFile, 65, ""},
        {"wrong magic", wrongMagic, kFontFileNotAFontFile, 65, ""},
        {"difference in the last character", lateDifference, kFontFileNotAFontFile, 65, ""},
        {"NUL in the header", zeroInHeader, kFontFileNotAFontFile, 65, ""},
        {"header only, no terminator", h, kFontFileOk, 65, "0:"},
        {"cut after the code", body({65}), kFontFileOk, 65, "0:"},
        {"cut after the width", body({65, 9}), kFontFileOk, 65, "9:"},
        {"cut after the marker", body({65, 9, 0x80}), kFontFileOk, 65, "9:"},
        {"cut inside a first point", body({65, 9, 0x80, 1}), kFontFileOk, 65, "9:"},
        {"cut inside a later point", body({65, 9, 0x80, 1, 2, 3}), kFontFileOk, 65, "9:1,2"},
        {"cut inside the end pair", body({65, 9, 0x80, 1, 2, 3, 4, 0x80}), kFontFileOk, 65, "9:1,2 3,4"},
        {"points before the first marker", body({65, 9, 1, 2, 0x80, 3, 4, 0x80, 0x80, 0}), kFontFileOk, 65,
         "9:1,2|3,4"},
        {"y of -128 is a coordinate", body({65, 9, 0x80, 1, 0x80, 0x80, 0x80, 0}), kFontFileOk, 65, "9:1,-128"},
        {"repeated code adds strokes", body({65, 9, 0x80, 1, 2, 0x80, 0x80, 65, 4, 0x80, 3, 4, 0x80, 0x80, 0}),
         kFontFileOk, 65, "4:1,2|3,4"},
        {"bytes after the terminator ignored", body({65, 9, 0x80, 0x80, 0, 66, 1, 0x80, 0x80}), kFontFileOk, 66,
         "0:"},
        {"code 0 right away", body({0, 65, 9}), kFontFileOk, 65, "0:"},
    };
    // For Ok cases the character is cleared first, so "0:" shows a cleared character and "77:" an
    // untouched one. A cut inside a point keeps only the points before it, e.g. 1, 2, 3 keeps
    // "1,2". After a marker, 0x80 in the y place is a coordinate, -128. A repeated code replaces
    // the width and appends strokes. Code 0 ends the font.
    for (const auto &c : cases) {
        Font f;
        f.chars[c.code].SetWidth(77);  // the "untouched" mark
        FontFileResult r = StrokeFontFile::Decode(c.bytes.data(), c.bytes.size(), f.chars);
        EXPECT_EQ(r, c.result) << c.what;
        // An empty expected string stands for the untouched mark "77:".
        EXPECT_EQ(Describe(f.chars[c.code]), *c.expected ? c.expected : "77:") << c.what;
    }
}

// Long and random inputs: nothing breaks, and whatever is read writes back
// as a well-formed font that reads the same again.
TEST(StrokeFontFile, LongAndRandomInputsReadSafely) {
    // The bytes run 1..100 and never include 0x80, so 200000 bytes are 100000 points in one stroke
    // with no end pair. That is far past kGlyphRecordLimit, yet Decode keeps every point.
    Bytes huge = WithHeader({65, 1, 0x80});
    for (int i = 0; i < 200000; ++i) huge.push_back(static_cast<unsigned char>(i % 100 + 1));
    Font f;
    ASSERT_EQ(StrokeFontFile::Decode(huge.data(), huge.size(), f.chars), kFontFileOk);
    ASSERT_EQ(f.chars[65].strokes.size(), 1u);
    EXPECT_EQ(f.chars[65].strokes[0].points.size(), 100000u);

    unsigned seed = 12345;
    for (int round = 0; round < 300; ++round) {
        Bytes b = WithHeader({});
        // Lengths cycle through 0..599 bytes; for example, round 100 gives 700 % 600 = 100.
        int n = round * 7 % 600;
        for (int i = 0; i < n; ++i) {
            // A fixed-seed linear congruential step, so every run sees the same inputs.
            seed = seed * 1103515245u + 12345u;
            unsigned v = seed >> 16;
            // One byte in three is forced to 0x80, so markers and end pairs come often.
            b.push_back(static_cast<unsigned char>(v % 3 == 0 ? 0x80 : v));
        }
        Font once, twice;
        ASSERT_EQ(StrokeFontFile::Decode(b.data(), b.size(), once.chars), kFontFileOk);
        // Random input is not in canonical form, so the check is that decode, encode and decode
        // again give the same characters, not the same bytes.
        const Bytes again = StrokeFontFile::Encode(once.chars);
        ASSERT_EQ(StrokeFontFile::Decode(again.data(), again.size(), twice.chars), kFontFileOk);
        for (int c = 1; c < kFontCharCount; ++c)
            ASSERT_EQ(Describe(twice.chars[c]), Describe(once.chars[c])) << "round " << round << " code " << c;
    }
}

TEST(StrokeFontFile, OpenFailuresLeaveTheFontAlone) {
    Font f;
    f.chars[5].SetWidth(5);
    EXPECT_EQ(StrokeFontFile::Read(nullptr, f.chars), kFontFileNotAFontFile);
    EXPECT_EQ(StrokeFontFile::Read("", f.chars), kFontFileNotAFontFile);
    EXPECT_EQ(StrokeFontFile::Read(TempPath("no-such-font.ft").c_str(), f.chars), kFontFileNotAFontFile);
    // No open failure clears anything, so width 5 survives each call.
    EXPECT_EQ(f.chars[5].GetWidth(), 5);

    const std::string bad = TempPath("crlf.ft");
    Bytes crlf(kHeader.begin(), kHeader.end() - 1);
    // Even with a terminator after it, a CR LF header line is refused before the font changes.
    crlf.insert(crlf.end(), {'\r', '\n', 0});
    WriteFileBytes(bad, crlf);
    EXPECT_EQ(StrokeFontFile::Read(bad.c_str(), f.chars), kFontFileNotAFontFile);
    EXPECT_EQ(f.chars[5].GetWidth(), 5);
    std::remove(bad.c_str());

    EXPECT_EQ(StrokeFontFile::Write("", f.chars), kFontFileCannotCreate);
    EXPECT_EQ(StrokeFontFile::Write(nullptr, f.chars), kFontFileCannotCreate);
    EXPECT_EQ(StrokeFontFile::Write(TempPath("no-such-folder/x.ft").c_str(), f.chars), kFontFileCannotCreate);
}

// Records drawing calls as text.
struct RecordingCanvas {
    std::string log;
    // The static members match FontPen's hook signatures and cast the context back to the canvas.
    static void Move(void *c, int x, int y) {
        static_cast<RecordingCanvas *>(c)->log += "M" + std::to_string(x) + "," + std::to_string(y) + " ";
    }
    static void Line(void *c, int x, int y) {
        static_cast<RecordingCanvas *>(c)->log += "L" + std::to_string(x) + "," + std::to_string(y) + " ";
    }
    // The pen carries this as its context, so it is only valid while the canvas lives.
    FontPen Pen() { return {this, Move, Line}; }
};

TEST(StrokeFontModel, DrawsStrokesInOrderAndDotsAsLinesToThemselves) {
    FChar c;
    c.strokes = {MakeStroke({{0, 0}, {10, 20}, {20, 0}}), Stroke(), MakeStroke({{5, -5}})};
    RecordingCanvas canvas;
    c.Draw(canvas.Pen());
    // The empty middle stroke draws nothing. The one-point stroke is a move and then a line to the
    // same point.
    EXPECT_EQ(canvas.log, "M0,0 L10,20 L20,0 M5,-5 L5,-5 ");
    canvas.log.clear();
    c.strokes[0].points[1].Draw(canvas.Pen());
    EXPECT_EQ(canvas.log, "M10,20 L10,20 ");

    // Changing the copy's point must leave the original at 0, which shows the points were copied.
    FChar copy = c;  // a deep copy: the clipboard's way
    copy.strokes[0].points[0].x = 9;
    EXPECT_EQ(c.strokes[0].points[0].x, 0);
    c.SetWidth(12);
    // Clear resets the width set just before as well as the strokes.
    c.Clear();
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.GetWidth(), 0);
}

}  // namespace
