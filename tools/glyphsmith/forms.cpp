/*
 * Supplies the window plumbing that the program's forms and dialogs share. A Form or Dialog object
 * is tied to its window on the first message (WM_NCCREATE for forms, WM_INITDIALOG for dialogs)
 * and found again from the window's user data on each later message. The static procedures route
 * messages to virtual handlers and turn a handler's exception into a message box. Menu tables are
 * turned into popups, an accelerator table and hint maps, and dialogs send control hints through
 * gShowHint while it is set. The remaining helpers wrap the status bar, tool bar, device context
 * drawing, registry keys and HTML help.
 */
#include "forms.h"

#include <commctrl.h>

#include <new>

#include "glyph_editor.h"

// While it is set, dialogs call it with a control's hint on each WM_SETCURSOR; null turns dialog
// hints off.
void (*gShowHint)(const char *hint) = nullptr;

// --- Exceptions.

const char *gApplicationTitle = "Glyphsmith";

// A null e gives the unknown text and bad_alloc gets plain words instead of what(); a final full
// stop is added when missing, so "bad value" becomes "bad value.", while an empty text stays
// empty.
std::string ExceptionMessage(const std::exception *e) {
    std::string text = "Unknown exception";
    if (dynamic_cast<const std::bad_alloc *>(e)) text = "Out of memory";
    else if (e) text = e->what();
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

void ShowExceptionBox(const std::exception *e) {
    // The active window owns the box, so it is modal to whichever window is in front.
    MessageBoxA(GetActiveWindow(), ExceptionMessage(e).c_str(), gApplicationTitle, MB_OK | MB_ICONSTOP);
}

// --- Menus.

std::string ShortcutText(WORD key, BYTE modifiers) {
    // Builds the menu's right-hand key text; only Ctrl and Shift are written, e.g. FCONTROL with
    // FSHIFT and VK_F3 gives Ctrl+Shift+F3 (VK_F3 - VK_F1 + 1 = 3).
    std::string text;
    if (modifiers & FCONTROL) text += "Ctrl+";
    if (modifiers & FSHIFT) text += "Shift+";
    switch (key) {
    case VK_DELETE: return text + "Del";
    case VK_INSERT: return text + "Ins";
    case VK_TAB: return text + "Tab";
    case VK_RETURN: return text + "Enter";
    default:
        if (key >= VK_F1 && key <= VK_F12) return text + "F" + std::to_string(key - VK_F1 + 1);
        // Other keys print as the character of their code, which gives the right text for letters
        // and digits because their virtual-key codes equal their upper-case ASCII codes.
        return text + static_cast<char>(key);
    }
}

HMENU BuildPopup(const MenuDef &def) {
    HMENU popup = CreatePopupMenu();
    for (int i = 0; i < def.count; ++i) {
        const MenuItemDef &item = def.items[i];
        // An item with id 0 is a separator, and its other fields are ignored.
        if (item.id == 0) {
            AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::string caption = item.caption;
        // Text after a tab is shown by the menu in its right-aligned column.
        if (item.key) caption += "\t" + ShortcutText(item.key, item.modifiers);
        AppendMenuA(popup, MF_STRING, item.id, caption.c_str());
    }
    return popup;
}

// Collects every keyed item from all tables; FVIRTKEY is always set, so key is taken as a
// virtual-key code, and nullptr is returned instead of creating an empty table.
HACCEL BuildAccelerators(const MenuDef *defs, int count) {
    std::vector<ACCEL> table;
    for (int d = 0; d < count; ++d)
        for (int i = 0; i < defs[d].count; ++i) {
            const MenuItemDef &item = defs[d].items[i];
            if (item.key)
                table.push_back({static_cast<BYTE>(FVIRTKEY | item.modifiers), item.key, static_cast<WORD>(item.id)});
        }
    return table.empty() ? nullptr : CreateAcceleratorTableA(table.data(), static_cast<int>(table.size()));
}

namespace {
// Hints keyed by command id and by popup handle; a later registration of the same key overwrites
// the earlier one.
std::map<int, const char *> gCommandHints;
std::map<HMENU, const char *> gPopupHints;
}  // namespace

// popups, when given, must hold one handle per table in the same order as defs; separators get no
// hint.
void RegisterHints(const MenuDef *defs, int count, const HMENU *popups) {
    for (int d = 0; d < count; ++d) {
        if (popups) gPopupHints[popups[d]] = defs[d].hint;
        for (int i = 0; i < defs[d].count; ++i)
            if (defs[d].items[i].id) gCommandHints[defs[d].items[i].id] = defs[d].items[i].hint;
    }
}

const char *HintOfCommand(int id) {
    auto it = gCommandHints.find(id);
    // An unknown id gives an empty string.
    return it == gCommandHints.end() ? "" : it->second;
}

const char *HintOfPopup(HMENU popup) {
    auto it = gPopupHints.find(popup);
    return it == gPopupHints.end() ? "" : it->second;
}

// --- Forms.

std::string Form::Caption() const {
    char text[1024];
    // A caption longer than 1023 characters comes back cut.
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

void Form::SetCaption(const std::string &text) { SetWindowTextA(hwnd, text.c_str()); }

SIZE Form::ClientSize() const {
    RECT r;
    GetClientRect(hwnd, &r);
    // The client rectangle always starts at 0,0, so right and bottom are the width and height.
    return {r.right, r.bottom};
}

void Form::SetClientSize(int width, int height) {
    RECT outer, client;
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    // The frame around the client area stays as it is: grow the outer size
    // by the difference.
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                 outer.bottom - outer.top + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Null until Dispatch stores the object on WM_NCCREATE, and again once it clears it on
// WM_NCDESTROY.
Form *Form::FromHandle(HWND hwnd) { return reinterpret_cast<Form *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

void Form::RegisterFormClass(const char *name, HICON icon) {
    WNDCLASSA wc = {};
    // CS_DBLCLKS is what makes windows of the class receive the double-click messages that
    // Dispatch passes on as double clicks.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = icon;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = name;
    ::RegisterClassA(&wc);
}

LRESULT Form::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The hook for every message Dispatch does not route itself; by default it goes to Default.
LRESULT Form::Handle(UINT message, WPARAM wParam, LPARAM lParam) { return Default(message, wParam, lParam); }

namespace {

MouseEvent MouseAt(WPARAM wParam, LPARAM lParam, bool doubleClick) {
    // Coordinates go through short so a position left of or above the client area comes out
    // negative, e.g. 0xFFFB as -5; only Shift is read from the key flags.
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), (wParam & MK_SHIFT) != 0,
            doubleClick};
}

}  // namespace

// A handler's exception is shown and ends only that message: an exception
// can't pass through the system's frames back to the message loop.
LRESULT CALLBACK Form::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return Dispatch(hwnd, message, wParam, lParam);
    } catch (const std::exception &e) {
        ShowExceptionBox(&e);
    } catch (...) {
        ShowExceptionBox(nullptr);
    }
    // The message whose handler threw gets 0 as its result.
    return 0;
}

// WM_NCCREATE arrives before the user data is set, so the object comes from the creation
// parameters; a message sent before it finds no form and gets the default handling.
LRESULT Form::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Form *form = FromHandle(hwnd);
    if (message == WM_NCCREATE) {
        const CREATESTRUCTA *cs = reinterpret_cast<CREATESTRUCTA *>(lParam);
        // MDI children get their object through the MDI creation record.
        form = static_cast<Form *>(cs->dwExStyle & WS_EX_MDICHILD
                                       ? reinterpret_cast<void *>(
                                             static_cast<MDICREATESTRUCTA *>(cs->lpCreateParams)->lParam)
                                       : cs->lpCreateParams);
        // hwnd is set before any handler runs.
        form->hwnd = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    if (!form) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        // Painted or not, the area is validated: a failing paint must not
        // come back at once.
        struct PaintScope {
            HWND hwnd;
            PAINTSTRUCT ps;
            ~PaintScope() { EndPaint(hwnd, &ps); }
        } paint{hwnd, {}};
        // The returned DC paints only the area that needs it; the scope above ends the paint even
        // if FormPaint throws.
        HDC dc = BeginPaint(hwnd, &paint.ps);
        form->FormPaint(dc);
        return 0;
    }
    case WM_SIZE: {
        // The default handling runs before FormResize, and its result is returned.
        LRESULT r = form->Default(message, wParam, lParam);
        form->FormResize();
        return r;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: form->FormMouseDown(MouseAt(wParam, lParam, false)); return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: form->FormMouseDown(MouseAt(wParam, lParam, true)); return 0;
    case WM_MOUSEMOVE: form->FormMouseMove(MouseAt(wParam, lParam, false)); return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: form->FormMouseUp(MouseAt(wParam, lParam, false)); return 0;
    // Shift is read from the key state at this message; after the handler the key also goes to the
    // default handling.
    case WM_KEYDOWN: form->FormKeyDown(static_cast<WORD>(wParam), GetKeyState(VK_SHIFT) < 0); break;
    case WM_MDIACTIVATE:
        // WM_MDIACTIVATE reaches both the child losing activation and the one gaining it; lParam
        // names the one being activated, so only that one calls FormActivate.
        if (reinterpret_cast<HWND>(lParam) == hwnd) {
            LRESULT r = form->Default(message, wParam, lParam);
            form->FormActivate();
            return r;
        }
        break;
    case WM_CLOSE:
        // Returning 0 without the default keeps the window open when FormCloseQuery refuses;
        // otherwise the message goes on to Default after FormClose.
        if (!form->FormCloseQuery()) return 0;
        form->FormClose();
        break;
    case WM_COMMAND:
        // A handled command returns 0; any other goes on to the default handling.
        if (form->FormCommand(LOWORD(wParam))) return 0;
        break;
    case WM_NCDESTROY: {
        // The default runs first while the object still exists; the pointer is then cleared so no
        // later message finds a deleted form, owned forms are deleted, and others stay alive with
        // hwnd null.
        LRESULT r = form->Default(message, wParam, lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (form->owned) delete form;
        else form->hwnd = nullptr;
        return r;
    }
    // Handle's result is returned as it is, while the routed cases that break fall to Default
    // below.
    default: return form->Handle(message, wParam, lParam);
    }
    return form->Default(message, wParam, lParam);
}

// --- Status bar.

void StatusBar::Create(HWND parent, const std::vector<int> &widths, const std::vector<int> &alignments) {
    // The status control sets its own size and places itself along the parent's bottom edge, hence
    // the zero size here.
    hwnd = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    // alignments needs at least one entry per panel, because SetText indexes it by panel.
    alignments_ = alignments;
    texts_.assign(widths.size(), "");
    SetWidths(widths);
}

// SB_SETPARTS takes right edges, so the widths are summed: widths 100, 50 and 80 give edges 100,
// 150 and 230; each stored text is then sent again.
void StatusBar::SetWidths(const std::vector<int> &widths) {
    widths_ = widths;
    std::vector<int> edges;
    int right = 0;
    for (int w : widths) edges.push_back(right += w);
    SendMessageA(hwnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    for (size_t i = 0; i < texts_.size(); ++i) SetText(static_cast<int>(i), texts_[i]);
}

void StatusBar::SetText(int panel, const std::string &text) {
    // A panel out of range is ignored.
    if (panel < 0 || panel >= static_cast<int>(texts_.size())) return;
    texts_[panel] = text;
    // A leading tab centres a panel's text.
    std::string shown = (alignments_[panel] == DT_CENTER ? "\t" : "") + text;
    // texts_ keeps the text without the tab, so Text returns what was set.
    SendMessageA(hwnd, SB_SETTEXTA, panel, reinterpret_cast<LPARAM>(shown.c_str()));
}

std::string StatusBar::Text(int panel) const {
    // A panel out of range gives an empty string.
    return panel >= 0 && panel < static_cast<int>(texts_.size()) ? texts_[panel] : "";
}

// --- Speed bar.

void SpeedBar::Create(HWND parent, const SpeedButtonDef *buttons, int count, int height) {
    // buttons is kept by pointer, not copied: Tooltip reads it later, so the table must outlive
    // the bar.
    buttons_ = buttons;
    count_ = count;
    // CCS_NORESIZE keeps the given height instead of the toolbar choosing its own.
    hwnd = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                           WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NODIVIDER, 0,
                           0, 0, height, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    // The toolbar must know the button structure's size before buttons are added.
    SendMessageA(hwnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // Each button's image is an index into these standard small colour images.
    TBADDBITMAP bitmaps = {HINST_COMMCTRL, IDB_STD_SMALL_COLOR};
    SendMessageA(hwnd, TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&bitmaps));
    std::vector<TBBUTTON> tb;
    for (int i = 0; i < count; ++i) {
        TBBUTTON b = {};
        b.iBitmap = buttons[i].image;
        b.idCommand = buttons[i].command;
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = TBSTYLE_BUTTON;
        tb.push_back(b);
    }
    SendMessageA(hwnd, TB_ADDBUTTONSA, tb.size(), reinterpret_cast<LPARAM>(tb.data()));
    SendMessageA(hwnd, TB_SETBUTTONSIZE, 0, MAKELPARAM(25, 25));
}

// Buttons are addressed by command id, not by position.
void SpeedBar::Enable(int command, bool enable) { SendMessageA(hwnd, TB_ENABLEBUTTON, command, MAKELPARAM(enable, 0)); }

bool SpeedBar::Enabled(int command) const { return SendMessageA(hwnd, TB_ISBUTTONENABLED, command, 0) != 0; }

// Linear search through the button table; an unknown command gives nullptr.
const char *SpeedBar::Tooltip(int command) const {
    for (int i = 0; i < count_; ++i)
        if (buttons_[i].command == command) return buttons_[i].tooltip;
    return nullptr;
}

// --- Canvas.

Canvas::Canvas(HDC d) : dc(d), saved_(SaveDC(d)) {}

// The constructor saved the DC state; restoring it first puts the original pen back, so none of
// the pens made here is still selected when it is deleted.
Canvas::~Canvas() {
    RestoreDC(dc, saved_);
    for (HPEN pen : pens_) DeleteObject(pen);
}

// Each call makes a new pen and keeps it until the Canvas ends, even after it is replaced, because
// a selected pen must not be deleted; colour_ is also the dot colour in LineTo.
void Canvas::SetPen(COLORREF colour) {
    colour_ = colour;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    pens_.push_back(pen);
    SelectObject(dc, pen);
}

// Maps the window origin wx,wy and extents wex,wey onto the viewport origin vx,vy and extents
// vex,vey with one scale for both axes; e.g. window extents 100 and -100 onto a 400 by 400
// viewport give 4 pixels per unit with y pointing up.
void Canvas::MapIsotropic(int wx, int wy, int wex, int wey, int vx, int vy, int vex, int vey) {
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExtEx(dc, wex, wey, nullptr);  // before the viewport: isotropic adjusts it
    SetViewportExtEx(dc, vex, vey, nullptr);
    SetWindowOrgEx(dc, wx, wy, nullptr);
    SetViewportOrgEx(dc, vx, vy, nullptr);
}

// Same arguments, but each axis keeps its own scale, so both extents map exactly.
void Canvas::MapAnisotropic(int wx, int wy, int wex, int wey, int vx, int vy, int vex, int vey) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, wex, wey, nullptr);
    SetViewportExtEx(dc, vex, vey, nullptr);
    SetWindowOrgEx(dc, wx, wy, nullptr);
    SetViewportOrgEx(dc, vx, vy, nullptr);
}

