// Dialog 600: the print settings of a graph window, with its page preview.
#include "printing_win32.h"
#include "print_job_win32.h"

#include <commdlg.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "described_dialog.h"
#include "display_list.h"
#include "eps_output.h"
#include "file_dialogs.h"
#include "dib.h"
#include "graph_drawing.h"
#include "graph_pictures.h"
#include "graph_pipeline.h"
#include "safe_save.h"
#include "graph_window_win32.h"
#include "messages.h"
#include "msgbox_win32.h"
#include "platform.h"
#include "plotter.h"
#include "problem_settings.h"
#include "resource_ids.h"
#include "settings.h"
#include "settings_files.h"
#include "string_ids.h"
#include "text_window_output.h"
#include "window_helpers.h"

// ---- Print dialog and page preview

int gAvailableModes[6], gAvailableCount;

// Lists modes 0 to 5 in gAvailableModes, leaving out mode 1 unless the current graph has both
// capture and displayFirst set, then resets a stored mode missing from the list to 0.
// RunPrintDialog calls it only while gAvailableCount is 0, so the list is built once.
void BuildAvailableModes() {
    const GraphWindowState *g = gCurrentGraph;
    gAvailableCount = 0;
    for (int mode = 0; mode < 6; ++mode) {
        if (mode == 1 && !(g && g->capture && g->displayFirst)) continue;
        gAvailableModes[gAvailableCount++] = mode;
    }
    bool available = false;
    for (int i = 0; i < gAvailableCount; ++i) available |= gAvailableModes[i] == gPrintSettings.mode;
    if (!available) gPrintSettings.mode = 0;
}

