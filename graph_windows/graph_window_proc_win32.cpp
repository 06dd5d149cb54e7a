// The window procedure of VR_Graph: painting from the off-screen bitmap or
// the display list, the mapping kept in step with the size, keys, mouse,
// zoom drag, caret and status texts, context help, and the graph commands.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>

#include "display_list.h"
#include "drawing_commands.h"
#include "graph_batch.h"
#include "graph_commands.h"
#include "graph_cursor.h"
#include "graph_drawing.h"
#include "graph_window_win32.h"
#include "messages.h"
#include "platform.h"
#include "plotter.h"
#include "plotting.h"
#include "problem_settings.h"
#include "resource_ids.h"
#include "run_engine.h"
#include "run_host.h"
#include "settings.h"
#include "settings_files.h"
#include "solver_method.h"
#include "string_ids.h"
#include "window_helpers.h"
#include "workspace.h"

// Nonzero while context help is armed: Shift+F1 sets it, and the next click, Escape or a
// non-client click with help shown clears it.
int gContextHelpMode;
// Nonzero while the frame is stretched to full screen; ToggleFullScreen flips it, and
// WM_GETMINMAXINFO lets graph windows grow past the usual maximum while it is set.
int gFullScreen;
// The modeless dialog shown during full screen whose button returns to the normal frame; it is
// created once, then only shown and hidden.
HWND gBackToolWindow;

