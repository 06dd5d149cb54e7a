// What the printing units share among themselves: the printer selection and
// context, the progress dialog's end, the print job, the print modes.
#pragma once
#include <windows.h>

#include "printing_win32.h"
#include "resource_ids.h"
#include "string_ids.h"

extern HGLOBAL gDevNames, gDevMode;  // the kept selection; null: the default printer
extern char gDocumentTitle[255];
extern char gDeviceName[128], gPortName[128];
extern HDC gPrinter;

const char *PrintString(int id);
// A text setting, empty when unset.
const char *SettingOrEmpty(const char *s);
// A text setting of p takes a copy of value (the old text stays when
// memory is short); the numbers are brought into their ranges.
void SetPrintString(char *PrintSettings::*field, PrintSettings &p, const char *value);
void ClampPrintSettings(PrintSettings &p);
// The default printer from the system's settings (device, driver, port,
// each 128 bytes).
void ReadDefaultPrinter(char *device, char *driver, char *port);
// Unless the user cancelled (the dialog has then gone), enables the owner
// and closes the progress dialog.
void ClosePrintingDialog(HWND owner);
// Starts the document on the printer with the abort procedure, the owner
// disabled meanwhile; false (reported) when the spooler refuses.
bool StartPrintJob(HWND owner, HDC dc);
// Ends the page and the document (a cancel or a spooler error abandons it)
// and closes the progress dialog.
void EndPrintJob(HWND owner, HDC dc);

// Print modes: nothing (vectors), metafile, bitmap, bitmap x1, x2, x4.
constexpr int kModeNames[6] = {IDS_PRINT_MODE_NOTHING, IDS_PRINT_MODE_METAFILE, IDS_PRINT_MODE_BITMAP,
                               IDS_PRINT_MODE_BITMAP_1, IDS_PRINT_MODE_BITMAP_2, IDS_PRINT_MODE_BITMAP_4};
constexpr int kUnitNames[5] = {IDS_PRINT_UNIT_PIXEL, IDS_PRINT_UNIT_MM, IDS_PRINT_UNIT_INCH,
                               IDS_PRINT_UNIT_POINT_10, IDS_PRINT_UNIT_POINT};
constexpr int kModeFactor[6] = {0, 0, 0, 1, 2, 4};
// The modes the current window offers, in table order; rebuilt from the
// current graph window, which falls back to mode 0 when its own is not
// among them.
extern int gAvailableModes[6], gAvailableCount;
void BuildAvailableModes();