void Canvas::ResetMapping() {
    // The extents are left as they are, since MM_TEXT ignores them.
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
}

namespace {

// Adapters that let a FontPen drive a Canvas through plain function pointers, with the Canvas
// passed as the untyped first argument.
void PenMove(void *canvas, int x, int y) { static_cast<Canvas *>(canvas)->MoveTo(x, y); }
void PenLine(void *canvas, int x, int y) { static_cast<Canvas *>(canvas)->LineTo(x, y); }

}  // namespace

// The returned pen holds this Canvas's address, so it must not be used after the Canvas ends.
FontPen Canvas::Pen() { return {this, PenMove, PenLine}; }

void Canvas::MoveTo(int x, int y) {
    // at_ records the position so LineTo can spot a line of no length.
    at_ = {x, y};
    MoveToEx(dc, x, y, nullptr);
}

void Canvas::LineTo(int x, int y) {
    if (x != at_.x || y != at_.y) {
        ::LineTo(dc, x, y);
        at_ = {x, y};
        return;
    }
    // A line of no length draws nothing with a one-pixel pen: a dot in
    // device pixels instead.
    POINT p = at_;
    // The point is converted to device pixels before the mapping is reset, so the dot lands where
    // the line would have been; with dotRadius 1 it is a 3 by 3 square of 9 pixels.
    LPtoDP(dc, &p, 1);
    // The saved state brings the caller's mapping back afterwards; at_ is unchanged, as the
    // position has not moved.
    int saved = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    for (int dx = -dotRadius; dx <= dotRadius; ++dx)
        for (int dy = -dotRadius; dy <= dotRadius; ++dy) SetPixelV(dc, p.x + dx, p.y + dy, colour_);
    RestoreDC(dc, saved);
}

