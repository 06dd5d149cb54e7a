// Dialog 800 "Graphics Element" and dialog 830 "New Graphics Element" on
// real windows, the VR_Show colour preview, and the element commands of a
// graph window that open them or use the element clipboard.
#include "element_dialog_win32.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "builtin_math.h"  // gColorPalette
#include "described_dialog_win32.h"
#include "element_dialog_logic.h"
#include "file_dialogs.h"
#include "graph_cursor.h"
#include "graph_elements.h"
#include "graphics_host.h"
#include "graph_window_win32.h"
#include "problem_settings.h"
#include "resource_ids.h"
#include "settings_tables.h"
#include "window_helpers.h"

namespace {

// Window class of the colour preview inside dialog 800; RegisterPreviewClass registers it before
// the dialog is created, and ElementPreviewWndProc handles it.
constexpr char kPreviewClass[] = "VR_Show";

// Dialog state shared by the WM_COMMAND handling and ShowGraphicsElementDialog; its open flag also
// blocks a second dialog while one runs.
ElementDialog gDialog;
// Set on WM_INITDIALOG and cleared on WM_DESTROY, so the hooks get an owner window only while the
// dialog exists, and RepaintPreview does nothing otherwise.
HWND gDialogWindow;
// Created when the dialog starts and released by ShowGraphicsElementDialog after the modal loop
// returns.
std::unique_ptr<DialogControls> gControls;

// Null without a current graph window; the preview then paints white.
GraphicsElement *CurrentElement() { return gCurrentGraph ? gCurrentGraph->currentElement : nullptr; }

// ---- Hooks of the dialog

int AskNewKind() { return RunDescribedDialog(kNewElementTable, kDialogNewElement, kNewElementHelp); }

// The current name goes into the shared gFileDialogBuffer (cut to kFileNameSize - 1 by snprintf);
// name is replaced and 1 returned only when the user picks a file.
int AskDataFileName(std::string *name) {
    std::snprintf(gFileDialogBuffer, kFileNameSize, "%s", name->c_str());
    if (!AskInputFileName(gDialogWindow)) return 0;
    *name = gFileDialogBuffer;
    return 1;
}

// The chooser offers the program's 16-colour palette as its custom colours;
// what the user changes among them inside the chooser is not kept.
int ChooseElementColor(int32_t *color) {
    // A local copy, so the palette itself is never written by the chooser.
    COLORREF custom[16];
    for (int i = 0; i < 16; ++i) custom[i] = static_cast<COLORREF>(gColorPalette[i]);
    CHOOSECOLORA choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = gDialogWindow;
    choose.rgbResult = static_cast<COLORREF>(*color);
    choose.lpCustColors = custom;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorA(&choose)) return 0;
    *color = static_cast<int32_t>(choose.rgbResult);
    return 1;
}

// The preview is redrawn only while the colour button is shown.
void RepaintPreview() {
    if (!gDialogWindow) return;
    HWND button = GetDlgItem(gDialogWindow, IDC_ELEMENT_COLOR);
    if (button && IsWindowVisible(button)) InvalidateRect(GetDlgItem(gDialogWindow, IDC_ELEMENT_PREVIEW), nullptr, TRUE);
}

// Positional initialisation: the order must follow the fields of ElementDialogHooks. The clipboard
// pointers are read as they stand at each call.
ElementDialogHooks DialogHooks() {
    return {AskNewKind, AskDataFileName, ChooseElementColor, gElementClipboard.copy, gElementClipboard.paste,
            ShowHelpTopic, RepaintPreview};
}

// A control that went away or was disabled loses the focus to the dialog.
void KeepFocusAlive(HWND dialog) {
    // No focus at all also hands it to the dialog.
    HWND focus = GetFocus();
    if (!focus || (IsChild(dialog, focus) && (!IsWindowVisible(focus) || !IsWindowEnabled(focus))))
        SetFocus(dialog);
}

INT_PTR CALLBACK GraphicsElementDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Set before BeginElementDialog, so the hooks it calls already have an owner.
        gDialogWindow = dialog;
        CenterDialogInFrame(dialog);
        gControls.reset(NewDialogControls(dialog));
        // A failed start ends the dialog with 0, which ShowGraphicsElementDialog treats as Cancel.
        if (!BeginElementDialog(gDialog, gControls.get(), DialogHooks())) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        EnableAutoComplete(dialog, IDC_ELEMENT_FILE_NAME);
        return TRUE;
    case WM_COMMAND: {
        if (!gDialog.open) break;
        // A non-negative result ends the dialog with that value (1 means accepted); a negative one
        // keeps it open.
        const int result = ElementDialogCommand(gDialog, LOWORD(wParam), HIWORD(wParam));
        if (result >= 0) {
            EndDialog(dialog, result);
        } else {
            KeepFocusAlive(dialog);
        }
        return TRUE;
    }
    // Closing the window counts as Cancel.
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_DESTROY: gDialogWindow = nullptr; break;
    case WM_HELP:
    case WM_CONTEXTMENU: return OnDialogHelpMessage(dialog, message, wParam, lParam);
    default: break;
    }
    return FALSE;
}

