// The settings files on the real private-profile calls under Wine: choice of
// files, ":" values, bounds, EnumSettingsKeys, help file, RunOnce and the
// frame placement. The test program's folder plays the program folder.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings_fixture.h"
#include "win32_modal.h"

namespace {

// Returns the Quorvale subfolder of the shell folder for csidl. CSIDL_FLAG_CREATE creates only the
// shell folder itself, not the subfolder, so the test below can check that choosing the settings
// files creates it.
std::string AppDataFolder(int csidl) {
    char folder[MAX_PATH];
    EXPECT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, folder)));
    return std::string(folder) + "\\Quorvale";
}

// True only for a path that exists and is not a folder; a missing path gives
// INVALID_FILE_ATTRIBUTES and so false.
bool IsFile(const std::string &path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::string &path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Reads into a buffer one byte larger than kSettingsPathSize and checks that the returned count
// equals the string's length, so every read through this helper also tests the count.
std::string Read(const char *section, const char *key, int file, const char *def = "") {
    char buffer[kSettingsPathSize + 1];
    int n = ReadSettingString(section, key, def, buffer, sizeof buffer, file);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer)));
    return buffer;
}

TEST_F(SettingsFixture, FileBesideTheProgramServesBothIndices) {
    UseFileBesideProgram();
    EXPECT_EQ(gSettingsLocations.file[0], besideFile);
    EXPECT_EQ(gSettingsLocations.file[1], besideFile);
    EXPECT_EQ(gSettingsLocations.programFolder, folder);

    // Written under the user index and read under the shared one: with the file beside the program
    // both indices name the same file, so the value crosses over.
    WriteSettingString("Test", "A", "one", kSettingsUser);
    WriteSettingString("Test", "B", ":fonts\\a.ft", kSettingsShared);
    EXPECT_EQ(Read("Test", "A", kSettingsShared), "one");
    // The stored text keeps its ":" prefix; the program folder is put in only when the value is
    // read.
    EXPECT_EQ(RawValue("Test", "B"), ":fonts\\a.ft");
    // Only file 1 resolves ":" against the program folder.
    EXPECT_EQ(Read("Test", "B", kSettingsShared), folder + "fonts\\a.ft");
    EXPECT_EQ(Read("Test", "B", kSettingsUser), ":fonts\\a.ft");
    // A missing key gives the default, here -5, not 0.
    EXPECT_EQ(ReadSettingInt("Test", "Missing", -5, kSettingsShared), -5);
}