// --- Raised panel.

namespace {

void PaintRaisedPanel(HWND panel, HDC dc) {
    RECT r;
    GetClientRect(panel, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // Light above and left, shadow below and right: one pixel each.
    DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
}

// WM_PAINT and WM_PRINTCLIENT share one painter, so a printed panel looks the same as the shown
// one.
LRESULT CALLBACK RaisedPanelProcedure(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(panel, &ps);
        PaintRaisedPanel(panel, dc);
        EndPaint(panel, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: PaintRaisedPanel(panel, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills it whole
    case WM_NCHITTEST: return HTTRANSPARENT;  // the dialog sees the mouse, as over its face
    }
    return DefWindowProcA(panel, message, wParam, lParam);
}

// Registers once per process; a failed registration leaves registered false, so the next Run tries
// again.
void RegisterRaisedPanel() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RaisedPanelProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = FORMS_RAISED_PANEL_CLASS;
    registered = ::RegisterClassA(&wc) != 0;
}

}  // namespace

// --- Dialogs.

Dialog::~Dialog() { ReleaseLooks(); }

// Modal: returns the EndDialog code, IDOK or IDCANCEL from Dispatch; this is passed as the init
// parameter for WM_INITDIALOG, and the panel class is registered first so templates can use it.
INT_PTR Dialog::Run(HINSTANCE instance, int templateId, HWND owner) {
    RegisterRaisedPanel();
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, Procedure, reinterpret_cast<LPARAM>(this));
}