// Draws an outer frame in the window colour, a focus rectangle when focused, and a black frame 2
// px in. The inside, one pixel further in, is filled with the element's colour; for a 40×20 client
// area the black frame is (2,2)-(38,18) and the fill is (3,3)-(37,17).
void PaintPreview(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT r;
    GetClientRect(window, &r);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    if (GetFocus() == window) DrawFocusRect(dc, &r);
    RECT in = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    FrameRect(dc, &in, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&in, -1, -1);
    const GraphicsElement *e = CurrentElement();
    // A new brush is created for each paint and deleted right after the fill.
    HBRUSH fill = CreateSolidBrush(e ? static_cast<COLORREF>(e->color) : RGB(255, 255, 255));
    FillRect(dc, &in, fill);
    DeleteObject(fill);
    EndPaint(window, &ps);
}

void FocusColorButton(HWND window) {
    if (HWND button = GetDlgItem(GetParent(window), IDC_ELEMENT_COLOR)) SetFocus(button);
}

void RegisterPreviewClass() {
    // The flag is set before registering, so registration is tried once per process even if
    // RegisterClassA fails.
    static bool done;
    if (done) return;
    done = true;
    WNDCLASSA c = {};
    // CS_DBLCLKS is what makes the preview receive WM_LBUTTONDBLCLK.
    c.style = CS_DBLCLKS;
    c.hInstance = GetModuleHandleA(nullptr);
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    c.lpfnWndProc = ElementPreviewWndProc;
    c.lpszClassName = kPreviewClass;
    RegisterClassA(&c);
}

// ---- Commands

void AfterEdit(HWND window) {
    SetMouseMode(gMouseMode);
    int32_t dx = 0, dy = 0;
    // Moves the element cursor by a zero offset after an edit.
    MoveElementCursor(&dx, &dy, 1);
    if (window) RefreshGraphWindow(window);
}

void OnElementCommand(HWND window, int id) {
    if (!gCurrentGraph) return;
    switch (id) {
    case IDM_NEW_ELEMENT: {
        // Kind, insertion and dialog are one step: Cancel leaves no element.
        const int changed = gProblemChanged;
        // changed is saved so that a cancelled dialog also restores the problem's changed flag, as
        // if nothing had been added.
        if (AskNewKind() != 1) return;
        if (!AddGraphicsElement(0)) return;
        if (ShowGraphicsElementDialog()) {
            AfterEdit(window);
        } else {
            RemoveCurrentElement();
            gProblemChanged = changed;
            SetMouseMode(gMouseMode);
        }
        break;
    }
    case IDM_EDIT_ELEMENT:
        if (ShowGraphicsElementDialog()) AfterEdit(window);
        break;
    case IDM_ELEMENT_TO_CLIPBOARD:
        if (GraphicsElement *e = CurrentElement())
            if (gElementClipboard.copy) gElementClipboard.copy(e);
        break;
    case IDM_ELEMENT_FROM_CLIPBOARD:
        // A paste marks the problem changed only when it reports success.
        if (gElementClipboard.paste && gElementClipboard.paste()) {
            gProblemChanged = 1;
            if (window) RefreshGraphWindow(window);
            SetMouseMode(gMouseMode);
        }
        break;
    default: break;
    }
}

}  // namespace

LRESULT CALLBACK ElementPreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: PaintPreview(window); return 0;
    case WM_LBUTTONDBLCLK:
        // A double-click acts as a click on the colour button, with the button's own handle in
        // lParam.
        SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(IDC_ELEMENT_COLOR, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(GetParent(window), IDC_ELEMENT_COLOR)));
        FocusColorButton(window);
        return 0;
    // The preview never keeps the focus; it passes it to the colour button.
    case WM_SETFOCUS: FocusColorButton(window); return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int ShowGraphicsElementDialog() {
    // The graph is captured before the modal loop and put back afterwards, so EndElementDialog
    // works on the graph the dialog was opened for even if gCurrentGraph changed meanwhile.
    GraphWindowState *graph = gCurrentGraph;
    if (!graph || gDialog.open) return 0;
    RegisterPreviewClass();
    const INT_PTR result = RunModalDialog(IDD_GRAPHICS_ELEMENT, gFrameWindow, GraphicsElementDlgProc);
    gCurrentGraph = graph;
    // Only result 1 counts as accepted; the controls are released after the logic has finished
    // with them.
    EndElementDialog(gDialog, result == 1);
    gControls.reset();
    return result == 1 ? 1 : 0;
}

void InstallElementDialogs() {
    // Graph windows route their element commands to OnElementCommand.
    gGraphWindowHooks.elementDialogCommand = OnElementCommand;
    gGraphicsHost.elementDataFolder = ElementProblemFolder;
}
