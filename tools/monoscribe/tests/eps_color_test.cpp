// The conversion on small EPS files made here, in both trees.
#include "eps_color.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eps_color_procedure.h"
#include "eps_fixture.h"
#include "scratch_folder.h"

namespace {

// Every file of these tests lies in the program's own temporary folder.
std::string At(const char *name) { return ScratchPath(name); }

// Writes in binary mode so CR LF and other control bytes reach the file unchanged; a failed open
// ends only this helper, through ASSERT_NE.
void WriteBytes(const char *path, const std::string &bytes) {
    FILE *f = fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Reads the whole file in 4096-byte blocks; a file that cannot be opened gives an empty string,
// which the comparisons then see as wrong output.
std::string ReadBytes(const char *path) {
    std::string bytes;
    if (FILE *f = fopen(path, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        fclose(f);
    }
    return bytes;
}

// What one conversion gave: the result code, the bytes of the output file, and the count of
// included files converted, which stays -1 unless scan mode ran.
struct Converted {
    EpsResult result;
    std::string output;
    int count;
};

// Runs one conversion through real files, as the program does.
Converted Convert(const std::string &input, EpsDirection direction, bool scan = false) {
    // The input goes through a file because both conversions read a FILE stream; opening the
    // output with "wb" empties whatever the last run left there.
    WriteBytes(At("eps_color_in.tmp").c_str(), input);
    FILE *in = fopen(At("eps_color_in.tmp").c_str(), "rb");
    FILE *out = fopen(At("eps_color_out.tmp").c_str(), "wb");
    // Starts as a read failure, so a file that would not open reports EPS_READ_FAILED without the
    // converter being called.
    Converted c = {EPS_READ_FAILED, "", -1};
    if (in && out)
        c.result = scan ? ConvertIncludedEps(in, out, direction, &c.count) : ConvertSingleEps(in, out, direction);
    if (in) fclose(in);
    if (out) fclose(out);
    // Read only after both streams are closed, so every buffered byte of the output has reached
    // the file.
    c.output = ReadBytes(At("eps_color_out.tmp").c_str());
    return c;
}

// Line number (from 1) of a line of a text, 0 when absent.
int LineOf(const std::string &text, const char *line) {
    size_t at = text.find(std::string("\n") + line + "\r\n");
    if (at == std::string::npos) return 0;
    int number = 2;
    for (size_t i = 0; i < at; ++i) number += text[i] == '\n';
    return number;
}

// Fixes where the fixture puts the first and third procedure lines: 22 and 24 for the default
// shape, 24 when rotated and 21 with pixels set to 1. A drift in the fixture then fails here,
// before the conversion tests rely on it.
TEST(EpsColor, FixturesPlaceTheProcedureWhereTheWriterDoes) {
    EpsShape rotated, coarse;
    rotated.rotate = true;
    coarse.pixels = 1;
    EXPECT_EQ(LineOf(MakeEps({}), EpsColorProcedure[0]), 22);
    EXPECT_EQ(LineOf(MakeEps({}), EpsColorProcedure[2]), 24);
    EXPECT_EQ(LineOf(MakeEps(rotated), EpsColorProcedure[0]), 24);
    EXPECT_EQ(LineOf(MakeEps(coarse), EpsColorProcedure[0]), 21);
}

// Each shape is converted to mono and back, and each output must equal, byte for byte, what the
// fixture makes for the other form.
TEST(EpsColor, ColourToMonoAndBackGivesTheOriginalBytes) {
    std::string binary = "%%BeginBinary\r\n";
    // Seven raw bytes, with the length given so the embedded zero is kept; they include a bare CR
    // and CR CR LF, which must come through inside the binary section.
    binary += std::string("\0\x1a\xff\r\r\n\x80", 7);
    EpsShape shapes[7];
    shapes[1].eol = "\n";
    shapes[2].rotate = true;
    shapes[3].pixels = 1;
    shapes[4].body = binary + "\r\n";
    // Lines longer than kEpsLineLimit, one of them three times it plus 17 bytes, must be copied
    // whole for the round trip to match.
    shapes[5].body = std::string(3 * kEpsLineLimit + 17, 'A') + "\r\n" + std::string(kEpsLineLimit, 'B');
    shapes[6].finalEol = false;
    for (const EpsShape &shape : shapes) {
        const std::string colour = MakeEps(shape);
        EpsShape monoShape = shape;
        monoShape.mono = true;
        const std::string mono = MakeEps(monoShape);
        // A fixture whose mono and colour forms coincide would let every comparison below pass
        // without any conversion.
        ASSERT_NE(colour, mono);

        Converted toMono = Convert(colour, EPS_TO_MONO);
        EXPECT_EQ(toMono.result, EPS_CONVERTED);
        // The message names the line-end style, so a failure tells the LF shape apart from the CR
        // LF ones.
        EXPECT_TRUE(toMono.output == mono) << "line end " << (shape.eol[0] == '\r' ? "CR LF" : "LF");
        Converted back = Convert(toMono.output, EPS_TO_COLOR);
        EXPECT_EQ(back.result, EPS_CONVERTED);
        EXPECT_TRUE(back.output == colour);
        // The size is checked apart from the content, so a failure shows whether bytes were lost
        // or only changed.
        EXPECT_EQ(back.output.size(), colour.size());

        // Already in the target form: listed, copied unchanged, still done.
        Converted again = Convert(mono, EPS_TO_MONO);
        EXPECT_EQ(again.result, EPS_ALREADY);
        EXPECT_TRUE(again.output == mono);
        EXPECT_EQ(Convert(colour, EPS_TO_COLOR).result, EPS_ALREADY);
    }
}

TEST(EpsColor, ForeignDamagedAndTruncatedFilesAreRefused) {
    const std::string good = MakeEps({});
    // Offset of the first procedure line in a good file; the cases cut the file just before it, or
    // just after that line and its CR LF (the + 2).
    const size_t procedure = good.find(EpsColorProcedure[0]);
    struct Case {
        const char *what;
        std::string input;
        EpsResult expected;
    } cases[] = {
        {"empty file", "", EPS_NOT_EPS},
        {"plain text", "hello\r\nworld\r\n", EPS_NOT_EPS},
        {"binary data", std::string("\xc5\xd0\xd3\xc6\0\0\x1a", 7) + good, EPS_NOT_EPS},
        {"header not on line 1", "\r\n" + good, EPS_NOT_EPS},
        {"overlong first line", std::string(kEpsLineLimit * 2, '%'), EPS_NOT_EPS},
        {"only the header", "%!PS-Adobe-3.0 EPSF-3.0", EPS_NOT_OURS},
        {"another creator", Replace(good, "%%Creator: Vantorel", "%%Creator: Other"), EPS_NOT_OURS},
        {"creator on line 3", Replace(good, "%%Creator: Vantorel 2.00\r\n", "%%For: x\r\n%%Creator: Vantorel\r\n"),
         EPS_NOT_OURS},
        {"cut before the procedure", good.substr(0, procedure), EPS_NOT_OURS},
        {"cut after its first line", good.substr(0, procedure + strlen(EpsColorProcedure[0]) + 2), EPS_NOT_OURS},
        {"cut inside its last line", good.substr(0, good.find("setrgbcolor}")), EPS_NOT_OURS},
        {"no procedure in the prologue", Replace(good, EpsColorProcedure[0], "/c { pop } bind def"), EPS_NOT_OURS},
        {"second line altered", Replace(good, "256 idiv 256 mod", "256 idiv 255 mod"), EPS_NOT_OURS},
        {"third line altered", Replace(good, "setrgbcolor} bind def", "setgray} bind def"), EPS_NOT_OURS},
        {"trailing blank on the third line", Replace(good, "} bind def\r\n%%EndProlog", "} bind def \r\n%%EndProlog"),
         EPS_NOT_OURS},
        {"procedure only after the prologue",
         Replace(good, std::string(EpsColorProcedure[0]) + "\r\n", std::string(EPS_END_PROLOG) + "\r\n" +
                                                                    EpsColorProcedure[0] + "\r\n"),
         EPS_NOT_OURS},
    };
    for (const Case &c : cases) {
        for (EpsDirection d : {EPS_TO_MONO, EPS_TO_COLOR})
            EXPECT_EQ(Convert(c.input, d).result, c.expected) << c.what;
    }
    // The text the program shows for each refusal; the already-done text depends on the direction.
    EXPECT_STREQ(EpsResultText(EPS_NOT_EPS, EPS_TO_MONO), "Not an EPS file");
    EXPECT_STREQ(EpsResultText(EPS_NOT_OURS, EPS_TO_COLOR), "Not created by Vantorel");
    EXPECT_STREQ(EpsResultText(EPS_ALREADY, EPS_TO_MONO), "Already black and white!");
    EXPECT_STREQ(EpsResultText(EPS_ALREADY, EPS_TO_COLOR), "Already color file!");
}

// Both entry points must report EPS_WRITE_FAILED, not success, when no byte can be written.
TEST(EpsColor, AnOutputThatCannotBeWrittenIsAFailure) {
    WriteBytes(At("eps_color_in.tmp").c_str(), MakeEps({}));
    WriteBytes(At("eps_color_out.tmp").c_str(), "");
    FILE *in = fopen(At("eps_color_in.tmp").c_str(), "rb");
    FILE *out = fopen(At("eps_color_out.tmp").c_str(), "rb");  // read-only: every write fails
    ASSERT_TRUE(in && out);
    EXPECT_EQ(ConvertSingleEps(in, out, EPS_TO_MONO), EPS_WRITE_FAILED);
    // The first conversion consumed the input, so it is wound back and the scan starts again at
    // the header instead of at end of file.
    rewind(in);
    int count = 0;
    EXPECT_EQ(ConvertIncludedEps(in, out, EPS_TO_MONO, &count), EPS_WRITE_FAILED);
    fclose(in);
    fclose(out);
}

TEST(EpsColor, ScanSwitchesEveryIncludedFileOfOursInTheSourceForm) {
    EpsShape mono;
    mono.mono = true;
    EpsShape rotated;
    rotated.rotate = true;
    const std::string foreign = Replace(MakeEps({}), "Creator: Vantorel", "Creator: Other");
    const std::string broken = Replace(MakeEps({}), "256 idiv 256 mod", "256 idiv 255 mod");
    // The document mixes a plain and a rotated file of ours, one from another creator, one with a
    // damaged procedure, one already mono and a stray header line, all between an outer header and
    // showpage.
    const std::string document = "%!PS-Adobe-3.0\r\n%%Creator: a word processor\r\n" + MakeEps({}) + foreign +
                                 broken + MakeEps(mono) + "%!PS-Adobe-3.0\r\n" + MakeEps(rotated) + "showpage\r\n";

    Converted c = Convert(document, EPS_TO_MONO, true);
    EXPECT_EQ(c.result, EPS_CONVERTED);
    EXPECT_EQ(c.count, 2);  // the plain and the rotated one; the mono one is already done
    EpsShape rotatedMono = rotated;
    rotatedMono.mono = true;
    // Only the two colour files change; the foreign, broken and mono files and the text around
    // them come through byte for byte.
    EXPECT_TRUE(c.output == "%!PS-Adobe-3.0\r\n%%Creator: a word processor\r\n" + MakeEps(mono) + foreign + broken +
                                MakeEps(mono) + "%!PS-Adobe-3.0\r\n" + MakeEps(rotatedMono) + "showpage\r\n");

    Converted back = Convert(c.output, EPS_TO_COLOR, true);
    // Back to colour the count is 3: the two just converted plus the one that was mono from the
    // start.
    EXPECT_EQ(back.count, 3);

    // A document with nothing of ours is still EPS_CONVERTED, with a count of 0 and an unchanged
    // copy.
    Converted none = Convert("%!PS-Adobe-3.0\r\nnothing of ours\r\n", EPS_TO_MONO, true);
    EXPECT_EQ(none.result, EPS_CONVERTED);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.output, "%!PS-Adobe-3.0\r\nnothing of ours\r\n");
}

#ifndef _WIN32
// Renders a file with Ghostscript when it is installed; returns whether any
// pixel is neither black, white nor grey.
bool RendersInColour(const std::string &eps, bool *rendered) {
    const std::string source = At("eps_color_render.eps"), image = At("eps_color_render.ppm");
    WriteBytes(source.c_str(), eps);
    // Without this, an image left by an earlier render would be read when Ghostscript fails.
    remove(image.c_str());
    // Renders at 36 dpi to raw PPM, cropped to the bounding box; both names are single-quoted for
    // the shell, and all output is discarded.
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r36 '-sOutputFile=" +
                                image + "' '" + source + "' >/dev/null 2>&1";
    *rendered = system(command.c_str()) == 0;
    const std::string ppm = ReadBytes(image.c_str());
    // Header: "P6", width, height, maximum, each possibly after "#" comments.
    size_t at = 0;
    int fields = 0;
    // Skips the four header fields. A comment runs to its newline; a comment with no newline sets
    // at to npos, which ends the loop and counts as no render.
    while (*rendered && fields < 4 && at < ppm.size()) {
        if (ppm[at] == '#') at = ppm.find('\n', at);
        else if (isspace(static_cast<unsigned char>(ppm[at]))) ++at;
        else {
            while (at < ppm.size() && !isspace(static_cast<unsigned char>(ppm[at]))) ++at;
            ++fields;
        }
    }
    if (!*rendered || fields < 4 || at == std::string::npos) {
        *rendered = false;
        return false;
    }
    const size_t header = at;
    // Pixels start one byte after the last field, past its single whitespace byte, and take three
    // bytes each. Any pixel with unequal channels is colour: 80 80 80 is grey, while 80 80 81 is
    // not.
    for (size_t i = header + 1; i + 2 < ppm.size(); i += 3)
        if (ppm[i] != ppm[i + 1] || ppm[i + 1] != ppm[i + 2]) return true;
    return false;
}

TEST(EpsColor, GhostscriptDrawsTheConvertedFileWithoutColour) {
    if (system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is not installed";
    const std::string colour = MakeEps({});
    bool rendered = false;
    // The original must first be seen in colour, so a render that lost all colour cannot make the
    // second check pass.
    EXPECT_TRUE(RendersInColour(colour, &rendered));
    ASSERT_TRUE(rendered);
    EXPECT_FALSE(RendersInColour(Convert(colour, EPS_TO_MONO).output, &rendered));
    EXPECT_TRUE(rendered);
}
#endif

}  // namespace
