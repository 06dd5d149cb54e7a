// Print settings, the printer and its selection, the progress dialog and
// print errors, the print job.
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

PrintSettings gPrintSettings;
int gPrintSettingsOwn;
int gPageWidthMm10, gPageHeightMm10;
int gPrintAbort;
HWND gPrintingDialog;
int gPrintInProgress;
int gPrintWithoutDialog;
NamedPrinter gPrintWithoutDialogPrinter;
int gPrinterSetupRequested;

namespace {

bool EscapeScalingFactor(HDC dc, POINT *factor) {
    return ExtEscape(dc, GETSCALINGFACTOR, 0, nullptr, sizeof *factor, reinterpret_cast<LPSTR>(factor)) > 0;
}

}  // namespace

bool (*gQueryPrinterScaling)(HDC dc, POINT *factor) = EscapeScalingFactor;

HGLOBAL gDevNames, gDevMode;
char gDocumentTitle[255];
char gDeviceName[128], gPortName[128];
HDC gPrinter;

const char *PrintString(int id) { return LoadTextResource(id); }
const char *SettingOrEmpty(const char *s) { return s ? s : ""; }

namespace {

// ---- Settings

struct IntKey {
    int keyId;
    int32_t PrintSettings::*field;
    int def;
};
const IntKey kIntKeys[] = {
    {IDS_KEY_TOTAL_X, &PrintSettings::totalX, 0},       {IDS_KEY_TOTAL_Y, &PrintSettings::totalY, 0},
    {IDS_KEY_PRINT_LEFT, &PrintSettings::leftMargin, 0}, {IDS_KEY_PRINT_WIDTH, &PrintSettings::printWidth, 0},
    {IDS_KEY_PRINT_TOP, &PrintSettings::topMargin, 0},  {IDS_KEY_PRINT_HEIGHT, &PrintSettings::printHeight, 0},
    {IDS_KEY_PRINT_UNIT, &PrintSettings::unit, 0},      {IDS_KEY_PRINT_MODE, &PrintSettings::mode, 0},
    {IDS_KEY_PRINT_PIXELS, &PrintSettings::pixelsPerPoint, 10},
    {IDS_KEY_PRINT_LINE, &PrintSettings::basicWidth, 1}, {IDS_KEY_PRINT_FRAME, &PrintSettings::frameWidth, 0},
    {IDS_KEY_PRINT_EPS, &PrintSettings::eps, 0},         {IDS_KEY_PRINT_INVERT, &PrintSettings::invert, 0},
    {IDS_KEY_PRINT_INCLUDE, &PrintSettings::includeElements, 1},
    {IDS_KEY_PRINT_PRESERVE, &PrintSettings::preserveAspect, 1},
    {IDS_KEY_PRINT_ROTATE, &PrintSettings::rotate, 0},   {IDS_KEY_POST_PROCESS, &PrintSettings::postProcess, 0},
    {IDS_KEY_POST_DELETE, &PrintSettings::postDelete, 0},
};
struct StringKey {
    int keyId;
    char *PrintSettings::*field;
    int size;
};
const StringKey kStringKeys[] = {
    {IDS_KEY_PRINT_FILE, &PrintSettings::epsFile, 260},
    {IDS_KEY_POST_PROGRAM, &PrintSettings::postProgram, 260},
    {IDS_KEY_POST_PARAMETERS, &PrintSettings::postArguments, 520},
};

int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

char *Duplicate(const char *s) {
    const size_t n = std::strlen(s ? s : "") + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    if (copy) std::memcpy(copy, s ? s : "", n);
    return copy;
}

}  // namespace

void SetPrintString(char *PrintSettings::*field, PrintSettings &p, const char *value) {
    char *copy = Duplicate(value);
    if (!copy) return;  // the old text stays
    std::free(p.*field);
    p.*field = copy;
}

void ClampPrintSettings(PrintSettings &p) {
    if (p.pixelsPerPoint < 1) p.pixelsPerPoint = 1;
    if (p.basicWidth < 1) p.basicWidth = 1;
    if (p.unit < 0 || p.unit > 4) p.unit = 0;
    if (p.mode < 0 || p.mode > 5) p.mode = 0;
    // As a distance that is no number: a problem file keeps finite ones only.
    if (!std::isfinite(p.minDistance)) p.minDistance = 0;
}

// ---- Printer

void ReadDefaultPrinter(char *device, char *driver, char *port) {
    device[0] = driver[0] = port[0] = 0;
    char line[400];
    GetProfileStringA("windows", "device", "", line, sizeof line);
    char *p = line;
    auto piece = [&p](char *out, const char *stops) {
        size_t n = std::strcspn(p, stops);
        if (n > 127) n = 127;
        std::memcpy(out, p, n);
        out[n] = 0;
        p += std::strcspn(p, ",");
        if (*p == ',') ++p;
        while (*p == ' ') ++p;
    };
    piece(device, ",");
    piece(driver, ", ");
    piece(port, ", ");
}