namespace {

// The bitmap is square, and MakeCaretBitmap sets only the middle row and column (index 10), so the
// lines cross at the centre.
constexpr int kCaretSize = 21;  // the cross-hair is centred: caret at (x - 10, y - 10)
constexpr int kHelpGraphWindow = 5105;

// A monochrome cross-hair made once by RegisterGraphWindowClass and shared by every graph window's
// caret.
HBITMAP gCaretBitmap;
// One caret exists per thread, so this tracks whether CreateCaret is still in effect, letting
// DestroyCaret run only once.
bool gCaretCreated;

// Zoom drag in progress.
bool gZoomDrag;
// Client pixels of the band's fixed corner and of its moving corner, as last drawn. The band is
// XOR-drawn, so the same coordinates are used to erase it.
POINT gZoomStart, gZoomEnd;
// World x and y under the press point, read through MouseToWorldX/Y when the drag starts.
double gZoomStartWorld[2];

// The window being painted holds its size until painting ends.
HWND gPaintingWindow;
// Window rectangle in screen coordinates captured when painting starts; OnSize uses it to snap the
// window back if it is resized mid-paint.
RECT gPaintingRect;

// The frame's rectangle before full screen; ToggleFullScreen restores it on the way out.
RECT gSavedFrameRect;

// Keeps gCurrentGraph across a handler that makes a window's record current.
struct CurrentGraphScope {
    // Captured when the scope is constructed, before the handler assigns its own record, so the
    // destructor restores it on every return path.
    GraphWindowState *saved = gCurrentGraph;
    ~CurrentGraphScope() { gCurrentGraph = saved; }
};

// Each hook may be null; a missing hook counts as not running.
bool Running() { return gGraphWindowHooks.running && gGraphWindowHooks.running(); }
bool ElementActionInProgress() {
    return gGraphWindowHooks.elementActionInProgress && gGraphWindowHooks.elementActionInProgress();
}

void RefreshCommandStates() {
    if (gGraphWindowHooks.refreshCommandStates) gGraphWindowHooks.refreshCommandStates();
}

// Marks the problem as modified, for the geometry, zoom, mode and element changes handled here.
void MarkChanged() { gProblemChanged = 1; }

HWND ActiveChild() {
    // WM_MDIGETACTIVE returns the active MDI child; with no MDI client there is none.
    return gMdiClient ? reinterpret_cast<HWND>(SendMessageA(gMdiClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

void SendFrameCommand(int id) {
    if (gFrameWindow) SendMessageA(gFrameWindow, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

// Shift or Control, as reported in a mouse message's key flags, selects the zoom drag instead of a
// click.
bool ShiftOrCtrl(WPARAM keys) { return (keys & (MK_SHIFT | MK_CONTROL)) != 0; }

HBITMAP MakeCaretBitmap() {
    // Rows of a monochrome bitmap are padded to 16 bits: 21 pixels take 4 bytes.
    constexpr int kRowBytes = 4;
    // Zeroing leaves every pixel off except the cross, including the padding bits past column 20
    // of each row. For example, pixel x = 10 lands in byte 1 of its row with mask 0x80 >> 2 =
    // 0x20.
    BYTE bits[kCaretSize * kRowBytes] = {};
    for (int y = 0; y < kCaretSize; ++y)
        for (int x = 0; x < kCaretSize; ++x)
            if (x == kCaretSize / 2 || y == kCaretSize / 2) bits[y * kRowBytes + x / 8] |= 0x80 >> (x % 8);
    // The result is 1 plane at 1 bit per pixel, handed to CreateCaret as the caret's shape.
    return CreateBitmap(kCaretSize, kCaretSize, 1, 1, bits);
}

void SetStatusPart(int part, const char *text) {
    // SB_SETTEXTA takes the part index in wParam; with no status bar the text is dropped.
    if (gStatusBar) SendMessageA(gStatusBar, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
}

// Given to the cursor module, which computes the caret position itself.
void PlaceCaret(int32_t x, int32_t y) { SetCaretPos(x, y); }

// Hiding is counted by the system: each hide is undone by one show.
void SetActiveCaretVisible(int visible) {
    // The caret always belongs to the active child, not necessarily the window whose record is
    // current.
    HWND active = ActiveChild();
    if (!active) return;
    if (visible)
        ShowCaret(active);
    else
        HideCaret(active);
}

void RefreshInitialValueRows(int columnX, int columnY) {
    if (gGraphWindowHooks.refreshInitialValueRows) gGraphWindowHooks.refreshInitialValueRows(columnX, columnY);
}

}  // namespace

// Connects the cursor module to this file's caret and status-bar functions; it must run before the
// cursor module uses these hooks.
void InstallCursorHost() {
    gCursorHost.placeCaret = PlaceCaret;
    gCursorHost.setStatusPart = SetStatusPart;
    gCursorHost.refreshInitialValueRows = RefreshInitialValueRows;
    gCursorHost.setCaretVisible = SetActiveCaretVisible;
}

namespace {

// ---- Off-screen bitmap

HWND WindowOfState(GraphWindowState *state) {
    // FindGraphWindow looks up the window of the current record, so the record is made current
    // briefly and the previous one is restored on return.
    CurrentGraphScope scope;
    gCurrentGraph = state;
    return ToHwnd(FindGraphWindow());
}

void ClearGraphBitmap(GraphWindowState *s) {
    HDC dc = ToHdc(s->memoryDc);
    if (!dc) return;
    // The client spans 0..clientMax inclusive, so the extent is max + 1: clientMaxX = 639 fills
    // 640 pixels.
    RECT r = {0, 0, s->clientMaxX + 1, s->clientMaxY + 1};
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(s->backgroundColor));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    // The cleared bitmap no longer holds the picture, so the next paint must draw it again.
    s->repaintPending = 1;
}

HBITMAP BitmapOf(GraphWindowState *s) {
    // The DC's current bitmap is the client bitmap only after SetBackingBitmapMode has selected
    // one, which is what a nonzero savedDcBitmap records.
    return s->memoryDc && s->savedDcBitmap
               ? static_cast<HBITMAP>(GetCurrentObject(ToHdc(s->memoryDc), OBJ_BITMAP))
               : nullptr;
}

void ReleaseOwnPensOf(GraphWindowState *s) {
    // With CS_OWNDC the window DC keeps its selected pen between GetDC calls, so the stock pen is
    // put back before the graph's pen is deleted.
    if (!gOwnDc) return;
    if (HWND window = WindowOfState(s))
        if (HDC dc = GetDC(window)) {
            GdiGraphSurface().selectStockPen(FromHdc(dc));
            ReleaseDC(window, dc);
        }
}

HBITMAP CreateBitmapOfSize(int width, int height) {
    HDC screen = GetDC(nullptr);
    // A zero or negative size is raised to 1 pixel, so the bitmap is never asked for with no area.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width > 0 ? width : 1, height > 0 ? height : 1);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

void ResizeBitmap(GraphWindowState *s, int mode) {
    HBITMAP old = BitmapOf(s);
    if (!old) return;
    BITMAP info;
    if (!GetObjectA(old, sizeof info, &info)) return;
    const int width = s->clientMaxX + 1, height = s->clientMaxY + 1;
    // An unchanged size keeps the existing picture untouched.
    if (info.bmWidth == width && info.bmHeight == height) return;
    HBITMAP fresh = CreateBitmapOfSize(width, height);
    if (!fresh) return;
    HDC memory = ToHdc(s->memoryDc);
    // Mode 2 keeps the picture by stretching the old bitmap onto the new one. Other modes select a
    // cleared bitmap, and the picture comes back through a repaint.
    if (mode == 2) {
        HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        HDC temporary = CreateCompatibleDC(memory);
        HGDIOBJ before = SelectObject(temporary, fresh);
        // COLORONCOLOR drops rows and columns rather than blending them, which suits line
        // drawings.
        SetStretchBltMode(temporary, COLORONCOLOR);
        StretchBlt(temporary, 0, 0, width, height, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        SelectObject(temporary, before);
        DeleteDC(temporary);
        // The new bitmap goes in only after the copy, because `memory` still holds `old` as the
        // StretchBlt source.
        SelectObject(memory, fresh);
        DeleteObject(old);
        SetCursor(cursor);
    } else {
        SelectObject(memory, fresh);
        DeleteObject(old);
        ClearGraphBitmap(s);
    }
}

void UpdateWorkCopyHandles(GraphWindowState *s) {
    // The work copy mirrors the DC handles of the record whose title it shares, so it never points
    // at a DC or bitmap that was replaced.
    if (s == &gGraphWorkCopy || !s->title || gGraphWorkCopy.title != s->title) return;
    gGraphWorkCopy.memoryDc = s->memoryDc;
    gGraphWorkCopy.savedDcBitmap = s->savedDcBitmap;
}

void DropBitmap(GraphWindowState *s) {
    if (!s->memoryDc) return;
    ReleaseOwnPensOf(s);
    if (s != &gGraphWorkCopy && s->title && gGraphWorkCopy.title == s->title)
        gGraphWorkCopy.memoryDc = gGraphWorkCopy.savedDcBitmap = 0;
    HDC memory = ToHdc(s->memoryDc);
    GdiGraphSurface().selectStockPen(s->memoryDc);
    if (s->savedDcBitmap) {
        // Selecting the DC's original bitmap back hands out the client bitmap, which can then be
        // deleted; a bitmap still selected into a DC cannot be.
        HGDIOBJ bitmap = SelectObject(memory, reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(s->savedDcBitmap)));
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    // Both handles are zero afterwards, which BitmapOf and SetBackingBitmapMode read as having no
    // bitmap.
    s->memoryDc = s->savedDcBitmap = 0;
}

// ---- Zoom band

void DrawBandText(HDC dc, const RECT &r, const char *text) {
    SIZE size;
    const int length = lstrlenA(text);
    // The text's size in the target DC's font sets the size of the monochrome mask.
    if (!GetTextExtentPoint32A(dc, text, length, &size)) return;
    HDC mono = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
    HGDIOBJ before = SelectObject(mono, bitmap);
    // The mask uses the target's font, so its letters match the measured extent.
    SelectObject(mono, GetCurrentObject(dc, OBJ_FONT));
    SetTextColor(mono, RGB(255, 255, 255));
    SetBkColor(mono, RGB(0, 0, 0));
    TextOutA(mono, 0, 0, text, length);
    // White text on black: XOR inverts only the letters.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, (r.left + r.right - size.cx) / 2, (r.top + r.bottom - size.cy) / 2, size.cx, size.cy, mono, 0, 0,
           SRCINVERT);
    SelectObject(mono, before);
    DeleteObject(bitmap);
    DeleteDC(mono);
}

void CancelZoomDrag(HWND window) {
    if (!gZoomDrag) return;
    // Drawing the band again at the same corners inverts it back, leaving the picture as it was.
    DrawZoomRectangle(window, gZoomStart.x, gZoomStart.y, gZoomEnd.x, gZoomEnd.y);
    gZoomDrag = false;
    // Frees the cursor clip and the capture taken when the drag began.
    ClipCursor(nullptr);
    ReleaseCapture();
}

// ---- Zoom commands

void FinishZoom(HWND window, int mode) {
    // The mapping changes first, so that the caret and the repaint use the new world range.
    UpdateGraphMapping();
    UpdateCursorCaret();
    if (window) EraseGraphWindow(window, mode);
}

// ---- Messages

LRESULT OnSize(HWND window, GraphWindowState *s, WPARAM wParam, LPARAM lParam) {
    // A resize arriving while this window paints is undone by restoring the size captured at paint
    // start, because drawing in progress relies on the old size.
    if (window == gPaintingWindow) {
        SetWindowPos(window, nullptr, 0, 0, gPaintingRect.right - gPaintingRect.left,
                     gPaintingRect.bottom - gPaintingRect.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    if (wParam == SIZE_MINIMIZED) {
        // Nothing here divides by a client that has no size.
        RefreshCommandStates();
        // A minimized window keeps its old extent and mapping; only the menus and buttons are
        // refreshed.
        return DefMDIChildProcA(window, WM_SIZE, wParam, lParam);
    }
    if (!s || (gFrameWindow && IsIconic(gFrameWindow))) return DefMDIChildProcA(window, WM_SIZE, wParam, lParam);
    CurrentGraphScope scope;
    gCurrentGraph = s;
    // The client size goes in as its maximum coordinate: a 640 by 480 client gives clientMaxX =
    // 639 and clientMaxY = 479.
    SetClientExtent(LOWORD(lParam) - 1, HIWORD(lParam) - 1);
    UpdateGraphMapping();
    // Called with the current mode, this resizes or recreates the off-screen bitmap for the new
    // client size.
    SetBackingBitmapMode(s, s->bitmapMode);
    // Only the active child owns the caret; it is hidden while moving so that no trace is left
    // behind.
    if (ActiveChild() == window) {
        HideCaret(window);
        UpdateCursorCaret();
        ShowCaret(window);
    }
    // The next plotted point must not join a point mapped under the old size.
    s->hasPreviousPoint = 0;
    MarkChanged();
    ShowWindowSizeStatus(window);
    // A window that shrinks gets no paint of its own, yet its picture was
    // stretched or cleared: all of it is shown again.
    InvalidateRect(window, nullptr, FALSE);
    // The default handler receives the size as stored in the record, not the raw message values.
    return DefMDIChildProcA(window, WM_SIZE, wParam, MAKELPARAM(s->clientMaxX + 1, s->clientMaxY + 1));
}

void OnPaint(HWND window, GraphWindowState *s) {
    if (!s) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return;
    }
    // Painting can nest, because replaying pumps messages, so the outer paint's window and
    // rectangle are restored at the end.
    const HWND outerPainting = gPaintingWindow;
    const RECT outerRect = gPaintingRect;
    gPaintingWindow = window;
    GetWindowRect(window, &gPaintingRect);
    CurrentGraphScope scope;
    const DcHandle savedDc = gDrawDc;
    gCurrentGraph = s;
    // Invalidating the whole client before BeginPaint makes ps.rcPaint the full client, which is
    // what the fill below covers.
    InvalidateRect(window, nullptr, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    gDrawDc = FromHdc(dc);
    // An unzoomed window with a bitmap is copied from the bitmap. A zoomed window, or one without
    // a bitmap, is rebuilt from the background and the display list.
    if (!s->zoomed && BitmapOf(s)) {
        BitBlt(dc, 0, 0, s->clientMaxX + 1, s->clientMaxY + 1, ToHdc(s->memoryDc), 0, 0, SRCCOPY);
    } else {
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(s->backgroundColor));
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
        s->repaintPending = 1;
        if (s->capture && s->displayFirst) ReplayDisplayList();
    }
    // The replay pumps messages: the window may have gone meanwhile.
    if (GraphStateOf(window) == s) RedrawGraphWindow(nullptr);
    EndPaint(window, &ps);
    gDrawDc = savedDc;
    if (GraphStateOf(window) == s) s->hasPreviousPoint = 0;
    gPaintingWindow = outerPainting;
    gPaintingRect = outerRect;
}

void OnKeyDown(HWND window, GraphWindowState *s, WPARAM key) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // GetKeyState is negative while the key is down, so Shift+F1 arms context help and shows the
    // help cursor.
    if (key == VK_F1 && GetKeyState(VK_SHIFT) < 0) {
        gContextHelpMode = 1;
        SetCursor(LoadCursor(nullptr, IDC_HELP));
        return;
    }
    if (key == VK_ESCAPE) {
        if (gContextHelpMode) {
            gContextHelpMode = 0;
            // Leaving help mode puts back the class cursor, IDCUR_GRAPH from the registration.
            SetCursor(reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR)));
        } else if (Running()) {
            if (gFrameWindow) PostMessageA(gFrameWindow, WM_COMMAND, IDM_STOP, 0);
        }
        return;
    }
    // Any key ends an armed pause before anything else is checked.
    if (gRunState.pauseArmed) EndPause();
    if (Running() || !s) return;
    static const struct {
        char letter;
        int command;
    } kLetters[] = {
        {'A', IDM_ELEMENT_TO_CLIPBOARD}, {'B', IDM_ELEMENT_FROM_CLIPBOARD}, {'C', IDM_COPY_ELEMENT},
        {'D', IDM_REFRESH_WINDOW}, {'E', IDM_EDIT_ELEMENT}, {'F', IDM_MODE_FIRST}, {'I', IDM_ZOOM_IN},
        {'L', IDM_MODE_LAST}, {'M', IDM_MODE_MOVE}, {'N', IDM_NEW_ELEMENT}, {'O', IDM_MODE_ORIGIN},
        {'P', IDM_MODE_POINT}, {'R', IDM_MODE_ROTATE}, {'S', IDM_MODE_SELECT}, {'T', IDM_MODE_THIRD},
        {'W', IDM_ZOOM_OUT}, {'X', IDM_MODE_INITIAL_CONDITIONS}, {'Z', IDM_ACTUAL_SIZE},
    };
    // Virtual-key codes of letters equal their upper-case ASCII codes, so 'Z' matches the Z key.
    // With Control held the table is skipped.
    if (!ctrl)
        for (const auto &l : kLetters)
            if (key == static_cast<WPARAM>(l.letter)) {
                SendFrameCommand(l.command);
                return;
            }
    // Arrow keys alone move the cursor; any other key ends here.
    int dx = 0, dy = 0;
    switch (key) {
    case VK_LEFT: dx = -1; break;
    case VK_UP: dy = -1; break;
    case VK_RIGHT: dx = 1; break;
    case VK_DOWN: dy = 1; break;
    default: return;
    }
    // Control moves the cursor 10 pixels per key press instead of 1.
    const int steps = ctrl ? 10 : 1;
    CurrentGraphScope scope;
    gCurrentGraph = s;
    MoveCursorByKeys(dx * steps, dy * steps);
    MarkChanged();
}

void OnDoubleClick(HWND window, GraphWindowState *s, int x, int y) {
    CurrentGraphScope scope;
    gCurrentGraph = s;
    s->mouseX = x;
    s->mouseY = y;
    switch (gMouseMode) {
    case kModeInitialConditions: {
        // Column indexes may come from a file: only cells that exist change.
        double *cx = ColumnCell(s->selectX), *cy = ColumnCell(s->selectY);
        if (cx) *cx = MouseToWorldX();
        if (cy) *cy = MouseToWorldY();
        // The problem counts as changed only when at least one cell was written.
        if (cx || cy) MarkChanged();
        break;
    }
    case kModeSelect:
        // SetMouseMode with the same mode re-runs the element cursor, caret and status updates for
        // the newly picked element.
        if (PickElementAt(x, y) >= 0) SetMouseMode(gMouseMode);
        break;
    case kModeMove:
    case kModeOrigin:
    case kModePoint:
        // The click's world position is kept globally for the element-editing hook and whoever
        // reads it later.
        gClickWorldX = MouseToWorldX();
        gClickWorldY = MouseToWorldY();
        if (gElementEditHooks.clickAt) gElementEditHooks.clickAt(gMouseMode, gClickWorldX, gClickWorldY);
        MarkChanged();
        break;
    default:
        break;
    }
    // The handlers above may have destroyed the window, so the caret moves only if the record
    // still belongs to it.
    if (GraphStateOf(window) == s) UpdateCursorCaret();
}

void OnButtonDown(HWND window, GraphWindowState *s, WPARAM keys, int x, int y) {
    // A click in help mode shows the graph window's help topic instead of acting on the graph.
    if (gContextHelpMode) {
        gContextHelpMode = 0;
        ShowHelpTopic(kHelpGraphWindow);
        return;
    }
    if (Running() || !s) return;
    if (ShiftOrCtrl(keys)) {
        CurrentGraphScope scope;
        gCurrentGraph = s;
        gZoomDrag = true;
        gZoomStart.x = gZoomEnd.x = x;
        gZoomStart.y = gZoomEnd.y = y;
        SetCapture(window);
        RECT r;
        GetClientRect(window, &r);
        // Converting the RECT's two corners to screen coordinates gives ClipCursor the client area
        // in the form it needs.
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT *>(&r), 2);
        ClipCursor(&r);
        s->mouseX = x;
        s->mouseY = y;
        gZoomStartWorld[0] = MouseToWorldX();
        gZoomStartWorld[1] = MouseToWorldY();
        UpdateMouseStatus();
        // A drag is not a click on the graph.
        return;
    }
    // Unless the double-click setting is on, a single press does the double-click action.
    if (!gDoubleClick) OnDoubleClick(window, s, x, y);
}

void OnButtonUp(HWND window, GraphWindowState *s, WPARAM keys, int x, int y) {
    if (!gZoomDrag || Running() || !s) return;
    CurrentGraphScope scope;
    gCurrentGraph = s;
    // The band is erased before zooming, while gZoomStart and gZoomEnd still match what was drawn.
    DrawZoomRectangle(window, gZoomStart.x, gZoomStart.y, gZoomEnd.x, gZoomEnd.y);
    gZoomDrag = false;
    ClipCursor(nullptr);
    ReleaseCapture();
    // Releasing Shift or Control before the button cancels the zoom.
    if (!ShiftOrCtrl(keys)) return;
    const double x1 = PixelToWorldX(gZoomStart.x), y1 = PixelToWorldY(gZoomStart.y);
    const double x2 = PixelToWorldX(x), y2 = PixelToWorldY(y);
    // The world rectangle is taken from the press point and the release point; a zero return
    // leaves the mapping and picture as they were.
    if (!ZoomToRectangle(x1, y1, x2, y2)) return;
    UpdateGraphMapping();
    MarkChanged();
    // The bitmap still holds the picture in the old mapping, so switching to mode 0 and back drops
    // it and gives a cleared bitmap of the same mode.
    if (s->bitmapMode == 1 || s->bitmapMode == 2) {
        const int mode = s->bitmapMode;
        SetBackingBitmapMode(s, 0);
        SetBackingBitmapMode(s, mode);
    }
    UpdateCursorCaret();
    InvalidateRect(window, nullptr, TRUE);
}

void OnMouseMove(HWND window, GraphWindowState *s, WPARAM keys, int x, int y) {
    if (gGraphWindowHooks.clearStatusReadout) gGraphWindowHooks.clearStatusReadout();
    if (!s) return;
    CurrentGraphScope scope;
    gCurrentGraph = s;
    s->mouseX = x;
    s->mouseY = y;
    UpdateMouseStatus();
    // Each move inverts the old band away, then draws the band at the new corner.
    if (gZoomDrag && !Running() && ShiftOrCtrl(keys)) {
        DrawZoomRectangle(window, gZoomStart.x, gZoomStart.y, gZoomEnd.x, gZoomEnd.y);
        gZoomEnd.x = x;
        gZoomEnd.y = y;
        DrawZoomRectangle(window, gZoomStart.x, gZoomStart.y, gZoomEnd.x, gZoomEnd.y);
    }
}

void OnGainActivation(HWND window, GraphWindowState *s) {
    RefreshCommandStates();
    CurrentGraphScope scope;
    gCurrentGraph = s;
    // Re-applying the mode refreshes the menu check, element cursor and status for this window.
    SetMouseMode(gMouseMode);
    if (!Running()) {
        ShowCursorCaret(window);
        // A drag left over from a window that lost activation is ended here.
        CancelZoomDrag(window);
    }
}

LRESULT OnNcButtonDown(HWND window, WPARAM hitTest, LPARAM lParam) {
    // In help mode a non-client click shows help for that part and is not processed further.
    if (ShowWindowPartHelp(&gContextHelpMode, static_cast<int>(hitTest), kHelpGraphWindow)) return 0;
    if (!gContextHelpMode) ShowWindowSizeStatus(window);
    return DefMDIChildProcA(window, WM_NCLBUTTONDOWN, hitTest, lParam);
}

// ---- Drawing commands of the axis expressions

HWND OutputWindow() { return ToHwnd(gOutputWindow); }

void TargetErase(int fullRedraw) {
    HWND window = OutputWindow();
    if (!GraphStateOf(window)) return;
    // The lines drawn so far go in before the window is erased.
    SuspendGraphBatch();
    if (fullRedraw)
        RefreshGraphWindow(window);
    else
        EraseGraphWindow(window, 0);
    // UpdateWindow paints at once instead of waiting for WM_PAINT, and pumping lets the window
    // finish before drawing continues.
    UpdateWindow(window);
    PlatformPumpMessages();
    ResumeGraphBatch();
    // Pumping may have changed the current record, so the output window's record is made current
    // again.
    gCurrentGraph = GraphStateOf(window);
}

double TargetBound(int which) {
    const GraphWindowState *g = gCurrentGraph;
    if (!g) return 0;
    switch (which) {
    case kBoundXMin: return g->xMin;
    case kBoundXMax: return g->xMax;
    case kBoundYMin: return g->yMin;
    // Any other value reads as the upper y bound.
    default: return g->yMax;
    }
}

void TargetPenColor(PackedColor color) {
    if (gCurrentGraph) gCurrentGraph->drawingColor = static_cast<int32_t>(color);
}

void TargetPenWidth(int width) {
    if (gCurrentGraph) gCurrentGraph->drawingWidth = width;
}

void TargetClearPrevious() {
    if (gCurrentGraph) gCurrentGraph->hasPreviousPoint = 0;
}

void TargetPlot(double x, double y, int forceLine) {
    GraphWindowState *g = gCurrentGraph;
    if (!g) return;
    const double point[2] = {x, y};
    const int32_t continuous = g->continuousLine;
    // forceLine joins this point to the previous one whatever the window's setting, which is put
    // back afterwards.
    if (forceLine) g->continuousLine = 1;
    PlotSolutionStep(gOutputWindow, point);
    // The setting is restored only if the record is still current; plotting may pump messages.
    if (gCurrentGraph == g) g->continuousLine = continuous;
}

// Animation draws into the off-screen bitmap only, so it needs one.
bool Animates(const GraphWindowState *g) { return g && g->memoryDc && g->bitmapMode; }

// Without an off-screen bitmap the request is ignored, so drawing stays on screen.
void TargetStartAnimation() {
    if (Animates(gCurrentGraph)) gCurrentGraph->animating = 1;
}

void TargetEndAnimation() {
    GraphWindowState *g = gCurrentGraph;
    if (!g) return;
    g->animating = 0;
    // Ending the animation repaints the whole window so the finished bitmap is shown.
    if (Animates(g)) TargetErase(1);
}

// Positional initialisation, so the order must follow the field order of DrawingTarget.
const DrawingTarget kWindowTarget = {TargetErase,        TargetBound,         TargetPenColor,
                                     TargetPenWidth,     TargetClearPrevious, TargetPlot,
                                     TargetStartAnimation, TargetEndAnimation};

BOOL CALLBACK ForEachGraphProc(HWND window, LPARAM proc) {
    // Only unowned windows that have a graph record are passed to the callback, which arrives cast
    // into the LPARAM.
    if (!GetWindow(window, GW_OWNER) && GraphStateOf(window))
        reinterpret_cast<void (*)(HWND)>(proc)(window);
    // Returning TRUE continues the enumeration over every child.
    return TRUE;
}


void RefreshIfGraph(HWND window) { RefreshGraphWindow(window); }

void RedrawPlotterGraph(HWND window) {
    GraphWindowState *s = GraphStateOf(window);
    // Only windows that send output to a plotter are redrawn, each with its own record current.
    if (!s || !s->plotterOutput) return;
    CurrentGraphScope scope;
    gCurrentGraph = s;
    RedrawGraphWindow(window);
}

}  // namespace

void ForEachGraphWindow(void (*proc)(HWND)) {
    // EnumChildWindows visits every descendant of the MDI client, and the filter above drops those
    // that are not graph windows.
    if (gMdiClient) EnumChildWindows(gMdiClient, ForEachGraphProc, reinterpret_cast<LPARAM>(proc));
}

const DrawingTarget *GraphDrawingTarget() { return &kWindowTarget; }

bool RegisterGraphWindowClass(HINSTANCE instance) {
    // The caret bitmap is made once and kept for the program's life.
    if (!gCaretBitmap) gCaretBitmap = MakeCaretBitmap();
    WNDCLASSA wc = {};
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive; CS_OWNDC gives each window a DC that
    // keeps its objects between GetDC calls.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | (gOwnDc ? CS_OWNDC : 0);
    wc.lpfnWndProc = GraphWndProc;
    // The extra bytes hold the window's graph state, read back through GraphStateOf.
    wc.cbWndExtra = kGraphWindowExtraBytes;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_GRAPH));
    wc.hCursor = LoadCursorA(instance, MAKEINTRESOURCEA(IDCUR_GRAPH));
    // Not used to erase: WM_ERASEBKGND leaves that to the paint, which draws
    // the whole picture.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kGraphWindowClass;
    return RegisterClassA(&wc) != 0;
}

LRESULT CALLBACK GraphWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    GraphWindowState *s = GraphStateOf(window);
    // Casting to short sign-extends the coordinates; WM_CONTEXTMENU sends screen coordinates that
    // can be negative on multi-monitor desktops.
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (message) {
    case WM_CREATE:
        return OnGraphCreate(window);
    case WM_DESTROY:
        if (s) {
            MarkChanged();
            // The plotter job is closed with this window's record current, before the record is
            // destroyed.
            if (gPlotterOutputOn && s->plotterOutput) {
                CurrentGraphScope scope;
                gCurrentGraph = s;
                ClosePlotterJob();
            }
            // Mode 0 frees the DC and bitmap while the record is still reachable.
            SetBackingBitmapMode(s, 0);
            if (gZoomDrag) CancelZoomDrag(window);
        }
        OnGraphDestroy(window);
        // The cursor and mouse texts belong to a graph window: with none
        // left they would point at nothing.
        if (s && gGraphWindowCount == 0) {
            SetStatusPart(1, "");
            SetStatusPart(2, "");
        }
        break;
    case WM_SIZE: return OnSize(window, s, wParam, lParam);
    case WM_PAINT: OnPaint(window, s); return 0;
    // Returning 1 reports the background as erased, so nothing flashes before OnPaint draws the
    // full picture.
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE:
        // Returning 0 without calling the default handler keeps the window open while an element
        // action, a replay or a run is underway.
        if (ElementActionInProgress() || gReplayInProgress || Running()) return 0;
        break;
    // Returning 1 lets a minimized window be restored.
    case WM_QUERYOPEN: RefreshCommandStates(); return 1;
    case WM_SETCURSOR:
        if (gContextHelpMode) {
            SetCursor(LoadCursor(nullptr, IDC_HELP));
            return TRUE;
        }
        break;
    case WM_GETMINMAXINFO:
        if (gFullScreen) {
            GrowMaximumTracking(window, wParam, lParam);
            return 0;
        }
        break;
    case WM_CONTEXTMENU: {
        POINT p = {x, y};
        ScreenToClient(window, &p);
        if (gGraphWindowHooks.showPopupMenu) gGraphWindowHooks.showPopupMenu(window, p.x, p.y);
        return 1;
    }
    case WM_NCACTIVATE:
        // An icon being activated gets no focus of its own, so WM_SETFOCUS is posted to show the
        // caret and refresh the mode.
        if (wParam && IsIconic(window)) PostMessageA(window, WM_SETFOCUS, 0, 0);
        break;
    case WM_NCLBUTTONDOWN: return OnNcButtonDown(window, wParam, lParam);
    case WM_KEYDOWN: OnKeyDown(window, s, wParam); return 0;
    case WM_TIMER: EndPause(); return 0;
    case WM_MOUSEMOVE: OnMouseMove(window, s, wParam, x, y); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(window, s, wParam, x, y); return 0;
    case WM_LBUTTONDBLCLK:
        if (s && !Running()) OnDoubleClick(window, s, x, y);
        return 0;
    case WM_LBUTTONUP: OnButtonUp(window, s, wParam, x, y); return 0;
    case WM_MDIACTIVATE:
        if (reinterpret_cast<HWND>(lParam) == window) {
            if (s) OnGainActivation(window, s);
        } else {
            RefreshCommandStates();
            if (!Running()) HideCursorCaret(window);
        }
        break;
    case WM_SETFOCUS:
        if (s) OnGainActivation(window, s);
        break;
    case WM_KILLFOCUS:
        RefreshCommandStates();
        if (!Running()) HideCursorCaret(window);
        break;
    case SyncStateMessage: OnSyncState(window, wParam); break;
    // Commands reach graph windows through GraphWindowCommand, not through this message, so it is
    // swallowed here.
    case WM_COMMAND: return 0;
    default: break;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}

// ---- Commands

bool GraphCommandAvailable(int id) {
    switch (id) {
    case IDM_NEW_ELEMENT:
    case IDM_EDIT_ELEMENT:
    case IDM_NEXT_ELEMENT:
    case IDM_PREVIOUS_ELEMENT:
    case IDM_ELEMENT_TO_CLIPBOARD:
    case IDM_ELEMENT_FROM_CLIPBOARD:
    case IDM_REMOVE_ELEMENT:
        // Element commands need the element hook; if an availability hook is also set, it decides
        // each command.
        return gGraphWindowHooks.elementCommand != nullptr &&
               (!gGraphWindowHooks.elementCommandAvailable || gGraphWindowHooks.elementCommandAvailable(id));
    default:
        // Every other command is available only inside the contiguous range of graph commands.
        return id >= IDM_REFRESH_WINDOW && id <= IDM_PREVIOUS_FRACTAL_ORDER;
    }
}

LRESULT GraphWindowCommand(int id) {
    if (ElementActionInProgress() || !GraphCommandAvailable(id)) return 0;
    GraphWindowState *s = gCurrentGraph;
    HWND window = ActiveChild();
    // When the active child is not the current record's window, the command acts on the record's
    // own window.
    if (GraphStateOf(window) != s) window = s ? WindowOfState(s) : nullptr;
    switch (id) {
    case IDM_REFRESH_WINDOW:
        if (window) RefreshGraphWindow(window);
        break;
    case IDM_REFRESH_ALL: ForEachGraphWindow(RefreshIfGraph); break;
    case IDM_FULL_SCREEN: ToggleFullScreen(); break;
    case IDM_COPY_ELEMENT:
        // Without a selected element the copy is a new element of the kind
        // chosen last.
        if (s && s->currentElement) gNewElementKind = s->currentElement->kind;
        // The argument is 1 to copy the selected element and 0 to make a new one.
        if (s && AddGraphicsElement(s->currentElement ? 1 : 0)) {
            SetMouseMode(gMouseMode);
            MarkChanged();
        }
        break;
    case IDM_REMOVE_ALL_ELEMENTS:
        if (s) {
            FreeGraphicsElements(s);
            s->currentElement = nullptr;
            s->currentElementIndex = -1;
            SetMouseMode(gMouseMode);
            if (window) RefreshGraphWindow(window);
        }
        break;
    case IDM_ZOOM_IN:
    case IDM_ZOOM_OUT:
        if (s) {
            ZoomAroundCaret(id == IDM_ZOOM_IN);
            // Mode 1 marks the window for repainting without freeing its display list or clearing
            // the bitmap.
            FinishZoom(window, 1);
        }
        break;
    case IDM_ACTUAL_SIZE:
        if (RestoreActualSize()) FinishZoom(window, 2);
        break;
    case IDM_LARGER_STEP:
    case IDM_SMALLER_STEP: ChangeStep(id == IDM_LARGER_STEP); break;
    case IDM_NEXT_FRACTAL_ORDER:
    case IDM_PREVIOUS_FRACTAL_ORDER:
        if (ChangeFractalOrder(id == IDM_NEXT_FRACTAL_ORDER)) {
            if (window) RefreshGraphWindow(window);
            MarkChanged();
        }
        break;
    default:
        if (id >= IDM_MODE_INITIAL_CONDITIONS && id <= IDM_MODE_ROTATE) {
            gPreviousMouseMode = gMouseMode;
            // Mode commands are consecutive ids: IDM_MODE_INITIAL_CONDITIONS + 3 selects mode 3.
            // The same arithmetic sets the menu check in SetMouseMode.
            SetMouseMode(id - IDM_MODE_INITIAL_CONDITIONS);
        } else if (gGraphWindowHooks.elementCommand) {
            gGraphWindowHooks.elementCommand(window, id);
        }
        break;
    }
    return 0;
}

void SetMouseMode(int mode) {
    // An out-of-range mode, for example from a settings file, falls back to the initial-conditions
    // mode before the hook can adjust it.
    if (mode < 0 || mode >= kMouseModeCount) mode = kModeInitialConditions;
    if (gGraphWindowHooks.adjustMouseMode) mode = gGraphWindowHooks.adjustMouseMode(mode);
    gMouseMode = mode;
    if (HMENU menu = gFrameWindow ? GetMenu(gFrameWindow) : nullptr)
        CheckMenuRadioItem(menu, IDM_MODE_INITIAL_CONDITIONS, IDM_MODE_ROTATE, IDM_MODE_INITIAL_CONDITIONS + mode,
                           MF_BYCOMMAND);
    // The mode's buttons and the popup menu check the new mode.
    RefreshCommandStates();
    // Without a current record there is no caret or cursor to update.
    if (gCurrentGraph) {
        if (gGraphWindowHooks.placeElementCursor) gGraphWindowHooks.placeElementCursor();
        UpdateCursorCaret();
        UpdateMouseStatus();
    }
}

// ---- Drawing

void RedrawGraphWindow(HWND window) {
    GraphWindowState *s = gCurrentGraph;
    if (!s) return;
    const DcHandle savedDc = gDrawDc;
    HDC dc = nullptr;
    bool plotterBegun = false;
    if (window) {
        // A minimized window gets no DC, so gDrawDc is null and the contents draw nothing to the
        // screen.
        if (!IsIconic(window)) dc = GetDC(window);
        gDrawDc = FromHdc(dc);
        // A plotter stream opened here is one this call must close; one already recording is left
        // to its owner.
        if (gPlotterOutputOn && s->plotterOutput && !s->plotter.recording) {
            StartPlotterStream();
            plotterBegun = true;
        }
    }
    // A window destroyed while the field dispatched messages closed its
    // plotter session with its record.
    if (RedrawGraphContents(Running()) && plotterBegun) StopPlotterStream();
    // The DC was taken only for a non-minimized window, and gDrawDc returns to what the caller
    // had, which may be a paint DC.
    if (dc) ReleaseDC(window, dc);
    gDrawDc = savedDc;
}

HBITMAP CreateClientBitmap() {
    const GraphWindowState *s = gCurrentGraph;
    return s ? CreateBitmapOfSize(s->clientMaxX + 1, s->clientMaxY + 1) : nullptr;
}

void SetBackingBitmapMode(GraphWindowState *s, int mode) {
    if (!s) return;
    s->bitmapMode = mode;
    // A client without area keeps no picture: a bitmap made for it (a pixel
    // high or wide at least) held points all mapped to its edge, which the
    // next size stretched into a solid band. The window gets a fresh bitmap
    // once it has a size.
    if (mode == 0 || s->clientMaxX < 0 || s->clientMaxY < 0) {
        DropBitmap(s);
        return;
    }
    // The bitmap is sized from the current record's client extent, so `s` is made current for the
    // duration.
    CurrentGraphScope scope;
    gCurrentGraph = s;
    // ResizeBitmap either stretches or clears the picture. If it fails the old bitmap stays, and
    // the block below leaves it alone.
    if (s->memoryDc) ResizeBitmap(s, mode);
    if (!s->memoryDc) {
        ReleaseOwnPensOf(s);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        if (!memory) return;
        s->memoryDc = FromHdc(memory);
        s->savedDcBitmap = 0;
        s->repaintPending = 1;
    }
    if (!s->savedDcBitmap) {
        if (HBITMAP bitmap = CreateClientBitmap()) {
            HGDIOBJ before = SelectObject(ToHdc(s->memoryDc), bitmap);
            // The DC's original bitmap is kept so DropBitmap can select it back. A nonzero value
            // also marks the client bitmap as present.
            s->savedDcBitmap = static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(before));
            ClearGraphBitmap(s);
        }
    }
    // Runs last, so the work copy sees the handles as they end up.
    UpdateWorkCopyHandles(s);
}

