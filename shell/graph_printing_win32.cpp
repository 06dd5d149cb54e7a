// Graph windows on the printer (vectors, bitmaps) and as EPS files, with
// the post program.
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

// ---- Graph printing

namespace {



// "Basic width" of the vector print in progress: every recorded pen width
// is multiplied by it.
int gVectorLine = 1;

// The state of the current graph turned into a drawing onto the printer at
// (left, top) with the given size; the caller restores it.
void BeginPrinterDrawing(HDC dc, int left, int top, int width, int height) {
    GraphWindowState *g = gCurrentGraph;
    const PrintSettings &p = gPrintSettings;
    g->bitmapMode = 0;
    g->memoryDc = 0;
    g->savedDcBitmap = 0;
    g->aspectMode = 0;
    g->fixedWidth = g->fixedHeight = 0;
    g->capture = 0;
    g->plotter.recording = 0;
    g->plotter.width = p.basicWidth;
    g->penWidth = -1;
    const int clientWidth = g->clientMaxX + 1;
    if (clientWidth > 0) {
        g->cellLength = EpsMulDiv(g->cellLength, width, clientWidth);
        g->markLength = EpsMulDiv(g->markLength, width, clientWidth);
    }
    SetViewportOrigin(dc, left, top);
    gDrawDc = FromHdc(dc);
    gPrinterDc = gDrawDc;
    SetClientExtent(width - 1, height - 1);
    UpdateGraphMapping();
}

void EndPrinterDrawing(HDC dc, const GraphWindowState &saved) {
    ReleasePens();
    SetViewportOrigin(dc, 0, 0);
    std::memcpy(gCurrentGraph, &saved, sizeof saved);
    gPrinterDc = 0;
}

// A recorded pen on paper: its width times "Basic width", and a hairline
// recorded at width 0 prints as one basic width, so that curves drawn thin
// on the screen keep their weight against the axes.
void SelectPrintedPen(int32_t color, int32_t width) {
    const int32_t printed = width > 0 ? width * gVectorLine : gVectorLine;
    if (const GraphSurface *surface = gDrawDc ? InstalledGraphSurface() : nullptr)
        surface->selectSolidPen(gDrawDc, color, printed);
    gCurrentGraph->penColor = color;
    gCurrentGraph->penWidth = width;
    PlotterSetLineType(width < 0 ? -width : width);
}

struct VectorWalk {
    GraphWindowState *g;
    bool noPointYet;
};

int PrintVectorRecord(const DisplayRecord &r, void *context) {
    VectorWalk *walk = static_cast<VectorWalk *>(context);
    switch (r.opcode) {
    case kDisplayPoint:
        PlotPoint(r.x, r.y);
        walk->noPointYet = false;
        break;
    case kDisplayLine:
        // The ring may have dropped the point this line started from.
        if (walk->noPointYet)
            PlotPoint(r.x, r.y);
        else
            PlotLineTo(r.x, r.y);
        walk->noPointYet = false;
        break;
    case kDisplayPen:
        SelectPrintedPen(r.color, r.width);
        break;
    }
    const int stop = !PrintAbortProc(gPrinter, 0);
    // Whatever the dispatched messages made current, the walk goes on here.
    gCurrentGraph = walk->g;
    return stop;
}

// The full redraw onto the printer: the lines one by one, as it always had
// them, not in the batches of the screen.
void RedrawOnPrinter() {
    const DisplayReplayHooks hooks = gDisplayReplayHooks;
    gDisplayReplayHooks.ticks = nullptr;
    RedrawGraphWindow(nullptr);
    gDisplayReplayHooks = hooks;
}

// The window's display list onto the printer, from the pen the window had
// before printing; with the full redraw when elements are included.
void PrintGraphVectors(HWND owner, bool replay, int32_t startColor, int32_t startWidth) {
    if (!OpenPrintingDialog(owner, gDocumentTitle)) {
        ShowErrorBox(IDS_CANNOT_PRINT);
        return;
    }
    GraphWindowState *g = gCurrentGraph;
    gVectorLine = gPrintSettings.basicWidth > 0 ? gPrintSettings.basicWidth : 1;
    if (replay && g->displayFirst) {
        SelectPrintedPen(startColor, startWidth < 0 ? 0 : startWidth);
        VectorWalk walk = {g, true};
        // The window refuses to close while its list is walked.
        const int replaying = gReplayInProgress;
        gReplayInProgress = 1;
        WalkDisplayList(g, PrintVectorRecord, &walk);
        gReplayInProgress = replaying;
        gCurrentGraph = g;
        if (const GraphSurface *surface = gDrawDc ? InstalledGraphSurface() : nullptr) surface->selectStockPen(gDrawDc);
        g->penWidth = -1;
    }
    if (gPrintSettings.includeElements && !gPrintAbort) RedrawOnPrinter();
}

// The rows of a packed bitmap: behind its header and colour table.
const void *PackedDibBits(const BITMAPINFO *info) {
    BmpInfo header;
    ParseBmpInfo(reinterpret_cast<const unsigned char *>(info), &header);
    return reinterpret_cast<const unsigned char *>(info) + header.headerSize + GetDibColorTableSize(header);
}

// The captured bitmap onto the page: stretched to the area (factor 0) or at
// factor printer pixels per bitmap pixel from the area's top left corner.
void PrintDibBitmap(HWND owner, HDC dc, HGLOBAL dib, int factor) {
    const BITMAPINFO *info = dib ? static_cast<const BITMAPINFO *>(GlobalLock(dib)) : nullptr;
    if (!info) {
        ShowErrorBox(IDS_CANNOT_PRINT);
        return;
    }
    const PrintSettings &p = gPrintSettings;
    const int bw = info->bmiHeader.biWidth, bh = std::abs(static_cast<int>(info->bmiHeader.biHeight));
    const int width = factor ? factor * bw : p.printWidth, height = factor ? factor * bh : p.printHeight;
    HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    OpenPrintingDialog(owner, gDocumentTitle);
    const int oldMode = SetStretchBltMode(dc, WHITEONBLACK);
    const int lines = StretchDIBits(dc, p.leftMargin, p.topMargin, width, height, 0, 0, bw, bh, PackedDibBits(info),
                                    info, DIB_RGB_COLORS, p.invert ? NOTSRCCOPY : SRCCOPY);
    // No line copied is a failure as much as the error value.
    if (lines == 0 || lines == static_cast<int>(GDI_ERROR)) {
        ShowErrorBox(IDS_CANNOT_PRINT);
    } else if (p.includeElements && gCurrentGraph->elements) {
        GraphWindowState saved;
        std::memcpy(&saved, gCurrentGraph, sizeof saved);
        const DcHandle savedDc = gDrawDc;
        BeginPrinterDrawing(dc, p.leftMargin, p.topMargin, width, height);
        // The captured picture has no overlays: axes, field or histogram
        // and the elements are all drawn over it at its scale.
        RedrawOnPrinter();
        EndPrinterDrawing(dc, saved);
        gDrawDc = savedDc;
    }
    GlobalUnlock(dib);
    SetStretchBltMode(dc, oldMode);
    SetCursor(cursor);
}



// A device that scales its output (the factor as a power of two) takes the
// clip rectangle in its own, scaled coordinates.
void ClipToPrintArea(HDC dc, const PrintSettings &p) {
    RECT r = {p.leftMargin, p.topMargin, p.leftMargin + p.printWidth, p.topMargin + p.printHeight};
    POINT factor = {0, 0};
    const auto shiftable = [](LONG k) { return k >= 0 && k < 31; };
    if (gQueryPrinterScaling(dc, &factor) && shiftable(factor.x) && shiftable(factor.y)) {
        r.left >>= factor.x;
        r.right >>= factor.x;
        r.top >>= factor.y;
        r.bottom >>= factor.y;
    }
    HRGN clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
}

}  // namespace

