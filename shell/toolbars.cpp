// The five toolbars around the client, the graph windows' popup menu, and
// the one routine that enables menu items and buttons from the state of the
// program.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>

#include "app.h"
#include "command_state.h"
#include "graph_cursor.h"
#include "graph_window_win32.h"
#include "messages.h"  // LoadTextResource
#include "plotter.h"
#include "problem_settings.h"
#include "resource_ids.h"
#include "settings.h"
#include "solver_method.h"
#include "toolbars.h"
#include "ui_lock.h"
#include "window_helpers.h"
#include "workspace.h"

// Builds the toolbars from their layout lines, keeping toolbar 0 directly on the frame and every
// later one inside a subclassed static holder, and subclasses each toolbar for help-mode clicks
// and a no-entry cursor over disabled buttons. LayoutFrame places the status bar, the toolbars and
// the MDI client in one deferred batch, with LayoutToolbars returning the rectangle the client
// gets. UpdateCommandStates reads one snapshot of program state and greys menu items and sets
// toolbar buttons from it, with a depth counter and a redo flag for re-entry. The command popup is
// refilled on each use from the chosen toolbar's layout, listing only enabled commands.
HWND gToolbars[kToolbarCount];
HWND gToolbarHolders[kToolbarCount];
// Index of the toolbar whose layout the popup copies; BuildCommandPopupMenu gives nullptr when it
// is outside 0..kToolbarCount-1.
int gPopupToolbar = kDefaultPopupToolbar;
// Computed at static start with argument 0; CreateToolbars recomputes it from gBigButtons before
// any toolbar is made.
ToolbarMetrics gToolbarMetrics = ComputeToolbarMetrics(0);

namespace {

constexpr DWORD kToolbarStyle = 0x50800100;  // child, visible, border, tooltips
constexpr DWORD kColumnStyle = 0x200;        // wrapping, for the two columns
constexpr int kHelpOutsideButtons = 5101;

// One popup menu, created on first build, emptied and refilled each time, freed by
// DestroyCommandPopup.
HMENU gCommandPopup;
// Reset on each build so mnemonic letters are unique within one popup.
MnemonicSet gPopupMnemonics;
WNDPROC gPreviousToolbarProc[kToolbarCount];
// Entry 0 is never set, since toolbar 0 has no holder.
WNDPROC gPreviousHolderProc[kToolbarCount];
// Loaded on first need and then kept.
HCURSOR gDisabledCursor;

// LayoutToolbars puts toolbar 2 at the left and 3 at the right; both get kColumnStyle.
bool IsColumn(int i) { return i == 2 || i == 3; }

// Gives -1 for an unknown window, and ToolbarWndProc then forwards to DefWindowProcA.
int ToolbarIndexOf(HWND toolbar) {
    for (int i = 0; i < kToolbarCount; ++i)
        if (gToolbars[i] == toolbar) return i;
    return -1;
}

// The command of the button under the message position, 0 when none.
int CommandUnderCursor(HWND toolbar) {
    const DWORD pos = GetMessagePos();
    // The short casts keep negative screen coordinates on monitors left of or above the primary,
    // e.g. a low word of 0xFFF6 becomes x = -10.
    POINT p = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    ScreenToClient(toolbar, &p);
    const int n = static_cast<int>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        TBBUTTON b = {};
        RECT r;
        // Separators and hidden buttons are never hit, so a point on them gives 0.
        if (!SendMessageA(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b)) || (b.fsStyle & TBSTYLE_SEP) ||
            (b.fsState & TBSTATE_HIDDEN))
            continue;
        if (SendMessageA(toolbar, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)) && PtInRect(&r, p))
            return b.idCommand;
    }
    return 0;
}