TEST_F(SettingsFixture, WithoutFileBesideTheProgramTheTwoApplicationDataFilesAreCreated) {
    const std::string userFolder = AppDataFolder(CSIDL_APPDATA);
    const std::string sharedFolder = AppDataFolder(CSIDL_COMMON_APPDATA);
    // Both files share one name, the program's base name plus .ini, and differ only in their
    // folder.
    const std::string userFile = userFolder + "\\Vantorel.ini", sharedFile = sharedFolder + "\\Vantorel.ini";
    // Keep whatever another program run left there.
    for (const std::string &f : {userFile, sharedFile}) {
        // All-null arguments flush the profile cache for this file before it is moved, so a cached
        // copy is not written back under the old name.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, f.c_str());
        MoveFileExA(f.c_str(), (f + ".keep").c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    // RemoveDirectoryA removes only empty folders, so these calls succeed only when the folders
    // hold nothing else; when they succeed, the IsFolder checks below show that
    // ChooseSettingsFiles created them.
    RemoveDirectoryA(userFolder.c_str());
    RemoveDirectoryA(sharedFolder.c_str());

    ChooseSettingsFiles((folder + "Vantorel").c_str());
    EXPECT_EQ(gSettingsLocations.file[0], userFile);
    EXPECT_EQ(gSettingsLocations.file[1], sharedFile);
    EXPECT_EQ(gSettingsLocations.programFolder, folder);
    EXPECT_TRUE(IsFolder(userFolder));
    EXPECT_TRUE(IsFolder(sharedFolder));

    WriteSettingString("Test", "Who", "user", kSettingsUser);
    WriteSettingString("Test", "Who", "shared", kSettingsShared);
    WriteSettingString("Test", "Path", ":examples\\lorenz.vr", kSettingsShared);
    // The files exist only after something is written to them.
    EXPECT_TRUE(IsFile(userFile));
    EXPECT_TRUE(IsFile(sharedFile));
    EXPECT_EQ(Read("Test", "Who", kSettingsUser), "user");
    EXPECT_EQ(Read("Test", "Who", kSettingsShared), "shared");
    // ":" is the program's folder here too, whatever the current folder is
    // (a file dialog moves it).
    char current[MAX_PATH];
    // The current folder is saved and restored so that later tests do not run from userFolder.
    GetCurrentDirectoryA(sizeof current, current);
    SetCurrentDirectoryA(userFolder.c_str());
    EXPECT_EQ(Read("Test", "Path", kSettingsShared), folder + "examples\\lorenz.vr");
    SetCurrentDirectoryA(current);

    // Flushes and deletes the test's files, then moves the kept copies back; where no .keep file
    // exists the move fails and nothing is put back.
    for (const std::string &f : {userFile, sharedFile}) {
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, f.c_str());
        DeleteFileA(f.c_str());
        MoveFileExA((f + ".keep").c_str(), f.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

TEST_F(SettingsFixture, OverlongValuesAreRefusedWithAMessageAndTheDefaultUsed) {
    UseFileBesideProgram();
    // Room left for a value after the program folder and the terminator. For example, with
    // kSettingsPathSize 260 and a 20-character folder, room is 239: ":" plus 239 'f' resolves to
    // 259 characters and fits, while 240 'x' resolve to 260 and are refused.
    const int room = kSettingsPathSize - 1 - static_cast<int>(folder.size());
    const std::string fits(room, 'f'), tooLong(room + 1, 'x');
    char buffer[kSettingsPathSize];

    WriteSettingString("Options", "Help file", (":" + fits).c_str(), kSettingsShared);
    {
        // No message box may appear here, so found must stay false; the returned count is the full
        // 259 characters.
        ModalAnswerer none(IDOK);
        EXPECT_EQ(ReadSettingString("Options", "Help file", "dflt", buffer, sizeof buffer, kSettingsShared),
                  kSettingsPathSize - 1);
        EXPECT_FALSE(none.Result().found);
        EXPECT_EQ(std::string(buffer), folder + fits);
    }

    WriteSettingString("Options", "Help file", (":" + tooLong).c_str(), kSettingsShared);
    {
        ModalAnswerer ok(IDOK);
        // 4 is the length of the default "dflt", which replaces the refused value.
        EXPECT_EQ(ReadSettingString("Options", "Help file", "dflt", buffer, sizeof buffer, kSettingsShared), 4);
        const ModalCapture &box = ok.Result();
        ASSERT_TRUE(box.found);
        EXPECT_EQ(box.caption, "Vantorel Error");
        EXPECT_NE(box.text.find("\"Help file\" in section \"Options\" is longer than 259"), std::string::npos)
            << box.text;
        EXPECT_STREQ(buffer, "dflt");
    }

    // A plain value longer than its buffer is refused too, not cut.
    WriteSettingString("Test", "Short", "123456789", kSettingsUser);
    {
        ModalAnswerer ok(IDOK);
        char small[8];
        // "123456789" needs 10 bytes with its terminator but small holds 8, so the read gives the
        // default "no" and its length, 2.
        EXPECT_EQ(ReadSettingString("Test", "Short", "no", small, sizeof small, kSettingsUser), 2);
        EXPECT_TRUE(ok.Result().found);
        EXPECT_STREQ(small, "no");
    }
}

TEST_F(SettingsFixture, EnumSettingsKeysListsKeysInFileOrderAndDeleteRemovesTheSection) {
    UseFileBesideProgram();
    // Index 0 starts the list; a section with no keys gives the empty string at once.
    EXPECT_STREQ(EnumSettingsKeys("Font files", 0, kSettingsShared), "");
    WriteSettingString("Font files", "Serif", "a.ft", kSettingsShared);
    WriteSettingString("Font files", "Mono", "b.ft", kSettingsShared);
    WriteSettingString("Font files", "Greek", "c.ft", kSettingsShared);
    WriteSettingString("Font files", "Mono", nullptr, kSettingsShared);  // null text deletes the key

    std::string names;
    // Index 1 steps to the next key, and the empty string ends the loop.
    for (const char *k = EnumSettingsKeys("Font files", 0, kSettingsShared); *k;
         k = EnumSettingsKeys("Font files", 1, kSettingsShared))
        names += std::string(k) + ";";
    EXPECT_EQ(names, "Serif;Greek;");
    EXPECT_STREQ(EnumSettingsKeys("Font files", 1, kSettingsShared), "");  // stays at the end

    DeleteSettingsSection("Font files", kSettingsShared);
    EXPECT_STREQ(EnumSettingsKeys("Font files", 0, kSettingsShared), "");
    EXPECT_EQ(RawValue("Font files", "Serif"), kMissing);
}

TEST_F(SettingsFixture, KeyListTooLongForItsBufferEndsBeforeTheCutNameWithAMessage) {
    UseFileBesideProgram();
    // 300 names of 99 characters: 30,000 bytes of names.
    std::string text;
    for (int i = 0; i < 300; ++i) {
        char name[128];
        // A three-digit number and 96 'k' make a 99-character name, followed by "=x".
        std::snprintf(name, sizeof name, "%03d%s=x", i, std::string(96, 'k').c_str());
        text += name;
        text.push_back(0);
    }
    text.push_back(0);
    // The whole section is written in one call straight to the file, past the settings functions,
    // so the key list can be made larger than its buffer.
    WritePrivateProfileSectionA("Many", text.c_str(), besideFile.c_str());

    ModalAnswerer ok(IDOK);
    int count = 0;
    for (const char *k = EnumSettingsKeys("Many", 0, kSettingsShared); *k; k = EnumSettingsKeys("Many", 1, kSettingsShared)) {
        EXPECT_EQ(std::strlen(k), 99u) << count;
        ++count;
    }
    EXPECT_TRUE(ok.Result().found);
    // Each name takes 100 bytes in the list with its terminator, so the 20480 bytes this count
    // assumes hold 204 whole names; the 205th is cut and left out.
    EXPECT_EQ(count, 20480 / 100);
}

TEST_F(SettingsFixture, LocateSettingsFilesReadsTheHelpFileOfTheSharedFile) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string base(program);
    // Removes the extension from the program path: C:\t\settings_test.exe gives
    // C:\t\settings_test, and own is that path plus .ini, beside the program.
    base.erase(base.rfind('.'));
    const std::string own = base + ".ini";
    // Any key makes the file exist, so LocateSettingsFiles finds a file beside the program.
    WritePrivateProfileStringA("Options", "Unused", "1", own.c_str());

    ASSERT_EQ(LocateSettingsFiles(), 1);
    EXPECT_EQ(gSettingsLocations.file[0], own);
    EXPECT_EQ(gSettingsLocations.file[1], own);
    EXPECT_EQ(gHelpFile, base);  // default: the program path without extension

    WritePrivateProfileStringA("Options", "Help file", ":doc\\vantorel.chm", own.c_str());
    ASSERT_EQ(LocateSettingsFiles(), 1);
    // The ":" prefix is resolved against the program folder, as for other reads of the shared
    // file.
    EXPECT_EQ(gHelpFile, folder + "doc\\vantorel.chm");

    // Flushed before deleting, so later tests start without a settings file beside the program.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, own.c_str());
    DeleteFileA(own.c_str());
}

// Runs command with its standard output and error sent into a pipe and returns everything it
// wrote; "" when the pipe cannot be made or the process does not start.
std::string RunCapture(const std::string &command) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return "";
    // Only the write end is inherited; a child holding the read end would keep the pipe open after
    // this side is done.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = writeEnd;
    PROCESS_INFORMATION pi = {};
    std::string line = command, out;
    if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
        // With this side's write end closed, the pipe ends when the child exits, and ReadFile then
        // fails or returns zero, which stops the loop.
        CloseHandle(writeEnd);
        writeEnd = nullptr;
        char chunk[512];
        DWORD n;
        while (ReadFile(readEnd, chunk, sizeof chunk, &n, nullptr) && n) out.append(chunk, n);
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    // Still open only when CreateProcessA failed.
    if (writeEnd) CloseHandle(writeEnd);
    CloseHandle(readEnd);
    return out;
}

// The "<no key>" and "<no value>" markers tell a missing key from a missing value and cannot be
// mistaken for a quoted path.
std::string RunOnceValue(const std::string &name) {
    char data[1024] = "";
    DWORD size = sizeof data, type = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    LONG status = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return "<no value>";
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    return data;
}

// A missing key or value is ignored, so this can run whether or not registration happened.
void DeleteRunOnceValue(const std::string &name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                      KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, name.c_str());
        RegCloseKey(key);
    }
}