void PrintGraphWindow(HWND owner, HWND graph) {
    GraphWindowState *g = GraphStateOf(graph);
    if (!g) return;
    HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    gCurrentGraph = g;
    LoadPrintSettings();
    gPrinter = OpenPrinterDC();
    SetCursor(cursor);
    if (!gPrinter) {
        ShowErrorBox(IDS_INVALID_PRINTER);
        return;
    }
    HDC dc = gPrinter;
    BuildAvailableModes();
    gPrintAbort = 0;
    GetWindowTextA(graph, gDocumentTitle, sizeof gDocumentTitle);
    HGLOBAL bitmap = nullptr;
    if (RunPrintDialog(owner)) {
        const PrintSettings &p = gPrintSettings;
        if (p.eps) {
            WriteEpsFile(owner, graph);
        } else {
            if (p.mode >= 2) bitmap = CaptureGraphDibPlain(graph, true);
            if (StartPrintJob(owner, dc)) {
                StartPage(dc);
                if (p.frameWidth > 0) {
                    const int w = p.basicWidth > 0 ? p.frameWidth * p.basicWidth : p.frameWidth;
                    HPEN pen = CreatePen(PS_SOLID, w, RGB(0, 0, 0));
                    HGDIOBJ oldPen = SelectObject(dc, pen);
                    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
                    // The pen is centred on the area's border.
                    Rectangle(dc, p.leftMargin - w / 2, p.topMargin - w / 2, p.leftMargin + p.printWidth - 1 + w / 2 + 1,
                              p.topMargin + p.printHeight - 1 + w / 2 + 1);
                    SelectObject(dc, oldBrush);
                    SelectObject(dc, oldPen);
                    DeleteObject(pen);
                }
                ClipToPrintArea(dc, p);
                if (p.mode >= 2) {
                    PrintDibBitmap(owner, dc, bitmap, kModeFactor[p.mode]);
                } else {
                    GraphWindowState saved;
                    std::memcpy(&saved, g, sizeof saved);
                    const DcHandle savedDc = gDrawDc;
                    BeginPrinterDrawing(dc, p.leftMargin, p.topMargin, p.printWidth, p.printHeight);
                    PrintGraphVectors(owner, p.mode == 1, saved.penColor, saved.penWidth);
                    EndPrinterDrawing(dc, saved);
                    gDrawDc = savedDc;
                }
                EndPrintJob(owner, dc);
            } else {
                ClosePrintingDialog(owner);
            }
            if (owner) EnableWindow(owner, TRUE);
        }
    }
    DeleteDC(dc);
    gPrinter = nullptr;
    if (bitmap) GlobalFree(bitmap);
    if (gMdiClient) {
        HWND active = reinterpret_cast<HWND>(SendMessageA(gMdiClient, WM_MDIGETACTIVE, 0, 0));
        if (active) SetFocus(active);
    }
}