LRESULT CALLBACK ToolbarWndProc(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam) {
    const int index = ToolbarIndexOf(toolbar);
    WNDPROC previous = index >= 0 ? gPreviousToolbarProc[index] : DefWindowProcA;
    switch (message) {
    case WM_SETCURSOR:
        // Help mode puts the help cursor over the whole toolbar, ahead of the disabled-button
        // cursor.
        if (gHelpMode) {
            SetCursor(gHelpCursor);
            return TRUE;
        }
        if (gChangeCursor) {
            const int command = CommandUnderCursor(toolbar);
            // Only a disabled button gets the no-entry cursor; otherwise the break lets the
            // toolbar set its own.
            if (command && !SendMessageA(toolbar, TB_ISBUTTONENABLED, command, 0)) {
                if (!gDisabledCursor) gDisabledCursor = LoadCursorA(nullptr, IDC_NO);
                SetCursor(gDisabledCursor);
                return TRUE;
            }
        }
        break;
    case WM_LBUTTONDOWN:
        if (gHelpMode) {
            // The click that ends help mode returns before forwarding, so the button is not
            // pressed and its command not sent; a click off any button opens kHelpOutsideButtons.
            gHelpMode = 0;
            const int command = CommandUnderCursor(toolbar);
            ShowHelpTopic(command ? MapCommandToHelpContext(command) : kHelpOutsideButtons);
            return 0;
        }
        break;
    }
    return CallWindowProcA(previous, toolbar, message, wParam, lParam);
}

// The holder is the toolbar's parent, so button commands and tooltip requests reach it rather than
// the frame.
LRESULT CALLBACK ToolbarHolderWndProc(HWND holder, UINT message, WPARAM wParam, LPARAM lParam) {
    int index = -1;
    // Starts at 1 because only toolbars from 1 up have a holder; an unknown holder falls back to
    // DefWindowProcA.
    for (int i = 1; i < kToolbarCount; ++i)
        if (gToolbarHolders[i] == holder) index = i;
    if (message == WM_NOTIFY && HandleToolbarTooltip(reinterpret_cast<NMHDR *>(lParam))) return 0;
    // Button presses are passed on to the frame, where the command handlers are.
    if (message == WM_COMMAND) return SendMessageA(gFrameWindow, message, wParam, lParam);
    // A column reaches down to the status bar, beyond its buttons: what the
    // toolbar leaves shows the frame's own background, as the rows do, not
    // the static control's.
    if (message == WM_ERASEBKGND || message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = message == WM_PAINT ? BeginPaint(holder, &ps) : reinterpret_cast<HDC>(wParam);
        RECT r;
        GetClientRect(holder, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_APPWORKSPACE));
        if (message == WM_PAINT) EndPaint(holder, &ps);
        // Returning nonzero from WM_ERASEBKGND tells the system the background is erased.
        return message == WM_ERASEBKGND ? 1 : 0;
    }
    return CallWindowProcA(index >= 0 ? gPreviousHolderProc[index] : DefWindowProcA, holder, message, wParam, lParam);
}

// First toolbar with the command; TB_COMMANDTOINDEX gives -1 when a toolbar lacks it.
HWND ToolbarHolding(int command) {
    for (HWND toolbar : gToolbars)
        if (toolbar && SendMessageA(toolbar, TB_COMMANDTOINDEX, command, 0) >= 0) return toolbar;
    return nullptr;
}

bool ClipboardHoldsPicture() {
    return IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_METAFILEPICT) ||
           IsClipboardFormatAvailable(CF_DIB);
}

bool ClipboardHoldsWindow() {
    // Registered once, on first call; a failed registration (0) counts as no window on the
    // clipboard.
    static const UINT format = RegisterClipboardFormatA("Vantorel window");
    return format && IsClipboardFormatAvailable(format);
}

