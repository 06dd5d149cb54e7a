// The text of text windows and editors on the printer.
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

// ---- Text

namespace {

struct TextLine {
    std::string text;
};

// The lines of the control in the range: all, or the selection.
std::vector<std::string> ControlLines(HWND control, bool selection) {
    std::vector<std::string> lines;
    const int count = static_cast<int>(SendMessageA(control, EM_GETLINECOUNT, 0, 0));
    // By default every line is taken whole; an endColumn of -1 means the last line is not cut.
    int first = 0, last = count - 1, startColumn = 0, endColumn = -1;
    if (selection) {
        DWORD start = 0, end = 0;
        SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        first = static_cast<int>(SendMessageA(control, EM_LINEFROMCHAR, start, 0));
        last = static_cast<int>(SendMessageA(control, EM_LINEFROMCHAR, end, 0));
        startColumn = static_cast<int>(start - SendMessageA(control, EM_LINEINDEX, first, 0));
        endColumn = static_cast<int>(end - SendMessageA(control, EM_LINEINDEX, last, 0));
        // A selection that ends at the start of a line leaves that line out.
        if (endColumn == 0 && last > first) {
            --last;
            endColumn = -1;
        }
    }
    constexpr int kLineMax = 20480;
    std::vector<char> buffer(kLineMax + 1);
    for (int i = first; i <= last; ++i) {
        *reinterpret_cast<WORD *>(buffer.data()) = kLineMax;
        // EM_GETLINE reads the buffer's size from its first WORD, set just above, and returns the
        // character count without a terminating null, so n alone gives the length; a longer line
        // comes back cut at kLineMax characters.
        int n = static_cast<int>(SendMessageA(control, EM_GETLINE, i, reinterpret_cast<LPARAM>(buffer.data())));
        if (n < 0) n = 0;
        std::string line(buffer.data(), n);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The end is cut before the start is erased because endColumn counts from the line's
        // start. When the selection lies within one line, erasing first would shift that column.
        if (i == last && endColumn >= 0 && static_cast<size_t>(endColumn) < line.size()) line.resize(endColumn);
        if (i == first && startColumn > 0) line.erase(0, std::min<size_t>(startColumn, line.size()));
        lines.push_back(line);
    }
    return lines;
}

// Rows a line takes when it is broken every `columns` characters; an empty line still takes one
// row. For example, 25 characters in 10 columns give 3 rows.
int LineRows(const std::string &line, int columns) {
    const int n = static_cast<int>(line.size());
    return n <= columns ? 1 : (n + columns - 1) / columns;
}

// Margins are 7 character widths on each side. The stamp sits at the left and "page of pages" at
// the right on row 3, the title is centred on row 4, and a rule is drawn on row 5.
void PrintHeader(HDC dc, int cw, int lh, int pageWidth, const char *stamp, int page, int pages, const char *title) {
    const int left = 7 * cw, right = pageWidth - 7 * cw;
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutA(dc, left, 3 * lh, stamp, static_cast<int>(std::strlen(stamp)));
    char number[40];
    std::snprintf(number, sizeof number, "%d of %d", page, pages);
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    TextOutA(dc, right, 3 * lh, number, static_cast<int>(std::strlen(number)));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    TextOutA(dc, (left + right) / 2, 4 * lh, title, static_cast<int>(std::strlen(title)));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    MoveToEx(dc, left, 5 * lh, nullptr);
    LineTo(dc, right, 5 * lh);
}

// All rows are counted before anything is printed, so that every page header can show the total
// page count.
void PrintTextPages(HDC dc, HWND control, bool selection) {
    LOGFONTA font = {};
    // A negative height asks for a 10-point character height in device pixels; at 600 dpi this
    // gives -83.
    font.lfHeight = -MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = FW_NORMAL;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    HFONT handle = CreateFontIndirectA(&font);
    HGDIOBJ oldFont = SelectObject(dc, handle);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    const int lh = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    const int cw = std::max<int>(1, tm.tmAveCharWidth);
    const int pageWidth = GetDeviceCaps(dc, HORZRES), pageHeight = GetDeviceCaps(dc, VERTRES);
    // Each page loses 9 lines, 7 of them above the text for the header. For example, 6600 pixels
    // at 100 per line give 57 rows.
    const int rows = std::max(1, pageHeight / lh - 9);
    const int columns = std::max(1, (pageWidth - 14 * cw) / cw);
    const std::vector<std::string> lines = ControlLines(control, selection);
    int total = 0;
    for (const std::string &l : lines) total += LineRows(l, columns);
    // There is at least one page, so text that yields no rows still prints a header.
    const int pages = std::max(1, (total + rows - 1) / rows);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%d-%02d-%02dT%02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    int page = 1, row = 0;
    PrintHeader(dc, cw, lh, pageWidth, stamp, page, pages, gDocumentTitle);
    for (const std::string &l : lines) {
        if (gPrintAbort) break;
        const int n = LineRows(l, columns);
        bool stop = false;
        for (int k = 0; k < n; ++k) {
            // A failed EndPage or an abort stops the whole print. The font is selected again on
            // the new page in case StartPage reset the device context.
            if (row == rows) {
                if (EndPage(dc) <= 0 || gPrintAbort) {
                    stop = true;
                    break;
                }
                StartPage(dc);
                SelectObject(dc, handle);
                row = 0;
                PrintHeader(dc, cw, lh, pageWidth, stamp, ++page, pages, gDocumentTitle);
            }
            const size_t from = static_cast<size_t>(k) * columns;
            const std::string piece = l.substr(from, columns);
            // Text starts on row 7, below the header's rule.
            const int y = (row + 7) * lh;
            // Continuation pieces of a broken line are marked with "+" in the left margin.
            if (k > 0) TextOutA(dc, 5 * cw, y, "+", 1);
            TextOutA(dc, 7 * cw, y, piece.c_str(), static_cast<int>(piece.size()));
            ++row;
        }
        if (stop) break;
    }
    // The old font goes back into the DC before this one is deleted.
    SelectObject(dc, oldFont);
    DeleteObject(handle);
}

bool HasText(HWND control) {
    return SendMessageA(control, EM_GETLINECOUNT, 0, 0) > 0 && GetWindowTextLengthA(control) > 0;
}

}  // namespace

