// The real message-box path under Wine.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eval_errors.h"
#include "fault_guard.h"
#include "memory.h"
#include "msgbox_win32.h"
#include "messages.h"
#include "platform.h"
#include "run_state.h"
#include "solver_method.h"
#include "string_table.h"
#include "win32_modal.h"
#include "window_helpers.h"

namespace {

// OK in the out-of-memory box must leave no stop request.
TEST(Win32MessageBox, OutOfMemoryReportShowsTheStringAndIsAnsweredOk) {
    gRunState.stopRequested = 0;
    ModalAnswerer answer(IDOK);
    ReportOutOfMemory();
    const ModalCapture &box = answer.Result();
    ASSERT_TRUE(box.found);
    EXPECT_EQ(box.text, "Not enough memory");
    EXPECT_EQ(box.caption, "Vantorel Error");
    EXPECT_EQ(gRunState.stopRequested, 0);
    // The report leaves gOutOfMemory set, as a later test checks; clearing it keeps the next tests
    // independent.
    gOutOfMemory = 0;
}

// Cancel in an error box sets the stop request, which is then cleared for the next test.
TEST(Win32MessageBox, CancelRequestsAStop) {
    gRunState.stopRequested = 0;
    ModalAnswerer answer(IDCANCEL);
    ShowErrorBox(10211);
    ASSERT_TRUE(answer.Result().found);
    EXPECT_EQ(gRunState.stopRequested, 1);
    gRunState.stopRequested = 0;
}

// The resource script and the compiled list come from one source; check that
// windres and the C++ compiler read every text alike.
TEST(Win32Resources, StringTableMatchesTheCompiledList) {
    // The table ends at the entry with a null text; LoadStringA returns 0 when a string id is
    // missing from the resources, which fails the first assertion.
    for (const StringTableEntry *e = kStringTable; e->text; ++e) {
        char buffer[4096];
        int n = LoadStringA(GetModuleHandleA(nullptr), e->id, buffer, sizeof buffer);
        ASSERT_GT(n, 0) << e->id;
        EXPECT_STREQ(buffer, e->text) << e->id;
    }
}

}  // namespace