void LoadPrintSettings() {
    GraphWindowState *g = gCurrentGraph;
    PrintSettings &p = gPrintSettings;
    gPrintSettingsOwn = g && g->print.ownSettings;
    if (gPrintSettingsOwn) {
        for (const IntKey &k : kIntKeys) p.*k.field = g->print.*k.field;
        p.minDistance = g->print.minDistance;
        for (const StringKey &k : kStringKeys) SetPrintString(k.field, p, g->print.*k.field);
    } else {
        const char *section = PrintString(IDS_SECTION_PRINTER);
        std::string sectionName = section;
        for (const IntKey &k : kIntKeys) {
            std::string key = PrintString(k.keyId);
            p.*k.field = ReadSettingInt(sectionName.c_str(), key.c_str(), k.def, 0);
        }
        char buffer[524];
        std::string key = PrintString(IDS_KEY_MIN_DISTANCE);
        ReadSettingString(sectionName.c_str(), key.c_str(), "0", buffer, sizeof buffer, 0);
        if (ParseDialogFiniteDouble(buffer, &p.minDistance)) p.minDistance = 0;
        for (const StringKey &k : kStringKeys) {
            key = PrintString(k.keyId);
            ReadSettingString(sectionName.c_str(), key.c_str(), "", buffer, k.size, 0);
            SetPrintString(k.field, p, buffer);
        }
    }
    p.ownSettings = gPrintSettingsOwn;
    ClampPrintSettings(p);
}

void StorePrintSettings() {
    PrintSettings &p = gPrintSettings;
    gProblemChanged = 1;
    if (GraphWindowState *g = gCurrentGraph) {
        for (const IntKey &k : kIntKeys) g->print.*k.field = p.*k.field;
        g->print.minDistance = p.minDistance;
        for (const StringKey &k : kStringKeys) SetPrintString(k.field, g->print, p.*k.field);
        g->print.ownSettings = 1;
    }
    const std::string section = PrintString(IDS_SECTION_PRINTER);
    char number[40];
    for (const IntKey &k : kIntKeys) {
        std::snprintf(number, sizeof number, "%d", static_cast<int>(p.*k.field));
        std::string key = PrintString(k.keyId);
        WriteSettingString(section.c_str(), key.c_str(), number, 0);
    }
    std::snprintf(number, sizeof number, "%.15lg", p.minDistance);
    std::string key = PrintString(IDS_KEY_MIN_DISTANCE);
    WriteSettingString(section.c_str(), key.c_str(), number, 0);
    for (const StringKey &k : kStringKeys) {
        key = PrintString(k.keyId);
        WriteSettingString(section.c_str(), key.c_str(), SettingOrEmpty(p.*k.field), 0);
    }
}

void ShowPrinterSetup(HWND owner) {
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.hDevMode = gDevMode;
    pd.hDevNames = gDevNames;
    pd.Flags = PD_PRINTSETUP;
    if (PrintDlgA(&pd)) {
        gDevMode = pd.hDevMode;
        gDevNames = pd.hDevNames;
    }
}

void FreePrinterSelection() {
    if (gDevMode) GlobalFree(gDevMode);
    if (gDevNames) GlobalFree(gDevNames);
    gDevMode = gDevNames = nullptr;
}

