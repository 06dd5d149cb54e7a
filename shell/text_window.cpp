// Text (data) windows: a multi-document child around a rich-edit control
// that lists the numbers of a run. The per-point output is portable
// (text_window_output.h); this is its window, its control and its place in
// the run host.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "find_replace.h"
#include "graph_window_win32.h"
#include "memory.h"
#include "messages.h"
#include "problem_settings.h"
#include "resource_ids.h"
#include "run_engine.h"
#include "run_host.h"
#include "settings.h"
#include "solver_method.h"
#include "string_ids.h"
#include "text_feed.h"
#include "text_window_output.h"
#include "ui_lock.h"
#include "window_helpers.h"

int gChildWindowCount;

namespace {

// Every window with a record, found here without asking the system: a run
// looks up its text windows at every point, and each question of a
// window's class or extra bytes is a call into the window system.
struct TextWindowRecord {
    HWND window;
    TextWindowState *state;
    int rowHeight;   // of the control's font, in pixels
    HWND held;       // the control that does not redraw while it takes its rows
};
std::vector<TextWindowRecord> gTextWindows;

TextWindowRecord *RecordOf(HWND window) {
    if (!window) return nullptr;
    for (TextWindowRecord &r : gTextWindows)
        if (r.window == window) return &r;
    return nullptr;
}

}  // namespace

TextWindowState *TextStateOf(HWND window) {
    const TextWindowRecord *r = RecordOf(window);
    return r ? r->state : nullptr;
}

