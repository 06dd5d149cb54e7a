// The initial-value and parameter browsers.
#include "browsers_win32.h"
#include "transparency_win32.h"

#include <cstdio>
#include <string>

#include "described_dialog.h"
#include "modal_dialogs.h"
#include "graph_elements.h"
#include "messages.h"
#include "resource_ids.h"
#include "settings.h"
#include "settings_files.h"
#include "string_ids.h"
#include "problem_settings.h"
#include "ui_lock.h"
#include "window_helpers.h"
#include "workspace.h"

// Settings keys indexed by browser: 0 is the initial-value browser and 1 the parameter browser.
// PlaceBrowser reads them from the options section of the user settings, and SavePlace writes them
// there.
const char *const kBrowserXKeys[2] = {"Browser0 X position", "BrowserP X position"};
const char *const kBrowserYKeys[2] = {"Browser0 Y position", "BrowserP Y position"};

namespace {

// The name and value ids of these rows must be consecutive from IDC_BROWSER_NAME_FIRST and
// IDC_BROWSER_VALUE_FIRST. DoubleCellOf, HelpControlOf and the fill loops compute ids by adding
// the row number.
constexpr int kStateRows = 21;      // 900: the initial time and 20 state entries
constexpr int kParameterRows = 20;  // 901
// Indexed by the browser index, for the Help button.
constexpr int kHelpTopics[2] = {2900, 2901};

// Height of one row in pixels, measured once from the first two rows.
int gRowHeight;
// Set while the program writes a field: its change notification is ours.
int gUpdating;

// WM_INITDIALOG stores the browser index here: 0 for initial values, 1 for parameters. Filling,
// help and placement all branch on it.
int IndexOf(HWND dialog) { return static_cast<int>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// The column table is trusted only when its size matches the dimension. For example, gDimension 3
// needs exactly 15 columns; any other count makes every name fall back.
bool ColumnsReady() { return gColumnTable && gColumnCount == 2 * static_cast<int>(gDimension) + 9; }

// Never null, so the snprintf and SetDlgItemTextA callers need no check.
const char *ColumnName(int column) {
    return ColumnsReady() && gColumnTable[column].name ? gColumnTable[column].name : "";
}

// Gives the control's rectangle in the dialog's client coordinates; the two RECT corners are
// mapped as two points. For a missing control it returns all zeros, so callers then see a top of
// 0.
RECT ClientRectOf(HWND dialog, int id) {
    RECT r = {};
    if (HWND w = GetDlgItem(dialog, id)) {
        GetWindowRect(w, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
    }
    return r;
}

// Only the top changes; the control keeps its left edge and size.
void MoveControlTo(HWND dialog, int id, int top) {
    HWND w = GetDlgItem(dialog, id);
    if (!w) return;
    const RECT r = ClientRectOf(dialog, id);
    SetWindowPos(w, nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The field keeps what it shows when that reads the same (the user may be
// typing in it); otherwise it takes text.
void SetField(HWND dialog, int id, const char *text) {
    // Compared without case and only up to 127 characters. The gUpdating count makes ValuesDlgProc
    // ignore the EN_CHANGE that SetDlgItemTextA raises, so a value the program writes is not
    // parsed back as a user edit.
    char now[128] = {};
    GetDlgItemTextA(dialog, id, now, sizeof now);
    if (lstrcmpiA(now, text) == 0) return;
    ++gUpdating;
    SetDlgItemTextA(dialog, id, text);
    --gUpdating;
}

void SetDoubleField(HWND dialog, int id, double v) {
    char text[48];
    // Fifteen significant digits, trailing zeros dropped: 0.1 shows as "0.1" and 2.5e-20 as
    // "2.5e-20".
    std::snprintf(text, sizeof text, "%.15lg", v);
    SetField(dialog, id, text);
}

void SetIntField(HWND dialog, int id, int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    SetField(dialog, id, text);
}

void ShowRow(HWND dialog, int nameId, int valueId, bool show) {
    // SW_SHOWNA shows a row without activating it, so refilling a browser does not pull the focus.
    ShowWindow(GetDlgItem(dialog, nameId), show ? SW_SHOWNA : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, valueId), show ? SW_SHOWNA : SW_HIDE);
}

// Client height ending 2 (h + h/4) below the top of the last row.
void FitHeight(HWND dialog, int lastRowTop) {
    // frame is the height of the caption and borders (the client top is 0). With a row height of
    // 20 (h/4 = 5) and a last row top of 400, the client becomes 450 high.
    const int h = gRowHeight;
    RECT window, client;
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    const int frame = (window.bottom - window.top) - client.bottom;
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, lastRowTop + 2 * (h + h / 4) + frame,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int StateRowCount() {
    // The initial values hold gDimension + 2 entries, shown up to the 20 state rows. gDimension 5
    // gives 7 rows, and 30 gives 20. The count is 0 when there are no initial values.
    const int n = static_cast<int>(gDimension) + 2;
    return gInitialValues ? (n < kStateRows - 1 ? n : kStateRows - 1) : 0;
}

int ParameterRowCount() {
    // 0 without a parameter array, else at most 20.
    const int n = gParameters ? gParameterCount : 0;
    return n < kParameterRows ? n : kParameterRows;
}

void FillInitialNames(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_BROWSER_NAME_FIRST, ColumnName(kColumnInitialTime));
    const int rows = StateRowCount();
    const int n = static_cast<int>(gDimension);
    // Row 0 is the initial time, named above. Rows past the count are hidden but keep their old
    // text.
    for (int i = 1; i < kStateRows; ++i) {
        const bool shown = i <= rows;
        if (shown) {
            char name[160];
            // A state entry's own name sits past the fixed columns and the gDimension columns
            // before it. With gDimension 3, row 1 reads column kFixedColumnCount + 3.
            const char *own = ColumnsReady() ? gColumnTable[kFixedColumnCount + n + i - 1].name : nullptr;
            if (own && *own) std::snprintf(name, sizeof name, "%.127s", own);
            else
                std::snprintf(name, sizeof name, "%.100s[%d]", ColumnName(kColumnInitial),
                              i - 1 + (ColumnsReady() ? gColumnTable[kColumnInitial].low : 0));
            SetDlgItemTextA(dialog, IDC_BROWSER_NAME_FIRST + i, name);
        }
        ShowRow(dialog, IDC_BROWSER_NAME_FIRST + i, IDC_BROWSER_VALUE_FIRST + i, shown);
    }
    const int h = gRowHeight;
    // With no state rows this is the initial-time row, so the Help button follows it.
    const int lastTop = ClientRectOf(dialog, IDC_BROWSER_VALUE_FIRST + rows).top;
    MoveControlTo(dialog, IDHELP, lastTop + h + h / 4);
    FitHeight(dialog, lastTop);
}

void FillInitialValues(HWND dialog) {
    SetDoubleField(dialog, IDC_BROWSER_VALUE_FIRST, gInitialTime);
    // StateRowCount is 0 when gInitialValues is null, so only the initial time is written then.
    for (int i = 1; i <= StateRowCount(); ++i) SetDoubleField(dialog, IDC_BROWSER_VALUE_FIRST + i, gInitialValues[i - 1]);
}

void FillParameterNames(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_BROWSER_PX_NAME, ColumnName(kColumnFamilyX));
    SetDlgItemTextA(dialog, IDC_BROWSER_PY_NAME, ColumnName(kColumnFamilyY));
    const int rows = ParameterRowCount();
    // Hidden rows past the parameter count keep their old text. Rows without a name show "#" and
    // their 1-based number.
    for (int i = 0; i < kParameterRows; ++i) {
        const bool shown = i < rows;
        if (shown) {
            char name[160];
            const char *own = gParameters[i].name;
            if (own && *own) std::snprintf(name, sizeof name, "%.127s", own);
            else std::snprintf(name, sizeof name, "#%d", i + 1);
            SetDlgItemTextA(dialog, IDC_BROWSER_PARAM_NAME + i, name);
        }
        ShowRow(dialog, IDC_BROWSER_PARAM_NAME + i, IDC_BROWSER_PARAM_VALUE + i, shown);
    }
    // The phase-portrait rows follow the last parameter row.
    const int h = gRowHeight;
    const int first = ClientRectOf(dialog, IDC_BROWSER_PARAM_VALUE).top;
    // The x and y rows move up to sit just under the last shown parameter. With a first value top
    // of 40, h 20 and 3 parameters, x goes to 100 and y to 120.
    const int xTop = first + rows * h, yTop = xTop + h;
    // The label's vertical offset from its min field, as laid out in the template, is kept when
    // both move.
    const int nameOffset = ClientRectOf(dialog, IDC_BROWSER_PX_NAME).top - ClientRectOf(dialog, IDC_BROWSER_PX_MIN).top;
    for (int id : {IDC_BROWSER_PX_MIN, IDC_BROWSER_PX_MAX}) MoveControlTo(dialog, id, xTop);
    for (int id : {IDC_BROWSER_PY_MIN, IDC_BROWSER_PY_MAX}) MoveControlTo(dialog, id, yTop);
    MoveControlTo(dialog, IDC_BROWSER_PX_NAME, xTop + nameOffset);
    MoveControlTo(dialog, IDC_BROWSER_PY_NAME, yTop + nameOffset);
    MoveControlTo(dialog, IDHELP, yTop + h + h / 4);
    FitHeight(dialog, yTop);
}

void FillParameterValues(HWND dialog) {
    SetIntField(dialog, IDC_BROWSER_PX_MIN, gPhaseXMin);
    SetIntField(dialog, IDC_BROWSER_PX_MAX, gPhaseXMax);
    SetIntField(dialog, IDC_BROWSER_PY_MIN, gPhaseYMin);
    SetIntField(dialog, IDC_BROWSER_PY_MAX, gPhaseYMax);
    // The phase bounds are ints and go through SetIntField; parameter values use full double
    // precision.
    for (int i = 0; i < ParameterRowCount(); ++i) SetDoubleField(dialog, IDC_BROWSER_PARAM_VALUE + i, gParameters[i].value);
}

void FillNames(HWND dialog) {
    if (IndexOf(dialog) == 0) FillInitialNames(dialog);
    else FillParameterNames(dialog);
}

void FillValues(HWND dialog) {
    if (IndexOf(dialog) == 0) FillInitialValues(dialog);
    else FillParameterValues(dialog);
}

// The cell an edit of the browsers stands for; null when none.
double *DoubleCellOf(int id) {
    // Value row 0 stands for the initial time, not an entry of gInitialValues.
    if (id == IDC_BROWSER_VALUE_FIRST) return &gInitialTime;
    if (id > IDC_BROWSER_VALUE_FIRST && id < IDC_BROWSER_VALUE_FIRST + kStateRows) {
        const int k = id - IDC_BROWSER_VALUE_FIRST - 1;
        // The bound is gDimension + 2, the size StateRowCount shows; the id range above already
        // limits it to 20 entries.
        return gInitialValues && k < static_cast<int>(gDimension) + 2 ? &gInitialValues[k] : nullptr;
    }
    if (id >= IDC_BROWSER_PARAM_VALUE && id < IDC_BROWSER_PARAM_VALUE + kParameterRows) {
        const int k = id - IDC_BROWSER_PARAM_VALUE;
        // Null beyond gParameterCount, so a hidden row's field never reaches the array.
        return gParameters && k < gParameterCount ? &gParameters[k].value : nullptr;
    }
    return nullptr;
}

int *IntCellOf(int id) {
    // OnFieldEdited looks here first; these four fields hold ints, every other value field holds a
    // double.
    switch (id) {
    case IDC_BROWSER_PX_MIN: return &gPhaseXMin;
    case IDC_BROWSER_PX_MAX: return &gPhaseXMax;
    case IDC_BROWSER_PY_MIN: return &gPhaseYMin;
    case IDC_BROWSER_PY_MAX: return &gPhaseYMax;
    }
    return nullptr;
}

// A value typed by the user: taken when it reads as a number, else the
// stored value stays.
void OnFieldEdited(HWND dialog, int id) {
    char text[128] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    bool taken = false;
    if (int *cell = IntCellOf(id)) {
        int32_t v;
        if ((taken = ParseDialogInt(text, &v))) *cell = v;
    } else if (double *cell = DoubleCellOf(id)) {
        double v;
        // The graph cursor draws at the initial values between runs: a NaN
        // or an infinity there would fault.
        const bool initial = id < IDC_BROWSER_VALUE_FIRST + kStateRows;
        // The initial time and state rows must parse as finite. ParseDialogFiniteDouble counts as
        // success when it returns 0, while ParseDialogDouble counts as success when it returns
        // non-zero.
        if ((taken = initial ? ParseDialogFiniteDouble(text, &v) == 0 : ParseDialogDouble(text, &v))) *cell = v;
    }
    // On a failed parse the stored value, the compiled code and the changed flag all stay as they
    // were, and the field keeps the user's text.
    if (!taken) return;
    // Parameter values are compiled into the code.
    FreeElementCode();
    // The problem holds the value now: closing asks to save it.
    gProblemChanged = 1;
}

void PlaceBrowser(HWND dialog, int index) {
    RECT frame = {}, own;
    if (gFrameWindow) GetWindowRect(gFrameWindow, &frame);
    GetWindowRect(dialog, &own);
    const int width = own.right - own.left;
    // By default the browsers sit side by side, flush with the frame's right edge and top. With a
    // frame right of 1000 and a width of 200, browser 0 is at x 600 and browser 1 at 800. Saved
    // positions override this, with these values as the fallback.
    int x = frame.right - (2 - index) * width, y = frame.top;
    if (gSavePosition) {
        const char *section = LoadTextResource(IDS_SECTION_OPTIONS);
        x = ReadSettingInt(section, kBrowserXKeys[index], x, kSettingsUser);
        y = ReadSettingInt(section, kBrowserYKeys[index], y, kSettingsUser);
    }
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SavePlace(HWND dialog, int index) {
    RECT r;
    // Runs from WM_DESTROY and writes even when gSavePosition is off; PlaceBrowser only reads the
    // position back when it is on.
    if (!GetWindowRect(dialog, &r)) return;
    const char *section = LoadTextResource(IDS_SECTION_OPTIONS);
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(r.left));
    WriteSettingString(section, kBrowserXKeys[index], text, kSettingsUser);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(r.top));
    WriteSettingString(section, kBrowserYKeys[index], text, kSettingsUser);
}

// Help of a row: every row of a list answers as its first row.
int HelpControlOf(int id) {
    // State rows 2 to 20 answer as row 1, not as row 0, so the initial-time row keeps its own
    // help. Parameter rows answer as parameter row 0.
    if (id > IDC_BROWSER_NAME_FIRST && id < IDC_BROWSER_NAME_FIRST + kStateRows) return IDC_BROWSER_NAME_FIRST + 1;
    if (id > IDC_BROWSER_VALUE_FIRST && id < IDC_BROWSER_VALUE_FIRST + kStateRows) return IDC_BROWSER_VALUE_FIRST + 1;
    if (id > IDC_BROWSER_PARAM_NAME && id < IDC_BROWSER_PARAM_NAME + kParameterRows) return IDC_BROWSER_PARAM_NAME;
    if (id > IDC_BROWSER_PARAM_VALUE && id < IDC_BROWSER_PARAM_VALUE + kParameterRows) return IDC_BROWSER_PARAM_VALUE;
    return id;
}

}  // namespace

INT_PTR CALLBACK ValuesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // Any lParam other than 1 opens the initial-value layout.
        const int index = lParam == 1 ? 1 : 0;
        SetWindowLongPtrA(dialog, DWLP_USER, index);
        // Measured once, from whichever browser opens first, and then shared by both browsers.
        if (!gRowHeight) {
            const int first = index == 0 ? IDC_BROWSER_VALUE_FIRST : IDC_BROWSER_PARAM_VALUE;
            gRowHeight = ClientRectOf(dialog, first + 1).top - ClientRectOf(dialog, first).top;
        }
        PlaceBrowser(dialog, index);
        // Posted, so the rows are filled from the message queue after creation and placement.
        // RefreshBrowsers posts the same message to refill a browser.
        PostMessageA(dialog, WM_SHOWWINDOW, TRUE, 0);
        return TRUE;
    }
    case WM_DESTROY: {
        const int index = IndexOf(dialog);
        SavePlace(dialog, index);
        // The slot is cleared only while it still names this dialog.
        if (gBrowserDialogs[index] == dialog) gBrowserDialogs[index] = nullptr;
        return FALSE;
    }
    case WM_SHOWWINDOW:
        // Only showing refills; hiding leaves the fields as they are.
        if (wParam) {
            FillNames(dialog);
            FillValues(dialog);
        }
        return FALSE;
    case WM_ACTIVATE:
        // Each activation or deactivation rereads the values, so changes made elsewhere show up.
        // The fields the user is typing in stay put when they already read the same.
        SetInactiveTransparency(dialog, LOWORD(wParam) != WA_INACTIVE);
        FillValues(dialog);
        return FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        switch (id) {
        case IDOK:
            // Enter does not close the browser; it hands the focus back to the frame.
            if (gFrameWindow) SetFocus(gFrameWindow);
            return TRUE;
        // Cancel only hides, so ShowBrowser can show the same window again with its place.
        case IDCANCEL: ShowWindow(dialog, SW_HIDE); return TRUE;
        case IDHELP: ShowHelpTopic(kHelpTopics[IndexOf(dialog)]); return TRUE;
        }
        // Every other control's EN_CHANGE is taken as a user edit unless gUpdating marks it as the
        // program's own write.
        if (HIWORD(wParam) == EN_CHANGE && !gUpdating) OnFieldEdited(dialog, id);
        return TRUE;
    }
    case WM_HELP: {
        // A copy, so the control can be redirected to the first row of its list before the shared
        // help handler sees it.
        HELPINFO info = *reinterpret_cast<const HELPINFO *>(lParam);
        if (info.iContextType == HELPINFO_WINDOW)
            if (HWND first = GetDlgItem(dialog, HelpControlOf(info.iCtrlId))) {
                info.iCtrlId = GetDlgCtrlID(first);
                info.hItemHandle = first;
            }
        OnDialogHelp(dialog, &info);
        return TRUE;
    }
    case WM_CONTEXTMENU: {
        HWND control = reinterpret_cast<HWND>(wParam);
        // A right click on the dialog itself keeps the dialog; one on a row is redirected like
        // WM_HELP.
        if (control != dialog)
            if (HWND first = GetDlgItem(dialog, HelpControlOf(GetDlgCtrlID(control)))) control = first;
        // Cast to short so negative screen coordinates on a monitor left of or above the main one
        // stay negative.
        OnDialogContextMenu(dialog, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), control);
        return TRUE;
    }
    }
    return FALSE;
}

