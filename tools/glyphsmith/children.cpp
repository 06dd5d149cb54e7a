// Font windows (the grid of a font's characters) and character windows
// (one character's strokes and points, magnified).
#include <windows.h>

#include "glyphsmith.h"
#include "glyphsmith_ids.h"

namespace {

// Grey draws the grid and the unselected cell frame, red the selected cell and current point, blue
// the characters, green the current stroke.
const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 128, 0);
const COLORREF kGridDots = RGB(192, 192, 192);

// Each entry is a command id, menu text, status hint, key and key flags; entries with id 0 and
// text "-" carry no command.
const MenuItemDef kFontItems[] = {
    {CM_CUT_FONT, "Cu&t", "Copy and delete char", 'X', FCONTROL},
    {CM_COPY_FONT, "&Copy", "Copy char", 'C', FCONTROL},
    {CM_PASTE_FONT, "&Paste", "Paste char", 'V', FCONTROL},
    {CM_DEL_FONT, "&Delete", "Erase char", VK_DELETE, FCONTROL},
    {CM_FONT_EDIT_CHAR, "&Edit", "Edit char definition", 'E', FCONTROL},
};

const MenuItemDef kCharItems[] = {
    {CM_CUT_CHAR, "Cu&t", "Copy and delete char", 'X', FCONTROL},
    {CM_COPY_CHAR, "&Copy", "Copy char", 'C', FCONTROL},
    {CM_PASTE_CHAR, "&Paste", "Paste char", 'V', FCONTROL},
    {CM_DEL_CHAR, "&Delete", "Delete char", VK_DELETE, FCONTROL},
    {0, "-", "", 0, 0},
    {CM_EDIT_CHAR, "&Edit", "Edit character definition", 'E', FCONTROL},
    {0, "-", "", 0, 0},
    {CM_CHAR_REFRESH, "&Refresh", "Display again all", 'R', FCONTROL},
    {0, "-", "", 0, 0},
    {CM_DISPLAY_AREA, "Display &area", "Select display ranges", 'A', FCONTROL},
};
// Tab and Shift+Tab select the next and the previous stroke.
const MenuItemDef kStrokeItems[] = {
    {CM_NEW_STROKE, "&New", "Add new stroke", VK_INSERT, FSHIFT},
    {CM_DEL_STROKE, "&Delete", "Remove stroke", VK_DELETE, FSHIFT},
    {CM_NEXT_STROKE, "Nex&t", "Select next stroke", VK_TAB, 0},
    {CM_PREV_STROKE, "P&revious", "Select previous stroke", VK_TAB, FSHIFT},
    {0, "-", "", 0, 0},
    {CM_UP_STROKE, "&Up", "Draw before previous", 'U', FCONTROL},
    {CM_DOWN_STROKE, "&Down", "Draw after next", 'D', FCONTROL},
};
const MenuItemDef kPointItems[] = {
    {CM_NEW_POINT, "Ne&w", "Insert new point", VK_INSERT, 0},
    {CM_DELETE_POINT, "&Delete", "Delete point from stroke", VK_DELETE, 0},
    {CM_NEXT_POINT, "&Next", "Select next point from stroke", 'N', FCONTROL},
    {CM_PREVIOUS_POINT, "&Previous", "Select previous point", 'P', FCONTROL},
    {0, "-", "", 0, 0},
    {CM_POINT_LEFT, "&Left", "Move current point one unit to left", 0, 0},
    {CM_POINT_RIGHT, "&Right", "Move current point one unit to right", 0, 0},
    {CM_POINT_UP, "&Up", "", 0, 0},
    {CM_POINT_DOWN, "&Down", "", 0, 0},
};

// One flag for all character windows: setting a size resizes, and the
// resize must not correct again.
bool gCorrectingCharSize = false;

}  // namespace