// Counts of the client's children and the kind of the active one. A child
// being destroyed is hidden already and is not counted.
void CountChildren(CommandStateInputs &in) {
    if (!gMdiClient) return;
    for (HWND child = GetWindow(gMdiClient, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Owned windows and hidden ones are skipped.
        if (GetWindow(child, GW_OWNER) || !IsWindowVisible(child)) continue;
        ++in.children;
        if (IsIconic(child)) ++in.minimised;
    }
    HWND active = reinterpret_cast<HWND>(SendMessageA(gMdiClient, WM_MDIGETACTIVE, 0, 0));
    // activeKind stays 0 with no active child, a hidden one, or a class that is neither graph nor
    // text.
    if (!active || !IsWindowVisible(active)) return;
    char cls[32] = "";
    // Class names longer than the buffer are cut and then match neither class.
    GetClassNameA(active, cls, sizeof cls);
    if (lstrcmpiA(cls, "VR_Graph") == 0) in.activeKind = 1;
    else if (lstrcmpiA(cls, kTextWindowClass) == 0) in.activeKind = 2;
}

CommandStateInputs ReadProgramState() {
    CommandStateInputs in = {};
    in.running = gRunning;
    CountChildren(in);
    in.plotterOutput = gPlotterOutputOn;
    in.mapProblem = gProblemKind == kMap;
    in.canContinue = gRunState.canContinue;
    // An empty path string gives false.
    in.hasFullPath = *gProblemPath != 0;
    in.htmlNotesExists = FindHtmlNotesFile();
    // Only the first nine recent entries are checked; an entry counts as existing when
    // GetFileAttributesA succeeds on it.
    for (int k = 0; k < gRecentProblemCount && k < 9; ++k)
        in.recentExists[k] = GetFileAttributesA(gRecentProblems[k]) != INVALID_FILE_ATTRIBUTES;
    in.clipboardPicture = ClipboardHoldsPicture();
    in.clipboardWindow = ClipboardHoldsWindow();
    return in;
}

// A command's state: its rule when one speaks of it, and never a command
// whose handler is not there.
bool CommandEnabled(int id, const CommandStateInputs &in) {
    // Checked first, so no state rule can enable a command without a handler.
    if (!IsCommandBuilt(id)) return false;
    return CommandEnabledByState(id, in) != 0;
}

// EnableMenuItem leaves a menu alone when it lacks the id, so the command is set in whichever of
// the two menus holds it.
void EnableInMenus(int id, bool enabled) {
    const UINT flags = MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED);
    if (gFrameMenu) EnableMenuItem(gFrameMenu, id, flags);
    if (gDrawMenu) EnableMenuItem(gDrawMenu, id, flags);
}

void EnableMenuTree(HMENU menu, const CommandStateInputs &in, int depth) {
    // Recursion stops below depth 3, so submenus nested deeper keep their states.
    if (!menu || depth > 3) return;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            EnableMenuTree(sub, in, depth + 1);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        // Skips separators (id 0), items whose id reads as -1, and ids from VR_FIRST_CHILD_ID up.
        if (id == 0 || id == static_cast<UINT>(-1) || id >= VR_FIRST_CHILD_ID) continue;
        EnableMenuItem(menu, id, MF_BYCOMMAND | (CommandEnabled(static_cast<int>(id), in) ? MF_ENABLED : MF_GRAYED));
    }
}

// Nested updates in progress; UpdateCommandStates allows at most two.
int UpdateDepth;    // updates of the command states under way
bool UpdateAgain;   // one was asked for meanwhile

// The menu's check marks from the same state as the buttons'.
void ShowMenuChecks() {
    if (!gFrameMenu) return;
    // The three toggles get plain check marks; the mouse modes below form a radio group.
    for (int id : {IDM_PLOTTER_OUTPUT, IDM_BACKWARD, IDM_FULL_SCREEN})
        CheckMenuItem(gFrameMenu, id, MF_BYCOMMAND | (IsCommandChecked(id) ? MF_CHECKED : MF_UNCHECKED));
    // CheckMenuRadioItem marks the one checked mode and clears the others in the range.
    for (int id = IDM_MODE_INITIAL_CONDITIONS; id <= IDM_MODE_ROTATE; ++id)
        if (IsCommandChecked(id))
            CheckMenuRadioItem(gFrameMenu, IDM_MODE_INITIAL_CONDITIONS, IDM_MODE_ROTATE, id, MF_BYCOMMAND);
}

}  // namespace

bool IsCommandChecked(int command) {
    switch (command) {
    case IDM_PLOTTER_OUTPUT: return gPlotterOutputOn != 0;
    case IDM_BACKWARD: return gBackward != 0;
    case IDM_FULL_SCREEN: return gFullScreen != 0;
    }
    // Mode commands are consecutive ids, e.g. gMouseMode 2 checks IDM_MODE_INITIAL_CONDITIONS + 2.
    return command == IDM_MODE_INITIAL_CONDITIONS + gMouseMode;
}

void ComputeToolbarMetricsFromOptions() { gToolbarMetrics = ComputeToolbarMetrics(gBigButtons); }