HWND ShowBrowser(int index) {
    // Returns null for any other index, or when the dialog cannot be created.
    if (index != 0 && index != 1) return nullptr;
    HWND &browser = gBrowserDialogs[index];
    if (!browser) {
        // Creates the dialog when none exists, brings a visible one forward, or shows a hidden one
        // again.
        browser = CreateModelessDialog(IDD_INITIAL_BROWSER + index, gFrameWindow, ValuesDlgProc, index);
        if (browser) ShowWindow(browser, SW_SHOW);
    } else if (IsWindowVisible(browser)) {
        SetActiveWindow(browser);
        SetFocus(browser);
    } else {
        ShowWindow(browser, SW_SHOW);
    }
    return browser;
}

void RefreshBrowsers() {
    for (HWND browser : gBrowserDialogs)
        if (browser) PostMessageA(browser, WM_SHOWWINDOW, TRUE, 0);
}

void UpdateInitialValueRows(int a, int b) {
    HWND dialog = gBrowserDialogs[0];
    if (!dialog) return;
    for (int row : {a, b}) {
        // a and b are browser rows: 0 is the initial time and k is entry k - 1. Rows outside 0 to
        // 20, or past the shown count, are skipped. Passing the same row twice changes nothing,
        // because SetField skips text that already matches.
        if (row < 0 || row >= kStateRows) continue;
        if (row == 0) SetDoubleField(dialog, IDC_BROWSER_VALUE_FIRST, gInitialTime);
        else if (row <= StateRowCount()) SetDoubleField(dialog, IDC_BROWSER_VALUE_FIRST + row, gInitialValues[row - 1]);
    }
}