namespace {

// Every box of the program has its buttons named from strings 10400-10408
// (the Help button included), whatever the system calls them.
TEST(Win32MessageBox, ButtonsAreRelabelledFromTheStringTable) {
    struct Case {
        unsigned style;
        std::vector<std::string> buttons;
    } cases[] = {
        {MB_OKCANCEL, {"OK", "Cancel", "Help"}},
        {MB_YESNOCANCEL, {"&Yes", "&No", "Cancel", "Help"}},
        {MB_ABORTRETRYIGNORE, {"&Abort", "&Retry", "&Ignore", "Help"}},
        {MB_YESNO, {"&Yes", "&No", "Help"}},
    };
    for (const Case &c : cases) {
        // The pressed button is one each style has: Ignore for Abort/Retry/Ignore, No for Yes/No,
        // Cancel for the rest.
        int press = (c.style == MB_ABORTRETRYIGNORE) ? IDIGNORE : (c.style == MB_YESNO ? IDNO : IDCANCEL);
        ModalAnswerer answer(press);
        gLastStringId = 10211;
        // Leading newlines and blanks are dropped from the shown text, leaving "text".
        ShowMessageBox("\n\n  text", "caption", c.style);
        const ModalCapture &box = answer.Result();
        ASSERT_TRUE(box.found);
        EXPECT_EQ(box.text, "text");
        // Both lists are sorted, so only the set of labels is checked, not their order in the box.
        std::vector<std::string> sorted = box.buttons, expected = c.buttons;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << c.style;
    }
    // The Cancel presses above leave a stop request behind.
    gRunState.stopRequested = 0;
}

// Declared here for the hook test; the definition follows further down.
HWND MakeWindow(const char *title, HWND parent, DWORD style, int id = 0);

// The relabelling itself, on nine buttons that show something else; and the
// hook is gone after a box: a window activated later keeps its texts.
TEST(Win32MessageBox, HookRelabelsControlsOneToNineForOneBoxOnly) {
    // Nine child buttons with control ids 1 to 9, all showing "x", stand in for any window's
    // buttons.
    HWND later = MakeWindow("later", nullptr, WS_OVERLAPPEDWINDOW);
    for (int id = 1; id <= 9; ++id)
        CreateWindowA("BUTTON", "x", WS_CHILD, 0, 0, 50, 20, later, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                      GetModuleHandleA(nullptr), nullptr);
    {
        ModalAnswerer answer(IDOK);
        ShowMessageBox("text", "caption", MB_OK);
        ASSERT_TRUE(answer.Result().found);
    }
    ShowWindow(later, SW_SHOW);
    SetActiveWindow(later);
    char text[32];
    // Button 9 still shows "x" after the box closed and this window was activated, so the
    // relabelling hook was removed with the box.
    GetDlgItemTextA(later, 9, text, sizeof text);
    EXPECT_STREQ(text, "x");
    // Labels go by control id: IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6, IDNO
    // 7, IDCLOSE 8, IDHELP 9.
    RelabelMessageBoxButtons(later);
    const char *expected[] = {"OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&Yes", "&No", "&Close", "Help"};
    for (int id = 1; id <= 9; ++id) {
        GetDlgItemTextA(later, id, text, sizeof text);
        EXPECT_STREQ(text, expected[id - 1]) << id;
    }
    DestroyWindow(later);
}

// A run is going on; Cancel in any error box asks it to stop, other answers
// do not.
TEST(Win32MessageBox, CancelDuringARunRequestsAStop) {
    struct Case {
        int press;
        int stop;
    } cases[] = {{IDOK, 0}, {IDCANCEL, 1}};
    for (const Case &c : cases) {
        gRunState.stopRequested = 0;
        // An armed pause stands for a run in progress.
        gRunState.pauseArmed = 1;
        ModalAnswerer answer(c.press);
        ShowErrorBoxWithNumber(10213, -5);
        // The number is appended to the message text: code -5 gives "Code DLL error -5".
        EXPECT_EQ(answer.Result().text, "Code DLL error -5");
        EXPECT_EQ(gRunState.stopRequested, c.stop) << c.press;
    }
    // The whole run state is reset, not only the stop request.
    gRunState = RunState();
}

// A few rows of the code bands through the real box: message and caption.
void RaiseCode(void *code) { RaiseEvalError(*static_cast<int *>(code)); }

// Each row pairs an evaluator code with the message, caption and help string id the box must end
// up with; -150 shows the code written into its text.
TEST(Win32MessageBox, EvaluatorCodesReachTheirMessages) {
    InstallEvalAbortHandler();
    struct Case {
        int code;
        const char *text;
        const char *caption;
        int helpId;
    } cases[] = {
        {1, "Stack overflow", "P-code interpreter error", 10231},
        {-3, "Infinity reached", "Vantorel Error", 10226},
        {-11, "Argument singularity", "Vantorel Error", 10257},
        {-150, "Code DLL error -150", "Vantorel Error", 10213},
    };
    // c is a copy, so &c.code points at an int that lives through the guarded call.
    for (Case c : cases) {
        ModalAnswerer answer(IDOK);
        // The raise ends the guarded block by a jump, so the guard returns nonzero.
        EXPECT_NE(RunFaultGuarded(RaiseCode, &c.code), 0);
        const ModalCapture &box = answer.Result();
        ASSERT_TRUE(box.found) << c.code;
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(gLastStringId, c.helpId);
    }
    gRunState.stopRequested = 0;
}

LRESULT CALLBACK PlainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// The window class is registered once per process; id becomes the HMENU, which for a child window
// is its control id.
HWND MakeWindow(const char *title, HWND parent, DWORD style, int id) {
    static bool registered;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VrTestPlain";
        RegisterClassA(&wc);
        registered = true;
    }
    return CreateWindowA("VrTestPlain", title, style, 10, 10, 300, 200, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

// The calculator evaluating silently: the message goes into its output
// control, one line, and no box appears.
TEST(Win32MessageBox, QuietModeWritesIntoTheCalculatorOutput) {
    // The output edit is created as a child of the calculator window with the control id the quiet
    // path writes to.
    HWND calculator = MakeWindow("calc", nullptr, WS_OVERLAPPEDWINDOW);
    HWND output = CreateWindowA("EDIT", "", WS_CHILD, 0, 0, 200, 20, calculator,
                                reinterpret_cast<HMENU>(31006), GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(output);
    gQuietMessages = 1;
    gQuietMessageWindow = calculator;
    // No box may appear, so this answerer must find nothing.
    ModalAnswerer none(IDCANCEL);
    int result = ShowMessageBox("\n\n  Division by zero\nat x = 1", "caption", MB_OKCANCEL);
    gQuietMessages = 0;
    gQuietMessageWindow = nullptr;
    EXPECT_FALSE(none.Result().found);
    char text[256];
    GetWindowTextA(output, text, sizeof text);
    // The leading newlines and blanks are dropped and the inner newline becomes a space.
    EXPECT_STREQ(text, "Division by zero at x = 1");
    // The quiet path returns something other than Cancel, so no stop is requested.
    EXPECT_NE(result, IDCANCEL);
    EXPECT_EQ(gRunState.stopRequested, 0);
    DestroyWindow(calculator);
}

TEST(Win32MessageBox, SystemErrorsShowTheSystemTextElseUnknown) {
    {
        ModalAnswerer answer(IDOK);
        // A known system code shows the system's own text, with no trailing newline.
        ShowSystemError(ERROR_FILE_NOT_FOUND);
        const ModalCapture &box = answer.Result();
        EXPECT_EQ(box.caption, "Vantorel Error");
        EXPECT_FALSE(box.text.empty());
        EXPECT_NE(box.text, "Unknown system error");
        EXPECT_NE(box.text.back(), '\n');
        EXPECT_EQ(gLastStringId, 10067);
    }
    {
        ModalAnswerer answer(IDOK);
        // A code with no system text falls back to the fixed message.
        ShowSystemError(0x2000BEEF);
        const ModalCapture &box = answer.Result();
        ASSERT_TRUE(box.found);
        EXPECT_EQ(box.caption, "Vantorel Error");
        EXPECT_EQ(box.text, "Unknown system error");
        EXPECT_EQ(gLastStringId, 10066);
    }
}

TEST(Win32MessageBox, MemoryExhaustedIsAPlainBoxWithoutHelp) {
    ModalAnswerer answer(IDOK);
    ShowMemoryExhausted();
    const ModalCapture &box = answer.Result();
    EXPECT_EQ(box.caption, "Vantorel");
    EXPECT_EQ(box.text, "Memory exhausted");
    // Only OK appears, without the Help button the other boxes get.
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(gLastStringId, 10210);
}

// A report of exhausted memory whose own box cannot be made ends in the
// plain box, and Continue is withdrawn.
TEST(Win32MessageBox, AReportWithoutItsBoxShowsMemoryExhaustedAndForgetsTheTrajectory) {
    const PlatformHost saved = gPlatformHost;
    // A message box hook that returns 0 stands for a box that cannot be made, forcing the report
    // onto the memory-exhausted fallback.
    gPlatformHost.messageBox = [](const char *, const char *, unsigned, int) { return 0; };
    ASSERT_NE(gPlatformHost.memoryExhausted, nullptr);
    gRunState.canContinue = 1;
    {
        ModalAnswerer answer(IDOK);
        ReportOutOfMemory();
        const ModalCapture &box = answer.Result();
        ASSERT_TRUE(box.found);
        EXPECT_EQ(box.text, "Memory exhausted");
    }
    // The host is restored before the checks, so a failed assertion cannot leave the stub in
    // place.
    gPlatformHost = saved;
    // The fallback withdraws Continue and leaves the out-of-memory flag set.
    EXPECT_EQ(gRunState.canContinue, 0);
    EXPECT_EQ(gOutOfMemory, 1);
    gOutOfMemory = 0;
    gRunState = RunState{};
}

TEST(Win32MessageBox, OwnerIsTheFramesPopupElseTheFrameElseTheDesktop) {
    EXPECT_EQ(GetMessageOwnerWindow(), GetDesktopWindow());
    gFrameWindow = MakeWindow("frame", nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(GetMessageOwnerWindow(), gFrameWindow);
    HWND popup = MakeWindow("popup", gFrameWindow, WS_POPUP | WS_VISIBLE);
    SetActiveWindow(popup);
    EXPECT_EQ(GetMessageOwnerWindow(), popup);
    DestroyWindow(gFrameWindow);
    // gFrameWindow still holds the destroyed handle, and its popup went with it, so the owner
    // lookup has to notice the frame no longer exists.
    EXPECT_EQ(GetMessageOwnerWindow(), GetDesktopWindow());
    gFrameWindow = nullptr;
}

}  // namespace
