/*
 * Tests the trimvex point filter: first its escape decoding functions directly, then the built
 * program, started through RunTool with arguments and scratch files, comparing its exit code,
 * standard output split into lines and standard error against what Report builds from the banner,
 * a message and the usage text. Binary .single and .double inputs and expected outputs are
 * assembled from the host's float and double bytes. One group names the input file again under
 * other names, through a "." entry, hard and symbolic links, case and 8.3 names on Windows and
 * shell redirection, and expects the program to refuse that output with code 8 and leave the input
 * whole.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "tool_runner.h"
#include "trimvex.h"

namespace {

using Lines = std::vector<std::string>;

// The bytes of the value as laid out in memory, so expected binary files follow the host's byte
// order.
std::string Float32(float v) { return std::string(reinterpret_cast<const char *>(&v), 4); }
std::string Float64(double v) { return std::string(reinterpret_cast<const char *>(&v), 8); }
// The break values that .single and .double files hold between polylines; the program reads them
// as empty text lines and writes them between the polylines it produces.
const std::string kSingleBreak("\x00\x80\xC7\x7F", 4);
const std::string kDoubleBreak("\x00\x00\x00\x00\x00\xF0\xF8\x7F", 8);

// Must match the program's usage text character for character, tabs included; the closing empty
// string stands for its final blank line.
const Lines kUsage = {
    "Use:    Trimvex [/options] [< infile] [>[>] outfile]",
    "\tOptions are case-insensitive and start by / or -:",
    "/C x0,y0,x1,y1  Clipping rectangle.                   Default: no clipping",
    "/D min          Exclude points if distance is min or less",
    "/I infile       Input file.                           Default: console",
    "/N              Exclude NaN separators",
    "/O outfile      Output file.                          Default: console",
    "/P              Data is made up of points (instead of lines)",
    "/R \"string\"     Use this format string to read data.  Default: \"%lg%lg\"",
    "/S \"string\"     Use this string to separate lines.    Default: \"\\n\"",
    "/W \"string\"     Use this format string to write data. Default: \"%lg %lg\"",
    "",
};

// What standard error holds after a report: banner, message, usage.
Lines Report(const std::string &message, bool usage) {
    // Example: Report("Invalid option: /Q", true) gives "", the tab-indented banner, "", the
    // message, "" and the usage lines; an empty message adds neither itself nor its blank line.
    Lines lines = {"", "\tTrimvex 1.00.", ""};
    if (!message.empty()) lines.insert(lines.end(), {message, ""});
    if (usage) lines.insert(lines.end(), kUsage.begin(), kUsage.end());
    return lines;
}

ToolRun RunWithInput(const std::vector<std::string> &args, const std::string &input) {
    // The input goes to a scratch .txt file given as standard input, so the program reads it as
    // text from the console stream.
    const std::string in = ScratchPath(".txt");
    WriteFileBytes(in, input);
    return RunTool(TRIMVEX_EXE, args, in);
}

TEST(UnescapeString, DecodesEveryEscapeInPlace) {
    // Each row pairs escaped text with its decoding. Hex takes up to two digits in either case, \o
    // up to three octal digits and a bare digit up to three decimal ones: "\0657" is 065, 'A',
    // then '7', and "\9x" is 9, a tab, then 'x'. An unknown letter such as q stands for itself,
    // while after \z nothing is kept, and a lone final backslash is dropped.
    const struct { const char *text; std::string decoded; } cases[] = {
        {"%lg %lg\\n", "%lg %lg\n"},
        {"\\a\\b\\e\\f\\n\\r\\t\\v", "\a\b\x1B\f\n\r\t\v"},
        {"\\x41\\x4a\\x4Bz\\x7", "AJKz\x07"},
        {"a\\xgh", "a"},  // no digit gives 0, which ends the text
        {"\\o101\\o1017\\o8", "AA7"},
        {"\\65\\0657\\9x", "AA7\tx"},
        {"\\\\ \\\" \\q \\%", "\\ \" q %"},
        {"ab\\zcd", "ab"},
        {"end\\", "end"},
        {"\\321", "A"},  // 321 modulo 256
        {"", ""},
    };
    for (const auto &c : cases) {
        // Copied with its terminator into a writable buffer, because the decoding writes over its
        // argument and a string literal can't be written.
        std::vector<char> text(c.text, c.text + strlen(c.text) + 1);
        UnescapeString(text.data());
        EXPECT_EQ(std::string(text.data()), c.decoded) << c.text;
    }
}

TEST(UnescapeString, DigitsStopAtTheFirstOneOutsideTheBase) {
    // Each call consumes at most the given count of digits of the base and moves p past them only:
    // "778" in base 8 yields 077 and leaves "8"; "z" yields 0 and leaves p where it was.
    const char *p = "778";
    EXPECT_EQ(ParseEscapeDigits(&p, 8, 3), 077);
    EXPECT_STREQ(p, "8");
    p = "9a";
    EXPECT_EQ(ParseEscapeDigits(&p, 10, 3), 9);
    EXPECT_STREQ(p, "a");
    p = "fFf";
    EXPECT_EQ(ParseEscapeDigits(&p, 16, 2), 0xFF);
    EXPECT_STREQ(p, "f");
    p = "z";
    EXPECT_EQ(ParseEscapeDigits(&p, 16, 2), 0);
    EXPECT_STREQ(p, "z");
}

// The program itself, text in and text out.
TEST(Trimvex, FiltersStandardInputToStandardOutput) {
    // Worked cases: with /D 2, 12 16 lies about 1.41 from the kept 11 15 and is dropped; with /C
    // 0,0,10,10 the way to 15 5 leaves the square at 10 5 and the way back re-enters there, so an
    // empty line splits the two pieces, and swapped corners give the same square. In the /R case
    // "3 4" doesn't match "%lg;%lg" and becomes a break, written as the /S string once "%%" has
    // become "%".
    const struct {
        const char *name;
        std::vector<std::string> args;
        std::string input;
        Lines out;
    } cases[] = {
        {"thinning", {"/D", "2"}, "10 10\n11 15\n12 16\n13 15\n", {"10 10", "11 15", "13 15"}},
        {"clipping", {"/C", "0,0,10,10"}, "5 5\n15 5\n5 5\n", {"5 5", "10 5", "", "10 5", "5 5"}},
        {"corners swapped", {"/C", "10,10,0,0"}, "5 5\n15 5\n5 5\n", {"5 5", "10 5", "", "10 5", "5 5"}},
        {"value joined, letter in lower case", {"-c0,0,10,10", "-d0.5"}, "5 5\n5.2 5.2\n15 5\n",
         {"5 5", "10 5"}},
        {"first point not cut from the origin", {"/C", "1,1,2,2"}, "0 5\n1.5 1.5\n", {"1.5 1.5"}},
        {"a comment line splits the polyline", {}, "1 2\n# next\n3 4\n", {"1 2", "", "3 4"}},
        {"/N and /P both count", {"/N", "/P"}, "1 1\n2 2\n", {"", "1 1", "", "2 2"}},
        {"write format", {"/W", "%lg,%lg\\n"}, "1 2\n3 4\n", {"1,2", "3,4"}},
        {"escapes in the write format", {"/w", "\\x41%g\\t%.2f\\n"}, "1 2\n", {"A1\t2.00"}},
        {"read format and break string", {"/R", "%lg;%lg", "/S", "-- 100%% --\\n"}, "1;2\n3 4\n5;6\n",
         {"1 2", "-- 100% --", "5 6"}},
        {"a format with blanks in one argument", {"/W", "x=%g y=%g\\n"}, "1 2\n", {"x=1 y=2"}},
    };
    // Every case must succeed with nothing on standard error; its name is printed with each
    // failure so the row can be found.
    for (const auto &c : cases) {
        ToolRun run = RunWithInput(c.args, c.input);
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_EQ(SplitLines(run.out), c.out) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
}

TEST(Trimvex, ReportsBadCommandLinesWithTheirExitCodes) {
    // A scratch name that no case creates serves as an input file that doesn't exist.
    const std::string missing = ScratchPath(".txt");
    remove(missing.c_str());  // scratch names come back in every run
    // Codes: 0 for help, 1 for an unknown option or stray argument, 16 for a bad number, 32 for a
    // bad format, 4 and 8 for files that can't be opened; only help and unknown options add the
    // usage. /C, /I and /O given last report their own text as the value, while /R reports a
    // missing format. A read format needs l-sized conversions, since "%g%g" is refused though the
    // default "%lg%lg" is not, /S may hold none, and huge widths or precisions are refused.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string message;
        bool usage;
    } cases[] = {
        {{"/?"}, 0, "", true},
        {{"-?"}, 0, "", true},
        {{"/Q"}, 1, "Invalid option: /Q", true},
        {{"input.txt"}, 1, "Invalid option: input.txt", true},
        {{"/"}, 1, "Invalid option: /", true},
        {{"/Nx"}, 1, "Invalid option: /Nx", true},
        {{"/C", "1,2,3"}, 16, "Bad numeric value(s): 1,2,3", false},
        {{"/C", "1,2,3,4x"}, 16, "Bad numeric value(s): 1,2,3,4x", false},
        {{"/C"}, 16, "Bad numeric value(s): /C", false},
        {{"/D", "x"}, 16, "Bad numeric value(s): x", false},
        {{"/D", "nan"}, 16, "Bad numeric value(s): nan", false},
        {{"/R"}, 32, "Missing format string", false},
        {{"/W", "%s\\n"}, 32, "Bad format string: %s\\n", false},
        {{"/W", "%g %g %g"}, 32, "Bad format string: %g %g %g", false},
        {{"/R", "%d %d"}, 32, "Bad format string: %d %d", false},
        {{"/R", "%g%g"}, 32, "Bad format string: %g%g", false},
        {{"/S", "%lg"}, 32, "Bad format string: %lg", false},
        {{"/W", "%999999999lg %lg\\n"}, 32, "Bad format string: %999999999lg %lg\\n", false},
        {{"/W", "%.1000g"}, 32, "Bad format string: %.1000g", false},
        {{"/R", "%1000lg%lg"}, 32, "Bad format string: %1000lg%lg", false},
        {{"/I", missing}, 4, "Can't open input file: " + missing, false},
        {{"/I"}, 4, "Can't open input file: /I", false},
        {{"/O", "no-such-directory/out.txt"}, 8, "Can't open output file: no-such-directory/out.txt", false},
        {{"/O"}, 8, "Can't open output file: /O", false},
    };
    for (const auto &c : cases) {
        // An empty stdinPath gives the program an empty standard input.
        ToolRun run = RunTool(TRIMVEX_EXE, c.args, "");
        EXPECT_EQ(run.exitCode, c.code) << c.args[0];
        EXPECT_EQ(SplitLines(run.err), Report(c.message, c.usage)) << c.args[0];
        EXPECT_EQ(run.out, "") << c.args[0];
    }
}

TEST(Trimvex, ABadOptionLeavesAnExistingOutputFileAlone) {
    // /Q comes after /O, so passing this shows the whole command line is checked before the output
    // file is opened.
    const std::string out = ScratchPath(".txt");
    WriteFileBytes(out, "keep me\n");
    ToolRun run = RunWithInput({"/O", out, "/Q"}, "1 2\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadFileBytes(out), "keep me\n");
}

// Other names of one file: a hard link, a symbolic link and, on Windows,
// the short 8.3 name. Empty when the file system can't make one.
std::string HardLink(const std::string &path) {
    // A link left by an earlier run is removed first, because making the link fails when the new
    // name already exists.
    const std::string other = path + ".hard";
    remove(other.c_str());
#ifdef _WIN32
    return CreateHardLinkA(other.c_str(), path.c_str(), nullptr) ? other : std::string();
#else
    return link(path.c_str(), other.c_str()) == 0 ? other : std::string();
#endif
}

#ifdef _WIN32
// Under Wine: the Unix name of a Windows path, empty elsewhere.
std::string UnixPath(const std::string &path) {
    // wine_get_unix_file_name is looked up at run time; outside Wine the lookup gives null and the
    // result is empty.
    typedef char *(CDECL * UnixName)(const WCHAR *);
    UnixName unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    WCHAR wide[MAX_PATH];
    char *name = unixName && MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) ? unixName(wide) : nullptr;
    if (!name) return std::string();
    std::string result = name;
    // The name the lookup returned is copied first and then released with HeapFree.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Runs a command of the host's shell: Wine starts Unix programs through Z:,
// with the Unix environment, which has Wine's own. Its process handle does
// not wait for them, so the command leaves a mark when it is done; no limit
// of time is set beyond the test's own.
bool RunUnixShell(const std::string &command) {
    // The mark has a scratch name that repeats between runs, so any old one is removed before the
    // wait starts.
    const std::string mark = ScratchPath(".done");
    remove(mark.c_str());
    // The command sits inside double quotes, so it may hold only single quotes; the mark is given
    // by its Unix path because the host's shell writes it.
    std::string line = "Z:\\bin\\sh -c \"" + command + "; echo done > '" + UnixPath(mark) + "'\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    while (ReadFileBytes(mark) != "done\n") Sleep(20);
    return true;
}

// Wine 8 has no symbolic links of its own (CreateSymbolicLinkA makes none
// and says it did) and deletes the target when asked to delete a link: the
// host's ln makes the link, replacing one left by an earlier run, and Wine
// follows it like any file. Elsewhere Windows makes it.
std::string SymbolicLink(const std::string &path) {
    // Both branches make the link at the path plus ".sym", so other names it either way.
    const std::string other = path + ".sym", unixPath = UnixPath(path);
    if (!unixPath.empty()) {
        // ln gets the bare file name as its target, so the link resolves within the scratch
        // directory.
        const std::string name = unixPath.substr(unixPath.rfind('/') + 1);
        if (!RunUnixShell("ln -sf '" + name + "' '" + unixPath + ".sym'")) return std::string();
    } else {
        typedef BOOLEAN(WINAPI * CreateLink)(const char *, const char *, DWORD);
        CreateLink create = reinterpret_cast<CreateLink>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
        remove(other.c_str());
        const DWORD kUnprivileged = 2;
        if (!create || !create(other.c_str(), path.c_str(), kUnprivileged)) return std::string();
    }
    // Reading the same non-empty bytes through the link is the only proof accepted that a link
    // exists.
    const std::string bytes = ReadFileBytes(path);
    return !bytes.empty() && ReadFileBytes(other) == bytes ? other : std::string();
}

std::string ShortName(const std::string &path) {
    char buffer[MAX_PATH];
    // A result of 0 means failure and one at least the buffer size is the size needed; both, and a
    // short name equal to the long one, give an empty string.
    DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    return n && n < sizeof buffer && path != buffer ? std::string(buffer) : std::string();
}
#else
std::string SymbolicLink(const std::string &path) {
    // Any link from an earlier run is removed first, since symlink fails when the name exists.
    const std::string other = path + ".sym";
    remove(other.c_str());
    return symlink(path.c_str(), other.c_str()) == 0 ? other : std::string();
}
#endif

// The output that is the input, however it is named, is refused before the
// output is emptied: the input stays whole.
TEST(Trimvex, AnOutputThatIsTheInputIsRefusedAndTheInputKept) {
    struct Case {
        const char *extension;
        std::string (*alias)(const std::string &path);
    };
    // Each row gives the extension, which picks the kind of data written, and the function that
    // names the same file another way; the "." row and the extension slicing rely on ScratchPath
    // joining with '/'.
    const Case cases[] = {
        {".txt", [](const std::string &p) { return p; }},
        {".single", [](const std::string &p) { return p; }},
        // Through the folder's "." entry.
        {".txt", [](const std::string &p) { return p.substr(0, p.rfind('/')) + "/./" + p.substr(p.rfind('/') + 1); }},
        {".txt", HardLink},
        {".double", HardLink},
        {".txt", SymbolicLink},
#ifdef _WIN32
        // Windows names differ in case and still name one file.
        {".single", [](const std::string &p) { return p.substr(0, p.rfind('.')) + ".SINGLE"; }},
        // A long name and its short 8.3 name.
        {" long input name.txt", ShortName},
#endif
    };
    const std::string text = "1 2\n3 4\n", single = Float32(1) + Float32(2) + Float32(3) + Float32(4);
    const std::string dbl = Float64(1) + Float64(2);
    for (const Case &c : cases) {
        // rfind('.') finds the last dot, so " long input name.txt" still yields ".txt" and the
        // short-name row writes text.
        const std::string in = ScratchPath(c.extension), extension = in.substr(in.rfind('.'));
        const std::string bytes = extension == ".txt" ? text : extension == ".single" ? single : dbl;
        WriteFileBytes(in, bytes);
        const std::string out = c.alias(in);
        ASSERT_FALSE(out.empty()) << in;
        // /I and /O name one file under two names; 8 is the same code the bad output paths give
        // above.
        ToolRun run = RunTool(TRIMVEX_EXE, {"/C", "0,0,5,5", "/I", in, "/O", out}, "");
        EXPECT_EQ(run.exitCode, 8) << out;
        EXPECT_EQ(SplitLines(run.err), Report("Output file is the input file: " + out, false)) << out;
        EXPECT_EQ(ReadFileBytes(in), bytes) << out;
    }

    // Standard input redirected from the file the output names.
    const std::string in = ScratchPath(".txt");
    WriteFileBytes(in, text);
    ToolRun run = RunTool(TRIMVEX_EXE, {"/O", in}, in);
    EXPECT_EQ(run.exitCode, 8);
    EXPECT_EQ(SplitLines(run.err), Report("Output file is the input file: " + in, false));
    EXPECT_EQ(ReadFileBytes(in), text);

    // Standard output appended to the input: the rows would be read again.
    run = RunToolAppending(TRIMVEX_EXE, {"/I", in}, in);
    EXPECT_EQ(run.exitCode, 8);
    EXPECT_EQ(SplitLines(run.err), Report("Output file is the input file: " + in, false));
    EXPECT_EQ(ReadFileBytes(in), text);
}

#ifdef _WIN32
// A Unix shell's "<" gives the program a handle that Wine cannot name a
// volume for; the file is still known as the output.
TEST(Trimvex, AnInputRedirectedByAUnixShellIsKnownAsTheOutput) {
    // The tool is started by the host's wine from a Unix shell, so its standard input is a Unix
    // descriptor; the shell writes the exit status to the code file because RunUnixShell can't
    // return it.
    const std::string in = ScratchPath(".txt"), err = ScratchPath(".err"), code = ScratchPath(".code");
    const std::string unixIn = UnixPath(in);
    if (unixIn.empty()) GTEST_SKIP() << "not under Wine";
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string tool = exe;
    // The program under test sits beside this test program; its Unix path is what the host's wine
    // is given.
    tool = UnixPath(tool.substr(0, tool.find_last_of("/\\") + 1) + TRIMVEX_EXE);
    WriteFileBytes(in, "1 2\n3 4\n");
    WriteFileBytes(code, "");
    ASSERT_TRUE(RunUnixShell("wine '" + tool + "' /O '" + unixIn + "' < '" + unixIn + "' 2> '" + UnixPath(err) +
                             "'; echo $? > '" + UnixPath(code) + "'"));
    // The message names the file by the Unix path given to /O.
    EXPECT_EQ(ReadFileBytes(code), "8\n");
    EXPECT_EQ(SplitLines(ReadFileBytes(err)), Report("Output file is the input file: " + unixIn, false));
    EXPECT_EQ(ReadFileBytes(in), "1 2\n3 4\n");
}
#endif

// An output file that exists is replaced whole, also when it was longer.
TEST(Trimvex, AnExistingOutputIsReplacedWhole) {
    // Both outputs start as 1000 'x' bytes, longer than anything written, so any leftover tail
    // would show in the comparison.
    const std::string in = ScratchPath(".txt"), text = ScratchPath(".txt"), dbl = ScratchPath(".double");
    WriteFileBytes(in, "1 2\n3 4\n");
    for (const std::string &out : {text, dbl}) WriteFileBytes(out, std::string(1000, 'x'));
    EXPECT_EQ(RunTool(TRIMVEX_EXE, {"/I", in, "/O", text}, "").exitCode, 0);
    EXPECT_EQ(SplitLines(ReadFileBytes(text)), (Lines{"1 2", "3 4"}));
    EXPECT_EQ(RunTool(TRIMVEX_EXE, {"/I", in, "/O", dbl}, "").exitCode, 0);
    // Text input written to a .double output: four values, 32 bytes, with nothing after them.
    EXPECT_EQ(ReadFileBytes(dbl), Float64(1) + Float64(2) + Float64(3) + Float64(4));
}

TEST(Trimvex, ConvertsBetweenTheThreeKinds) {
    // The kind of each file follows its extension; ".DOUBLE" below shows the case of the extension
    // doesn't matter.
    const std::string single = ScratchPath(".single");
    WriteFileBytes(single, Float32(1) + Float32(2) + Float32(3) + Float32(4) + kSingleBreak + Float32(5) +
                               Float32(6));

    ToolRun text = RunTool(TRIMVEX_EXE, {"/I", single}, "");
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(SplitLines(text.out), (Lines{"1 2", "3 4", "", "5 6"}));

    ToolRun joined = RunTool(TRIMVEX_EXE, {"/N", "/I", single}, "");
    EXPECT_EQ(SplitLines(joined.out), (Lines{"1 2", "3 4", "5 6"}));

    const std::string dbl = ScratchPath(".DOUBLE");
    ToolRun widened = RunTool(TRIMVEX_EXE, {"/I", single, "/O", dbl}, "");
    EXPECT_EQ(widened.exitCode, 0);
    EXPECT_EQ(widened.out + widened.err, "");
    const std::string bytes = ReadFileBytes(dbl);
    // Six values and one break, seven doubles of 8 bytes each.
    EXPECT_EQ(bytes.size(), 56u);
    EXPECT_EQ(bytes, Float64(1) + Float64(2) + Float64(3) + Float64(4) + kDoubleBreak + Float64(5) +
                         Float64(6));

    // Text to .single and back, clipped on the way, through a text file.
    const std::string back = ScratchPath(".single"), txt = ScratchPath(".txt");
    WriteFileBytes(txt, "0.5 0.5\r\n2 0.5\n0 0\n");
    // Worked: 0.5 0.5 is inside; the step to 2 0.5 leaves at 1 0.5; the step back to 0 0 re-enters
    // where x is 1, at y = 0.5 × 1/2 = 0.25. The CR LF on the first line reads as a plain line
    // end.
    ToolRun narrowed = RunTool(TRIMVEX_EXE, {"/I", txt, "/O", back, "/C", "0,0,1,1"}, "");
    EXPECT_EQ(narrowed.exitCode, 0);
    EXPECT_EQ(ReadFileBytes(back), Float32(0.5) + Float32(0.5) + Float32(1) + Float32(0.5) + kSingleBreak +
                                       Float32(1) + Float32(0.25) + Float32(0) + Float32(0));
    ToolRun noNan = RunTool(TRIMVEX_EXE, {"/I", txt, "/O", back, "/C", "0,0,1,1", "/N"}, "");
    // With /N the break is left out: four points of two 4-byte floats, 32 bytes.
    EXPECT_EQ(ReadFileBytes(back).size(), 4u * 8);
    EXPECT_EQ(noNan.exitCode, 0);

    // Text to a text file, not the console.
    const std::string copy = ScratchPath(".txt");
    // /O with a .txt name writes text to that file and leaves standard output empty.
    ToolRun toFile = RunTool(TRIMVEX_EXE, {"/I", txt, "/O", copy}, "");
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(SplitLines(ReadFileBytes(copy)), (Lines{"0.5 0.5", "2 0.5", "0 0"}));
}

TEST(Trimvex, ReportsIncompleteInputAndWritesEverythingBeforeIt) {
    const std::string dbl = ScratchPath(".double");
    // Three stray bytes follow the last whole double; the points before them are still written and
    // the exit code stays 0.
    WriteFileBytes(dbl, Float64(1) + Float64(2) + kDoubleBreak + Float64(3) + Float64(4) + "\x01\x02\x03");
    ToolRun run = RunTool(TRIMVEX_EXE, {"/I", dbl}, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(SplitLines(run.out), (Lines{"1 2", "", "3 4"}));
    EXPECT_EQ(SplitLines(run.err),
              (Lines{"Warning: incomplete number at the end of the input, 3 byte(s) ignored: " + dbl}));

    // A trailing x without its y is told of the same way, in either kind.
    const std::string single = ScratchPath(".single");
    // Three floats: the third, an x without its y, makes the 4 ignored bytes.
    WriteFileBytes(single, Float32(1) + Float32(2) + Float32(3));
    ToolRun lonelyX = RunTool(TRIMVEX_EXE, {"/I", single}, "");
    EXPECT_EQ(lonelyX.exitCode, 0);
    EXPECT_EQ(SplitLines(lonelyX.out), (Lines{"1 2"}));
    EXPECT_EQ(SplitLines(lonelyX.err),
              (Lines{"Warning: incomplete number at the end of the input, 4 byte(s) ignored: " + single}));

    // The third input line holds over 2000 characters, beyond the 1023 the warning names, so it is
    // read as a break; standard input is called "console" in the warning.
    ToolRun longLine = RunWithInput({}, "1 2\n3 4\n" + std::string(2000, '5') + " 6\n7 8\n");
    EXPECT_EQ(longLine.exitCode, 0);
    EXPECT_EQ(SplitLines(longLine.out), (Lines{"1 2", "3 4", "", "7 8"}));
    EXPECT_EQ(SplitLines(longLine.err),
              (Lines{"Warning: 1 line(s) longer than 1023 characters read as breaks, the first is line 3: "
                     "console"}));
}

#ifndef _WIN32
// A full disk must not pass for success.
TEST(Trimvex, AFailedWriteIsReported) {
    // /dev/full can be opened but every write to it fails for lack of space, so the failure only
    // shows when writing.
    ToolRun text = RunWithInput({"/O", "/dev/full"}, "1 2\n");
    EXPECT_EQ(text.exitCode, 8);
    EXPECT_EQ(SplitLines(text.err), Report("Can't write output file: /dev/full", false));

    const std::string txt = ScratchPath(".txt"), full = ScratchPath(".double");
    WriteFileBytes(txt, "1 2\n");
    remove(full.c_str());
    // A .double name leading to /dev/full checks the binary writer the same way as the text one
    // above.
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    ToolRun binary = RunTool(TRIMVEX_EXE, {"/I", txt, "/O", full}, "");
    EXPECT_EQ(binary.exitCode, 8);
    EXPECT_EQ(SplitLines(binary.err), Report("Can't write output file: " + full, false));
}
#endif

}  // namespace
