// The link under Wine: the stand-in link library and protocol module built
// beside this program, named in section "MathLink" of the settings file
// beside it, loaded by the real loader and called through compiled
// expressions. The stand-in logs what it received to a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "compiler.h"
#include "eval_errors.h"
#include "link_eval.h"
#include "mathlink_win32.h"
#include "platform_recorder.h"
#include "problem_settings.h"
#include "settings_fixture.h"
#include "standin_link.h"
#include "workspace.h"

namespace {

// The value EvalWithLink returns in these tests whenever an evaluation is abandoned after its
// message; only equality with it is checked.
constexpr int kSilentJump = 10035;

// SetUp writes slot 0 of the link settings, then installs the host and reads them; paths beginning
// with ':' are read as lying beside the program, so ":standin_link.dll" reads back as folder +
// "standin_link.dll". TearDown checks that unloading freed both modules and puts every link global
// back to its default.
class MathLinkWin32Test : public SettingsFixture {
protected:
    std::string log;

    void SetUp() override {
        SettingsFixture::SetUp();
        UseFileBesideProgram();
        // Emptied for each test, so counts of boxes see only this test's messages.
        gRecorder.Reset();
        MakeLinkProblem();
        // The library named below writes what it receives to the file named by VR_MATHLINK_LOG;
        // the old log is deleted first so Log reads this test's lines only.
        log = folder + "mathlink.log";
        DeleteFileA(log.c_str());
        SetEnvironmentVariableA("VR_MATHLINK_LOG", log.c_str());
        Write("On", "1");
        // Slot 0 keys: link library, protocol module, text before the kernel, kernel and text
        // after it; the first call logs "MLOpen 2" with the before text as one argument and the
        // kernel path plus the after text joined into the second.
        Write("MathLinkDLL0", ":standin_link.dll");
        Write("MathLinkMLL0", ":standin_map.mlp");
        Write("MathLinkPre0", "-linkname");
        Write("MathLinkEXE0", "C:\\Wolfram\\MathKernel.exe");
        Write("MathLinkPst0", "-mathlink");
        InstallWin32MathLinkHost();  // as the platform installs it
        // Fills gMathLinkSettings and gMathLinkOn from the section just written, after the host is
        // installed.
        ReadMathLinkSettings();
    }

    void TearDown() override {
        UnloadMathLink();
        // Both modules must be gone after UnloadMathLink, whatever the test did.
        EXPECT_EQ(GetModuleHandleA("standin_link.dll"), nullptr);
        EXPECT_EQ(GetModuleHandleA("standin_map.mlp"), nullptr);
        gMathLinkHost = MathLinkHost{};
        gMathLinkSettings = MathLinkSettings{};
        gMathLinkAnswerTimeout = kMathLinkDefaultAnswerTimeout;
        gMathLinkOn = 0;
        SetEnvironmentVariableA("VR_MATHLINK_LOG", nullptr);
        DeleteFileA(log.c_str());
        FreeLinkProblem();
        SettingsFixture::TearDown();
    }

    // Writes into the shared settings file under the link section.
    void Write(const char *key, const char *value) { WriteSettingString(kMathLinkSection, key, value, kSettingsShared); }

    int Eval(const char *text, double *result) { return EvalWithLink(text, result); }

    // Expects success and names the text in the failure message when it fails.
    double Value(const char *text) {
        double v;
        EXPECT_EQ(Eval(text, &v), 0) << text;
        return v;
    }