// Menus and accelerators are static: all windows of a kind share them; the handles stay null here.
const MenuDef FontChild::kMenu = Popup("&Edit", "Manage characters", 2, kFontItems);
HMENU FontChild::menu = nullptr;
HACCEL FontChild::accelerators = nullptr;
const MenuDef CharChild::kMenus[3] = {
    Popup("&Character", "Manage character", 2, kCharItems),
    Popup("&Stroke", "Manage strokes in characters", 3, kStrokeItems),
    Popup("&Point", "Manage points in strokes", 3, kPointItems),
};
HMENU CharChild::menus[3] = {};
HACCEL CharChild::accelerators = nullptr;

// --- Font window.

FontChild::FontChild() = default;

FontChild::~FontChild() {
    // Each open character window is orphaned rather than destroyed; its methods check OwnerFont
    // and do nothing without it, and its destructor then skips the list.
    for (CharChild *c : charWindows) c->OwnerFont = nullptr;
    // The hook is checked first because it may not be set yet while the program is closing down.
    if (gChildFrame.updateMenuItems) gChildFrame.updateMenuItems();
}

void FontChild::CorrectSize() {
    // SetClientSize causes a resize, which calls CorrectSize again; the static flag stops that
    // nested call from correcting again.
    static bool correcting = false;
    // A minimised or maximised window keeps the size the system gave it.
    if (correcting || !hwnd || IsIconic(hwnd) || IsZoomed(hwnd)) return;
    SIZE s = ClientSize();
    // The cell size is fitted to the client area, then the window is made square, with a side of
    // GridClientSize(CellSize).
    CellSize = CorrectGridCell(CellSize, s.cx, s.cy);
    const int side = GridClientSize(CellSize);
    if (s.cx != side || s.cy != side) {
        correcting = true;
        SetClientSize(side, side);
        correcting = false;
    }
}

RECT FontChild::GetCellRect(int code) const {
    RECT r;
    // Row-major, kGridCells per row: with CellSize 20, code kGridCells + 2 lies in row 1, column
    // 2, at left 40 and top 20.
    r.left = (code % kGridCells) * CellSize;
    r.top = (code / kGridCells) * CellSize;
    r.right = r.left + CellSize;
    r.bottom = r.top + CellSize;
    return r;
}

namespace {

// The right and bottom edges lie on r.right and r.bottom, one pixel past the cell, shared with the
// next cell's left and top.
void DrawFrame(Canvas &canvas, const RECT &r, COLORREF colour) {
    canvas.SetPen(colour);
    canvas.MoveTo(r.left, r.top);
    canvas.LineTo(r.right, r.top);
    canvas.LineTo(r.right, r.bottom);
    canvas.LineTo(r.left, r.bottom);
    canvas.LineTo(r.left, r.top);
}

}  // namespace

void FontChild::DrawSelection(bool show) {
    // Draws on a window DC outside painting; the canvas lives in its own block so it is destroyed
    // before ReleaseDC.
    HDC dc = GetDC(hwnd);
    {
        Canvas canvas(dc);
        DrawFrame(canvas, GetCellRect(CurrentChar), show ? kRed : kGrey);
    }
    ReleaseDC(hwnd, dc);
}

void FontChild::FormPaint(HDC dc) { Paint(dc); }

void FontChild::Paint(HDC dc) {
    // Corrects the size before drawing, so the grid is drawn at the corrected cell size.
    CorrectSize();
    Canvas canvas(dc);
    canvas.SetPen(kGrey);
    const int end = kGridCells * CellSize;
    // kGridCells + 1 lines each way close the last row and column.
    for (int i = 0; i <= kGridCells; ++i) {
        canvas.MoveTo(i * CellSize, 0);
        canvas.LineTo(i * CellSize, end);
        canvas.MoveTo(0, i * CellSize);
        canvas.LineTo(end, i * CellSize);
    }
    canvas.SetPen(kBlue);
    // Code 0 is never drawn; Select also refuses it.
    for (int code = 1; code < kFontCharCount; ++code) {
        if (Chars[code].strokes.empty()) continue;
        const RECT r = GetCellRect(code);
        // The design square -20..60 each way, y upwards, into the cell.
        canvas.MapIsotropic(kDesignMin, kDesignMax, kDesignMax - kDesignMin, kDesignMax - kDesignMin, r.left, r.top,
                            CellSize, -CellSize);
        Chars[code].Draw(canvas.Pen());
        // The mapping is reset after each cell so the selection frame below is drawn in pixels.
        canvas.ResetMapping();
    }
    // Drawn last so the selection frame lies over the grid line.
    DrawFrame(canvas, GetCellRect(CurrentChar), kRed);
}

