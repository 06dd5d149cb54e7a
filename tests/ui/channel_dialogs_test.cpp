// The dialogs of the file channels on real windows, answered from a watcher
// thread: what they show, and what the channel keeps afterwards.
#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "drive_dialog.h"
#include "file_channels.h"
#include "platform_win32.h"
#include "resource_ids.h"
#include "solver_method.h"
#include "win32_modal.h"

namespace {

// Presses OK on a dialog with bad text first: the dialog must stay open and
// take the good text after.
struct RetryScript {
    DWORD thread;
    int field;
    const char *bad;
    const char *good;
    bool stayedOpen;
};

// EnumThreadWindows callback: it stores the first visible window of the standard dialog class
// "#32770" and returns FALSE to stop the enumeration. Hidden windows and windows of other classes
// return TRUE, so the search goes on. A class name longer than the 16-character buffer is cut
// short, but it still differs from "#32770".
BOOL CALLBACK FindDialogOfThread(HWND window, LPARAM found) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
}

// Runs on its own thread while the test thread sits in a modal dialog. It polls the test thread's
// windows up to 1500 times, 20 ms apart, which is about 30 s. If no dialog shows up, it returns
// without touching the script, so stayedOpen stays false and the test fails on it.
DWORD WINAPI RetryWatcher(LPVOID param) {
    RetryScript *script = static_cast<RetryScript *>(param);
    HWND dialog = nullptr;
    for (int i = 0; i < 1500 && !dialog; ++i) {
        EnumThreadWindows(script->thread, FindDialogOfThread, reinterpret_cast<LPARAM>(&dialog));
        if (!dialog) Sleep(20);
    }
    if (!dialog) return 0;
    Sleep(50);
    // The first text is one the dialog must refuse.
    SendMessageA(GetDlgItem(dialog, script->field), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(script->bad));
    // Sent, not posted: SendMessageA returns only after the test thread has handled the OK, so the
    // check on the next line sees the dialog as the refused OK left it.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    script->stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
    SendMessageA(GetDlgItem(dialog, script->field), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(script->good));
    // Posted: the watcher does not wait for the dialog to end. The test thread's modal loop
    // handles this OK, and the dialog call in body returns.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
}

// Runs RetryWatcher on the calling thread's next dialog while body runs.
template <class Body> bool RetriedOnce(int field, const char *bad, const char *good, Body body) {
    // The script lives on this frame and the watcher reads and writes it. Waiting for the thread
    // with INFINITE before returning keeps the script alive for the watcher's whole run, and makes
    // stayedOpen final before it is read.
    RetryScript script = {GetCurrentThreadId(), field, bad, good, false};
    HANDLE watcher = CreateThread(nullptr, 0, RetryWatcher, &script, 0, nullptr);
    // body opens the modal dialog on this thread. Its message loop is what handles the messages
    // the watcher sends.
    body();
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
    return script.stayedOpen;
}

class ChannelDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A test that cancels an input sets stopRequested. Clearing it here and in TearDown keeps
        // one test's stop request from leaking into the next.
        gFrameWindow = nullptr;
        gRunState.stopRequested = 0;
    }
    void TearDown() override {
        // Releases the channels that the dialogs filled in, so a selected channel does not carry
        // over to the next test.
        FreeFileChannels();
        gRunState.stopRequested = 0;
    }
};

TEST_F(ChannelDialogsTest, InputReturnsTheTypedValue) {
    ModalScript script(std::vector<ModalStep>{{IDOK, {{IDC_INPUT_VALUE, " -12.5e1 "}}}});
    // The script types " -12.5e1 " and presses OK. Blanks around the number and the exponent are
    // accepted: -12.5 × 10 = -125. The argument 2.5 shows up in the prompt as "Input 2.5:".
    EXPECT_EQ(ChannelInput(2.5), -125);
    const std::vector<ModalCapture> &seen = script.Results();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Input value");
    EXPECT_EQ(seen[0].controlTexts.at(IDC_INPUT_PROMPT), "Input 2.5:");
    EXPECT_EQ(gRunState.stopRequested, 0);
}

TEST_F(ChannelDialogsTest, CancelledInputStopsTheRunAndKeepsX) {
    ModalScript script(std::vector<ModalStep>{{IDCANCEL, {{IDC_INPUT_VALUE, "7"}}}});
    // Cancel drops the typed "7": ChannelInput returns its argument 4 unchanged and sets
    // stopRequested to 1.
    EXPECT_EQ(ChannelInput(4), 4);
    EXPECT_EQ(script.Results().size(), 1u);
    EXPECT_EQ(gRunState.stopRequested, 1);
}