HDC OpenPrinterDC() {
    char device[128], driver[128], port[128];
    DEVMODEA *mode = nullptr;
    if (gDevNames) {
        const DEVNAMES *names = static_cast<const DEVNAMES *>(GlobalLock(gDevNames));
        const char *base = reinterpret_cast<const char *>(names);
        std::snprintf(driver, sizeof driver, "%s", base + names->wDriverOffset);
        std::snprintf(device, sizeof device, "%s", base + names->wDeviceOffset);
        std::snprintf(port, sizeof port, "%s", base + names->wOutputOffset);
        GlobalUnlock(gDevNames);
        if (gDevMode) mode = static_cast<DEVMODEA *>(GlobalLock(gDevMode));
    } else {
        ReadDefaultPrinter(device, driver, port);
    }
    HDC dc = device[0] ? CreateDCA(driver, device, nullptr, mode) : nullptr;
    if (mode) GlobalUnlock(gDevMode);
    if (!dc) return nullptr;
    std::snprintf(gDeviceName, sizeof gDeviceName, "%s", device);
    std::snprintf(gPortName, sizeof gPortName, "%s", port);
    PrintSettings &p = gPrintSettings;
    const int totalX = GetDeviceCaps(dc, HORZRES), totalY = GetDeviceCaps(dc, VERTRES);
    if (p.totalX > 0 && p.totalY > 0) {
        // Another resolution keeps the area at its place on the page.
        p.leftMargin = EpsMulDiv(p.leftMargin, totalX, p.totalX);
        p.printWidth = EpsMulDiv(p.printWidth, totalX, p.totalX);
        p.topMargin = EpsMulDiv(p.topMargin, totalY, p.totalY);
        p.printHeight = EpsMulDiv(p.printHeight, totalY, p.totalY);
    } else {
        p.leftMargin = Round(totalX / 9.0);
        p.printWidth = Round(7.0 * totalX / 9.0);
        p.topMargin = Round(totalY / 9.0);
        p.printHeight = Round(7.0 * totalY / 9.0);
    }
    p.totalX = totalX;
    p.totalY = totalY;
    gPageWidthMm10 = GetDeviceCaps(dc, HORZSIZE) * 10;
    gPageHeightMm10 = GetDeviceCaps(dc, VERTSIZE) * 10;
    return dc;
}

// ---- Progress and errors

namespace {

INT_PTR CALLBACK PrintingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        CenterDialogInFrame(dialog);
        SetDlgItemTextA(dialog, IDC_PRINTING_TITLE, reinterpret_cast<const char *>(lParam));
        EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_GRAYED);
        return TRUE;
    }
    case WM_HELP:
        OnDialogHelp(dialog, reinterpret_cast<HELPINFO *>(lParam));
        return TRUE;
    case WM_CONTEXTMENU:
        OnDialogContextMenu(dialog, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                            reinterpret_cast<HWND>(wParam));
        return TRUE;
    case WM_COMMAND:
        gPrintAbort = 1;
        if (gFrameWindow) EnableWindow(gFrameWindow, TRUE);
        if (HWND owner = GetWindow(dialog, GW_OWNER)) EnableWindow(owner, TRUE);
        DestroyWindow(dialog);
        gPrintingDialog = nullptr;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

HWND OpenPrintingDialog(HWND owner, const char *title) {
    gPrintingDialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PRINTING), owner,
                                         PrintingDlgProc, reinterpret_cast<LPARAM>(title));
    return gPrintingDialog;
}

void ClosePrintingDialog(HWND owner) {
    if (gPrintAbort || !gPrintingDialog) return;
    if (owner) EnableWindow(owner, TRUE);
    DestroyWindow(gPrintingDialog);
    gPrintingDialog = nullptr;
}

BOOL CALLBACK PrintAbortProc(HDC, int) {
    GraphWindowState *graph = gCurrentGraph;
    TextWindowState *text = gCurrentText;
    MSG msg;
    while (!gPrintAbort && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        const bool own = gPrintingDialog && (msg.hwnd == gPrintingDialog || IsChild(gPrintingDialog, msg.hwnd));
        // Paints and commands of other windows wait for the end of printing.
        if (!own && (msg.message == WM_PAINT || msg.message == WM_COMMAND)) break;
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        if (gPrintingDialog && IsDialogMessageA(gPrintingDialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    gCurrentGraph = graph;
    gCurrentText = text;
    return !gPrintAbort;
}

void ShowPrintError(int code) {
    if (!(code & 0x4000)) return;
    int id = IDS_PRINT_GENERAL_ERROR;
    switch (static_cast<short>(code)) {
    case SP_OUTOFDISK: id = IDS_PRINT_DISK_SPACE; break;
    case SP_OUTOFMEMORY: id = IDS_PRINT_MEMORY; break;
    case SP_ERROR: id = IDS_COULD_NOT_PRINT; break;
    case SP_APPABORT:
    case SP_USERABORT: id = IDS_PRINT_CANCELED; break;
    }
    ShowErrorBox(id);
}

bool StartPrintJob(HWND owner, HDC dc) {
    if (owner) EnableWindow(owner, FALSE);
    SetAbortProc(dc, PrintAbortProc);
    DOCINFOA doc = {sizeof doc, gDocumentTitle, nullptr, nullptr, 0};
    const int result = StartDocA(dc, &doc);
    if (result > 0) return true;
    ShowPrintError(result ? result : SP_ERROR);
    return false;
}

void EndPrintJob(HWND owner, HDC dc) {
    const int result = gPrintAbort ? SP_APPABORT : EndPage(dc);
    if (result < 0) {
        AbortDoc(dc);
        if (!gPrintAbort) ShowPrintError(result);
    } else {
        EndDoc(dc);
    }
    ClosePrintingDialog(owner);
}