void FontChild::ShowCharStatus() { gChildFrame.setPanel(kPanelChar, CharStatusText(CurrentChar)); }

void FontChild::InvalidateChar(int code, CharChild *except) {
    RECT r = GetCellRect(code);
    // DrawFrame's closing lines lie on right and bottom, which InvalidateRect would exclude.
    ++r.right;  // the closing line of the cell
    ++r.bottom;
    InvalidateRect(hwnd, &r, TRUE);
    InvalidateChilds(code, except);
}

// A negative code repaints every character window; except skips the window that caused the change,
// which Apply has already repainted.
void FontChild::InvalidateChilds(int code, CharChild *except) {
    for (CharChild *c : charWindows)
        if (c != except && (c->CharCode == code || code < 0)) c->Repaint();
}

CharChild *FontChild::OpenCharWindow(int code) {
    // Listed before creation so the font can reach it; no check is made, so a second window may
    // open for a character that already has one.
    CharChild *c = new CharChild(this, code);
    charWindows.push_back(c);
    gChildFrame.createChild(c, kCharClassName, CharWindowCaption(code, Chars[code].GetWidth(), Caption()));
    // Cleared only after creation, so FormResize ignores the sizes seen while creating; the size
    // is then fitted once from the settings.
    c->creating = false;
    c->CorrectSize(false);
    return c;
}

void FontChild::Select(int code, bool status) {
    if (code == 0) return;
    // The old frame is redrawn grey before the new one is drawn red, with no full repaint.
    DrawSelection(false);
    CurrentChar = code;
    DrawSelection(true);
    if (status) ShowCharStatus();
}

void FontChild::MarkChanged(int code) {
    InvalidateChar(code, nullptr);
    FontChanged = true;
}

void FontChild::FormResize() {
    CorrectSize();
    Repaint();
}

void FontChild::FormMouseDown(const MouseEvent &e) {
    const int code = CharAtPixel(e.x, e.y, CellSize);
    if (e.doubleClick) {
        // A double click opens a character window only over a nonzero code; a single click
        // selects.
        if (code) OpenCharWindow(code);
    } else {
        Select(code, true);
    }
}

void FontChild::FormMouseMove(const MouseEvent &e) {
    const int code = CharAtPixel(e.x, e.y, CellSize);
    gChildFrame.setPanel(kPanelHint, code ? CharHoverText(code, Chars[code].GetWidth()) : "");
    gChildFrame.setPanel(kPanelPosition, "");
}

void FontChild::FormKeyDown(WORD key, bool) {
    switch (key) {
    case VK_RETURN: OpenCharWindow(CurrentChar); break;
    // Arrow moves select without updating the status panel.
    case VK_LEFT: Select(MoveInGrid(CurrentChar, kGridLeft), false); break;
    case VK_RIGHT: Select(MoveInGrid(CurrentChar, kGridRight), false); break;
    case VK_UP: Select(MoveInGrid(CurrentChar, kGridUp), false); break;
    case VK_DOWN: Select(MoveInGrid(CurrentChar, kGridDown), false); break;
    }
}

void FontChild::FormActivate() {
    gChildFrame.updateMenuItems();
    gChildFrame.setPanel(kPanelFont, Caption());
    ShowCharStatus();
    // A font window has no stroke, point or position, so those panels are emptied.
    for (int p : {kPanelStroke, kPanelPoint, kPanelPosition}) gChildFrame.setPanel(p, "");
}