    // rfind(prefix, 0) == 0 keeps the lines that start with prefix, so Log("ML") matches every
    // logged call; the whole file is read on each call, so counts grow during a test, as the
    // second MLOpen below shows.
    std::vector<std::string> Log(const std::string &prefix) {
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }
};

TEST_F(MathLinkWin32Test, SettingsKeepEveryKeyAndRefuseChoicesOutOfRange) {
    EXPECT_EQ(gMathLinkOn, 1);
    EXPECT_EQ(std::string(gMathLinkSettings.library[0]), folder + "standin_link.dll");
    EXPECT_STREQ(gMathLinkSettings.kernel, "C:\\Wolfram\\MathKernel.exe");
    // Out of range: protocol 7, mode -1 and On 2 each read back as 0.
    Write("MathLinkProt", "7");
    Write("MathLinkMode", "-1");
    Write("On", "2");
    ReadMathLinkSettings();
    EXPECT_EQ(gMathLinkSettings.configuration, 0);
    EXPECT_EQ(gMathLinkSettings.mode, 0);
    EXPECT_EQ(gMathLinkOn, 0);

    // Every key in the table is written, integers as one digit.
    gMathLinkOn = 1;
    // Set directly, written, then cleared and read back, so each value makes the full round trip
    // through the file.
    gMathLinkSettings.configuration = 2;
    gMathLinkSettings.mode = 1;
    std::strcpy(gMathLinkSettings.initialization[2], "Needs[\"X`\"]");
    std::strcpy(gMathLinkSettings.linkHost, "calc.example");
    // Texts with blanks, \v or quotes at either end read back as they were.
    std::strcpy(gMathLinkSettings.initialization[1], "  Print[1]\v");
    std::strcpy(gMathLinkSettings.after[2], "\"-noprompt\"");
    WriteMathLinkSettings();
    EXPECT_EQ(RawValue("MathLink", "On"), "1");
    EXPECT_EQ(RawValue("MathLink", "MathLinkProt"), "2");
    EXPECT_EQ(RawValue("MathLink", "MathLinkMode"), "1");
    EXPECT_EQ(RawValue("MathLink", "MathLinkINI2"), "Needs[\"X`\"]");
    // The arguments field was left empty and is still written, as an empty value.
    EXPECT_EQ(RawValue("MathLink", "MathLinkArgs"), "");
    gMathLinkSettings = MathLinkSettings{};
    ReadMathLinkSettings();
    EXPECT_EQ(gMathLinkSettings.configuration, 2);
    EXPECT_STREQ(gMathLinkSettings.linkHost, "calc.example");
    EXPECT_STREQ(gMathLinkSettings.initialization[2], "Needs[\"X`\"]");
    EXPECT_STREQ(gMathLinkSettings.initialization[1], "  Print[1]\v");
    EXPECT_STREQ(gMathLinkSettings.after[2], "\"-noprompt\"");
    // The key table holds 22 entries.
    EXPECT_EQ(kMathLinkSettingKeyCount, 22);
}

TEST_F(MathLinkWin32Test, CallsReachTheLinkLibraryAndItsKernel) {
    // Each call reaches the kernel as a packet: "$Sin(1)" becomes "N[Sin[1]]", as the packet log
    // shows.
    EXPECT_DOUBLE_EQ(Value("$Sin(1) + 1"), std::sin(1.0) + 1);
    EXPECT_DOUBLE_EQ(Value("$BesselJ(1, 2.5)"), StandinBesselJ(1, 2.5));
    EXPECT_NE(GetModuleHandleA("standin_map.mlp"), nullptr);
    // Two calls and one MLOpen: the link stays open between evaluations.
    EXPECT_EQ(Log("MLOpen"), std::vector<std::string>{"MLOpen 2 [-linkname] [C:\\Wolfram\\MathKernel.exe -mathlink]"});
    EXPECT_EQ(Log("packet"), (std::vector<std::string>{"packet N[Sin[1]]", "packet N[BesselJ[1, 2.5]]"}));

    // An integer result: the message, and the evaluation ends.
    double v;
    EXPECT_EQ(Eval("$Round(2.5)", &v), kSilentJump);
    // Exactly one box: the message is shown once and the evaluation ends with kSilentJump.
    ASSERT_EQ(gRecorder.boxes.size(), 1u);
    EXPECT_EQ(gRecorder.boxes[0].text, "The return value from Mathematica was not a real number");

    // A fatal link error closes the link; the next call opens a new one.
    EXPECT_EQ(Eval("$LinkError(10, 0)", &v), kSilentJump);
    EXPECT_EQ(gRecorder.boxes.back().text, "Mathematica error:\nstand-in link error 10");
    // One MLClose after the fatal error, then a second MLOpen for the next call.
    EXPECT_EQ(Log("MLClose").size(), 1u);
    EXPECT_DOUBLE_EQ(Value("$Sin(2)"), std::sin(2.0));
    EXPECT_EQ(Log("MLOpen").size(), 2u);

    // Changed settings: the link is unloaded with Exit, and the next call
    // loads the library again.
    UnloadMathLink();
    EXPECT_EQ(GetModuleHandleA("standin_link.dll"), nullptr);
    // Two links were opened in this test, and two Exit packets are in the log.
    EXPECT_EQ(Log("packet Exit[]").size(), 2u);
    // The next call loads the library again and answers as before.
    EXPECT_DOUBLE_EQ(Value("$Sin(3)"), std::sin(3.0));
}

// standin_no_putmessage.dll lacks one entry point: it and the protocol module are both unloaded,
// one box names the settings to check, and no ML call is logged.
TEST_F(MathLinkWin32Test, ALibraryWithoutOneEntryPointIsUnloaded) {
    Write("MathLinkDLL0", ":standin_no_putmessage.dll");
    ReadMathLinkSettings();
    double v;
    EXPECT_EQ(Eval("$Sin(1)", &v), kSilentJump);
    EXPECT_EQ(GetModuleHandleA("standin_no_putmessage.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleA("standin_map.mlp"), nullptr);
    ASSERT_EQ(gRecorder.boxes.size(), 1u);
    EXPECT_EQ(gRecorder.boxes[0].text,
              "Could not find Mathematica interface libraries\nCheck Configuration/Mathematica interface");
    // "ML" matches every logged call, so an empty result means none was made.
    EXPECT_TRUE(Log("ML").empty());
}

TEST_F(MathLinkWin32Test, TcpLaunchStartsTheCommandLinesAroundTheOpening) {
    const std::string standinLog = folder + "commands.log";
    DeleteFileA(standinLog.c_str());
    SetEnvironmentVariableA("VR_STANDIN_LOG", standinLog.c_str());
    // RESTART_STANDIN is a path with '/'; backslashes and the drive Z:, which Wine maps to the
    // root of the host file system, make it a Windows path.
    std::string program = RESTART_STANDIN;
    for (char &c : program)
        if (c == '/') c = '\\';
    program = "Z:" + program;
    // Protocol 1 and mode 2 are read as TCP and launch, as the MLOpen line shows: eight arguments,
    // four option and value pairs, with slot 1 giving library and module.
    Write("MathLinkProt", "1");
    Write("MathLinkMode", "2");
    Write("MathLinkDLL1", ":standin_link.dll");
    Write("MathLinkMLL1", ":standin_map.mlp");
    Write("MathLinkName", "2001");
    Write("MathLinkHost", "calc.example");
    // Each command is a program and its argument; each run writes its command line to
    // VR_STANDIN_LOG.
    Write("MathLinkPre1", (program + " before").c_str());
    Write("MathLinkPst1", (program + " after").c_str());
    ReadMathLinkSettings();
    EXPECT_DOUBLE_EQ(Value("$Sin(1)"), std::sin(1.0));
    EXPECT_EQ(Log("MLOpen"), std::vector<std::string>{"MLOpen 8 [-linkprotocol] [TCP] [-linkmode] [launch] "
                                                      "[-linkname] [2001] [-linkhost] [calc.example]"});
    // Both programs were started; each logs its command line when it runs.
    std::vector<std::string> lines;
    // Polls up to 200 times at 50 ms, ten seconds in all, since the two programs run on their own
    // and may write late; the file is read whole each time.
    for (int i = 0; i < 200 && lines.size() < 2; Sleep(50), ++i) {
        lines.clear();
        std::ifstream in(standinLog);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 2u);
    // Sorting makes the starting order irrelevant: both lines begin with the same program path,
    // and " after" sorts before " before".
    std::sort(lines.begin(), lines.end());
    EXPECT_NE(lines[0].find(" after"), std::string::npos);
    EXPECT_NE(lines[1].find(" before"), std::string::npos);
    SetEnvironmentVariableA("VR_STANDIN_LOG", nullptr);
    DeleteFileA(standinLog.c_str());
}

TEST_F(MathLinkWin32Test, AKernelThatNeverAnswersIsGivenUp) {
    // One second instead of the default; the box then reads "within 1 seconds".
    gMathLinkAnswerTimeout = 1000;
    const DWORD start = GetTickCount();
    double v;
    EXPECT_EQ(Eval("$Hang()", &v), kSilentJump);
    // The call waited at least the whole timeout before giving up.
    EXPECT_GE(GetTickCount() - start, 1000u);
    ASSERT_EQ(gRecorder.boxes.size(), 1u);
    EXPECT_EQ(gRecorder.boxes[0].text, "Mathematica did not answer within 1 seconds\n"
                                       "The link to the kernel has been closed");
    // One MLPutMessage with 1 goes to the hung kernel and no packet is read afterwards; the next
    // call still returns sin(1).
    EXPECT_EQ(Log("MLPutMessage"), std::vector<std::string>{"MLPutMessage 1"});
    EXPECT_TRUE(Log("MLNextPacket").empty());
    EXPECT_DOUBLE_EQ(Value("$Sin(1)"), std::sin(1.0));
}

// The installation that opens ".nb" documents, in a folder beside this
// program, registered for the test only.
class DetectPathsTest : public ::testing::Test {
protected:
    // The installation folder beside the program, ending with a backslash.
    std::string install;
    // The class name ".nb" is registered to in HKEY_CLASSES_ROOT, removed again in TearDown.
    const char *kClass = "VantorelTest.Notebook";

    // Builds a folder beside the program with empty files in both SystemAdditions folders and the
    // kernel, then registers ".nb" to open with a program in that folder; the quoted program path
    // in the open command is the only link from the registry to the folder.
    void SetUp() override {
        char path[MAX_PATH];
        GetModuleFileNameA(nullptr, path, sizeof path);
        install = path;
        install.erase(install.rfind('\\') + 1);
        install += "Fake Mathematica\\";
        const std::string addOns = install + "AddOns\\MathLink\\DeveloperKit\\Windows\\SystemAdditions\\";
        const std::string system = install + "SystemFiles\\Links\\MathLink\\DeveloperKit\\Windows\\SystemAdditions\\";
        for (const std::string &f : {addOns + "ml32i1.dll", addOns + "mlmap32.mlp", system + "ml32i1.dll",
                                     system + "mltcp32.mlp", install + "MathKernel.exe"})
            Touch(f);
        SetClassesValue(".nb", kClass);
        SetClassesValue(std::string(kClass) + "\\shell\\open\\command",
                        "\"" + install + "Mathematica.exe\" \"C:\\Documents\\%1\"");
    }

    // Deepest key first: RegDeleteKeyA does not delete a key that still has subkeys.
    void TearDown() override {
        for (const char *key : {"VantorelTest.Notebook\\shell\\open\\command", "VantorelTest.Notebook\\shell\\open",
                                "VantorelTest.Notebook\\shell", "VantorelTest.Notebook", ".nb"})
            RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
    }

    // Creates each parent folder in turn, starting the search at index 3 to skip a drive root such
    // as "C:\"; for "C:\a\b\f.dll" it makes "C:\a" and then "C:\a\b", and the failure for a folder
    // that already exists is ignored.
    static void Touch(const std::string &file) {
        for (size_t at = file.find('\\', 3); at != std::string::npos; at = file.find('\\', at + 1))
            CreateDirectoryA(file.substr(0, at).c_str(), nullptr);
        HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << file;
        CloseHandle(h);
    }

    // RegSetValueA sets the key's default value, creating the key when absent.
    static void SetClassesValue(const std::string &key, const std::string &value) {
        ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(), value.size()), ERROR_SUCCESS);
    }
};

TEST_F(DetectPathsTest, TheInstallationFillsTheFieldsThatExist) {
    MathLinkSettings fields{};
    // Fields filled beforehand must survive detection: library[2] and after[0] are checked
    // unchanged below.
    std::strcpy(fields.library[2], "custom.dll");
    std::strcpy(fields.after[0], "-mathlink -noinit");
    ASSERT_EQ(DetectMathematicaPaths(&fields), 1);
    const std::string system = install + "SystemFiles\\Links\\MathLink\\DeveloperKit\\Windows\\SystemAdditions\\";
    const std::string addOns = install + "AddOns\\MathLink\\DeveloperKit\\Windows\\SystemAdditions\\";
    // Both library slots take the SystemFiles copy although AddOns has one too; protocolModule[0]
    // gets mlmap32.mlp from AddOns and protocolModule[1] gets mltcp32.mlp from SystemFiles.
    EXPECT_EQ(fields.library[0], system + "ml32i1.dll");
    EXPECT_EQ(fields.library[1], system + "ml32i1.dll");
    EXPECT_EQ(fields.protocolModule[0], addOns + "mlmap32.mlp");
    EXPECT_EQ(fields.protocolModule[1], system + "mltcp32.mlp");
    EXPECT_EQ(fields.kernel, install + "MathKernel.exe");
    EXPECT_STREQ(fields.library[2], "custom.dll");
    // Empty texts get defaults: "-linkname" before the kernel and "1024" as link name.
    EXPECT_STREQ(fields.before[0], "-linkname");
    EXPECT_STREQ(fields.after[0], "-mathlink -noinit");
    EXPECT_STREQ(fields.linkName, "1024");

    // Without a registered installation only the empty texts are filled.
    TearDown();
    MathLinkSettings none{};
    EXPECT_EQ(DetectMathematicaPaths(&none), 0);
    EXPECT_STREQ(none.library[0], "");
    EXPECT_STREQ(none.kernel, "");
    EXPECT_STREQ(none.before[0], "-linkname");
}

}  // namespace