namespace {

constexpr DWORD kControlStyle = 0x5030D0C4;
constexpr int kTextHelpTopic = 1006;
constexpr int kTextClientHelp = 5106;
WNDPROC gPreviousEditProc;
int gTextHelpMode;

HWND ControlOf(HWND window) {
    TextWindowState *s = TextStateOf(window);
    return s ? ToHwnd(s->control) : nullptr;
}

// ---- The control shows the window's own rows (TextWindowState::rows),
// given a step at a time (text_feed.h: it holds one stretch of them, grown
// at its end or emptied), with a look at the messages between two steps, so
// that the program answers however many rows the window holds.
//
// A rich-edit control lays out every line it is given, seen or not. While
// a run goes on, a batch with more new rows than the control's height
// gives it only the rows that fill its view; the control gets every kept
// row, step by step, when anything asks it about its text or the user acts
// on it (with the wait cursor), and by a timer once the program is idle
// after the run or in a pause. A program that ends with its run lays out
// nothing that nobody sees.
bool gFeedingControl;                         // the program changes a control's text
bool gReading;                                // ... for a reader, inside a message to it
std::vector<char> gFeedText;                  // room for the text given; kept for the next step

// For the program's own tests: steps given to a control, the most calls
// into a control in one batch, the calls of the latest, the most lines a
// run's batch gave a control, the most rows given and taken in one call and
// between two looks at the messages, and the controls replaced.
int gFeeds, gMostFeedCalls, gLastFeedCalls, gMostBatchLines, gReplacedControls;
uint32_t gMostCallRows, gMostLookRows, gRowsSinceLook;

// Rows the control's view holds, with one more above and below.
int ViewRows(const TextWindowRecord &w, HWND control) {
    RECT client = {};
    GetClientRect(control, &client);
    return static_cast<int>(client.bottom - client.top) / (w.rowHeight > 0 ? w.rowHeight : 1) + 2;
}

struct ControlCalls {
    HWND control;
    int calls;
    uint32_t taken;   // rows the control gave up (not counted when it was replaced)
};

void AppendText(void *context, uint32_t at, const char *text, uint32_t n) {
    auto *c = static_cast<ControlCalls *>(context);
    if (gFeedText.size() < n + 1) gFeedText.resize(n + 1);
    if (n) std::memcpy(gFeedText.data(), text, n);
    gFeedText[n] = 0;
    SendMessageA(c->control, EM_SETSEL, at, at);
    SendMessageA(c->control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(gFeedText.data()));
    c->calls += 2;
}

bool CreateControl(HWND window, TextWindowState *s);

// A new, empty control in the old one's place, with its size and the focus
// when it had it. A reader never gets here: it may hold the old handle.
HWND ReplaceControl(HWND old) {
    HWND window = GetParent(old);
    TextWindowState *s = TextStateOf(window);
    if (!s || !CreateControl(window, s)) return nullptr;  // the old one stays
    HWND control = ToHwnd(s->control);
    RECT client = {};
    GetClientRect(window, &client);
    MoveWindow(control, 0, 0, client.right, client.bottom, TRUE);
    if (GetFocus() == old) SetFocus(control);
    DestroyWindow(old);
    ++gReplacedControls;
    return control;
}

// Under Wine a rich-edit control pays for each row it loses with every row
// it holds, and once a row to be destroyed: one that holds more than a
// short stretch is replaced by a new one, unless a reader holds it.
void EmptyText(void *context, uint32_t rows) {
    auto *c = static_cast<ControlCalls *>(context);
    if (rows > kShortStretchRows && !gReading)
        if (HWND control = ReplaceControl(c->control)) {
            c->control = control;
            c->calls += 1;
            return;
        }
    SendMessageA(c->control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    c->calls += 1;
    c->taken = rows;
}

// The program has looked at its messages: what the controls take before
// the next look starts from nothing.
void Looked() { gRowsSinceLook = 0; }

// Answers what other programs and windows send meanwhile, without taking
// posted or input messages: nothing the user does runs inside the step.
void LookAtSentMessages() {
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    Looked();
}

// The control holds every kept row (or what the user made of them).
bool ShowsAll(const TextWindowRecord &w) {
    return w.state->rows.controlEdited || TextShowsAllRows(w.state->rows, w.state->rows.shown);
}

// Stops or resumes the control's drawing; a new control draws.
void Hold(TextWindowRecord &w, HWND c, bool hold, int *calls) {
    if (hold == (w.held == c)) return;
    SendMessageA(c, WM_SETREDRAW, !hold, 0);
    ++*calls;
    // The scroll bars too, which lie outside the client area.
    if (!hold) RedrawWindow(c, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
    w.held = hold ? c : nullptr;
}

// One step toward the goal; false when there was nothing to do. `calls`
// counts the calls into the control.
bool FeedStep(TextWindowRecord &w, TextFeedGoal goal, int *calls) {
    TextRows &r = w.state->rows;
    HWND c = ToHwnd(w.state->control);
    if (!c || r.controlEdited) return false;
    ControlCalls cc = {c, 0, 0};
    const TextControlOps ops = {&cc, AppendText, EmptyText};
    gFeedingControl = true;
    // While the control takes every kept row from the first, step by step,
    // it keeps showing what it showed (the newest rows), not the emptied
    // control or each step's older rows.
    Hold(w, c, goal == kFeedAll && !ShowsAll(w), &cc.calls);
    const TextFeedStep step = FeedTextControl(r, r.shown, ops, goal, ViewRows(w, c));
    c = cc.control;
    Hold(w, c, goal == kFeedAll && !ShowsAll(w), &cc.calls);
    if (step.given > 0) {
        // The caret is at the end, where the newest row is.
        if (!IsIconic(GetParent(c))) {
            SendMessageA(c, EM_SCROLLCARET, 0, 0);
            ++cc.calls;
        }
        SendMessageA(c, EM_SETMODIFY, FALSE, 0);
        ++cc.calls;
    }
    if (!step.done) {
        ++gFeeds;
        const uint32_t rows = step.given + cc.taken;
        if (rows > gMostCallRows) gMostCallRows = rows;
        gRowsSinceLook += rows;
        if (gRowsSinceLook > gMostLookRows) gMostLookRows = gRowsSinceLook;
        if (goal == kFeedNewest && gRunning && static_cast<int>(step.given) - 1 > gMostBatchLines)
            gMostBatchLines = static_cast<int>(step.given) - 1;
    }
    gFeedingControl = false;
    *calls += cc.calls;
    return !step.done;
}

// Every kept row, step by step, answering sent messages between steps,
// with the wait cursor once it takes more than one. For a reader (whatever
// reads the text or acts on it, which may hold the control's handle) or for
// the program itself, which may replace the control.
void ShowAllRowsOf(HWND window, bool reader = true) {
    if (gFeedingControl) return;
    HCURSOR previous = nullptr;
    bool waiting = false;
    const bool reading = gReading;
    gReading = reader;
    Looked();  // what asked came through the messages
    for (int steps = 0;; ++steps) {
        TextWindowRecord *w = RecordOf(window);
        int calls = 0;
        if (!w || !FeedStep(*w, kFeedAll, &calls)) break;
        if (steps == 0) {
            waiting = true;
            previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        }
        LookAtSentMessages();
    }
    gReading = reading;
    if (waiting) SetCursor(previous);
}

// Messages that read or change the control's text, its selection or its
// scrolling, or are the user's acts on it: the control holds every row first.
bool NeedsAllRows(UINT message) {
    if ((message >= EM_GETSEL && message <= EM_GETIMESTATUS) || (message >= WM_USER && message < WM_USER + 0x200))
        return true;
    switch (message) {
    case WM_GETTEXT: case WM_GETTEXTLENGTH: case WM_SETTEXT: case WM_COPY: case WM_CUT: case WM_PASTE:
    case WM_CLEAR: case WM_UNDO: case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_CHAR: case WM_IME_CHAR:
    case WM_IME_STARTCOMPOSITION: case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: case WM_MOUSEWHEEL: case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: case WM_VSCROLL: case WM_HSCROLL: case WM_CONTEXTMENU: case WM_GETOBJECT:
    case WM_PRINT: case WM_PRINTCLIENT:
        return true;
    }
    return false;
}

// The rows the control shows, once the program is idle after a run or in
// a pause: a step at a time, the message loop running between steps; a
// run that goes on makes its own batches.
void CALLBACK ShowAllRowsWhenIdle(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    Looked();
    if (gRunning && !gRunState.pauseArmed) return;
    TextWindowRecord *w = RecordOf(window);
    int calls = 0;
    if (w && FeedStep(*w, kFeedAll, &calls) && !ShowsAll(*w)) SetTimer(window, kAllRowsTimerId, 0, ShowAllRowsWhenIdle);
}

// Rows were let go: a control that holds many of them no longer kept is
// emptied now, where it may be replaced, before a reader comes.
void RowsLetGo(TextWindowState *s) {
    if (gFeedingControl || !TextShownIsStale(s->rows, s->rows.shown)) return;
    for (TextWindowRecord &w : gTextWindows)
        if (w.state == s) {
            int calls = 0;
            FeedStep(w, kFeedNewest, &calls);
            return;
        }
}

// The user's changes of the text stand: the rows go on from them.
void TakeEditedText(TextWindowState *s) {
    TextRows &r = s->rows;
    r.controlEdited = 0;
    HWND c = ToHwnd(s->control);
    if (!c) return;
    gFeedingControl = true;
    const int length = GetWindowTextLengthA(c);
    if (gFeedText.size() < static_cast<size_t>(length) + 1) gFeedText.resize(static_cast<size_t>(length) + 1);
    gFeedText[0] = 0;
    GetWindowTextA(c, gFeedText.data(), length + 1);
    gFeedingControl = false;
    ClearTextRows(r);
    AppendTextRows(r, gFeedText.data(), std::strlen(gFeedText.data()));  // a shortage is reported there
    ShownAreAllRows(r, r.shown);
}

// Messages by which the user (or Find and Replace) may change the text.
bool EditsText(UINT message) {
    switch (message) {
    case WM_KEYDOWN: case WM_CHAR: case WM_IME_CHAR: case WM_CUT: case WM_PASTE: case WM_CLEAR:
    case WM_UNDO: case EM_UNDO: case EM_REDO: case EM_REPLACESEL: case WM_SETTEXT: case EM_STREAMIN:
    case EM_SETTEXTEX:
        return true;
    }
    return false;
}

// Said once in the window's caption, where it stays readable while the
// rows go by: the text no longer holds every row of the run.
void ShowRowsDropped(WindowId control) {
    HWND window = GetParent(ToHwnd(control));
    TextWindowState *s = TextStateOf(window);
    if (!s) return;
    char caption[512];
    std::snprintf(caption, sizeof caption, LoadTextResource(IDS_TEXT_ROWS_DROPPED), s->title ? s->title : "");
    SetWindowTextA(window, caption);
}

// ---- Run host entries: the child is an HWND.
void Serve(void *window, const RunPoint *point, bool map) {
    TextWindowState *s = TextStateOf(static_cast<HWND>(window));
    if (!s) return;
    gCurrentText = s;
    const int rc = map ? AddTextWindowMapPoint(s, *point) : AddTextWindowOdePoint(s, *point);
    // -1 was reported where it arose; the others are the integrator's codes.
    if (rc < -1) ReportStepResult(rc, map);
}

void AddOdePoint(void *window, const RunPoint *point) { Serve(window, point, false); }
void AddMapPoint(void *window, const RunPoint *point) { Serve(window, point, true); }

void RunFiles(void *window, int close) {
    if (TextWindowState *s = TextStateOf(static_cast<HWND>(window))) TextWindowRunEnumProc(s, close);
}

void SetStatusPart(int part, const char *text) {
    if (!gStatusBar) return;
    char current[64] = "";
    if (LOWORD(SendMessageA(gStatusBar, SB_GETTEXTLENGTHA, part, 0)) < sizeof current)
        SendMessageA(gStatusBar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(current));
    if (std::strcmp(current, text) != 0) SendMessageA(gStatusBar, SB_SETTEXTA, part, reinterpret_cast<LPARAM>(text));
}

// "line: column", both from 1.
void FormatPosition(unsigned line, unsigned column, char *out, size_t size) {
    std::snprintf(out, size, "%u: %u", line, column);
}

void PositionText(HWND control, LONG index, char *out, size_t size) {
    const LRESULT line = SendMessageA(control, EM_LINEFROMCHAR, index, 0);
    const LRESULT start = SendMessageA(control, EM_LINEINDEX, line, 0);
    FormatPosition(static_cast<unsigned>(line + 1), static_cast<unsigned>(index - start + 1), out, size);
}

bool CreateControl(HWND window, TextWindowState *s) {
    if (!gRichEditLibrary) gRichEditLibrary = LoadLibraryA("RICHED32.DLL");
    HWND control = CreateWindowExA(WS_EX_CLIENTEDGE, "RICHEDIT", "", kControlStyle, 0, 0, 0, 0, window,
                                   reinterpret_cast<HMENU>(1), gInstance, nullptr);
    if (!control) return false;
    s->control = FromHwnd(control);
    SendMessageA(control, EM_SETEVENTMASK, 0, ENM_SELCHANGE);
    SendMessageA(control, EM_EXLIMITTEXT, 0, 0x40000000);
    SendMessageA(control, WM_SETFONT,
                 reinterpret_cast<WPARAM>(GetStockObject(gBoldTextWindows ? SYSTEM_FIXED_FONT : ANSI_FIXED_FONT)), 0);
    SendMessageA(control, EM_SETTARGETDEVICE, 0, 1);  // no wrapping
    if (TextWindowRecord *w = RecordOf(window)) {
        if (HDC dc = GetDC(control)) {
            HGDIOBJ old = SelectObject(dc, GetStockObject(gBoldTextWindows ? SYSTEM_FIXED_FONT : ANSI_FIXED_FONT));
            TEXTMETRICA metrics = {};
            if (GetTextMetricsA(dc, &metrics)) w->rowHeight = metrics.tmHeight;
            SelectObject(dc, old);
            ReleaseDC(control, dc);
        }
    }
    gPreviousEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextEditWndProc)));
    return true;
}