void DrawZoomRectangle(HWND window, int x1, int y1, int x2, int y2) {
    GraphWindowState *s = GraphStateOf(window);
    if (!s) return;
    CurrentGraphScope scope;
    gCurrentGraph = s;
    // The world coordinates of each corner are read by pointing the mouse position at it. The
    // record keeps the second corner afterwards.
    s->mouseX = x1;
    s->mouseY = y1;
    const double wx1 = MouseToWorldX(), wy1 = MouseToWorldY();
    s->mouseX = x2;
    s->mouseY = y2;
    const double wx2 = MouseToWorldX(), wy2 = MouseToWorldY();
    RECT r = {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
    // A band with no width or height draws nothing, so a plain press leaves the screen untouched.
    if (r.left == r.right || r.top == r.bottom) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    // The four 1-pixel strips are offset so each corner is inverted once: the top strip ends at
    // right - 1, and the bottom strip starts at left + 1.
    PatBlt(dc, r.left, r.top, r.right - r.left, 1, DSTINVERT);
    PatBlt(dc, r.right, r.top, 1, r.bottom - r.top, DSTINVERT);
    PatBlt(dc, r.left + 1, r.bottom, r.right - r.left, 1, DSTINVERT);
    PatBlt(dc, r.left, r.top + 1, 1, r.bottom - r.top, DSTINVERT);
    char text[128];
    // The band's label gives both corners in world units; `%lg` prints doubles compactly.
    std::snprintf(text, sizeof text, "(%lg,%lg)-(%lg,%lg)", wx1, wy1, wx2, wy2);
    DrawBandText(dc, r, text);
    ReleaseDC(window, dc);
}

void EraseGraphWindow(HWND window, int mode) {
    GraphWindowState *s = GraphStateOf(window);
    if (!s) return;
    gCurrentGraph = s;
    // Mode 0 empties the picture: the display list is freed and the bitmap cleared. Mode 2 only
    // invalidates.
    if (mode == 0) {
        FreeDisplayList(s);
        if (BitmapOf(s)) ClearGraphBitmap(s);
    }
    // While animating, the bitmap is being drawn, so no repaint is marked for modes 0 and 1.
    if (!s->animating && (mode == 0 || mode == 1)) s->repaintPending = 1;
    InvalidateRect(window, nullptr, FALSE);
}

void RefreshGraphWindow(HWND window) {
    GraphWindowState *s = GraphStateOf(window);
    if (!s) return;
    s->repaintPending = 1;
    // While the current record animates, the window is not invalidated, and the repaint waits for
    // the animation to end.
    if (!(gCurrentGraph && gCurrentGraph->animating)) InvalidateRect(window, nullptr, FALSE);
}

// ---- Caret and status

void ShowCursorCaret(HWND window) {
    // Only one caret exists per thread, so it is created once and reused across moves.
    if (!gCaretCreated) CreateCaret(window, gCaretBitmap, 0, 0);
    gCaretCreated = true;
    UpdateCursorCaret();
    ShowCaret(window);
}

void HideCursorCaret(HWND window) {
    HideCaret(window);
    // The caret is destroyed only if one was created, so repeated hides are harmless.
    if (gCaretCreated) DestroyCaret();
    gCaretCreated = false;
}

void ShowWindowSizeStatus(HWND window) {
    const GraphWindowState *s = GraphStateOf(window);
    if (!s || !gRunHost.setStatusText) return;
    char text[32];
    // Shows the client size in pixels, as the extent plus one.
    std::snprintf(text, sizeof text, "%d x %d", s->clientMaxX + 1, s->clientMaxY + 1);
    gRunHost.setStatusText(text);
}

int HitTestHelpTopic(int hitTest) { return WindowPartHelpTopic(hitTest, kHelpGraphWindow); }

// ---- Full screen

namespace {

// The frame grows so that its client covers the desktop.
RECT FullScreenFrameRect() {
    RECT client, desktop;
    // The MDI client's rectangle is converted to screen coordinates to compare it with the
    // desktop.
    GetClientRect(gMdiClient, &client);
    MapWindowPoints(gMdiClient, nullptr, reinterpret_cast<POINT *>(&client), 2);
    GetWindowRect(GetDesktopWindow(), &desktop);
    RECT r = gSavedFrameRect;
    // Each frame edge moves by the gap between client and desktop: with the client's left edge at
    // x = 8 and the desktop's at 0, the frame's left edge moves by -8.
    r.left += desktop.left - client.left;
    r.top += desktop.top - client.top;
    r.right += desktop.right - client.right;
    r.bottom += desktop.bottom - client.bottom;
    return r;
}

}  // namespace

int gFullScreenResizing;

void ToggleFullScreen() {
    if (!gFrameWindow || !gMdiClient) return;
    gFullScreen = !gFullScreen;
    // The rectangle is saved only when entering full screen, so leaving restores the size from
    // before.
    if (gFullScreen) GetWindowRect(gFrameWindow, &gSavedFrameRect);
    const RECT r = gFullScreen ? FullScreenFrameRect() : gSavedFrameRect;
    if (HMENU menu = GetMenu(gFrameWindow))
        CheckMenuItem(menu, IDM_FULL_SCREEN, MF_BYCOMMAND | (gFullScreen ? MF_CHECKED : MF_UNCHECKED));
    RefreshCommandStates();
    // Nonzero during the frame's own move, so size handlers can tell this resize apart from one
    // made by the user.
    gFullScreenResizing = 1;
    MoveWindow(gFrameWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    gFullScreenResizing = 0;
    if (gFullScreen) {
        if (!gBackToolWindow)
            gBackToolWindow = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_BACK_TOOL),
                                                 gFrameWindow, BackToolDlgProc, 0);
        if (gBackToolWindow) ShowWindow(gBackToolWindow, SW_SHOW);
    } else if (gBackToolWindow) {
        ShowWindow(gBackToolWindow, SW_HIDE);
    }
}