void CreateToolbars(HWND frame) {
    ComputeToolbarMetricsFromOptions();
    const ToolbarMetrics &m = gToolbarMetrics;
    for (int i = 0; i < kToolbarCount; ++i) {
        const ToolbarLine line = ParseToolbarLayout(gToolbarLayouts[i]);
        if (!line.created) continue;
        // Buttons are packed densely; n counts only the entries kept, so n never exceeds
        // line.count.
        TBBUTTON buttons[kMaxToolbarEntries] = {};
        int n = 0;
        for (int k = 0; k < line.count; ++k) {
            const int entry = line.entries[k];
            TBBUTTON &b = buttons[n];
            // Negative entries become separators; entries past the table are dropped.
            if (entry < 0) {
                b.fsStyle = TBSTYLE_SEP;
            } else if (entry < kToolbarCommandCount) {
                // Column 0 of a table row is the command, column 1 its bitmap index.
                b.iBitmap = kToolbarCommandTable[entry][1];
                b.idCommand = kToolbarCommandTable[entry][0];
                // Starts enabled with its check mark from state; the real enabling is left to
                // UpdateCommandStates.
                b.fsState = TBSTATE_ENABLED | (IsCommandChecked(b.idCommand) ? TBSTATE_CHECKED : 0);
                b.fsStyle = TBSTYLE_BUTTON;
            } else {
                continue;  // no such button
            }
            ++n;
        }
        HWND parent = frame;
        if (i > 0) {
            gToolbarHolders[i] = CreateWindowExA(0, "static", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                                 frame, nullptr, gInstance, nullptr);
            // With no holder, gToolbars[i] stays null and later code skips that toolbar.
            if (!gToolbarHolders[i]) continue;
            gPreviousHolderProc[i] = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
                gToolbarHolders[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ToolbarHolderWndProc)));
            parent = gToolbarHolders[i];
        }
        // The control id is the index i; the bitmap holds kToolbarCommandCount images, and buttons
        // and images share one size.
        gToolbars[i] = CreateToolbarEx(parent, kToolbarStyle | (IsColumn(i) ? kColumnStyle : 0), i,
                                       kToolbarCommandCount, gInstance, m.bitmapId, buttons, n, m.buttonWidth,
                                       m.buttonHeight, m.buttonWidth, m.buttonHeight, sizeof(TBBUTTON));
        if (!gToolbars[i]) continue;
        // Visibility is set on the outer window, which LayoutToolbars' shown() tests; a hidden
        // holder hides its toolbar too.
        ShowWindow(i > 0 ? gToolbarHolders[i] : gToolbars[i], line.visible ? SW_SHOW : SW_HIDE);
        if (!line.visible && i > 0) ShowWindow(gToolbars[i], SW_HIDE);
        gPreviousToolbarProc[i] = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(gToolbars[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ToolbarWndProc)));
    }
    // fromClient = 1 makes LayoutFrame read the frame's client size itself.
    LayoutFrame(0, 0, 1);
}

void DestroyToolbars() {
    // Reverse order, each toolbar before its holder; the handles are nulled so later code sees no
    // toolbar.
    for (int i = kToolbarCount - 1; i >= 0; --i) {
        if (gToolbars[i]) DestroyWindow(gToolbars[i]);
        if (gToolbarHolders[i]) DestroyWindow(gToolbarHolders[i]);
        gToolbars[i] = gToolbarHolders[i] = nullptr;
    }
}

void DestroyCommandPopup() {
    if (gCommandPopup) DestroyMenu(gCommandPopup);
    gCommandPopup = nullptr;
}