void DropRecord(HWND window, TextWindowState *s) {
    gTextWindows.erase(std::remove_if(gTextWindows.begin(), gTextWindows.end(),
                                      [s](const TextWindowRecord &r) { return r.state == s; }),
                       gTextWindows.end());
    if (HWND control = ToHwnd(s->control)) DestroyWindow(control);
    if (gCurrentText == s) gCurrentText = nullptr;
    FreeTextWindowState(s);
    FreeAndNull(s);
    SetWindowLongPtrA(window, 0, 0);
}

// Whether WM_DESTROY follows a failed WM_CREATE differs between Windows
// versions: a failed creation cleans up at once, and the count covers only
// windows that got their record.
LRESULT OnCreate(HWND window) {
    auto *s = static_cast<TextWindowState *>(AllocZeroed(sizeof(TextWindowState)));
    if (!s) return -1;
    SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(s));
    gTextWindows.push_back({window, s, 0, nullptr});
    if (!InitTextWindowState(s) || !CreateControl(window, s)) {
        DropRecord(window, s);
        return -1;
    }
    ++gChildWindowCount;
    char caption[256];
    if (GetWindowTextA(window, caption, sizeof caption) > 0) SetNonEmptyStringCopy(s->title, caption);
    UpdateFrameMenuStates();
    return 0;
}

