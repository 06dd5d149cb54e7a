// The program-wide values that app.h declares, the frame's flags and its
// status line: what the frame's parts below it (toolbars, editors, problem
// files, windows) read and set without reaching up into the frame.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

#include "app.h"
#include "messages.h"  // LoadTextResource
#include "printing_win32.h"
#include "record_walk.h"
#include "resource_ids.h"
#include "settings.h"
#include "ui_lock.h"
#include "window_helpers.h"

HINSTANCE gInstance;
CommandLine gCommandLine;
int gFileNamePending;
char gProblemPath[kPathSize];
char gPendingProblemPath[kPathSize];
char gCaption[kPathSize];
PendingPlacement gPending;
HMENU gFrameMenu, gDrawMenu, gEditorPopupMenu;
HCURSOR gHelpCursor;
HBITMAP gCaretBitmap;
int gTestHooks;
int gWaitingInMainLoop;

int gHelpMode;
int gMailOffered;
int gClosing;
int gClosingAll;
int gRedrawInProgress;
int gCursorActionInProgress;
char gHtmlNotesFile[kPathSize];
int gStatusBarHeight;
int gStatusReadoutShown;
HMODULE gRichEditLibrary;

namespace {

int gStatusMode = -1;
int gStatusSimple;
char gStatusBuffer[1024];
// What runs and graph windows last showed in part 0: the read-out that the
// status line returns to after menu help.
char gStatusReadout[1024];

}  // namespace

int IsBusy() {
    return gRunning || gRedrawInProgress || gCursorActionInProgress || gReplayInProgress || gPrintInProgress;
}

void SetStatusFont() {
    if (!gStatusBar) return;
    int font;
    if (gStatusMode) font = gBoldStatusLine ? SYSTEM_FIXED_FONT : ANSI_FIXED_FONT;
    else font = gBoldStatusLine ? SYSTEM_FONT : ANSI_VAR_FONT;
    SendMessageA(gStatusBar, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(font)), TRUE);
}

void SetStatusText(int recentSlot, int stringId, int mode) {
    if (mode != gStatusMode) {
        gStatusMode = mode;
        SetStatusFont();
    }
    if (stringId == -1 || !gStatusBar) return;
    if (stringId) std::snprintf(gStatusBuffer, sizeof gStatusBuffer, "%s", LoadTextResource(stringId));
    else if (recentSlot < 0 || recentSlot >= gRecentProblemCount) gStatusBuffer[0] = 0;
    else std::snprintf(gStatusBuffer, sizeof gStatusBuffer, "%s", gRecentProblems[recentSlot]);
    // Each switch repaints the bar: sent only when the mode changes.
    if (gStatusSimple != (mode == 0)) {
        gStatusSimple = mode == 0;
        SendMessageA(gStatusBar, SB_SIMPLE, gStatusSimple, 0);
    }
    const char *text = gStatusBuffer[0] || mode == 0 ? gStatusBuffer : gStatusReadout;
    SendMessageA(gStatusBar, SB_SETTEXTA, mode == 0 ? 255 : 0, reinterpret_cast<LPARAM>(text));
    // Menu help lasts until the mouse moves on.
    gStatusReadoutShown = mode == 0;
}

void KeepStatusReadout(const char *text) {
    std::snprintf(gStatusReadout, sizeof gStatusReadout, "%s", text ? text : "");
}

void ShowStatusReadout() { SetStatusText(-1, 0, 1); }

void SetStatusReadout(const char *text) {
    KeepStatusReadout(text);
    ShowStatusReadout();
}

const char *StatusReadout() { return gStatusReadout; }

bool OnContextHelpKey(int *helpMode, WPARAM key) {
    if (key == VK_F1 && (GetKeyState(VK_SHIFT) & 0x8000)) {
        *helpMode = 1;
        SetCursor(gHelpCursor);
        return true;
    }
    if (key != VK_ESCAPE) return false;
    if (*helpMode) *helpMode = 0;
    else if (gRunning) PostMessageA(gFrameWindow, WM_COMMAND, IDM_STOP, 0);
    return true;
}