// E.g. width 800, height 560, metrics height 28 and columnWidth 40, all shown at metric height:
// rows take top 0..56, columns x 0..40 and 760..800 from 56 down, row 4 spans 40..760 at 532..560,
// and the client gets {40, 56, 760, 532}.
RECT LayoutToolbars(HDWP &defer, int width, int height) {
    RECT free = {0, 0, width, height};
    const ToolbarMetrics &m = gToolbarMetrics;
    auto shown = [](int i) { return gToolbars[i] && IsWindowVisible(i > 0 ? gToolbarHolders[i] : gToolbars[i]); };
    auto place = [&](int i, int x, int y, int w, int h) {
        // When BeginDeferWindowPos or an earlier DeferWindowPos failed, nothing is placed, but the
        // free rectangle is still worked out.
        if (!defer) return;
        HWND outer = i > 0 ? gToolbarHolders[i] : gToolbars[i];
        defer = DeferWindowPos(defer, outer, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        // The toolbar fills its holder from the holder's origin; it is moved directly because it
        // is the holder's child, not the frame's.
        if (i > 0) MoveWindow(gToolbars[i], 0, 0, w, h, TRUE);
    };
    // A row toolbar may size itself taller than the metrics: it gets its own height.
    auto rowHeight = [&](int i) {
        RECT r;
        GetWindowRect(gToolbars[i], &r);
        return r.bottom - r.top > m.height ? static_cast<int>(r.bottom - r.top) : m.height;
    };
    for (int i : {0, 1})
        if (shown(i)) {
            const int h = rowHeight(i);
            place(i, 0, free.top, width, h);
            free.top += h;
        }
    // The columns reach down to the status bar; the bottom row lies between them.
    if (shown(2)) {
        place(2, 0, free.top, m.columnWidth, free.bottom - free.top);
        free.left += m.columnWidth;
    }
    if (shown(3)) {
        free.right -= m.columnWidth;
        place(3, free.right, free.top, m.columnWidth, free.bottom - free.top);
    }
    if (shown(4)) {
        const int h = rowHeight(4);
        free.bottom -= h;
        place(4, free.left, free.bottom, free.right > free.left ? free.right - free.left : 0, h);
    }
    // A frame narrower than the two columns gives an empty rectangle, not a negative width.
    if (free.right < free.left) free.right = free.left;
    if (free.bottom < free.top) free.bottom = free.top;
    return free;
}

// -1 for checked or enabled leaves that state as it is; every toolbar holding the command is
// changed.
void SetToolbarButtonState(int command, int checked, int enabled) {
    for (HWND toolbar : gToolbars) {
        if (!toolbar || SendMessageA(toolbar, TB_COMMANDTOINDEX, command, 0) < 0) continue;
        if (checked != -1) SendMessageA(toolbar, TB_CHECKBUTTON, command, MAKELPARAM(checked != 0, 0));
        if (enabled == -1) continue;
        // ButtonShowFor turns the gDisabledButtons option and the enabled state into the enable
        // and hide flags sent below.
        const ButtonShow show = ButtonShowFor(gDisabledButtons, enabled != 0);
        SendMessageA(toolbar, TB_ENABLEBUTTON, command, MAKELPARAM(show.enabled, 0));
        SendMessageA(toolbar, TB_HIDEBUTTON, command, MAKELPARAM(show.hidden, 0));
    }
}

namespace {

void ApplyCommandStates() {
    // One snapshot serves menus and buttons, so they agree.
    const CommandStateInputs in = ReadProgramState();
    EnableMenuTree(gFrameMenu, in, 0);
    EnableMenuTree(gDrawMenu, in, 0);
    for (int i = 0; i < kToolbarCommandCount; ++i) {
        const int id = kToolbarCommandTable[i][0];
        SetToolbarButtonState(id, IsCommandChecked(id), CommandEnabled(id, in));
    }
    ShowMenuChecks();
}

}  // namespace

// An update can be entered again from inside itself: its look at the
// clipboard waits on another thread and takes the messages sent meanwhile,
// and a run may begin or end there. The inner update is made at once with
// what holds then, so that a run never goes with its commands enabled; the
// outer one is made again afterwards, since what it read may be stale.
void UpdateCommandStates() {
    // No updates while all windows are closing.
    if (gClosingAll) return;
    // A third level is not run; the flag makes an enclosing update redo its pass.
    if (UpdateDepth >= 2) {
        UpdateAgain = true;
        return;
    }
    ++UpdateDepth;
    for (int pass = 0; pass < 3; ++pass) {
        UpdateAgain = false;
        ApplyCommandStates();
        // Only the outermost update repeats, at most three passes; an inner one applies once.
        if (!UpdateAgain || UpdateDepth > 1) break;
    }
    --UpdateDepth;
    // An inner update tells the outer one its snapshot may predate what changed.
    if (UpdateDepth > 0) UpdateAgain = true;
}

// Refreshes just the two paste commands in both menus and the toolbars, leaving the other commands
// as they are.
void UpdatePasteCommands() {
    CommandStateInputs in = ReadProgramState();
    for (int id : {IDM_PUT_SCREEN, IDM_PASTE_WINDOW}) {
        const bool enabled = CommandEnabled(id, in);
        EnableInMenus(id, enabled);
        SetToolbarButtonState(id, -1, enabled);
    }
}

int IsMenuCommandEnabled(int command) {
    // With no frame menu every command counts as enabled.
    if (!gFrameMenu) return 1;
    const UINT state = GetMenuState(gFrameMenu, command, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1)) {
        // Not in the frame menu (the Draw menu's commands): its own menu says.
        const UINT draw = gDrawMenu ? GetMenuState(gDrawMenu, command, MF_BYCOMMAND) : static_cast<UINT>(-1);
        // A command in neither menu counts as enabled.
        return draw == static_cast<UINT>(-1) || !(draw & MF_GRAYED);
    }
    return !(state & MF_GRAYED);
}