TEST(RunOnceRestart, WritesTheQuotedProblemPathUnderVantorelAndTheProcessId) {
    // The value name is Vantorel followed by the process id, so process 1234 uses Vantorel1234.
    const std::string name = "Vantorel" + std::to_string(GetCurrentProcessId());
    RegisterRunOnceRestart("C:\\My Problems\\lorenz.vr");
    // Quoted because the path contains a space.
    EXPECT_EQ(RunOnceValue(name), "\"C:\\My Problems\\lorenz.vr\"");
    // The same through the registry tool.
    std::string listing = RunCapture("reg.exe query HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce /v " + name);
    EXPECT_NE(listing.find(name), std::string::npos) << listing;
    EXPECT_NE(listing.find("REG_SZ"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\"C:\\My Problems\\lorenz.vr\""), std::string::npos) << listing;

    // Without a problem the program itself restarts.
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    RegisterRunOnceRestart(nullptr);
    EXPECT_EQ(RunOnceValue(name), "\"" + std::string(program) + "\"");
    // Never leave it behind: Wine would run it at the next start of the prefix.
    DeleteRunOnceValue(name);
}

// A stand-in frame: records the full-screen command and unchecks it, as the
// real toggle does.
int gFullScreenCommands;
// Counts command 603 and unchecks its menu item, so a second save finds the item unchecked.
LRESULT CALLBACK FrameProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && LOWORD(wp) == 603) {
        ++gFullScreenCommands;
        CheckMenuItem(GetMenu(w), 603, MF_BYCOMMAND | MF_UNCHECKED);
        return 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

TEST_F(SettingsFixture, SaveFramePlacementStoresTheNormalRectangleAndMaximized) {
    UseFileBesideProgram();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VR_TestFrame";
    RegisterClassA(&wc);
    HMENU menu = CreateMenu();
    // The item starts checked, which makes the frame look as if it were in full-screen mode.
    AppendMenuA(menu, MF_STRING | MF_CHECKED, 603, "&Full screen");
    HWND frame = CreateWindowA("VR_TestFrame", "frame", WS_OVERLAPPEDWINDOW, 40, 30, 500, 300, nullptr, menu,
                               wc.hInstance, nullptr);
    ASSERT_TRUE(frame);
    // Shown normally, the window's normal rectangle is its creation rectangle: 40, 30, 500 by 300.
    ShowWindow(frame, SW_SHOWNORMAL);

    gFullScreenCommands = 0;
    SaveFramePlacement(frame);
    EXPECT_EQ(gFullScreenCommands, 1);  // left full-screen mode first
    EXPECT_EQ(RawValue("Options", "X position"), "40");
    EXPECT_EQ(RawValue("Options", "Y position"), "30");
    EXPECT_EQ(RawValue("Options", "Width"), "500");
    EXPECT_EQ(RawValue("Options", "Height"), "300");
    EXPECT_EQ(RawValue("Options", "Maximized"), "0");

    // Once maximized, the saved position and size must stay the normal rectangle and only
    // Maximized changes.
    ShowWindow(frame, SW_MAXIMIZE);
    SaveFramePlacement(frame);
    EXPECT_EQ(gFullScreenCommands, 1);  // not in full-screen mode any more
    EXPECT_EQ(RawValue("Options", "X position"), "40");
    EXPECT_EQ(RawValue("Options", "Width"), "500");
    EXPECT_EQ(RawValue("Options", "Maximized"), "1");

    DestroyWindow(frame);
    // A null frame must return without writing anything or sending commands.
    SaveFramePlacement(nullptr);  // no frame: nothing to do
}

}  // namespace