namespace {

constexpr char kPageClass[] = "VR_Page";

// State of the open print dialog, reached through gDialog by both the dialog procedure and the
// preview window procedure. Its margins and sizes are in printer pixels, whatever unit the fields
// show.
struct PrintDialogState {
    HWND dialog;
    int top, height, left, width, unit, mode, eps, postProcess, postDelete, preserve;
    int filling;  // the fields are being refilled: their notifications are ours
    // True from a press inside the print area until its release; meanwhile RepaintPreview does
    // nothing and DragPreview repaints only the changed part.
    bool dragging;
    // Last mouse position accounted for, in preview pixels; DragPreview advances it only by the
    // step that survived conversion to printer pixels.
    POINT last;
    // The paper inside the preview control, with the page's proportions; set on WM_CREATE.
    RECT paper;
};
// Set by RunPrintDialog while its dialog runs, since the window procedures get no pointer to the
// state.
PrintDialogState *gDialog;

// The settings the dialog works on while it is open (the preview, the mode
// list and the shown controls follow them): copied in at the start, out on
// OK; the check box that shows one, if any.
const struct {
    int PrintDialogState::*working;
    int32_t PrintSettings::*stored;
    int checkBox;
} kWorkingCopies[] = {
    {&PrintDialogState::top, &PrintSettings::topMargin, 0},
    {&PrintDialogState::height, &PrintSettings::printHeight, 0},
    {&PrintDialogState::left, &PrintSettings::leftMargin, 0},
    {&PrintDialogState::width, &PrintSettings::printWidth, 0},
    {&PrintDialogState::unit, &PrintSettings::unit, 0},
    {&PrintDialogState::mode, &PrintSettings::mode, 0},
    {&PrintDialogState::eps, &PrintSettings::eps, IDC_PRINT_EPS},
    {&PrintDialogState::postProcess, &PrintSettings::postProcess, IDC_PRINT_POST},
    {&PrintDialogState::postDelete, &PrintSettings::postDelete, IDC_PRINT_POST_DELETE},
    {&PrintDialogState::preserve, &PrintSettings::preserveAspect, IDC_PRINT_PRESERVE},
};

// The settings that controls hold until OK: check boxes and whole numbers,
// and the texts, which are stored only for an EPS file.
struct PrintIntControl {
    int id;
    int32_t PrintSettings::*field;
};
const PrintIntControl kCheckBoxes[] = {
    {IDC_PRINT_INVERT, &PrintSettings::invert},
    {IDC_PRINT_INCLUDE, &PrintSettings::includeElements},
    {IDC_PRINT_ROTATE, &PrintSettings::rotate},
};
const PrintIntControl kNumbers[] = {
    {IDC_PRINT_PIXELS, &PrintSettings::pixelsPerPoint},
    {IDC_PRINT_LINE, &PrintSettings::basicWidth},
    {IDC_PRINT_FRAME, &PrintSettings::frameWidth},
};
// Each size is the buffer ReadText reads that field with, terminator included.
const struct {
    int id;
    char *PrintSettings::*field;
    int size;
} kTexts[] = {
    {IDC_PRINT_FILE, &PrintSettings::epsFile, 260},
    {IDC_PRINT_POST_PROGRAM, &PrintSettings::postProgram, 260},
    {IDC_PRINT_PARAMETERS, &PrintSettings::postArguments, 520},
};

// With no current graph both give 1, so the ratio divisions in HeightFollowsWidth and
// WidthFollowsHeight have a nonzero divisor.
int ClientWidth() { return gCurrentGraph ? gCurrentGraph->clientMaxX + 1 : 1; }
int ClientHeight() { return gCurrentGraph ? gCurrentGraph->clientMaxY + 1 : 1; }

// Printer pixels to the unit shown and back; horizontal fields use the
// page's width, vertical ones its height.
int ToUnit(int v, bool horizontal, int unit) {
    const int total = horizontal ? gPrintSettings.totalX : gPrintSettings.totalY;
    const int page = horizontal ? gPageWidthMm10 : gPageHeightMm10;
    if (unit == 0) return v;
    // First tenths of a millimetre, v·page/total; unit 2 then gives hundredths of an inch (254
    // tenths per inch), 3 tenths of a point, 4 points, and 1 stays in tenths of a millimetre. E.g.
    // page 2100, total 4960, v 496 gives 210, and in unit 2 about 82.
    const int mm = EpsMulDiv(v, page, total);
    switch (unit) {
    case 2: return EpsMulDiv(mm, 100, 254);
    case 3: return EpsMulDiv(mm, 720, 254);
    case 4: return EpsMulDiv(mm, 72, 254);
    }
    return mm;
}
int FromUnit(int v, bool horizontal, int unit) {
    const int total = horizontal ? gPrintSettings.totalX : gPrintSettings.totalY;
    const int page = horizontal ? gPageWidthMm10 : gPageHeightMm10;
    if (unit == 0) return v;
    int mm = v;
    switch (unit) {
    case 2: mm = EpsMulDiv(v, 254, 100); break;
    case 3: mm = EpsMulDiv(v, 254, 720); break;
    case 4: mm = EpsMulDiv(v, 254, 72); break;
    }
    // The inverse of ToUnit: back to tenths of a millimetre, then to printer pixels; a round trip
    // can differ by the rounding of each EpsMulDiv.
    return EpsMulDiv(mm, total, page);
}

void SetInt(HWND dialog, int id, int value, int except) {
    // TRUE makes the value signed, so a negative margin shows as one; the field being typed in is
    // skipped so its text and caret are left alone.
    if (id != except) SetDlgItemInt(dialog, id, static_cast<UINT>(value), TRUE);
}

void FillMargins(PrintDialogState &d, int except) {
    const HWND w = d.dialog;
    const PrintSettings &p = gPrintSettings;
    // Raising filling marks the EN_CHANGE notifications these writes cause as the dialog's own, so
    // PrintDlgProc does not take them as typing and call OnMarginTyped again.
    d.filling++;
    SetInt(w, IDC_PRINT_TOP, ToUnit(d.top, false, d.unit), except);
    SetInt(w, IDC_PRINT_HEIGHT, ToUnit(d.height, false, d.unit), except);
    // Bottom and right are not stored: they are what is left of the page, e.g. totalY 6000, top
    // 300, height 5000 gives 700.
    SetInt(w, IDC_PRINT_BOTTOM, ToUnit(p.totalY - d.top - d.height, false, d.unit), except);
    SetInt(w, IDC_PRINT_LEFT, ToUnit(d.left, true, d.unit), except);
    SetInt(w, IDC_PRINT_WIDTH, ToUnit(d.width, true, d.unit), except);
    SetInt(w, IDC_PRINT_RIGHT, ToUnit(p.totalX - d.left - d.width, true, d.unit), except);
    d.filling--;
}

void RepaintPreview(PrintDialogState &d) {
    // During a drag DragPreview invalidates only the area that moved, not the whole control on
    // each mouse move.
    if (!d.dragging) InvalidateRect(GetDlgItem(d.dialog, IDC_PRINT_PAGE), nullptr, TRUE);
}

// Keeps the graph window's proportions, e.g. a 640 by 480 client and width 3200 gives height 2400.
void HeightFollowsWidth(PrintDialogState &d) { d.height = EpsMulDiv(d.width, ClientHeight(), ClientWidth()); }
void WidthFollowsHeight(PrintDialogState &d) { d.width = EpsMulDiv(d.height, ClientWidth(), ClientHeight()); }

void ShowControls(HWND w, const int *ids, int count, bool show) {
    for (int i = 0; i < count; ++i) ShowWindow(GetDlgItem(w, ids[i]), show ? SW_SHOW : SW_HIDE);
}

void ApplyMode(PrintDialogState &d, int mode) {
    const HWND w = d.dialog;
    d.mode = mode;
    // Modes 2 and up are bitmaps; 3 and up also have a fixed size, kModeFactor times the client
    // size, so the size fields and the aspect box are disabled there.
    const bool bitmap = mode >= 2, fixed = mode >= 3;
    if (fixed) {
        d.width = kModeFactor[mode] * ClientWidth();
        d.height = kModeFactor[mode] * ClientHeight();
    } else if (d.preserve) {
        HeightFollowsWidth(d);
    }
    EnableWindow(GetDlgItem(w, IDC_PRINT_HEIGHT), !fixed);
    EnableWindow(GetDlgItem(w, IDC_PRINT_WIDTH), !fixed);
    EnableWindow(GetDlgItem(w, IDC_PRINT_INVERT), bitmap);
    EnableWindow(GetDlgItem(w, IDC_PRINT_PRESERVE), !fixed);
    // The distance field applies only to an EPS file in modes 0 and 1.
    const bool distance = !bitmap && d.eps;
    EnableWindow(GetDlgItem(w, IDC_PRINT_DISTANCE), distance);
    EnableWindow(GetDlgItem(w, IDC_PRINT_DISTANCE_LABEL), distance);
    EnableWindow(GetDlgItem(w, IDC_PRINT_BOTTOM), FALSE);
    EnableWindow(GetDlgItem(w, IDC_PRINT_RIGHT), FALSE);
    FillMargins(d, 0);
    RepaintPreview(d);
}

void RebuildModeList(PrintDialogState &d) {
    const HWND combo = GetDlgItem(d.dialog, IDC_PRINT_MODE);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    int selected = -1;
    for (int i = 0; i < gAvailableCount; ++i) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PrintString(kModeNames[gAvailableModes[i]])));
        if (gAvailableModes[i] == d.mode) selected = i;
    }
    if (d.mode == 0 && !gPrintSettingsOwn) {
        // A window without settings of its own: every mode is applied in
        // turn and the last one stays.
        for (int i = 0; i < gAvailableCount; ++i) {
            SendMessageA(combo, CB_SETCURSEL, i, 0);
            ApplyMode(d, gAvailableModes[i]);
        }
        return;
    }
    if (selected < 0) selected = 0;
    SendMessageA(combo, CB_SETCURSEL, selected, 0);
    ApplyMode(d, gAvailableModes[selected]);
}