void OnDestroy(HWND window) {
    TextWindowState *s = TextStateOf(window);
    if (!s) return;
    gProblemChanged = 1;
    --gChildWindowCount;
    DropRecord(window, s);
    UpdateFrameMenuStates();
}

void OnEditCommand(HWND control, int id) {
    ShowAllRowsOf(GetParent(control));
    switch (id) {
    case IDM_EDIT_UNDO: SendMessageA(control, EM_UNDO, 0, 0); break;
    case IDM_EDIT_CUT: SendMessageA(control, WM_CUT, 0, 0); break;
    case IDM_EDIT_COPY: SendMessageA(control, WM_COPY, 0, 0); break;
    case IDM_EDIT_PASTE: SendMessageA(control, WM_PASTE, 0, 0); break;
    case IDM_EDIT_CLEAR: SendMessageA(control, WM_CLEAR, 0, 0); break;
    case IDM_EDIT_SELECT_ALL: SendMessageA(control, EM_SETSEL, 0, -1); break;
    case IDM_TEXT_WINDOW_HELP: ShowHelpTopic(kTextHelpTopic); break;
    case IDM_EDIT_FIND:
    case IDM_EDIT_REPLACE: OpenFindReplaceDialog(GetParent(control), id); break;
    }
}

void ShowContextMenu(HWND control, LPARAM lParam) {
    if (!gEditorPopupMenu) return;
    POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (lParam == -1) GetCursorPos(&p);
    CHARRANGE selection = {0, 0};
    SendMessageA(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    const bool selected = selection.cpMin != selection.cpMax;
    auto enable = [](int id, bool on) { EnableMenuItem(gEditorPopupMenu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    enable(IDM_EDIT_UNDO, SendMessageA(control, EM_CANUNDO, 0, 0) != 0);
    enable(IDM_EDIT_CUT, selected);
    enable(IDM_EDIT_COPY, selected);
    enable(IDM_EDIT_CLEAR, selected);
    enable(IDM_EDIT_PASTE, IsClipboardFormatAvailable(CF_TEXT) != 0);
    enable(IDM_EDIT_FIND, FindReplaceAvailable(GetParent(control), IDM_EDIT_FIND));
    enable(IDM_EDIT_REPLACE, FindReplaceAvailable(GetParent(control), IDM_EDIT_REPLACE));
    const UINT id = TrackPopupMenu(gEditorPopupMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, GetParent(control), nullptr);
    if (id) OnEditCommand(control, static_cast<int>(id));
}

}  // namespace

LRESULT CALLBACK TextEditWndProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    // What the user does to the text comes after the rows given before it,
    // and what the user changes the rows take up.
    if (!gFeedingControl && NeedsAllRows(message)) {
        ShowAllRowsOf(GetParent(control));
        if (EditsText(message))
            if (TextWindowState *s = TextStateOf(GetParent(control))) s->rows.controlEdited = 1;
    }
    switch (message) {
    case WM_SETFOCUS: {
        LRESULT r = CallWindowProcA(gPreviousEditProc, control, message, wParam, lParam);
        ShowTextCaretPosition(GetParent(control));
        UpdateFrameMenuStates();
        return r;
    }
    case WM_CONTEXTMENU: ShowContextMenu(control, lParam); return 0;
    case WM_KEYDOWN:
        if (OnContextHelpKey(&gTextHelpMode, wParam)) return 0;
        if (gRunState.pauseArmed) EndPause();
        break;
    case WM_SETCURSOR:
        if (gTextHelpMode) {
            SetCursor(gHelpCursor);
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        if (gTextHelpMode) {
            gTextHelpMode = 0;
            ShowHelpTopic(kTextClientHelp);
            return 0;
        }
        break;
    }
    const LRESULT r = CallWindowProcA(gPreviousEditProc, control, message, wParam, lParam);
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
        ShowTextCaretPosition(GetParent(control));
    return r;
}

void ShowTextCaretPosition(HWND window) {
    if (gRunning) return;
    HWND control = ControlOf(window);
    if (!control) return;
    char text[32];
    const TextWindowRecord *w = RecordOf(window);
    if (w && !ShowsAll(*w)) {
        // The caret is after the newest row, where the last batch left it.
        const TextRows &r = w->state->rows;
        FormatPosition(static_cast<unsigned>(TextRowsLineCount(r)), r.end - TextRowsTailStart(r, 0) + 1, text,
                       sizeof text);
        SetStatusPart(1, "");
        SetStatusPart(2, text);
        return;
    }
    CHARRANGE selection = {0, 0};
    SendMessageA(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    if (selection.cpMin == selection.cpMax) {
        SetStatusPart(1, "");
        PositionText(control, selection.cpMax, text, sizeof text);
        SetStatusPart(2, text);
    } else {
        PositionText(control, selection.cpMin, text, sizeof text);
        SetStatusPart(1, text);
        PositionText(control, selection.cpMax, text, sizeof text);
        SetStatusPart(2, text);
    }
}

void EraseTextWindow(HWND window) {
    TextWindowState *s = TextStateOf(window);
    if (ControlOf(window)) {
        // What the user made of the text is what goes.
        if (s->rows.controlEdited) TakeEditedText(s);
        ClearTextRows(s->rows);
        ShowAllRowsOf(window, false);
    }
    if (s && s->rowsDropped) {
        s->rowsDropped = 0;
        SetWindowTextA(window, s->title ? s->title : "");
    }
}

LRESULT CALLBACK TextWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleFindReplaceMessage(window, ControlOf(window), message, lParam)) return 0;
    switch (message) {
    case WM_CREATE:
        if (OnCreate(window) < 0) return -1;
        break;
    case WM_DESTROY:
        ForgetFindReplaceOwner(window);
        OnDestroy(window);
        break;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) UpdateFrameMenuStates();
        else if (HWND control = ControlOf(window)) MoveWindow(control, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        break;  // the child's own sizing needs the default handling too
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
        if (IsBusy()) return 0;
        break;
    case WM_GETMINMAXINFO:
        if (gFullScreen) {
            GrowMaximumTracking(window, wParam, lParam);
            return 0;
        }
        break;
    case WM_NCLBUTTONDOWN:
        if (ShowWindowPartHelp(&gTextHelpMode, static_cast<int>(wParam), kTextClientHelp)) return 0;
        break;
    case WM_NOTIFY:
        if (reinterpret_cast<NMHDR *>(lParam)->code == EN_SELCHANGE) ShowTextCaretPosition(window);
        return 0;
    case WM_COMMAND:
        // The notifications of a control of ours (focus, changes; also of
        // one being replaced) are no commands.
        if (HWND control = ControlOf(window))
            if (!lParam || GetParent(reinterpret_cast<HWND>(lParam)) != window) OnEditCommand(control, LOWORD(wParam));
        return 0;
    case WM_MDIACTIVATE:
    case WM_SETFOCUS:
        if (message == WM_SETFOCUS || reinterpret_cast<HWND>(lParam) == window)
            if (HWND control = ControlOf(window)) SetFocus(control);
        UpdateFrameMenuStates();
        break;
    case SyncStateMessage:
        if (TextWindowState *s = TextStateOf(window)) {
            gCurrentText = s;
            if (wParam == 0) gTextWorkCopy = *s;
            else {
                // The rows are the window's own, whatever the copy holds.
                const TextRows rows = s->rows;
                *s = gTextWorkCopy;
                s->rows = rows;
            }
        }
        return 0;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}

bool RegisterTextWindowClass() {
    WNDCLASSA c = {};
    c.lpfnWndProc = TextWndProc;
    c.cbWndExtra = sizeof(LONG_PTR);
    c.hInstance = gInstance;
    c.hIcon = LoadIconA(gInstance, MAKEINTRESOURCEA(IDI_TEXT));
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    c.lpszClassName = kTextWindowClass;
    return RegisterClassA(&c) != 0;
}

void FlushTextWindowRows(int final) {
    static bool flushing;
    if (flushing) return;
    flushing = true;
    // Sent messages answered between steps may open or close windows.
    std::vector<HWND> windows;
    for (const TextWindowRecord &w : gTextWindows) windows.push_back(w.window);
    for (HWND window : windows) {
        int calls = 0;
        // The newest rows, then what the control no longer keeps.
        for (int step = 0; step < 2; ++step) {
            TextWindowRecord *w = RecordOf(window);
            if (!w || !FeedStep(*w, kFeedNewest, &calls)) break;
            LookAtSentMessages();
        }
        if (calls > 0) {
            gLastFeedCalls = calls;
            if (calls > gMostFeedCalls) gMostFeedCalls = calls;
        }
        TextWindowRecord *w = RecordOf(window);
        if (final && w && !ShowsAll(*w)) SetTimer(window, kAllRowsTimerId, 0, ShowAllRowsWhenIdle);
    }
    flushing = false;
}

LRESULT TextFeedCount(int which) {
    switch (which) {
    case 0: return gFeeds;
    case 1: return gMostFeedCalls;
    case 2: return gLastFeedCalls;
    case 3: return std::all_of(gTextWindows.begin(), gTextWindows.end(),
                               [](const TextWindowRecord &w) { return ShowsAll(w); });
    case 4: return gMostBatchLines;
    case 5: return static_cast<LRESULT>(gMostCallRows);
    case 6: return static_cast<LRESULT>(gMostLookRows);
    case 7: return gReplacedControls;
    }
    return -1;
}

void InstallTextWindows() {
    gTextWindowControl = {ShowRowsDropped, TakeEditedText, RowsLetGo};
    gRunHost.addTextOdePoint = AddOdePoint;
    gRunHost.addTextMapPoint = AddMapPoint;
    gRunHost.textWindowFiles = RunFiles;
}