// Every look is kept for colouring, but fonts are made only for looks asking for bold, underline
// or a face, starting from the dialog's font or the default GUI font; each font stays in fonts_
// until ReleaseLooks, because a control does not own a font sent by WM_SETFONT.
void Dialog::SetLabelLooks(const LabelLook *looks, int count) {
    LOGFONTA base = {};
    HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    if (!dialogFont || !GetObjectA(dialogFont, sizeof base, &base))
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof base, &base);
    for (int i = 0; i < count; ++i) {
        const LabelLook &look = looks[i];
        looks_.push_back(look);
        if (!look.bold && !look.underline && !look.face) continue;
        LOGFONTA font = base;
        if (look.bold) font.lfWeight = FW_BOLD;
        font.lfUnderline = look.underline;
        if (look.face) {
            lstrcpynA(font.lfFaceName, look.face, LF_FACESIZE);
            // DEFAULT_PITCH lets the chosen face decide the pitch instead of the family copied
            // from the base font.
            font.lfPitchAndFamily = DEFAULT_PITCH;
        }
        HFONT made = CreateFontIndirectA(&font);
        fonts_.push_back(made);
        SendDlgItemMessageA(hwnd, look.id, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
    }
}

// One tooltip window per dialog, made on the first call; TTF_SUBCLASS lets it see the mouse over
// each control without relaying messages.
void Dialog::AddTooltip(int id, const char *text) {
    if (!tooltip_)
        tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    TTTOOLINFOA tool = {};
    // The size that every version of the common controls accepts.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd;
    // With TTF_IDISHWND the tool's id is the control's window handle.
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(hwnd, id));
    tool.lpszText = const_cast<char *>(text);  // copied by the control
    SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// Answers WM_CTLCOLORSTATIC for labels with a look: the returned face brush fills behind them and