TEST_F(ChannelDialogsTest, TextThatIsNoNumberKeepsTheInputOpen) {
    // An empty text, letters alone, and a number followed by letters are each refused. The retry
    // with "0.5" then gives the value.
    for (const char *bad : {"", "abc", "3x"}) {
        double value = 0;
        EXPECT_TRUE(RetriedOnce(IDC_INPUT_VALUE, bad, "0.5", [&] { value = ChannelInput(1); })) << bad;
        EXPECT_EQ(value, 0.5) << bad;
    }
}

TEST_F(ChannelDialogsTest, EmptyFieldsKeepTheFileDialogOpen) {
    double result = 0;
    // The empty file name is refused; "C:\\in.txt" is accepted. ChannelOpenRead then returns its
    // second argument, 2. The channel keeps the name with the default format "%lg".
    EXPECT_TRUE(RetriedOnce(IDC_CHANNEL_FILE, "", "C:\\in.txt", [&] { result = ChannelOpenRead(1, 2); }));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(std::string(gInputChannels.selected->fileName), "C:\\in.txt");
    EXPECT_EQ(std::string(gInputChannels.selected->format), "%lg");
}

TEST_F(ChannelDialogsTest, OutputFileDialogSetsTheChannel) {
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    const std::string path = std::string(folder) + "vr_channel_dialog.double";
    // Removed first, so that the size check below sees only what this test writes.
    std::remove(path.c_str());
    ModalScript script(
        std::vector<ModalStep>{{IDOK, {{IDC_CHANNEL_FILE, path}, {IDC_CHANNEL_FORMAT, "%.2f\\n"}}}});
    // The dialog opens for channel 12 with an empty file field and the default format "%g\\n".
    // ChannelOpenWrite returns its second argument, 5.
    EXPECT_EQ(ChannelOpenWrite(12, 5), 5);
    const std::vector<ModalCapture> &seen = script.Results();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Output File");
    EXPECT_EQ(seen[0].controlTexts.at(IDC_CHANNEL_NUMBER), "12");
    EXPECT_EQ(seen[0].controlTexts.at(IDC_CHANNEL_FILE), "");
    EXPECT_EQ(seen[0].controlTexts.at(IDC_CHANNEL_FORMAT), "%g\\n");

    const OutputChannel *c = gOutputChannels.selected;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(c->fileName), path);
    EXPECT_EQ(std::string(c->format), "%.2f\\n");
    EXPECT_EQ(c->kind, kChannelDouble);
    // A double channel writes one value as 8 bytes, which the file size check below expects.
    EXPECT_EQ(ChannelWrite(12, 0.5), 0.5);  // no dialog: the file is known
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 8u);
    std::remove(path.c_str());
}

// Browse asks for a text file by the channel's own filter; a name without
// an extension gets ".txt" and goes into the field.
TEST_F(ChannelDialogsTest, BrowseAsksForATextFileAndFillsTheField) {
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    const std::string name = std::string(folder) + "vr_channel_browse";
    const DWORD thread = GetCurrentThreadId();
    FileQuestion asked;
    std::string field;
    DialogDriver driver("Output File", [&](HWND d) {
        // Browse is posted, so the file question opens inside the channel dialog's own loop on the
        // test thread. Meanwhile AnswerFileQuestion, on this watcher, waits for that question and
        // answers it with name.
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_CHANNEL_BROWSE, BN_CLICKED), 0);
        asked = AnswerFileQuestion(thread, d, name);
        field = FilledItemText(d, IDC_CHANNEL_FILE);
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(ChannelOpenWrite(4, 7), 7);
    ASSERT_TRUE(driver.Wait());
    EXPECT_EQ(asked.filter, "Text files (*.txt)");
    // The name was given without an extension, so ".txt" is appended before it goes into the field
    // and into the channel.
    EXPECT_EQ(field, name + ".txt");
    ASSERT_NE(gOutputChannels.selected, nullptr);
    EXPECT_EQ(std::string(gOutputChannels.selected->fileName), name + ".txt");
    std::remove((name + ".txt").c_str());
}

TEST_F(ChannelDialogsTest, BmpDialogSetsFolderAndPattern) {
    // Only the folder is typed; the pattern keeps its default "scr%05d.bmp". The channel number -3
    // shows as "-3" in its field.
    ModalScript script(std::vector<ModalStep>{{IDOK, {{IDC_BMP_FOLDER, "C:\\shots"}}}});
    EXPECT_EQ(ChannelOpenBmp(-3, 1), 1);
    const std::vector<ModalCapture> &seen = script.Results();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "BMP Files");
    EXPECT_EQ(seen[0].controlTexts.at(IDC_BMP_NUMBER), "-3");
    EXPECT_EQ(seen[0].controlTexts.at(IDC_BMP_PATTERN), "scr%05d.bmp");
    EXPECT_EQ(std::string(gBitmapChannels.selected->folder), "C:\\shots");
    EXPECT_EQ(std::string(gBitmapChannels.selected->pattern), "scr%05d.bmp");
}

}  // namespace