namespace {

void PrintActiveWindowOnce(HWND owner) {
    for (;;) {
        HWND active = gMdiClient ? reinterpret_cast<HWND>(SendMessageA(gMdiClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
        if (!active) return;
        gPrinterSetupRequested = 0;
        if (GraphStateOf(active)) {
            PrintGraphWindow(owner, active);
        } else {
            // A text window's rich-edit control is its first child.
            HWND control = GetWindow(active, GW_CHILD);
            if (control) PrintTextWindow(owner, active, control);
        }
        if (!gPrinterSetupRequested) return;
        ShowPrinterSetup(owner);
    }
}

}  // namespace

void PrintActiveWindow(HWND owner) {
    // A print reached from inside another (a command posted while its
    // dialog, a question or the post program's wait pumps) would load the
    // settings anew and free the texts that the first one still uses.
    if (gPrintInProgress) return;
    gPrintInProgress = 1;
    PrintActiveWindowOnce(owner);
    gPrintInProgress = 0;
}

// ---- EPS

namespace {

// A locked packed bitmap as the EPS writer reads it: row 0 at the top.
struct BitmapRows {
    const BITMAPINFO *info;
    const unsigned char *bits;
    int stride, height, bitCount;
    bool bottomUp;
};

bool OpenBitmapRows(const BITMAPINFO *info, BitmapRows *rows) {
    const BITMAPINFOHEADER &h = info->bmiHeader;
    if (h.biCompression != BI_RGB) return false;
    switch (h.biBitCount) {
    case 1: case 4: case 8: case 24: case 32: break;
    default: return false;
    }
    rows->info = info;
    rows->bits = static_cast<const unsigned char *>(PackedDibBits(info));
    rows->bitCount = h.biBitCount;
    rows->stride = static_cast<int>(DibRowBytes(h.biBitCount, static_cast<uint32_t>(h.biWidth)));
    rows->height = std::abs(static_cast<int>(h.biHeight));
    rows->bottomUp = h.biHeight > 0;
    return true;
}

// The colour reference (0x00BBGGRR) of a pixel.
int32_t BitmapPixel(void *context, int32_t x, int32_t y) {
    const BitmapRows *b = static_cast<const BitmapRows *>(context);
    const unsigned char *row = b->bits + static_cast<size_t>(b->bottomUp ? b->height - 1 - y : y) * b->stride;
    const unsigned char *p;
    if (b->bitCount >= 24) {
        p = row + static_cast<size_t>(x) * (b->bitCount / 8);
    } else {
        const int perByte = 8 / b->bitCount;
        const int shift = (perByte - 1 - x % perByte) * b->bitCount;
        const int index = (row[x / perByte] >> shift) & ((1 << b->bitCount) - 1);
        p = reinterpret_cast<const unsigned char *>(&b->info->bmiColors[index]);
    }
    // Blue, green, red in the bitmap.
    return p[2] | (p[1] << 8) | (p[0] << 16);
}

int BitmapAbort(void *) { return !PrintAbortProc(nullptr, 0); }

// Cancel in the progress dialog (its procedure runs in the replay's pump).
int PrintCancelled(void *) { return gPrintAbort; }

void ProductVersion(char *name, int nameSize, char *version, int versionSize) {
    std::snprintf(name, nameSize, "%s", PrintString(512)[0] ? PrintString(512) : "Vantorel");
    version[0] = 0;
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (!size) return;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path, 0, size, data.data())) return;
    char *value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(data.data(), "\\StringFileInfo\\040904E4\\ProductName", reinterpret_cast<void **>(&value),
                       &length) && length)
        std::snprintf(name, nameSize, "%s", value);
    if (VerQueryValueA(data.data(), "\\StringFileInfo\\040904E4\\ProductVersion", reinterpret_cast<void **>(&value),
                       &length) && length)
        std::snprintf(version, versionSize, "%s", value);
}

}  // namespace