// The title is kept in gDocumentTitle for the page headers and the printing dialog. The current
// selection decides whether the print dialog offers "Selection".
void PrintEditText(HWND owner, HWND control, const char *title) {
    std::snprintf(gDocumentTitle, sizeof gDocumentTitle, "%s", title ? title : "");
    DWORD start = 0, end = 0;
    SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.hDevMode = gDevMode;
    pd.hDevNames = gDevNames;
    // With nothing selected, the dialog's Selection choice is disabled.
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | (start != end ? 0 : PD_NOSELECTION);
    if (gPrintWithoutDialog) {
        // The printer "/pt" named, else the default one as the system's
        // profile names it.
        const NamedPrinter &named = gPrintWithoutDialogPrinter;
        if (named.device && *named.device) {
            pd.hDC = CreateDCA(named.driver, named.device, named.port, nullptr);
        } else {
            char device[128], driver[128], port[128];
            ReadDefaultPrinter(device, driver, port);
            pd.hDC = device[0] ? CreateDCA(driver, device, nullptr, nullptr) : nullptr;
        }
        // Printing without the dialog always prints the whole text.
        pd.Flags &= ~PD_SELECTION;
    } else if (!PrintDlgA(&pd)) {
        if (CommDlgExtendedError()) ShowErrorBox(IDS_INVALID_PRINTER);
        return;
    }
    // The printer setup the user chose in the dialog is kept for the next print.
    if (!gPrintWithoutDialog) {
        gDevMode = pd.hDevMode;
        gDevNames = pd.hDevNames;
    }
    HDC dc = pd.hDC;
    if (!dc) {
        ShowErrorBox(IDS_INVALID_PRINTER);
        return;
    }
    // The abort flag is cleared before the printing dialog opens, since it is checked between
    // pages.
    gPrintAbort = 0;
    if (!OpenPrintingDialog(owner, gDocumentTitle)) {
        ShowErrorBox(IDS_CANNOT_PRINT);
        DeleteDC(dc);
        return;
    }
    // Only the first page is started here; PrintTextPages starts every later one.
    if (StartPrintJob(owner, dc)) {
        StartPage(dc);
        PrintTextPages(dc, control, (pd.Flags & PD_SELECTION) != 0);
        EndPrintJob(owner, dc);
    } else {
        ClosePrintingDialog(owner);
    }
    // The owner is enabled again on both paths, whether or not the job started.
    if (owner) EnableWindow(owner, TRUE);
    DeleteDC(dc);
}

// The caption gives the title, cut to 79 characters. Focus returns to the active child even after
// the error box.
void PrintTextWindow(HWND owner, HWND textWindow, HWND control) {
    if (!control || !HasText(control)) {
        ShowErrorBox(IDS_NO_LINE_TO_PRINT);
    } else {
        char title[80];
        GetWindowTextA(textWindow, title, sizeof title);
        PrintEditText(owner, control, title);
    }
    FocusActiveChild();
}

// The editor's parent both owns the print and gives its title, and focus goes back to the control
// afterwards.
void PrintEditControl(HWND control) {
    if (!control || !HasText(control)) {
        ShowErrorBox(IDS_NO_LINE_TO_PRINT);
        return;
    }
    char title[255];
    GetWindowTextA(GetParent(control), title, sizeof title);
    PrintEditText(GetParent(control), control, title);
    SetFocus(control);
}