namespace {
constexpr int kHelpBackTool = 2910;
constexpr const char *kFullXKey = "Full X";
constexpr const char *kFullYKey = "Full Y";
constexpr int kFullDefaultPosition = 10;
}  // namespace

INT_PTR CALLBACK BackToolDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_BACK));
        SendDlgItemMessageA(dialog, IDC_BACK_TOOL_BUTTON, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
        // With position saving on, the dialog opens where it was last closed, or at 10,10 by
        // default.
        if (gSavePosition) {
            const char *section = LoadTextResource(IDS_SECTION_OPTIONS);
            const int x = ReadSettingInt(section, kFullXKey, kFullDefaultPosition, kSettingsUser);
            const int y = ReadSettingInt(section, kFullYKey, kFullDefaultPosition, kSettingsUser);
            SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_BACK_TOOL_BUTTON:
            // The button posts the full-screen command, so the frame toggles back once this
            // handler has returned.
            if (gFrameWindow) PostMessageA(gFrameWindow, WM_COMMAND, IDM_FULL_SCREEN, 0);
            return TRUE;
        case IDHELP: ShowHelpTopic(kHelpBackTool); return TRUE;
        // Cancel and close only hide the dialog, which keeps it for the next full screen.
        case IDCANCEL: ShowWindow(dialog, SW_HIDE); return TRUE;
        default: return FALSE;
        }
    case WM_CLOSE: ShowWindow(dialog, SW_HIDE); return TRUE;
    case WM_DESTROY: {
        RECT r;
        // The position is written at destruction, the last point at which the window's rectangle
        // can be read.
        if (GetWindowRect(dialog, &r)) {
            const char *section = LoadTextResource(IDS_SECTION_OPTIONS);
            char text[16];
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(r.left));
            WriteSettingString(section, kFullXKey, text, kSettingsUser);
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(r.top));
            WriteSettingString(section, kFullYKey, text, kSettingsUser);
        }
        // Clearing the global lets ToggleFullScreen create a new dialog next time.
        if (gBackToolWindow == dialog) gBackToolWindow = nullptr;
        return FALSE;
    }
    default: return FALSE;
    }
}