HMENU BuildCommandPopupMenu() {
    if (gPopupToolbar < 0 || gPopupToolbar >= kToolbarCount) return nullptr;
    if (!gCommandPopup) gCommandPopup = CreatePopupMenu();
    if (!gCommandPopup) return nullptr;
    while (GetMenuItemCount(gCommandPopup) > 0) DeleteMenu(gCommandPopup, 0, MF_BYPOSITION);
    gPopupMnemonics = MnemonicSet{};
    // Brings menu greying up to date first, since IsMenuCommandEnabled reads it.
    UpdateCommandStates();
    const ToolbarLine line = ParseToolbarLayout(gToolbarLayouts[gPopupToolbar]);
    for (int k = 0; k < line.count; ++k) {
        const int entry = line.entries[k];
        if (entry < 0 || entry >= kToolbarCommandCount) continue;
        const int command = kToolbarCommandTable[entry][0];
        // Disabled commands are left out, not greyed.
        if (!IsMenuCommandEnabled(command)) continue;
        // The item text is the command's tooltip string, given mnemonics not yet used in this
        // popup.
        const std::string text = AssignMenuMnemonics(LoadTextResource(command + kTooltipStringOffset), gPopupMnemonics);
        AppendMenuA(gCommandPopup, MF_STRING | (IsCommandChecked(command) ? MF_CHECKED : 0), command, text.c_str());
    }
    return gCommandPopup;
}

void ShowCommandPopupMenu(HWND window, int x, int y) {
    HMENU menu = BuildCommandPopupMenu();
    if (!menu || GetMenuItemCount(menu) == 0) return;
    POINT p = {x, y};
    // (-1, -1) is the position WM_CONTEXTMENU gives for a keyboard request, so the cursor position
    // is used; otherwise x and y are client coordinates.
    if (x == -1 && y == -1) GetCursorPos(&p);
    else ClientToScreen(window, &p);
    // Chosen commands go to the frame window.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, p.x, p.y, 0, gFrameWindow, nullptr);
}

void ClearStatusReadout() {
    if (!gStatusReadoutShown) return;
    gStatusReadoutShown = 0;
    SetStatusText(-1, 0, 1);
}

bool HandleToolbarTooltip(NMHDR *header) {
    // Any other notification returns false, so the caller goes on handling it.
    if (!header || (header->code != TTN_NEEDTEXTA && header->code != TTN_NEEDTEXTW)) return false;
    auto *info = reinterpret_cast<NMTTDISPINFOA *>(header);
    auto *wide = reinterpret_cast<NMTTDISPINFOW *>(header);
    const bool isWide = header->code == TTN_NEEDTEXTW;
    const int command = static_cast<int>(header->idFrom);
    if (isWide) {
        // The text is cleared first, so the early return below shows no tooltip.
        wide->lpszText = nullptr;
        wide->szText[0] = 0;
    } else {
        info->lpszText = nullptr;
        info->szText[0] = 0;
    }
    bool enabled = true;
    // The enabled state is looked up only when an option is 1, the only value that depends on it.
    if (gShowHints == 1 || gShowPopupHints == 1)
        if (HWND toolbar = ToolbarHolding(command))
            enabled = SendMessageA(toolbar, TB_ISBUTTONENABLED, command, 0) != 0;
    // gShowHints 0 shows the status help for every button, 1 only for enabled ones; the string id
    // is command + kStatusHelpStringOffset.
    if (gShowHints == 0 || (gShowHints == 1 && enabled)) SetStatusText(0, command + kStatusHelpStringOffset, 0);
    // gShowPopupHints 2 shows no tooltip, 1 none for disabled buttons; true is still returned with
    // the text left empty.
    if (gShowPopupHints == 2 || (gShowPopupHints == 1 && !enabled)) return true;
    if (isWide) {
        wide->hinst = gInstance;
        // hinst with MAKEINTRESOURCEW makes the tooltip load the string resource itself.
        wide->lpszText = MAKEINTRESOURCEW(command + kTooltipStringOffset);
    } else {
        info->hinst = gInstance;
        info->lpszText = MAKEINTRESOURCEA(command + kTooltipStringOffset);
    }
    return true;
}

