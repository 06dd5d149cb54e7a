// Dialog 700 on real windows under Wine, for the math libraries: what OK
// stores takes effect at once (the libraries are reloaded), and Cancel
// reloads them too.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler.h"
#include "drive_dialog.h"
#include "eval_errors.h"
#include "extension_list_logic.h"
#include "extension_lists_win32.h"
#include "math_libraries.h"
#include "math_plugins.h"
#include "resource_ids.h"
#include "settings_fixture.h"
#include "workspace.h"

namespace {

// Gives the id of the thread that created the window; AnswerFileQuestion takes it to find the file
// question that thread opens, and the process id is not wanted, hence nullptr.
DWORD GetCurrentThreadIdOf(HWND window) { return GetWindowThreadProcessId(window, nullptr); }

// Each test starts from a new settings file beside the program and a new one-dimensional
// ODE-system workspace; TearDown unloads the libraries before freeing the workspace and puts the
// kind back to a single ODE of dimension 2.
class ExtensionListsDialogTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        UseFileBesideProgram();
        InstallEvalAbortHandler();
        gProblemKind = kOdeSystem;
        gDimension = 1;
        gParameterCount = 0;
        ASSERT_EQ(NewProblemWorkspace(), 1);
        // MATHLIBS_BIN_DIR may hold '/' separators; turning them into backslashes makes elliptic_
        // the exact text the dialog will store, and the test compares the stored value with it
        // character for character.
        elliptic_ = folder + MATHLIBS_BIN_DIR "\\Elliptic.dll";
        for (char &c : elliptic_)
            if (c == '/') c = '\\';
        // Stops the test and prints the path when the DLL is absent, rather than failing later at
        // the compile checks.
        ASSERT_NE(GetFileAttributesA(elliptic_.c_str()), INVALID_FILE_ATTRIBUTES) << elliptic_;
    }
    void TearDown() override {
        UnloadMathLibraries();
        FreeProblemWorkspace();
        gProblemKind = kSingleOde;
        gDimension = 2;
        SettingsFixture::TearDown();
    }
    // Compiles into a 2000-byte buffer and treats a nonzero return as success; the tests use it to
    // tell whether the name EllipticK is known to the compiler at that moment.
    static bool Compiles(const char *text) {
        unsigned char code[2000];
        return CompileExpression(text, code, sizeof code) != 0;
    }
    // Sent, not posted, so the dialog has handled the click before the next edit is typed into.
    static void Command(HWND d, int id) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // WM_SETTEXT replaces the edit's whole text at once, with no keystrokes.
    static void Type(HWND d, int id, const std::string &text) {
        SendDlgItemMessageA(d, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    std::string elliptic_;
};

TEST_F(ExtensionListsDialogTest, AddedLibraryCompilesAtOnceAndRemovingItMakesTheNameUnknown) {
    LoadMathLibraries();  // the empty list of the new file
    ASSERT_EQ(gMathLibraryCount, 0);
    EXPECT_FALSE(Compiles("EllipticK(0.5)"));

    std::string caption, button;
    DialogDriver add("Install Mathematical DLLs", [&](HWND d) {
        caption = "seen";
        button = ItemText(d, IDC_EXT_FILE_BUTTON);
        Command(d, IDC_EXT_ADD);
        Type(d, IDC_EXT_NAME, "Elliptic");
        Type(d, IDC_EXT_FILE, elliptic_);
        // Posted rather than sent, so OK is handled by the dialog's own message loop after this
        // callback has returned.
        PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    // The dialog returns 1 for OK and 0 for Cancel; Wait then confirms the callback really ran, so
    // the captured values below come from this dialog.
    EXPECT_EQ(RunExtensionListsDialog(nullptr, kMathLibraryList), 1);
    ASSERT_TRUE(add.Wait());
    EXPECT_EQ(button, "DLL &file");
    EXPECT_EQ(RawValue("Math libraries", "Elliptic"), elliptic_);
    // No help file was typed, so no key is written under "Math help" and RawValue reports
    // kMissing.
    EXPECT_EQ(RawValue("Math help", "Elliptic"), kMissing);
    // OK reloads the libraries itself: the count and the compile change without another call to
    // LoadMathLibraries.
    EXPECT_EQ(gMathLibraryCount, 1);
    EXPECT_TRUE(Compiles("EllipticK(0.5)"));

    // Cancel after removing it: nothing stored, the library loaded again.
    DialogDriver cancel("Install Mathematical DLLs", [&](HWND d) {
        // The stored entry is the only one, so it is the one selected and removed.
        Command(d, IDC_EXT_REMOVE);
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunExtensionListsDialog(nullptr, kMathLibraryList), 0);
    ASSERT_TRUE(cancel.Wait());
    // Cancel stored nothing, and the reload leaves the library loaded and its name compiling.
    EXPECT_EQ(gMathLibraryCount, 1);
    EXPECT_TRUE(Compiles("EllipticK(0.5)"));

    std::string shownName;
    DialogDriver remove("Install Mathematical DLLs", [&](HWND d) {
        // Read before Remove: the name edit shows the entry selected on opening, the one stored by
        // the first dialog.
        shownName = ItemText(d, IDC_EXT_NAME);
        Command(d, IDC_EXT_REMOVE);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunExtensionListsDialog(nullptr, kMathLibraryList), 1);
    ASSERT_TRUE(remove.Wait());
    EXPECT_EQ(shownName, "Elliptic");
    EXPECT_EQ(RawValue("Math libraries", "Elliptic"), kMissing);
    EXPECT_EQ(gMathLibraryCount, 0);
    EXPECT_FALSE(Compiles("EllipticK(0.5)"));
}

// A name the settings file cannot hold is refused with the message, and the
// dialog stays open with the entry selected; a ":" path is stored as typed,
// and so are paths and help texts that begin or end with blanks or \v.
TEST_F(ExtensionListsDialogTest, BadNamesAreRefusedAndPathsStoredAsTyped) {
    std::string box, padded;
    // The dialog runs modally on this thread, so its message boxes appear on this thread too;
    // WaitForOtherDialog looks there for a window other than d.
    DWORD testThread = GetCurrentThreadId();
    DialogDriver driver("Install Font Files", [&](HWND d) {
        Command(d, IDC_EXT_ADD);
        Type(d, IDC_EXT_NAME, "Good");
        Type(d, IDC_EXT_FILE, ":fonts\\good.ft");
        Type(d, IDC_EXT_HELP_FILE, ":fonts\\good.chm");
        Command(d, IDC_EXT_ADD);
        Type(d, IDC_EXT_NAME, "a=b");
        Type(d, IDC_EXT_FILE, "C:\\x.ft");
        PostMessageA(d, WM_COMMAND, IDOK, 0);
        // OK with the name "a=b" brings up the box; closing it with its OK leaves the dialog open
        // with that entry still selected, so the typing below edits the same entry instead of
        // adding a third.
        if (HWND b = WaitForOtherDialog(testThread, d)) {
            box = ItemText(b, 0xFFFF);
            CloseBox(b, IDOK);
        }
        // A leading blank in the name is refused as well, as padded shows.
        Type(d, IDC_EXT_NAME, " Second");
        PostMessageA(d, WM_COMMAND, IDOK, 0);
        if (HWND b = WaitForOtherDialog(testThread, d)) {
            padded = ItemText(b, 0xFFFF);
            CloseBox(b, IDOK);
        }
        // With a good name the file and help texts keep their blanks, \v and quotes, as the checks
        // below show.
        Type(d, IDC_EXT_NAME, "Second");
        Type(d, IDC_EXT_FILE, "  C:\\x.ft\v");
        Type(d, IDC_EXT_HELP_FILE, "\"x.chm\" ");
        PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunExtensionListsDialog(nullptr, kFontFileList), 1);
    ASSERT_TRUE(driver.Wait());
    EXPECT_EQ(box, "Bad name or file");
    EXPECT_EQ(padded, "Bad name or file");
    EXPECT_EQ(RawValue("Font files", "Good"), ":fonts\\good.ft");
    EXPECT_EQ(RawValue("Font help", "Good"), ":fonts\\good.chm");
    EXPECT_EQ(RawValue("Font files", "Second"), "  C:\\x.ft\v");
    EXPECT_EQ(RawValue("Font help", "Second"), "\"x.chm\" ");
    // The refused "a=b" left no key "a", so the '=' was never split into a key and a value.
    EXPECT_EQ(RawValue("Font files", "a"), kMissing);
}

// The file buttons ask the named questions of their kinds, the help file
// button the help file question; the chosen path fills the entry's edit.
TEST_F(ExtensionListsDialogTest, TheFileButtonsAskTheKindsNamedQuestions) {
    char folder[MAX_PATH];
    // GetTempPathA ends the folder with a backslash, so file names are appended directly.
    GetTempPathA(sizeof folder, folder);
    struct Case {
        int kind;
        const char *caption, *title, *filter, *file;
    } cases[] = {
        {kCodeLibraryList, "Install External Methods", "Library Name", "Library files", "vr_ext_browse.dll"},
        {kPlotterDriverList, "Install Plotter Drivers", "Plotter Driver File Name", "Driver files", "vr_ext_browse.drv"},
        {kFontFileList, "Install Font Files", "Font File Name", "Font files", "vr_ext_browse.ft"},
    };
    const std::string help = std::string(folder) + "vr_ext_browse.chm";
    std::vector<std::string> made = {help};
    for (const Case &c : cases) made.push_back(std::string(folder) + c.file);
    // Created empty, only so that each open question accepts the chosen path.
    for (const std::string &path : made) {
        // The open questions want a file that exists.
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        const std::string file = std::string(folder) + c.file;
        FileQuestion asked, askedHelp;
        std::string fileField, helpField;
        DialogDriver driver(c.caption, [&](HWND d) {
            Command(d, IDC_EXT_ADD);
            Type(d, IDC_EXT_NAME, "Browsed");
            // Posted, because the button opens a modal question; a sent click would not return
            // until the question closed, and AnswerFileQuestion could never answer it.
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_EXT_FILE_BUTTON, BN_CLICKED), 0);
            // Records the question's title and filter and answers it with file.
            asked = AnswerFileQuestion(GetCurrentThreadIdOf(d), d, file);
            fileField = FilledItemText(d, IDC_EXT_FILE);
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_EXT_HELP_BUTTON, BN_CLICKED), 0);
            askedHelp = AnswerFileQuestion(GetCurrentThreadIdOf(d), d, help);
            helpField = FilledItemText(d, IDC_EXT_HELP_FILE);
            PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        // Cancel returns 0, so nothing from these browsed entries is stored.
        EXPECT_EQ(RunExtensionListsDialog(nullptr, c.kind), 0);
        ASSERT_TRUE(driver.Wait());
        EXPECT_EQ(asked.title, c.title);
        EXPECT_EQ(asked.filter, c.filter);
        EXPECT_EQ(fileField, file);
        EXPECT_EQ(askedHelp.title, "Help File Name");
        EXPECT_EQ(askedHelp.filter, "Help files");
        EXPECT_EQ(helpField, help);
    }
    // Reached only when every ASSERT above passed; an earlier return leaves the files in the
    // temporary folder.
    for (const std::string &path : made) DeleteFileA(path.c_str());
}

}  // namespace