void UpdateEpsControls(PrintDialogState &d) {
    const HWND w = d.dialog;
    // Controls shown only for an EPS file; kPrinterOnly ones only for a printer.
    static const int kEpsOnly[] = {IDC_PRINT_PIXELS_LABEL, IDC_PRINT_PIXELS,      IDC_PRINT_FILE,
                                   IDC_PRINT_BROWSE,       IDC_PRINT_POST,        IDC_PRINT_POST_PROGRAM,
                                   IDC_PRINT_PARAMETERS_LABEL, IDC_PRINT_PARAMETERS, IDC_PRINT_POST_DELETE};
    static const int kPrinterOnly[] = {IDC_PRINT_PORT, IDC_PRINT_SETUP};
    const bool eps = d.eps != 0;
    ShowControls(w, kEpsOnly, sizeof kEpsOnly / sizeof *kEpsOnly, eps);
    ShowControls(w, kPrinterOnly, 2, !eps);
    EnableWindow(GetDlgItem(w, IDC_PRINT_SETUP), !eps);
    EnableWindow(GetDlgItem(w, IDC_PRINT_ROTATE), eps);
    const bool post = d.postProcess != 0;
    EnableWindow(GetDlgItem(w, IDC_PRINT_POST_PROGRAM), post);
    EnableWindow(GetDlgItem(w, IDC_PRINT_PARAMETERS), post);
    EnableWindow(GetDlgItem(w, IDC_PRINT_PARAMETERS_LABEL), post);
    EnableWindow(GetDlgItem(w, IDC_PRINT_POST_DELETE), post);
    // Rebuilding the list applies the mode again, which refills the margins and repaints the
    // preview.
    RebuildModeList(d);
}