bool FontChild::FormCommand(int id) {
    // Every command acts on the current character of this font; true means the command was handled
    // here.
    FChar &c = Chars[CurrentChar];
    switch (id) {
    case CM_COPY_FONT: gCharClipboard = c; return true;
    case CM_CUT_FONT:
        gCharClipboard = c;
        c.Clear();
        MarkChanged(CurrentChar);
        return true;
    case CM_DEL_FONT:
        c.Clear();
        MarkChanged(CurrentChar);
        return true;
    case CM_PASTE_FONT:
        // The clipboard is shared with the character windows, so a copy from one can be pasted in
        // the other.
        c = gCharClipboard;
        MarkChanged(CurrentChar);
        return true;
    case CM_FONT_EDIT_CHAR:
        if (EditCharDefinition(this, CurrentChar)) MarkChanged(CurrentChar);
        return true;
    }
    return false;
}

bool FontChild::FormCloseQuery() {
    if (!FontChanged) return true;
    // The font window is activated first, so the question applies to the window in front.
    SendMessageA(gChildFrame.client(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0);
    const std::string text = "Save changes to " + Caption();
    switch (MessageBoxA(gChildFrame.window(), text.c_str(), "Font has changed", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL: return false;
    // A cancelled Save As or a failed write keeps the window and its changes.
    case IDYES: return gChildFrame.saveFont(this);
    // No closes the window and drops the changes.
    default: return true;
    }
}

void FontChild::FormClose() {
    // Iterates a copy, since a character window's destructor erases it from charWindows.
    const std::vector<CharChild *> windows = charWindows;
    for (CharChild *c : windows) SendMessageA(gChildFrame.client(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(c->hwnd), 0);
}

LRESULT FontChild::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefMDIChildProcA(hwnd, message, wParam, lParam);
}

LRESULT FontChild::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Enter and the arrows reach the grid, not the dialog-like default.
    if (message == WM_GETDLGCODE) return DLGC_WANTARROWS;
    return Default(message, wParam, lParam);
}

// --- Character window.

CharChild::CharChild(FontChild *font, int code)
    : CharCode(code), OwnerFont(font), editor(font->Chars[code], gCharWindowDefaults) {}

CharChild::~CharChild() {
    if (OwnerFont) {
        auto &list = OwnerFont->charWindows;
        // Erases every entry equal to this one; i-- keeps the index on the element that shifted
        // into the gap.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == this) list.erase(list.begin() + i--);
    }
    if (gChildFrame.updateMenuItems) gChildFrame.updateMenuItems();
}

void CharChild::UpdateCaption() {
    if (!OwnerFont) return;
    const std::string caption =
        CharWindowCaption(CharCode, OwnerFont->Chars[CharCode].GetWidth(), OwnerFont->Caption());
    // The caption includes the character's width, which can change; it is set only when the text
    // differs.
    if (caption != Caption()) SetCaption(caption);
}

void CharChild::CorrectSize(bool resized) {
    // One flag for all character windows, for the reason given above gCorrectingCharSize.
    if (gCorrectingCharSize || !hwnd || IsIconic(hwnd) || IsZoomed(hwnd)) return;
    SIZE s = ClientSize();
    int width, height;
    editor.CorrectSize(resized, s.cx, s.cy, width, height);
    if (s.cx != width || s.cy != height) {
        gCorrectingCharSize = true;
        SetClientSize(width, height);
        gCorrectingCharSize = false;
    }
}

void CharChild::SetMapping(Canvas &canvas) {
    const SIZE s = ClientSize();
    const CharWindowSettings &w = editor.settings;
    // Units minX..maxX go to pixels 0..cx-1; maxY maps to the top and the negative extent makes y
    // run upwards.
    canvas.MapAnisotropic(w.minX, w.maxY, w.maxX - w.minX, w.maxY - w.minY, 0, 0, s.cx - 1, 1 - s.cy);
}

void CharChild::FormPaint(HDC dc) { Paint(dc); }

void CharChild::Paint(HDC dc) {
    if (!OwnerFont) return;
    UpdateCaption();
    CorrectSize(false);
    Canvas canvas(dc);
    SetMapping(canvas);
    const CharWindowSettings &w = editor.settings;
    if (w.step > 1) {
        canvas.SetPen(kGridDots);
        // The smallest multiple of step not below from, with C++ remainders: at step 5, -7 gives
        // -5, 7 gives 10 and 10 stays 10.
        auto first = [&](int from) { return from % w.step == 0 ? from : from - from % w.step + (from > 0 ? w.step : 0); };
        for (int x = first(w.minX); x <= w.maxX; x += w.step)
            for (int y = first(w.minY); y <= w.maxY; y += w.step) {
                canvas.MoveTo(x, y);
                // A zero-length line marks each grid dot.
                canvas.LineTo(x, y);
            }
    }
    // Points and one-point strokes as small squares: visible at any zoom.
    canvas.dotRadius = 1;
    canvas.SetPen(kBlue);
    // The whole character is drawn blue, then the current stroke green and the current point red
    // over it.
    editor.Char().Draw(canvas.Pen());
    if (const Stroke *s = editor.CurrentStroke()) {
        canvas.SetPen(kGreen);
        s->Draw(canvas.Pen());
    }
    if (const Spoint *p = editor.CurrentPoint()) {
        canvas.SetPen(kRed);
        p->Draw(canvas.Pen());
    }
}

void CharChild::ShowStrokeStatus(bool modified) {
    gChildFrame.setPanel(kPanelStroke, editor.StrokeStatus());
    gChildFrame.setPanel(kPanelPoint, editor.PointStatus());
    // Only a modification marks the owning font as changed.
    if (modified && OwnerFont) OwnerFont->FontChanged = true;
}

void CharChild::ShowCurrentPosition() {
    if (const Spoint *p = editor.CurrentPoint()) gChildFrame.setPanel(kPanelPosition, PositionText(p->x, p->y));
}

void CharChild::Apply(EditEffect effect) {
    // Nothing is done when nothing changed or the font is gone.
    if (effect == kEditNothing || !OwnerFont) return;
    Repaint();
    // A change also repaints the font's cell and the other windows showing this character.
    if (effect == kEditChanged) OwnerFont->InvalidateChar(CharCode, this);
    ShowStrokeStatus(effect == kEditChanged);
}

void CharChild::FormResize() {
    if (creating) return;  // the first size comes from the settings, not the frame
    CorrectSize(true);
    Repaint();
}

void CharChild::FormMouseDown(const MouseEvent &e) {
    if (!OwnerFont) return;
    int x, y;
    editor.PixelToUnit(e.x, e.y, x, y);
    if (e.doubleClick) {
        // Shift with a double click starts a new stroke there; without Shift it adds a point.
        Apply(e.shift ? editor.AddStroke(x, y) : editor.AddPoint(x, y));
        ShowCurrentPosition();
        return;
    }
    // A click that picks no point changes nothing.
    if (!editor.PickPoint(x, y)) return;
    Repaint();
    ShowStrokeStatus(true);
    // The pointer jumps onto the picked point.
    if (const Spoint *p = editor.CurrentPoint()) {
        int px, py;
        editor.UnitToPixel(p->x, p->y, px, py);
        POINT at = {px, py};
        ClientToScreen(hwnd, &at);
        SetCursorPos(at.x, at.y);
    }
    // The mouse is captured so the drag goes on outside the client area until the button is
    // released.
    SetCapture(hwnd);
    DraggingPoint = true;
}

void CharChild::FormMouseMove(const MouseEvent &e) {
    gChildFrame.setPanel(kPanelHint, "");
    int x, y;
    editor.PixelToUnit(e.x, e.y, x, y);
    if (DraggingPoint)
        if (const Spoint *p = editor.CurrentPoint())
            if (x != p->x || y != p->y) Apply(editor.MoveCurrentPoint(x - p->x, y - p->y));
    gChildFrame.setPanel(kPanelPosition, PositionText(x, y));
}

void CharChild::FormMouseUp(const MouseEvent &) {
    DraggingPoint = false;
    ReleaseCapture();
}

void CharChild::FormKeyDown(WORD key, bool shift) {
    // Shift moves ten units per key press instead of one.
    const int s = shift ? 10 : 1;
    EditEffect effect = kEditNothing;
    switch (key) {
    case VK_LEFT: effect = editor.MoveCurrentPoint(-s, 0); break;
    case VK_RIGHT: effect = editor.MoveCurrentPoint(s, 0); break;
    case VK_UP: effect = editor.MoveCurrentPoint(0, s); break;
    case VK_DOWN: effect = editor.MoveCurrentPoint(0, -s); break;
    // Other keys are left alone and do not touch the status panels.
    default: return;
    }
    Apply(effect);
    if (effect != kEditNothing) ShowCurrentPosition();
}

void CharChild::FormActivate() {
    // Menus are updated even when the window is orphaned.
    gChildFrame.updateMenuItems();
    if (!OwnerFont) return;
    gChildFrame.setPanel(kPanelFont, OwnerFont->Caption());
    gChildFrame.setPanel(kPanelChar, CharStatusText(CharCode));
    ShowStrokeStatus(false);
    gChildFrame.setPanel(kPanelPosition, "");
}

void CharChild::DisplayArea() {
    // Edited on a copy, so a cancelled dialog leaves the settings as they were.
    CharWindowSettings values = editor.settings;
    if (!EditCharWindowStyle(values)) return;
    editor.settings = values;
    CorrectSize(false);
    Repaint();
}

bool CharChild::FormCommand(int id) {
    // An orphaned window handles no command, so each returns false.
    if (!OwnerFont) return false;
    FChar &c = editor.Char();
    switch (id) {
    case CM_COPY_CHAR: gCharClipboard = c; return true;
    case CM_CUT_CHAR:
        gCharClipboard = c;
        c.Clear();
        Apply(kEditChanged);
        return true;
    case CM_DEL_CHAR: c.Clear(); Apply(kEditChanged); return true;
    case CM_PASTE_CHAR: c = gCharClipboard; Apply(kEditChanged); return true;
    case CM_EDIT_CHAR:
        if (EditCharDefinition(OwnerFont, CharCode)) Apply(kEditChanged);
        return true;
    case CM_CHAR_REFRESH: Repaint(); return true;
    case CM_DISPLAY_AREA: DisplayArea(); return true;
    case CM_NEW_STROKE: Apply(editor.NewStroke()); return true;
    case CM_DEL_STROKE: Apply(editor.DeleteStroke()); return true;
    case CM_NEXT_STROKE: Apply(editor.NextStroke()); return true;
    case CM_PREV_STROKE: Apply(editor.PreviousStroke()); return true;
    case CM_UP_STROKE: Apply(editor.StrokeUp()); return true;
    case CM_DOWN_STROKE: Apply(editor.StrokeDown()); return true;
    // A new point's position is shown at once.
    case CM_NEW_POINT: Apply(editor.NewPoint()); ShowCurrentPosition(); return true;
    case CM_DELETE_POINT: Apply(editor.DeletePoint()); return true;
    case CM_NEXT_POINT: Apply(editor.NextPoint()); return true;
    case CM_PREVIOUS_POINT: Apply(editor.PreviousPoint()); return true;
    case CM_POINT_LEFT: Apply(editor.MoveCurrentPoint(-1, 0)); return true;
    case CM_POINT_RIGHT: Apply(editor.MoveCurrentPoint(1, 0)); return true;
    case CM_POINT_UP: Apply(editor.MoveCurrentPoint(0, 1)); return true;
    case CM_POINT_DOWN: Apply(editor.MoveCurrentPoint(0, -1)); return true;
    }
    return false;
}

LRESULT CharChild::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    // Unhandled messages go to the MDI default procedure, as an MDI child requires.
    return DefMDIChildProcA(hwnd, message, wParam, lParam);
}