void WriteEpsFile(HWND owner, HWND graph) {
    GraphWindowState *g = GraphStateOf(graph);
    if (!g) return;
    gCurrentGraph = g;
    PrintSettings &p = gPrintSettings;
    if (p.rotate) {
        // No clears the rotation for this print only (the settings are
        // loaded again at the next) and writes nothing, as Cancel does.
        const int answer = AskYesNoCancel(IDS_EPS_ROTATION);
        if (answer == kIdNo) p.rotate = 0;
        if (answer != kIdYes) return;
    }
    // The job's own copies of the file and of the post program's settings:
    // the questions, the writing and the post program's wait pump messages,
    // and nothing dispatched there may change which file is written, run
    // on or deleted.
    const std::string file = SettingOrEmpty(p.epsFile);
    const std::string postProgram = SettingOrEmpty(p.postProgram), postParameters = SettingOrEmpty(p.postArguments);
    const bool postProcess = p.postProcess != 0, postDelete = p.postDelete != 0;
    const char *path = file.c_str();
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES && AskOkCancel(IDS_EPS_OVERWRITE) != 1) return;
    // Written beside the file, which it replaces only when complete.
    SafeSave save;
    if (!BeginSafeSave(&save, path, 0)) {
        ShowSystemError(GetLastError() ? GetLastError() : ERROR_CANNOT_MAKE);
        return;
    }
    std::FILE *out = save.file;
    // Text mode: every line ends with a carriage return and a line feed.
    _setmode(_fileno(out), _O_TEXT);
    HGLOBAL bitmap = p.mode >= 2 ? CaptureGraphDibPlain(graph, true) : nullptr;
    gPrintAbort = 0;
    if (!OpenPrintingDialog(owner, gDocumentTitle[0] ? gDocumentTitle : path)) {
        ShowErrorBox(IDS_CANNOT_PRINT);
        AbandonSafeSave(&save);
        if (bitmap) GlobalFree(bitmap);
        return;
    }
    if (owner) EnableWindow(owner, FALSE);
    EpsPageSetup setup = {p.pixelsPerPoint, p.basicWidth, p.frameWidth, p.rotate, p.totalX, p.totalY,
                          gPageWidthMm10, gPageHeightMm10, p.leftMargin, p.topMargin, p.printWidth, p.printHeight};
    char product[64], version[64], title[255];
    ProductVersion(product, sizeof product, version, sizeof version);
    GetWindowTextA(graph, title, sizeof title);
    time_t now = std::time(nullptr);
    const tm *local = std::localtime(&now);
    EpsHeaderInfo info = {product, version, gIdentifier, title, local->tm_mon + 1, local->tm_mday,
                          local->tm_year + 1900};
    GraphWindowState *saved = static_cast<GraphWindowState *>(std::malloc(sizeof(GraphWindowState)));
    const bool haveCopy = saved != nullptr;
    // Cancel, Esc or a window gone meanwhile: the file would look complete
    // without all of its body, so none is written.
    bool stopped = false;
    if (saved) {
        const DcHandle savedDc = gDrawDc;
        gDrawDc = 0;
        BeginEpsJob(saved, setup, out);
        WriteEpsHeader(out, setup, info);
        WriteEpsFrame(setup, g->gridColor);
        int body = kEpsBodyDone;
        if (p.mode == 1) {
            body = WriteEpsVectors(p.minDistance, PrintCancelled, nullptr);
        } else if (p.mode >= 2 && bitmap) {
            const BITMAPINFO *header = static_cast<const BITMAPINFO *>(GlobalLock(bitmap));
            BitmapRows rows;
            if (header && OpenBitmapRows(header, &rows)) {
                EpsBitmapSource source = {header->bmiHeader.biWidth, rows.height, BitmapPixel, &rows, BitmapAbort};
                WriteEpsBitmap(out, ComputeEpsLayout(setup), source);
            }
            if (header) GlobalUnlock(bitmap);
        }
        stopped = body != kEpsBodyDone || gPrintAbort;
        if (p.includeElements && !stopped && !RedrawGraphContents(0)) body = kEpsBodyWindowGone;
        stopped = body != kEpsBodyDone || gPrintAbort;
        if (!stopped) WriteEpsTrailer(out);
        // A window destroyed meanwhile took the live record with it.
        if (body != kEpsBodyWindowGone) EndEpsJob(*saved);
        std::free(saved);
        gDrawDc = savedDc;
    }
    bool written = false;
    if (stopped) {
        AbandonSafeSave(&save);
    } else if (haveCopy) {
        SetLastError(0);
        written = CommitSafeSave(&save) != 0;
    } else {
        AbandonSafeSave(&save);
    }
    const DWORD error = GetLastError();
    ClosePrintingDialog(owner);
    if (owner) EnableWindow(owner, TRUE);
    if (bitmap) GlobalFree(bitmap);
    if (stopped) return;
    if (!haveCopy) ShowErrorBox(IDS_CANNOT_PRINT);
    else if (!written) ShowSystemError(error ? error : ERROR_WRITE_FAULT);
    if (!written) return;
    // The EPS file goes only when the post program has done its work.
    if (postProcess && RunPostProcessor(owner, postProgram.c_str(), postParameters.c_str(), path) && postDelete)
        DeleteFileA(path);
}