int ReadInt(HWND w, int id) {
    BOOL ok = FALSE;
    const int v = static_cast<int>(GetDlgItemInt(w, id, &ok, TRUE));
    // Text that is not a number reads as 0.
    return ok ? v : 0;
}

void OnMarginTyped(PrintDialogState &d, int id) {
    const int v = ReadInt(d.dialog, id);
    // Only modes 0 to 2 let the size change, so only there does the other dimension follow the
    // typed one.
    const bool keep = d.preserve && d.mode <= 2;
    switch (id) {
    case IDC_PRINT_TOP: d.top = FromUnit(v, false, d.unit); break;
    case IDC_PRINT_LEFT: d.left = FromUnit(v, true, d.unit); break;
    case IDC_PRINT_HEIGHT:
        d.height = FromUnit(v, false, d.unit);
        if (keep) WidthFollowsHeight(d);
        break;
    case IDC_PRINT_WIDTH:
        d.width = FromUnit(v, true, d.unit);
        if (keep) HeightFollowsWidth(d);
        break;
    }
    // Every other field is refilled, the derived bottom and right included, but not the one being
    // typed in.
    FillMargins(d, id);
    RepaintPreview(d);
}

void BrowseEpsFile(HWND w) {
    char path[kFileNameSize] = {};
    GetDlgItemTextA(w, IDC_PRINT_FILE, path, sizeof path);
    if (AskExportFileName(w, path)) SetDlgItemTextA(w, IDC_PRINT_FILE, path);
}

// Always true; text longer than size minus one characters is cut by GetDlgItemTextA before
// SetPrintString stores it.
bool ReadText(HWND w, int id, char *PrintSettings::*field, int size) {
    std::vector<char> text(size);
    GetDlgItemTextA(w, id, text.data(), size);
    SetPrintString(field, gPrintSettings, text.data());
    return true;
}

void StoreDialog(PrintDialogState &d) {
    const HWND w = d.dialog;
    PrintSettings &p = gPrintSettings;
    for (const auto &c : kWorkingCopies) p.*c.stored = d.*c.working;
    // The file and post-processing texts are stored only with EPS chosen; otherwise the earlier
    // ones stay.
    if (d.eps)
        for (const auto &t : kTexts) ReadText(w, t.id, t.field, t.size);
    for (const PrintIntControl &c : kCheckBoxes) p.*c.field = IsDlgButtonChecked(w, c.id) == BST_CHECKED;
    for (const PrintIntControl &c : kNumbers) p.*c.field = ReadInt(w, c.id);
    char number[64];
    GetDlgItemTextA(w, IDC_PRINT_DISTANCE, number, sizeof number);
    // Text that is no number, or no finite one, gives 0.
    if (ParseDialogFiniteDouble(number, &p.minDistance)) p.minDistance = 0;
    ClampPrintSettings(p);
    StorePrintSettings();
}

void CheckBox(HWND w, int id, int on) { CheckDlgButton(w, id, on ? BST_CHECKED : BST_UNCHECKED); }