// ---- Plotter output of all graph windows

BOOL CALLBACK PlotterEnumProc(HWND window, LPARAM action) {
    GraphWindowState *s = GraphStateOf(window);
    // Windows without plotter output, and owned windows, are skipped while the enumeration
    // continues.
    if (!s || !s->plotterOutput || GetWindow(window, GW_OWNER)) return TRUE;
    CurrentGraphScope scope;
    gCurrentGraph = s;
    // Action -1 closes the job, 0 stops the stream, 1 starts it, and 2 ejects the page; each is
    // run with the window's record current.
    switch (action) {
    case -1: ClosePlotterJob(); break;
    case 0: StopPlotterStream(); break;
    case 1: StartPlotterStream(); break;
    case 2: PlotterEjectPage(); break;
    default: break;
    }
    return TRUE;
}

namespace {
void EnumeratePlotters(LPARAM action) {
    if (gMdiClient) EnumChildWindows(gMdiClient, PlotterEnumProc, action);
}
}  // namespace

void BeginPlotterOutput() {
    // Start and stop act only while plotter output is on; FinishPlotterOutput runs either way.
    if (gPlotterOutputOn) EnumeratePlotters(1);
}

void EndPlotterOutput() {
    if (gPlotterOutputOn) EnumeratePlotters(0);
}

// A nonzero argument closes every plotter job; zero only ejects the page.
void FinishPlotterOutput(int close) { EnumeratePlotters(close ? -1 : 2); }

// Redraws each graph window that sends output to a plotter.
void RedrawPlotterGraphs() { ForEachGraphWindow(RedrawPlotterGraph); }