std::string PostProgramCommand(const char *program) {
    std::string command = program;
    while (!command.empty() && command.back() == ' ') command.pop_back();
    // A setting that already quotes its program, or that holds no blank, is
    // taken as written; one that holds blanks is a path with blanks only
    // when it names a program that exists, else it carries arguments.
    if (command.empty() || command[0] == '"' || command.find(' ') == std::string::npos) return command;
    const auto exists = [](const std::string &path) {
        const DWORD a = GetFileAttributesA(path.c_str());
        return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
    };
    if (exists(command) || exists(command + ".exe")) return "\"" + command + "\"";
    return command;
}

bool RunPostProcessor(HWND owner, const char *program, const char *parameterTemplate, const char *epsPath) {
    // Copies again: the wait below dispatches messages.
    const std::string programName = program;
    char parameters[2080];
    if (!ExpandPostParameters(parameterTemplate, epsPath, parameters, sizeof parameters)) {
        ShowErrorBox(IDS_POST_COMMAND_TOO_LONG);
        return false;
    }
    std::string command = PostProgramCommand(programName.c_str());
    if (parameters[0]) command += std::string(" ") + parameters;
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ShowErrorBoxFormatted(IDS_POST_PROGRAM_FAILED, programName.c_str());
        return false;
    }
    // The wait keeps the program's windows alive and can be cancelled; the
    // owner is disabled, as while printing, until the dialog closes.
    gPrintAbort = 0;
    OpenPrintingDialog(owner, programName.c_str());
    if (owner && gPrintingDialog) EnableWindow(owner, FALSE);
    bool ended = false, quit = false;
    WPARAM quitCode = 0;
    while (!gPrintAbort && !quit) {
        const DWORD r = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Taken from the queue here, a quit would never reach the
            // message loop: the program would stay without windows.
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = msg.wParam;
                break;
            }
            if (gPrintingDialog && IsDialogMessageA(gPrintingDialog, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    ClosePrintingDialog(owner);
    DWORD code = 1;
    if (ended) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (quit) {
        PostQuitMessage(static_cast<int>(quitCode));
        return false;
    }
    if (ended && code != 0) ShowErrorBoxFormatted(IDS_POST_PROGRAM_EXIT, static_cast<unsigned long>(code));
    return ended && code == 0;
}