void InitDialog(PrintDialogState &d) {
    const HWND w = d.dialog;
    const PrintSettings &p = gPrintSettings;
    CenterDialogInFrame(w);
    SetDlgItemTextA(w, IDC_PRINT_DEVICE, gDeviceName);
    SetDlgItemTextA(w, IDC_PRINT_PORT, gPortName);
    // The working copies are taken before any control is filled, because UpdateEpsControls and the
    // mode list read them.
    for (const auto &c : kWorkingCopies) d.*c.working = p.*c.stored;
    d.filling++;
    for (const auto &c : kWorkingCopies)
        if (c.checkBox) CheckBox(w, c.checkBox, d.*c.working);
    for (const PrintIntControl &c : kCheckBoxes) CheckBox(w, c.id, p.*c.field);
    for (const PrintIntControl &c : kNumbers) SetDlgItemInt(w, c.id, p.*c.field, TRUE);
    char number[64];
    std::snprintf(number, sizeof number, "%.15lg", p.minDistance);
    SetDlgItemTextA(w, IDC_PRINT_DISTANCE, number);
    for (const auto &t : kTexts) SetDlgItemTextA(w, t.id, SettingOrEmpty(p.*t.field));
    const HWND units = GetDlgItem(w, IDC_PRINT_UNIT);
    for (int id : kUnitNames) SendMessageA(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PrintString(id)));
    // d.unit is also the combo index, so kUnitNames must list the units in the order ToUnit
    // numbers them.
    SendMessageA(units, CB_SETCURSEL, d.unit, 0);
    d.filling--;
    // Runs after filling is back to 0; it rebuilds the mode list and applies the mode, which fills
    // the margin fields.
    UpdateEpsControls(d);
    EnableAutoComplete(w, IDC_PRINT_FILE);
    EnableAutoComplete(w, IDC_PRINT_POST_PROGRAM);
}

