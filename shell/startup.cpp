// Start-up, the message loop and shut-down of the main program, all inside
// the crash guard whose handler saves the problem and restarts the program.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app.h"
#include "editor_windows.h"
#include "problem_files.h"
#include "browsers_win32.h"
#include "code_libraries.h"
#include "crash_recovery.h"
#include "fault_guard.h"
#include "file_channels.h"
#include "fpu_faults.h"
#include "instance_check.h"
#include "mail_win32.h"
#include "math_libraries.h"
#include "mathlink_win32.h"
#include "memory.h"
#include "messages.h"
#include "msgbox_win32.h"
#include "run_host_win32.h"
#include "graph_window_win32.h"
#include "image_library.h"
#include "platform_win32.h"
#include "printing_win32.h"
#include "file_dialogs.h"
#include "install_win32.h"
#include "resource_ids.h"
#include "run_control.h"
#include "run_engine.h"
#include "run_host.h"
#include "settings.h"
#include "settings_files.h"
#include "solver_dll.h"
#include "string_ids.h"
#include "stroke_font_files.h"
#include "stroke_font_table.h"
#include "text_layout.h"
#include "toolbars.h"
#include "ui_lock.h"
#include "workspace.h"


namespace {

HMENU gEditorMenuResource;
int gComInitialized;

struct StartArguments {
    HINSTANCE previous;
    int showCommand;
};

int EndCom(int code) {
    if (gComInitialized) CoUninitialize();
    gComInitialized = 0;
    return code;
}

int StartFailed() {
    ShowErrorBox(IDS_COULD_NOT_START);
    return EndCom(0);
}

// The named file waits for its load, whole: a path that does not fit is
// reported and dropped, never cut. Relative names are made full, so that
// another instance holding the same file recognises it.
void TakeCommandLineFile(const char *file) {
    char full[kPathSize];
    const DWORD n = GetFullPathNameA(file, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) {
        ShowSystemError(ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    std::snprintf(gPendingProblemPath, sizeof gPendingProblemPath, "%s", full);
    AddDefaultExtension(gPendingProblemPath);
    // A link names the problem it points to, also for the instance check.
    ResolveShortcut(gPendingProblemPath);
    gFileNamePending = 1;
}

void ReadCommandLine() {
    gCommandLine = ParseCommandLine(__argc, __argv);
    if (*gCommandLine.file) TakeCommandLineFile(gCommandLine.file);
    if (!gFileNamePending) gCommandLine.printMode = 0;
    // Only a copy that the recovery wrote goes once loaded: a file of the
    // user's own named with "/g" opens as any other and stays.
    if (!gFileNamePending || !IsRecoveryCopy(gPendingProblemPath)) gCommandLine.deleteAfterLoad = 0;
    gStartedByRecovery = gCommandLine.startedByRecovery;
    gExitAfterRun = gCommandLine.exitAfterRun;
}

void LoadFrameResources() {
    gFrameAccelerators = LoadAcceleratorsA(gInstance, MAKEINTRESOURCEA(IDR_FRAME));
    gFrameMenu = LoadMenuA(gInstance, MAKEINTRESOURCEA(IDR_FRAME));
    gDrawMenu = gFrameMenu ? GetSubMenu(gFrameMenu, 5) : nullptr;
    gEditorMenuResource = LoadMenuA(gInstance, MAKEINTRESOURCEA(IDR_EDITOR_POPUP));
    gEditorPopupMenu = gEditorMenuResource ? GetSubMenu(gEditorMenuResource, 0) : nullptr;
    if (gDrawMenu) CheckMenuItem(gDrawMenu, IDM_MODE_INITIAL_CONDITIONS, MF_BYCOMMAND | MF_CHECKED);
    gHelpCursor = LoadCursorA(gInstance, MAKEINTRESOURCEA(IDCUR_HELP));
    gCaretBitmap = LoadBitmapA(gInstance, MAKEINTRESOURCEA(IDB_CARET));
}

constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// A saved placement the screen cannot show is no placement: a frame no
// larger than its borders, caption and menu (a damaged file's negative
// height gave a title bar alone, and graph windows without a client area),
// or one whose caption lies on no monitor, where the user cannot reach it.
bool ScreenCanShow(int x, int y, int width, int height) {
    RECT border = {0, 0, 0, 0};
    AdjustWindowRectEx(&border, kFrameStyle, TRUE, 0);
    if (width <= border.right - border.left || height <= border.bottom - border.top) return false;
    // A damaged file's far values must not overflow the edges.
    const auto edge = [](long long v) {
        return static_cast<LONG>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    };
    const RECT caption = {x, y, edge(static_cast<long long>(x) + width), edge(static_cast<long long>(y) - border.top)};
    return MonitorFromRect(&caption, MONITOR_DEFAULTTONULL) != nullptr;
}

HWND CreateFrame() {
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, w = CW_USEDEFAULT, h = CW_USEDEFAULT;
    if (ScreenCanShow(gFrameXPosition, gFrameYPosition, gFrameWidth, gFrameHeight)) {
        w = gFrameWidth;
        h = gFrameHeight;
        if (!gOtherFrameSeen) {
            x = gFrameXPosition;
            y = gFrameYPosition;
        }
    }
    gPending.width = gPending.height = 0;
    return CreateWindowExA(0, "VR_Frame", gCaption, kFrameStyle, x, y, w, h, nullptr,
                           gFrameMenu, gInstance, nullptr);
}


bool OfferToModeless(MSG *msg) {
    const HWND modeless[] = {gFindReplaceDialog, gBrowserDialogs[0], gBrowserDialogs[1], gCalculatorDialog};
    for (HWND dialog : modeless)
        if (dialog && IsDialogMessageA(dialog, msg)) return true;
    return false;
}

bool FocusInEditor() {
    HWND focus = GetFocus();
    return focus && (focus == gEditorTextControls[0] || focus == gEditorTextControls[1]);
}

void DispatchFromMainLoop(MSG &msg) {
    if (OfferToModeless(&msg)) return;
    if (!FocusInEditor()) {
        if (gMdiClient && TranslateMDISysAccel(gMdiClient, &msg)) return;
        if (gFrameWindow && gFrameAccelerators && TranslateAcceleratorA(gFrameWindow, gFrameAccelerators, &msg))
            return;
    }
    // The full-screen tool window takes its keys only after the
    // accelerators: F12 there leaves full screen as anywhere else.
    if (gBackToolWindow && IsDialogMessageA(gBackToolWindow, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

int MessageLoop() {
    MSG msg;
    gWaitingInMainLoop = 1;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        gWaitingInMainLoop = 0;
        DispatchFromMainLoop(msg);
        gWaitingInMainLoop = 1;
    }
    gWaitingInMainLoop = 0;
    return static_cast<int>(msg.wParam);
}

int Body(void *context) {
    const StartArguments *args = static_cast<const StartArguments *>(context);
    // First: texts, settings keys and boxes of the start go through the platform.
    InstallWin32Platform(&gFrameAccelerators, gEditorTextControls);
    // TIME(-1) counts from here on the run host's clock.
    gProgramStartTick = RunTickCount();
    if (!args->previous && !RegisterBitmapClass()) return StartFailed();

    LocateSettingsFiles();
    ReadVersionInfo();
    std::snprintf(gCaption, sizeof gCaption, "%s", LoadTextResource(IDS_PROGRAM_CAPTION));
    gComInitialized = SUCCEEDED(CoInitialize(nullptr));

    ReadCommandLine();
    const CommandLine &c = gCommandLine;
    if (!c.startedByRecovery && !c.printMode && !c.runAtStart && !c.exitAfterRun) {
        ReadCheckPreviousOption();
        if (CheckPreviousInstance(gPendingProblemPath)) return EndCom(1);
    }
    if (!c.printMode) ShowSplashWindow(nullptr);

    ReadDcAndFpuOptions();
    if (!RegisterFrameClass() || !RegisterGraphClass() || !RegisterTextWindowClass() || !RegisterEditorClass()) {
        CloseSplashWindow();
        return StartFailed();
    }
    InitCommonControls();
    if (c.printMode) return EndCom(PrintProblemFromCommandLine());

    LoadFrameResources();
    ReadOptions();
    gMailOffered = IsMailAvailable();
    BuildRecentFilesMenu();
    if (!CreateFrame()) {
        CloseSplashWindow();
        return StartFailed();
    }
    DragAcceptFiles(gFrameWindow, TRUE);
    ApplyFpuOptions();
    AllocStrokeFontTable();
    ReadMathLinkSettings();
    LoadMathLibraries();
    // After the math list: that one is seeded only into a file not made yet.
    SeedDefaultFontList();
    ShowWindow(gFrameWindow, gFrameMaximized ? SW_MAXIMIZE : args->showCommand);
    LayoutFrame(0, 0, 1);
    UpdateFrameMenuStates();
    NewProblemWorkspace();
    CloseSplashWindow();
    // The browsers open when the program last closed come back; the frame
    // keeps the focus.
    if (gSavePosition) {
        if (GetOptionInt(IDS_KEY_BROWSER0_VISIBLE, 0)) PostMessageA(gFrameWindow, WM_COMMAND, IDM_INITIAL_BROWSER, kBrowserAtStartup);
        if (GetOptionInt(IDS_KEY_BROWSERP_VISIBLE, 0)) PostMessageA(gFrameWindow, WM_COMMAND, IDM_PARAMETER_BROWSER, kBrowserAtStartup);
    }

    if (gFileNamePending) {
        PostMessageA(gFrameWindow, WM_COMMAND, IDM_OPEN, 0);
        Sleep(100);
    } else if (gTip) {
        DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_TIPS), gFrameWindow, TipDlgProc, 0);
    }

    const int code = MessageLoop();

    FreeProblemWorkspace();
    ReleaseShellResources();
    FreePrinterSelection();
    if (gEditorMenuResource) DestroyMenu(gEditorMenuResource);
    gEditorMenuResource = nullptr;
    FreeFileChannels();
    WriteRecentProblems();
    ReleaseShellAllocator();
    return EndCom(code);
}

int ExitAfterFatalError() {
    HandleFatalError();
    ReleaseShellAllocator();
    return EndCom(0);
}

}  // namespace


int RunVantorel(HINSTANCE instance, HINSTANCE previous, int showCommand) {
    gInstance = instance;
    gStartTickCount = GetTickCount();
    const char *hooks = std::getenv("VR_TEST_HOOKS");
    gTestHooks = hooks && std::strcmp(hooks, "1") == 0;
    StartArguments args = {previous, showCommand};
    return RunCrashGuarded(Body, &args, ExitAfterFatalError);
}