// The settings dialogs: their commands open them on the active window.
bool IsSettingsCommand(int id) {
    if (id >= IDM_TYPE && id <= IDM_METHOD) return true;
    switch (id) {
    case IDM_GRAPHICS_FORMAT: case IDM_COLOR: case IDM_VIEW_POINT: case IDM_TEXT_FORMAT:
    case IDM_PLOTTER_SETTINGS: case IDM_STATUS_LINE: case IDM_PREFERENCES:
    case IDM_MATHEMATICA:
        return true;
    }
    return false;
}

// Commands whose handlers come with later parts of the program: greyed in
// every menu and ignored when they arrive some other way.
bool IsCommandBuilt(int id) {
    if (IsSettingsCommand(id)) return true;
    if (id >= IDM_REFRESH_WINDOW && id <= IDM_PREVIOUS_FRACTAL_ORDER) return GraphCommandAvailable(id);
    if (id == IDM_NOTES || id == IDM_ALL_SETTINGS || id == IDM_TOOLBARS) return true;
    if (id >= IDM_TYPE && id <= IDM_ALL_SETTINGS) return false;
    // Within this range only IDM_NEW_TEXT and the plotter-output..write-epilog span get past;
    // settings commands were accepted above.
    if (id >= IDM_GRAPHICS_FORMAT && id <= IDM_STATUS_LINE && id != IDM_NEW_TEXT &&
        !(id >= IDM_PLOTTER_OUTPUT && id <= IDM_WRITE_EPILOG))
        return false;
    if (id >= IDM_EXTERNAL_CODES && id <= IDM_ESCAPE_SEQUENCES) return true;
    if (id >= IDM_PREFERENCES && id <= IDM_MATHEMATICA) return false;
    switch (id) {
    // Offered only when the system has simple mail (found at start).
    case IDM_MAIL: return gMailOffered != 0;
    }
    // Any command no rule above names counts as built.
    return true;
}

void UpdateFrameMenuStates() { UpdateCommandStates(); }

// The status bar along the bottom, the toolbars around the client, the
// client in what they leave.
void LayoutFrame(int width, int height, int fromClient) {
    // With fromClient set, the width and height passed in are ignored.
    if (fromClient && gFrameWindow) {
        RECT r;
        GetClientRect(gFrameWindow, &r);
        width = r.right;
        height = r.bottom;
    }
    const int s = gStatusBar ? gStatusBarHeight : 0;
    // Room for the status bar, the client and each toolbar.
    HDWP defer = BeginDeferWindowPos(2 + kToolbarCount);
    if (gStatusBar && defer)
        defer = DeferWindowPos(defer, gStatusBar, nullptr, 0, height - s, width, s, SWP_SHOWWINDOW | SWP_NOZORDER);
    const RECT free = LayoutToolbars(defer, width, height - s);
    if (gMdiClient && defer)
        defer = DeferWindowPos(defer, gMdiClient, nullptr, free.left, free.top, free.right - free.left,
                               free.bottom - free.top + (free.bottom == height - s ? 2 : 0), SWP_SHOWWINDOW | SWP_NOZORDER);
    if (defer) EndDeferWindowPos(defer);
    if (gStatusBar) {
        // Right edges at half and three quarters of the width, e.g. 400 and 600 for 800; -1 runs
        // the last part to the edge.
        int parts[3] = {width / 2, width / 2 + width / 4, -1};
        SendMessageA(gStatusBar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
    }
}