// the text is drawn transparently over it; other controls get nullptr and keep the default
// colours.
HBRUSH Dialog::LabelColours(HDC dc, HWND control) const {
    const int id = GetDlgCtrlID(control);
    for (const LabelLook &look : looks_)
        if (look.id == id) {
            SetTextColor(dc, look.colour);
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            SetBkMode(dc, TRANSPARENT);
            return GetSysColorBrush(COLOR_BTNFACE);
        }
    return nullptr;
}

// Called both on WM_DESTROY and from the destructor; clearing the lists makes the second call do
// nothing.
void Dialog::ReleaseLooks() {
    for (HFONT font : fonts_) DeleteObject(font);
    fonts_.clear();
    looks_.clear();
    tooltip_ = nullptr;  // owned by the dialog: gone with it
}

// Reads the length first and asks for n + 1 characters so the terminator fits, then trims it off:
// "42" gives n 2 and a 3-character buffer.
std::string Dialog::ItemText(int id) const {
    HWND item = GetDlgItem(hwnd, id);
    int n = GetWindowTextLengthA(item);
    std::string text(n + 1, '\0');
    GetWindowTextA(item, &text[0], n + 1);
    text.resize(n);
    return text;
}

void Dialog::SetItemText(int id, const std::string &text) { SetDlgItemTextA(hwnd, id, text.c_str()); }