INT_PTR CALLBACK PrintDlgProc(HWND w, UINT message, WPARAM wParam, LPARAM) {
    // gDialog is set before DialogBoxParamA runs; WM_COMMAND is ignored until WM_INITDIALOG has
    // stored the window.
    PrintDialogState *d = gDialog;
    switch (message) {
    case WM_INITDIALOG:
        d->dialog = w;
        InitDialog(*d);
        return TRUE;
    case WM_HELP:
        ShowHelpTopic(2200);
        return TRUE;
    case WM_CLOSE:
        EndDialog(w, 0);
        return TRUE;
    case WM_COMMAND: {
        if (!d || !d->dialog) return FALSE;
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case IDOK:
            StoreDialog(*d);
            EndDialog(w, 1);
            return TRUE;
        case IDCANCEL: EndDialog(w, 0); return TRUE;
        case IDC_PRINT_SETUP:
            // Setup ends the dialog like Cancel, storing nothing, and raises
            // gPrinterSetupRequested.
            gPrinterSetupRequested = 1;
            EndDialog(w, 0);
            return TRUE;
        case IDC_PRINT_HELP: ShowHelpTopic(2200); return TRUE;
        case IDC_PRINT_BROWSE: BrowseEpsFile(w); return TRUE;
        case IDC_PRINT_EPS:
            d->eps = IsDlgButtonChecked(w, id) == BST_CHECKED;
            UpdateEpsControls(*d);
            return TRUE;
        case IDC_PRINT_POST:
            d->postProcess = IsDlgButtonChecked(w, id) == BST_CHECKED;
            UpdateEpsControls(*d);
            return TRUE;
        case IDC_PRINT_POST_DELETE: d->postDelete = IsDlgButtonChecked(w, id) == BST_CHECKED; return TRUE;
        case IDC_PRINT_PRESERVE:
            d->preserve = IsDlgButtonChecked(w, id) == BST_CHECKED;
            if (d->preserve && d->mode <= 2) {
                HeightFollowsWidth(*d);
                FillMargins(*d, 0);
                RepaintPreview(*d);
            }
            return TRUE;
        case IDC_PRINT_INCLUDE: RepaintPreview(*d); return TRUE;
        case IDC_PRINT_MODE:
            if (code == CBN_SELCHANGE) {
                const int i = static_cast<int>(SendDlgItemMessageA(w, id, CB_GETCURSEL, 0, 0));
                // The combo index is looked up in gAvailableModes, since a missing mode 1 shifts
                // the entries.
                if (i >= 0 && i < gAvailableCount) ApplyMode(*d, gAvailableModes[i]);
            }
            return TRUE;
        case IDC_PRINT_UNIT:
            if (code == CBN_SELCHANGE) {
                d->unit = static_cast<int>(SendDlgItemMessageA(w, id, CB_GETCURSEL, 0, 0));
                // An index outside 0 to 4, CB_ERR included, falls back to printer pixels.
                if (d->unit < 0 || d->unit > 4) d->unit = 0;
                FillMargins(*d, 0);
            }
            return TRUE;
        case IDC_PRINT_FRAME:
            // The frame width decides whether PaintPreview outlines the print area.
            if (code == EN_CHANGE && !d->filling) RepaintPreview(*d);
            return TRUE;
        case IDC_PRINT_TOP:
        case IDC_PRINT_HEIGHT:
        case IDC_PRINT_LEFT:
        case IDC_PRINT_WIDTH:
            if (code == EN_CHANGE && !d->filling) OnMarginTyped(*d, id);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

// The print area in preview pixels.
RECT PreviewArea(const PrintDialogState &d) {
    const PrintSettings &p = gPrintSettings;
    const RECT &r = d.paper;
    const int pw = r.right - r.left, ph = r.bottom - r.top;
    // A page total of 0 or less counts as 1 so the scaling never divides by zero.
    const int tx = p.totalX > 0 ? p.totalX : 1, ty = p.totalY > 0 ? p.totalY : 1;
    // E.g. paper 200 wide, totalX 4000, left 400, width 2000 gives 20 to 120 from paper.left.
    RECT a = {r.left + EpsMulDiv(d.left, pw, tx), r.top + EpsMulDiv(d.top, ph, ty),
              r.left + EpsMulDiv(d.left + d.width, pw, tx), r.top + EpsMulDiv(d.top + d.height, ph, ty)};
    return a;
}

void PaintPreview(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (PrintDialogState *d = gDialog) {
        const RECT &paper = d->paper;
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        Rectangle(dc, paper.left, paper.top, paper.right, paper.bottom);
        // The clip inside the paper's border keeps a print area dragged past the paper from
        // drawing over its edge.
        HRGN clip = CreateRectRgn(paper.left + 1, paper.top + 1, paper.right - 1, paper.bottom - 1);
        SelectClipRgn(dc, clip);
        DeleteObject(clip);
        const RECT a = PreviewArea(*d);
        const bool frame = ReadInt(d->dialog, IDC_PRINT_FRAME) != 0;
        SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
        SelectObject(dc, GetStockObject(frame ? BLACK_PEN : NULL_PEN));
        // With the null pen Rectangle leaves out the right and bottom edge, so one pixel is added
        // to fill the same area.
        Rectangle(dc, a.left, a.top, a.right + (frame ? 0 : 1), a.bottom + (frame ? 0 : 1));
        SelectObject(dc, GetStockObject(BLACK_PEN));
        if (IsDlgButtonChecked(d->dialog, IDC_PRINT_INCLUDE) == BST_CHECKED) {
            const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
            MoveToEx(dc, a.left, cy, nullptr);
            LineTo(dc, a.right, cy);
            MoveToEx(dc, cx, a.top, nullptr);
            LineTo(dc, cx, a.bottom);
        }
        // Any selection after the first entry of the mode list also draws an ellipse in the area.
        if (SendDlgItemMessageA(d->dialog, IDC_PRINT_MODE, CB_GETCURSEL, 0, 0) > 0) {
            SelectObject(dc, GetStockObject(NULL_BRUSH));
            Ellipse(dc, a.left, a.top, a.right, a.bottom);
        }
        SelectClipRgn(dc, nullptr);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
    }
    EndPaint(window, &ps);
}

void DragPreview(HWND window, PrintDialogState &d, POINT at, WPARAM keys) {
    const PrintSettings &p = gPrintSettings;
    const int pw = std::max<int>(1, d.paper.right - d.paper.left), ph = std::max<int>(1, d.paper.bottom - d.paper.top);
    // The mouse step becomes printer pixels, e.g. 3 preview pixels on a paper 200 wide with totalX
    // 4000 gives 60.
    const int dx = EpsMulDiv(at.x - d.last.x, p.totalX, pw), dy = EpsMulDiv(at.y - d.last.y, p.totalY, ph);
    const RECT before = PreviewArea(d);
    // The bitmap modes keep their size: Shift or Ctrl there only moves, so
    // that letting go of Shift in mid-drag does not jump.
    if ((keys & (MK_SHIFT | MK_CONTROL)) && d.mode <= 2) {
        const int cx = (before.left + before.right) / 2, cy = (before.top + before.bottom) / 2;
        // Shift or Ctrl resizes from the half the pointer is in: left of the centre the left edge
        // moves and the right edge stays, right of it the right edge moves.
        if (at.x < cx) {
            d.left += dx;
            d.width -= dx;
        } else {
            d.width += dx;
        }
        if (at.y < cy) {
            d.top += dy;
            d.height -= dy;
        } else {
            d.height += dy;
        }
        if (d.preserve) {
            // With proportions kept, a horizontal step drives the height; otherwise the width
            // follows the vertical step.
            if (dx) HeightFollowsWidth(d);
            else WidthFollowsHeight(d);
        }
    } else {
        d.left += dx;
        d.top += dy;
    }
    // What the conversion rounded away stays for the next move.
    d.last.x += EpsMulDiv(dx, pw, p.totalX > 0 ? p.totalX : 1);
    d.last.y += EpsMulDiv(dy, ph, p.totalY > 0 ? p.totalY : 1);
    FillMargins(d, 0);
    const RECT after = PreviewArea(d);
    RECT both;
    UnionRect(&both, &before, &after);
    // Two pixels of margin cover the outline pen and the extra pixel of an unframed area.
    InflateRect(&both, 2, 2);
    InvalidateRect(window, &both, TRUE);
    // Painting at once keeps the preview in step with the pointer instead of waiting for the
    // queue.
    UpdateWindow(window);
}

LRESULT CALLBACK PagePreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PrintDialogState *d = gDialog;
    switch (message) {
    case WM_CREATE:
        if (d) {
            RECT r;
            GetClientRect(window, &r);
            // A landscape page trims top and bottom equally, otherwise the sides; e.g. a 200 by
            // 200 control and page 2970 by 2100 gives a cut of 200·870/5940, about 29, each side.
            const int pw = gPageWidthMm10 > 0 ? gPageWidthMm10 : 1, ph = gPageHeightMm10 > 0 ? gPageHeightMm10 : 1;
            const int cw = r.right, ch = r.bottom;
            if (pw > ph) {
                const int cut = EpsMulDiv(ch, pw - ph, 2 * pw);
                r.top += cut;
                r.bottom -= cut;
            } else {
                const int cut = EpsMulDiv(cw, ph - pw, 2 * ph);
                r.left += cut;
                r.right -= cut;
            }
            d->paper = r;
        }
        return 0;
    case WM_PAINT: PaintPreview(window); return 0;
    case WM_LBUTTONDOWN:
        if (d) {
            const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            const RECT a = PreviewArea(*d);
            // Only a press on the print area starts a drag; the capture keeps mouse messages
            // coming when the pointer leaves the control.
            if (PtInRect(&a, at)) {
                SetCapture(window);
                d->dragging = true;
                d->last = at;
            }
        }
        return 0;
    case WM_MOUSEMOVE:
        // The button is checked too, so a drag whose release was missed stops moving.
        if (d && d->dragging && (wParam & MK_LBUTTON)) {
            const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            DragPreview(window, *d, at, wParam);
        }
        return 0;
    case WM_LBUTTONUP:
        if (d && d->dragging) {
            d->dragging = false;
            ReleaseCapture();
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int RunPrintDialog(HWND owner) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA c = {};
    // The class is registered on the first run; later runs find it with GetClassInfoA.
    if (!GetClassInfoA(instance, kPageClass, &c)) {
        c.lpfnWndProc = PagePreviewWndProc;
        c.hInstance = instance;
        c.hCursor = LoadCursor(nullptr, IDC_ARROW);
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        c.lpszClassName = kPageClass;
        RegisterClassA(&c);
    }
    if (gAvailableCount == 0) BuildAvailableModes();
    PrintDialogState state = {};
    // The previous gDialog is put back afterwards, so the pointer is set only while this dialog
    // runs.
    PrintDialogState *outer = gDialog;
    gDialog = &state;
    const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PRINT), owner, PrintDlgProc, 0);
    gDialog = outer;
    // True only for OK, which ends with 1; Cancel, close and Setup give 0, and a failed
    // DialogBoxParamA gives -1.
    return result == 1;
}