INT_PTR CALLBACK Dialog::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return Dispatch(hwnd, message, wParam, lParam);
    } catch (const std::exception &e) {
        ShowExceptionBox(&e);
    } catch (...) {
        ShowExceptionBox(nullptr);
    }
    // FALSE after an exception leaves the message to the dialog manager's default handling.
    return FALSE;
}

INT_PTR Dialog::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // DWLP_USER is empty before WM_INITDIALOG, so any earlier message returns FALSE.
    Dialog *d = reinterpret_cast<Dialog *>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (message == WM_INITDIALOG) {
        d = reinterpret_cast<Dialog *>(lParam);
        d->hwnd = hwnd;
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        d->Init();
        // TRUE tells the system to give focus to the first control.
        return TRUE;
    }
    if (!d) return FALSE;
    switch (message) {
    case WM_COMMAND:
        // OK ends the dialog only when Validate agrees; either way the message counts as handled,
        // and Cancel ends it without Validate.
        if (LOWORD(wParam) == IDOK) {
            if (d->Validate()) EndDialog(hwnd, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(hwnd, IDCANCEL);
            return TRUE;
        }
        // Other buttons reach Command only on clicks; other notifications, such as those from
        // edits, go on to Message.
        if (HIWORD(wParam) == BN_CLICKED && d->Command(LOWORD(wParam))) return TRUE;
        break;
    case WM_SETCURSOR:
        // Shows the hint of the control under the pointer, then break lets the default cursor
        // handling continue.
        if (gShowHint) {
            const char *hint = d->Hint(GetDlgCtrlID(reinterpret_cast<HWND>(wParam)));
            gShowHint(hint ? hint : "");
        }
        break;
    case WM_CTLCOLORSTATIC:
        if (HBRUSH brush = d->LabelColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
            return reinterpret_cast<INT_PTR>(brush);
        break;
    case WM_DESTROY: {
        // hwnd is cleared before the subclass's Message runs, so its WM_DESTROY handling sees it
        // as null; the fonts are freed after it.
        d->hwnd = nullptr;
        const BOOL handled = d->Message(message, wParam, lParam);
        d->ReleaseLooks();
        return handled;
    }
    }
    // Every other message, including those left unhandled above, goes to the subclass.
    return d->Message(message, wParam, lParam);
}

// --- Registry.

RegistrySection::RegistrySection(const std::string &path, const char *section, bool create) {
    // Key under HKEY_CURRENT_USER at path\section; create opens or makes it for reading and
    // writing, otherwise it is opened for reading only and Write fails.
    const std::string name = path + "\\" + section;
    LONG r = create ? RegCreateKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                      &key_, nullptr)
                    : RegOpenKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, KEY_READ, &key_);
    // On failure key_ is null, and every later call then fails without touching the registry.
    if (r != ERROR_SUCCESS) key_ = nullptr;
}

RegistrySection::~RegistrySection() {
    if (key_) RegCloseKey(key_);
}

bool RegistrySection::Read(const char *name, std::string &value) const {
    if (!key_) return false;
    DWORD type = 0, size = 0;
    // Only REG_SZ values are read; the first query only gets the size in bytes.
    if (RegQueryValueExA(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return false;
    // One extra byte keeps the text terminated even if the stored value is not.
    std::string text(size + 1, '\0');
    if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE *>(&text[0]), &size) != ERROR_SUCCESS)
        return false;
    // Cuts at the first zero, dropping the terminator and anything after it.
    text.resize(strlen(text.c_str()));
    value = text;
    return true;
}

// value is left as it was when the entry is missing or is not a whole number, so callers set it to
// a default first.
void RegistrySection::ReadInt(const char *name, int &value) const {
    std::string text;
    int v;
    if (Read(name, text) && ParseInteger(text, v)) value = v;
}

bool RegistrySection::Write(const char *name, const std::string &value) {
    // The size counts the terminating zero, as REG_SZ values carry it.
    return key_ && RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                                  static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

// --- Help.

void ShowHtmlHelp(const std::string &file, UINT command, DWORD_PTR data) {
    // The help library is loaded on first use and its function kept; if loading fails nothing is
    // shown and the next call tries again, and the library is not freed here.
    typedef HWND(WINAPI * HtmlHelpFn)(HWND, LPCSTR, UINT, DWORD_PTR);
    static HtmlHelpFn help = nullptr;
    if (!help) {
        HMODULE library = LoadLibraryA("hhctrl.ocx");
        if (library) help = reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void *>(GetProcAddress(library, "HtmlHelpA")));
    }
    if (help) help(GetDesktopWindow(), file.c_str(), command, data);
}
