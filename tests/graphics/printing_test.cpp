// Printing for real under Wine: a PostScript printer in the test prefix
// whose port is a file, a Lorenz graph in an MDI frame of the test's own,
// and Ghostscript (started from the Wine side as the Unix program it is)
// rendering what was printed, so that pictures are compared, not bytes.
#include <windows.h>

#include <richedit.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "compile_helper.h"
#include "compiler.h"
#include "display_list.h"
#include "eps_color_procedure.h"
#include "graph_pictures.h"
#include "graph_pipeline.h"
#include "graph_window_win32.h"
#include "memory.h"
#include "plotting.h"
#include "print_job_win32.h"
#include "printing_win32.h"
#include "problem_settings.h"
#include "resource_ids.h"
#include "run_engine.h"
#include "run_host.h"
#include "run_host_win32.h"
#include "solver_method.h"
#include "test_printer.h"
#include "win32_modal.h"
#include "window_helpers.h"
#include "workspace.h"

namespace {

// The window's picture as the printing code captures it.
Image WindowPicture(HWND window) {
    // The capture is converted to a 24-bit top-down DIB and unpacked into a tightly packed RGB
    // image. If the capture fails, or GetDIBits returns fewer rows than the bitmap has, the
    // default Image comes back, and callers check its width.
    Image image;
    HBITMAP picture = CaptureGraphBitmap(window, false);
    if (!picture) return image;
    BITMAP bm;
    GetObjectA(picture, sizeof bm, &bm);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = -bm.bmHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // DIB rows are padded to a multiple of four bytes. A 300-pixel row is 900 bytes and needs no
    // padding, while a 301-pixel row is 903 bytes and rounds up to 904.
    const int stride = (bm.bmWidth * 3 + 3) & ~3;
    std::vector<unsigned char> rows(static_cast<size_t>(stride) * bm.bmHeight);
    HDC screen = GetDC(nullptr);
    // GetDIBits returns the number of scan lines copied. A count short of the full height is
    // treated as a failed read.
    const int got = GetDIBits(screen, picture, 0, bm.bmHeight, rows.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // The captured bitmap belongs to this function and is deleted as soon as its pixels are
    // copied, on both the success and the failure path.
    DeleteObject(picture);
    if (got != bm.bmHeight) return image;
    image.width = bm.bmWidth;
    image.height = bm.bmHeight;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned char *p = &rows[static_cast<size_t>(y) * stride + 3 * x];
            unsigned char *q = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            // A 24-bit DIB stores each pixel as blue, green, red, so the bytes are swapped into
            // red, green, blue order for the Image.
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    return image;
}

// Pumps every queued message for this thread. With 0 it makes a single pass. Otherwise it keeps
// pumping, sleeping 10 ms between passes, until the given time has elapsed. The unsigned
// subtraction survives a wrap of GetTickCount.
void Drain(DWORD milliseconds = 0) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (milliseconds) Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

// The frame's procedure creates the MDI client while handling WM_CREATE, so gMdiClient is set
// before CreateWindowExA returns to SetUp. Every other message goes to DefFrameProcA with that
// client, which gives the frame the standard MDI behaviour.
LRESULT CALLBACK FrameProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // No window menu is given, and MDI children are numbered from 9001.
        CLIENTCREATESTRUCT client = {nullptr, 9001};
        gMdiClient = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 0, 0,
                                     w, reinterpret_cast<HMENU>(1), GetModuleHandleA(nullptr), &client);
        return 0;
    }
    return DefFrameProcA(w, gMdiClient, message, wParam, lParam);
}

// The frame and its MDI client are created by the first test only and shared by the whole suite.
// SetUp copies them back into gFrameWindow and gMdiClient for each test.
HWND gPrintFrame, gPrintClient;
bool gPrinterReady, gGhostscriptReady;
// These are the test printer's printable size in printer pixels and the offset of the printable
// area from the physical page edge. They are read once per suite and used by Settings, PageX and
// PageY.
int gTotalX, gTotalY, gOffsetX, gOffsetY;

// A red Lorenz attractor, x across and z up over -25..25 and 0..50, in a
// 300 x 300 graph window.
class Printing : public ::testing::Test {
protected:
    // The Lorenz MDI child created by DrawLorenz. It stays null if creation failed, so that
    // TearDown destroys only a real window.
    HWND graph = nullptr;
    // This is handed to every CompileIntoBuffer call the fixture makes.
    unsigned used = 0;

    // Runs once before all tests, so every test sees the same printer metrics. A failure here is
    // not reported until each test's SetUp asserts on it.
    static void SetUpTestSuite() {
        gPrinterReady = InstallTestPrinter(VR_SOURCE_DIR);
        gGhostscriptReady = GhostscriptInstalled();
        if (gPrinterReady) {
            HDC dc = CreateDCA(nullptr, kPrinterName, nullptr, nullptr);
            if (dc) {
                gTotalX = GetDeviceCaps(dc, HORZRES);
                gTotalY = GetDeviceCaps(dc, VERTRES);
                gOffsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
                gOffsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
                DeleteDC(dc);
            }
        }
    }
    // Destroys the shared frame after the last test and clears every global handle that pointed
    // into it, so no later code sees a destroyed window.
    static void TearDownTestSuite() {
        if (gPrintFrame) DestroyWindow(gPrintFrame);
        gFrameWindow = gMdiClient = gPrintFrame = gPrintClient = nullptr;
    }

    // In order, it requires the printer, skips the test without Ghostscript, re-registers the
    // graph class, creates the frame once, resets the problem and run globals, and draws a fresh
    // attractor.
    void SetUp() override {
        ASSERT_TRUE(gPrinterReady) << "the test printer could not be installed";
        ASSERT_GT(gTotalX, 0);
        if (!gGhostscriptReady) GTEST_SKIP() << "Ghostscript is not installed";
        HINSTANCE instance = GetModuleHandleA(nullptr);
        // TearDown unregisters the class. It is unregistered here as well, so that
        // RegisterGraphWindowClass cannot fail because the class still exists.
        UnregisterClassA(kGraphWindowClass, instance);
        ASSERT_TRUE(RegisterGraphWindowClass(instance));
        InstallCursorHost();  // as the platform installs it
        if (!gPrintFrame) {
            WNDCLASSA c = {};
            c.hInstance = instance;
            c.hCursor = LoadCursor(nullptr, IDC_ARROW);
            c.lpfnWndProc = FrameProc;
            c.lpszClassName = "VR_TestPrintFrame";
            RegisterClassA(&c);
            // FrameProc fills gMdiClient during this call, which is why gPrintClient can be taken
            // from it right afterwards.
            gFrameWindow = CreateWindowExA(0, "VR_TestPrintFrame", "Frame",
                                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 900, 700,
                                           nullptr, nullptr, instance, nullptr);
            ASSERT_TRUE(gFrameWindow);
            gPrintFrame = gFrameWindow;
            gPrintClient = gMdiClient;
        }
        // Each test starts with the shared frame and client as the globals that the printing code
        // reads.
        gFrameWindow = gPrintFrame;
        gMdiClient = gPrintClient;
        gProblemKind = kOdeSystem;
        gDimension = 3;
        gParameterCount = 0;
        gRunHost = RunHost{};
        InstallWin32RunHost(nullptr, nullptr);
        gRunState = RunState{};
        gGraphWindowHooks = GraphWindowHooks{};
        // With 0 the Print dialog is shown, and each test answers it through ModalScript or a
        // watcher thread. The text test sets it to 1.
        gPrintWithoutDialog = 0;
        // This is set for the duration of the test and cleared with nullptr in TearDown.
        IgnoreDialogsCaptioned("Vantorel is printing");
        // Removing the port file makes each rendering show only what this test printed.
        DeleteFileA(kPortFile);
        DrawLorenz();
    }
    // The MDI child is destroyed and its messages drained before the class is unregistered,
    // because UnregisterClassA fails while windows of the class still exist. The globals are then
    // returned to a two-dimensional single ODE.
    void TearDown() override {
        IgnoreDialogsCaptioned(nullptr);
        if (graph) SendMessageA(gMdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(graph), 0);
        Drain();
        UnregisterClassA(kGraphWindowClass, GetModuleHandleA(nullptr));
        gRunHost = RunHost{};
        gPlotHost = PlotHost{};
        gGraphSurface = GraphSurface{};
        gCurrentGraph = nullptr;
        ResetSolverMethod(1);
        gRunState = RunState{};
        FreeProblemWorkspace();
        ResetProblemSettings();
        gProblemKind = kSingleOde;
        gDimension = 2;
    }

    // Compiles an expression into the buffer and returns it typed as the byte code that the
    // equation tables hold.
    unsigned char *Code(const char *text) { return reinterpret_cast<unsigned char *>(CompileIntoBuffer(text, &used)); }

    // Sets up the Lorenz system x1' = 10(x2 − x1), x2' = x1(28 − x3) − x2, x3' = x1·x2 − 8/3·x3
    // with every start value 1. It then creates a graph window with a 300 × 300 client area and
    // solves into it.
    void DrawLorenz() {
        ASSERT_EQ(NewProblemWorkspace(), 1);
        ResetProblemSettings();
        // Variables are indexed from 1, and 2.66666666666667 is 8/3 written out.
        const char *equations[] = {"10*(x[2]-x[1])", "x[1]*(28-x[3])-x[2]", "x[1]*x[2]-2.66666666666667*x[3]"};
        for (int i = 0; i < 3; ++i) {
            gEquationCode[i] = Code(equations[i]);
            gInitialFunctionCode[i] = Code("1");
            gInitialValues[i] = 1;
        }
        gShootingIterations = 0;
        gStatusFrequency = 0;
        gLastValue = 20;
        gOutputStep = 0.01;
        gInterpolate = 1;
        gRetardedPoints = 10;
        gTolerance = 1e-8;
        // The stub reports success, so the run uses the code already compiled above.
        gRunHost.compileProblem = [] { return 1; };

        MDICREATESTRUCTA create = {};
        create.szClass = kGraphWindowClass;
        create.szTitle = "Lorenz";
        create.hOwner = GetModuleHandleA(nullptr);
        create.cx = 340;
        create.cy = 360;
        // WM_MDICREATE returns the new child's handle, or null on failure.
        graph = reinterpret_cast<HWND>(SendMessageA(gMdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
        ASSERT_TRUE(graph);
        RECT window, client;
        GetWindowRect(graph, &window);
        GetClientRect(graph, &client);
        // The window grows by the difference between 300 and its current client size. For example,
        // a 340-pixel-wide window with a 328-pixel client becomes 312 wide, giving a 300-pixel
        // client. Client rectangles start at 0, so right and bottom are the width and height.
        SetWindowPos(graph, nullptr, 0, 0, window.right - window.left + 300 - client.right,
                     window.bottom - window.top + 300 - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
        // Lets the creation and sizing messages run before the window's state is read.
        Drain(300);
        GraphWindowState *g = GraphStateOf(graph);
        ASSERT_TRUE(g);
        g->aspectMode = 0;
        g->capture = -1;
        // With mode 0 the window draws without an off-screen bitmap. The include test switches to
        // mode 1 and back.
        SetBackingBitmapMode(g, 0);
        // A COLORREF stores red in its low byte, so 0x0000FF is pure red.
        g->drawingColor = 0x0000FF;
        g->drawingWidth = 0;
        // The horizontal axis is x[1] and the vertical axis is x[3], which matches the ranges
        // −25..25 and 0..50 set below.
        g->axisCode[0] = CompileIntoBuffer("x[1]", &used);
        g->axisCode[1] = CompileIntoBuffer("x[3]", &used);
        g->xMin = -25;
        g->xMax = 25;
        g->yMin = 0;
        g->yMax = 50;
        // UpdateGraphMapping and StartSolving take no window, so this graph is made current before
        // they are called.
        gCurrentGraph = g;
        UpdateGraphMapping();
        StartSolving();
        Drain(100);
        // A non-null head of the display list shows that the run recorded something to print.
        ASSERT_TRUE(g->displayFirst);
        // A maximum pixel index of 299 confirms the 300-pixel client area.
        ASSERT_EQ(g->clientMaxX, 299);
        ASSERT_EQ(g->clientMaxY, 299);
    }

    // Own print settings of the window: the area in printer pixels.
    void Settings(int mode, int left, int top, int width, int height) {
        // Marks the window's settings as its own and fills every field the tests rely on. Tests
        // then change single fields, such as basicWidth, unit or rotate, after calling this.
        PrintSettings &p = GraphStateOf(graph)->print;
        p.ownSettings = 1;
        p.totalX = gTotalX;
        p.totalY = gTotalY;
        p.leftMargin = left;
        p.topMargin = top;
        p.printWidth = width;
        p.printHeight = height;
        p.mode = mode;
        p.pixelsPerPoint = 10;
        p.basicWidth = 1;
        p.frameWidth = 0;
        p.includeElements = 0;
        p.preserveAspect = 0;
        p.eps = 0;
    }
    // Each old string is freed before it is replaced, so calling this repeatedly does not leak. A
    // null program leaves the strings empty and turns post-processing off.
    void SetEps(const char *file, const char *program = nullptr, const char *parameters = nullptr, int del = 0) {
        PrintSettings &p = GraphStateOf(graph)->print;
        p.eps = 1;
        std::free(p.epsFile);
        p.epsFile = _strdup(file);
        std::free(p.postProgram);
        p.postProgram = _strdup(program ? program : "");
        std::free(p.postArguments);
        p.postArguments = _strdup(parameters ? parameters : "");
        p.postProcess = program != nullptr;
        p.postDelete = del;
    }

    // The attractor's box in printer pixels for an area, from the points.
    RECT ExpectedBox(int left, int top, int width, int height) {
        GraphWindowState *g = GraphStateOf(graph);
        // The box starts inverted, so the first point sets all four sides.
        RECT r = {1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
        WalkDisplayList(g, [](const DisplayRecord &d, void *c) {
            RECT *r = static_cast<RECT *>(c);
            if (d.opcode != kDisplayPoint && d.opcode != kDisplayLine) return 0;
            const LONG x = static_cast<LONG>((d.x + 25) / 50 * 100000), y = static_cast<LONG>((50 - d.y) / 50 * 100000);
            r->left = std::min(r->left, x);
            r->right = std::max(r->right, x);
            r->top = std::min(r->top, y);
            r->bottom = std::max(r->bottom, y);
            return 0;
        }, &r);
        return RECT{left + MulDiv(r.left, width - 1, 100000), top + MulDiv(r.top, height - 1, 100000),
                    left + MulDiv(r.right, width - 1, 100000), top + MulDiv(r.bottom, height - 1, 100000)};
    }
};

// Printer pixels to pixels of a 60-dpi rendering of the page.
int PageX(int x) { return (gOffsetX + x + 5) / 10; }
int PageY(int y) { return (gOffsetY + y + 5) / 10; }

// Each side is checked separately, so a failure names the side and the case.
void ExpectBoxNear(const RECT &a, const RECT &b, int tolerance, const char *what) {
    EXPECT_NEAR(a.left, b.left, tolerance) << what;
    EXPECT_NEAR(a.top, b.top, tolerance) << what;
    EXPECT_NEAR(a.right, b.right, tolerance) << what;
    EXPECT_NEAR(a.bottom, b.bottom, tolerance) << what;
}

// Prints the same area as vectors (mode 1) and as a stretched bitmap (mode 2) and compares the
// rendered box with the one computed from the display list. The bitmap is allowed 3 rendered
// pixels of error, the vectors 1.
TEST_F(Printing, TheGraphPrintedAsVectorsAndAsABitmapLiesInThePrintArea) {
    const int left = 1000, top = 1200, width = 2400, height = 2400;
    // The display list does not change inside the loop, so the expected box is computed once.
    const RECT expected = ExpectedBox(left, top, width, height);
    const RECT onPage = {PageX(expected.left), PageY(expected.top), PageX(expected.right), PageY(expected.bottom)};
    struct Case {
        int mode;
        const char *what;
        int tolerance;
    } cases[] = {{1, "vectors", 1}, {2, "bitmap stretched", 3}};
    for (const Case &c : cases) {
        Settings(c.mode, left, top, width, height);
        DeleteFileA(kPortFile);
        {
            // The script answers only the Print dialog of this print. Its scope ends before the
            // file is rendered.
            ModalScript answer({ModalStep(IDOK)});
            PrintGraphWindow(gFrameWindow, graph);
            ASSERT_EQ(answer.Results().size(), 1u) << c.what;
            EXPECT_EQ(answer.Results()[0].caption, "Print");
        }
        // After printing returns, the frame must be enabled again and no printing dialog may be
        // left open.
        EXPECT_TRUE(IsWindowEnabled(gFrameWindow));
        EXPECT_FALSE(gPrintingDialog);
        const Image page = Render(kPortFile, 60, false);
        ASSERT_GT(page.width, 0) << c.what;
        // 496 pixels at 60 dpi is a page about 8.27 inches wide.
        EXPECT_EQ(page.width, 496);
        const RECT box = page.Box();
        ExpectBoxNear(box, onPage, c.tolerance, c.what);
        EXPECT_GT(page.Count(), 1000) << c.what;
        // The attractor's red comes through.
        bool red = false;
        // The search stops at the first clearly red pixel inside the box.
        for (int y = box.top; y <= box.bottom && !red; ++y)
            for (int x = box.left; x <= box.right && !red; ++x) {
                const unsigned char *p = page.at(x, y);
                red = p[0] > 150 && p[1] < 100 && p[2] < 100;
            }
        EXPECT_TRUE(red) << c.what;
    }
}

// The attractor, recorded with pens of width 0, prints with pens of the
// "Basic width": thicker at 12 than at 1, as the axes would.
TEST_F(Printing, RecordedPensPrintAtTheirWidthTimesTheBasicWidth) {
    // The amount of ink at basic width 1 and at basic width 12. Everything else in the two prints
    // is the same.
    int ink[2] = {0, 0};
    const int widths[2] = {1, 12};
    for (int i = 0; i < 2; ++i) {
        Settings(1, 1000, 1200, 2400, 2400);
        GraphStateOf(graph)->print.basicWidth = widths[i];
        DeleteFileA(kPortFile);
        {
            ModalScript answer({ModalStep(IDOK)});
            PrintGraphWindow(gFrameWindow, graph);
            ASSERT_EQ(answer.Results().size(), 1u);
        }
        // The page is rendered at 100 dpi, finer than the 60 dpi used elsewhere, so that line
        // thickness shows in the pixel count.
        const Image page = Render(kPortFile, 100, false);
        ASSERT_GT(page.width, 0) << widths[i];
        ink[i] = page.Count();
    }
    ASSERT_GT(ink[0], 1000);
    // 12 printer pixels are two pixels of this rendering; the hairline one.
    EXPECT_GT(ink[1], ink[0] * 3 / 2) << ink[0] << " " << ink[1];
}

// A window that keeps its picture in an off-screen bitmap, printed as that
// bitmap with "Include": the bitmap holds the attractor alone, and the axes
// come from the full redraw over it (an element alone would not bring them).
TEST_F(Printing, ABitmapPrintedWithIncludeGetsTheAxesOfTheFullRedraw) {
    // Solving again with the backing bitmap on puts the attractor into that bitmap.
    GraphWindowState *g = GraphStateOf(graph);
    SetBackingBitmapMode(g, 1);
    gCurrentGraph = g;
    StartSolving();  // into the bitmap
    Drain(100);
    SetNonEmptyStringCopy(g->axesLocation, "-1E10 25 1E10 25");
    gCurrentGraph = g;
    // The element is placed at x 0 and z 45, inside the graph's ranges.
    gElementCursorX = 0;
    gElementCursorY = 45;
    ASSERT_TRUE(AddGraphicsElement(0));  // a segment of length 0 near the top
    const int left = 1000, top = 1200, width = 2400, height = 2400;
    Settings(2, left, top, width, height);
    g->print.includeElements = 1;
    {
        ModalScript answer({ModalStep(IDOK)});
        PrintGraphWindow(gFrameWindow, graph);
        ASSERT_EQ(answer.Results().size(), 1u);
    }
    const Image page = Render(kPortFile, 60, false);
    ASSERT_GT(page.width, 0);
    // Where the attractor never reaches, at x = -23 and 23 on the line z = 25.
    const int row = PageY(top + (height - 1) / 2);
    for (double x : {-23.0, 23.0}) {
        // For x = −23 the column is 1000 + (2 / 50 · 2399), truncated to 1095.
        const int column = PageX(left + static_cast<int>((x + 25) / 50 * (width - 1)));
        bool ink = false;
        // Five rows around the line allow for rounding in both the print and the rendering.
        for (int y = row - 2; y <= row + 2; ++y) ink = ink || page.Ink(column, y);
        EXPECT_TRUE(ink) << x;
    }
    // Switches the backing bitmap off again before TearDown.
    SetBackingBitmapMode(g, 0);
}

// A device that scales by a power of two takes the clip rectangle in its
// scaled coordinates: with factor 1 the area is clipped to half its
// coordinates, and only the part of the picture inside that shows.
TEST_F(Printing, TheClipFollowsTheScalingFactorTheDeviceReports) {
    const int left = 1000, top = 1200, width = 2400, height = 2400;
    const RECT expected = ExpectedBox(left, top, width, height);
    // Halving every coordinate gives the rectangle {500, 600, 1700, 1800}. The two assertions
    // below make sure the attractor reaches past it, so that the clipping is visible on the page.
    const RECT clip = {left >> 1, top >> 1, (left + width) >> 1, (top + height) >> 1};
    ASSERT_LT(clip.right, expected.right);
    ASSERT_LT(clip.bottom, expected.bottom);
    // The hook is saved and restored immediately after printing, before any assertion can end the
    // test early with the fake still installed.
    bool (*const saved)(HDC, POINT *) = gQueryPrinterScaling;
    gQueryPrinterScaling = [](HDC, POINT *factor) {
        factor->x = factor->y = 1;
        return true;
    };
    Settings(1, left, top, width, height);
    {
        ModalScript answer({ModalStep(IDOK)});
        PrintGraphWindow(gFrameWindow, graph);
        // The script's answers are collected but not checked here.
        answer.Results();
    }
    gQueryPrinterScaling = saved;
    const Image page = Render(kPortFile, 60, false);
    ASSERT_GT(page.width, 0);
    ASSERT_GT(page.Count(), 100);
    const RECT box = page.Box();
    // Drawing may start no earlier than the attractor does and may end no later than the clip,
    // with one rendered pixel of slack on each side.
    EXPECT_GE(box.left, PageX(expected.left) - 1);
    EXPECT_GE(box.top, PageY(expected.top) - 1);
    EXPECT_LE(box.right, PageX(clip.right) + 1);
    EXPECT_LE(box.bottom, PageY(clip.bottom) + 1);
}

// The width and height passed in are ignored in this mode. The expected box uses 600 × 600, twice
// the window's 300 pixels.
TEST_F(Printing, BitmapTimesTwoPrintsAtTwicePixelSizeFromTheCorner) {
    Settings(4, 1200, 1000, 100, 100);
    // Checks the window picture's width, on which the doubled size depends.
    ASSERT_EQ(WindowPicture(graph).width, 300);
    ModalScript answer({ModalStep(IDOK)});
    PrintGraphWindow(gFrameWindow, graph);
    answer.Results();
    const Image page = Render(kPortFile, 60, false);
    ASSERT_GT(page.width, 0);
    // The area's size follows the window: 600 printer pixels at factor 2.
    const RECT expected = ExpectedBox(1200, 1000, 600, 600);
    ExpectBoxNear(page.Box(), RECT{PageX(expected.left), PageY(expected.top), PageX(expected.right),
                                  PageY(expected.bottom)}, 3, "bitmap x 2");
}

// Carries the caption in and the found dialog out through EnumThreadWindows' LPARAM.
struct FindCaption {
    const char *caption;
    HWND found;
};
// Matches visible windows of the standard dialog class "#32770" with exactly this caption.
// Returning FALSE stops the enumeration at the first match.
BOOL CALLBACK FindCaptionProc(HWND w, LPARAM l) {
    FindCaption *f = reinterpret_cast<FindCaption *>(l);
    char text[64], cls[16];
    GetWindowTextA(w, text, sizeof text);
    GetClassNameA(w, cls, sizeof cls);
    if (IsWindowVisible(w) && !std::strcmp(cls, "#32770") && !std::strcmp(text, f->caption)) {
        f->found = w;
        return FALSE;
    }
    return TRUE;
}

// Finds the dialog of thread that shows caption; null after timeout.
HWND WaitForDialog(DWORD thread, const char *caption, DWORD timeout = 30000) {
    // Polls every 20 ms. The unsigned subtraction keeps the timeout correct across a tick-count
    // wrap.
    FindCaption find = {caption, nullptr};
    const DWORD start = GetTickCount();
    while (!find.found && GetTickCount() - start < timeout) {
        EnumThreadWindows(thread, FindCaptionProc, reinterpret_cast<LPARAM>(&find));
        if (!find.found) Sleep(20);
    }
    return find.found;
}

// The light grey of the print area in the preview.
RECT GreyBox(HWND page) {
    RECT client;
    GetClientRect(page, &client);
    HDC dc = GetDC(page);
    RECT r = {client.right, client.bottom, -1, -1};
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (GetPixel(dc, x, y) == RGB(192, 192, 192)) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x);
                r.bottom = std::max<LONG>(r.bottom, y);
            }
    ReleaseDC(page, dc);
    return r;
}

// atoi gives 0 for an empty field or text that is not a number.
int FieldValue(HWND dialog, int id) {
    char text[32];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return std::atoi(text);
}

// The Print dialog runs modally on this thread inside PrintGraphWindow, so a second thread finds
// it, sends the drag messages (which the dialog handles as it pumps), reads the results and posts
// OK.
TEST_F(Printing, DraggingTheAreaInThePreviewMovesThePrintedPage) {
    const int left = 1000, top = 1200, width = 2400, height = 2400;
    Settings(1, left, top, width, height);
    struct Seen {
        RECT before{}, after{};
        int left = 0, top = 0, width = 0, bottom = 0;
        bool found = false;
    } seen;
    // The dialog belongs to this thread, so its id is taken before the watcher starts.
    const DWORD thread = GetCurrentThreadId();
    std::thread watcher([&] {
        HWND dialog = WaitForDialog(thread, "Print");
        if (!dialog) return;
        seen.found = true;
        // Gives the preview time to paint before the grey area is measured.
        Sleep(300);
        HWND page = GetDlgItem(dialog, IDC_PRINT_PAGE);
        seen.before = GreyBox(page);
        const int x = (seen.before.left + seen.before.right) / 2, y = (seen.before.top + seen.before.bottom) / 2;
        SendMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 5, y + 8));
        SendMessageA(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 10, y + 16));
        SendMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(x + 10, y + 16));
        Sleep(200);
        seen.after = GreyBox(page);
        seen.left = FieldValue(dialog, IDC_PRINT_LEFT);
        seen.top = FieldValue(dialog, IDC_PRINT_TOP);
        seen.width = FieldValue(dialog, IDC_PRINT_WIDTH);
        seen.bottom = FieldValue(dialog, IDC_PRINT_BOTTOM);
        // Posting rather than sending lets the watcher finish without waiting for printing to
        // complete.
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    PrintGraphWindow(gFrameWindow, graph);
    // If the dialog never appears, the watcher returns after WaitForDialog's 30-second timeout and
    // seen.found stays false.
    watcher.join();
    ASSERT_TRUE(seen.found);
    // The preview's scale, per direction: the drag moved the grey area and
    // the margins by the same amount.
    const double scaleX = static_cast<double>(seen.before.right - seen.before.left) / width;
    const double scaleY = static_cast<double>(seen.before.bottom - seen.before.top) / height;
    EXPECT_NEAR(seen.after.left - seen.before.left, 10, 1);
    EXPECT_NEAR(seen.after.top - seen.before.top, 16, 1);
    EXPECT_EQ(seen.after.right - seen.after.left, seen.before.right - seen.before.left);
    // The fields followed, the size did not change.
    EXPECT_NEAR(seen.left - left, 10 / scaleX, 1.5 / scaleX);
    EXPECT_NEAR(seen.top - top, 16 / scaleY, 1.5 / scaleY);
    EXPECT_EQ(seen.width, width);
    // The bottom field equals the page height minus the top margin and the unchanged height.
    EXPECT_EQ(seen.bottom, gTotalY - seen.top - height);
    const PrintSettings &stored = GraphStateOf(graph)->print;
    EXPECT_EQ(stored.leftMargin, seen.left);
    EXPECT_EQ(stored.topMargin, seen.top);

    // The printed page must match the margins the dialog showed after the drag.
    const RECT expected = ExpectedBox(seen.left, seen.top, width, height);
    const Image page = Render(kPortFile, 60, false);
    ASSERT_GT(page.width, 0);
    ExpectBoxNear(page.Box(), RECT{PageX(expected.left), PageY(expected.top), PageX(expected.right),
                                  PageY(expected.bottom)}, 1, "after the drag");
}

// In the bitmap modes the area keeps the window's size: Shift there moves it
// as a plain drag does, and letting go of Shift in mid-drag moves on from
// where the pointer is, without a jump.
TEST_F(Printing, ShiftDraggingInABitmapModeOnlyMovesTheArea) {
    // Mode 4 is a bitmap mode, so the area's size comes from the window.
    Settings(4, 1000, 1200, 2400, 2400);
    RECT before{}, shifted{}, after{};
    int width = 0, height = 0, widthAfter = 0, heightAfter = 0;
    bool found = false;
    const DWORD thread = GetCurrentThreadId();
    std::thread watcher([&] {
        HWND dialog = WaitForDialog(thread, "Print");
        if (!dialog) return;
        found = true;
        HWND page = GetDlgItem(dialog, IDC_PRINT_PAGE);
        // The preview shows the area once it has painted.
        for (DWORD t0 = GetTickCount(); (before = GreyBox(page)).right < 0 && GetTickCount() - t0 < 30000;)
            Sleep(100);
        width = FieldValue(dialog, IDC_PRINT_WIDTH);
        height = FieldValue(dialog, IDC_PRINT_HEIGHT);
        const int x = (before.left + before.right) / 2, y = (before.top + before.bottom) / 2;
        // MK_SHIFT in wParam is how the preview sees Shift held during the drag.
        SendMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(x, y));
        SendMessageA(page, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(x + 6, y + 8));
        Sleep(100);
        shifted = GreyBox(page);
        // The second move drops MK_SHIFT, and the area must end at 10 and 14 from its start, with
        // no jump.
        SendMessageA(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 10, y + 14));
        SendMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(x + 10, y + 14));
        Sleep(100);
        after = GreyBox(page);
        widthAfter = FieldValue(dialog, IDC_PRINT_WIDTH);
        heightAfter = FieldValue(dialog, IDC_PRINT_HEIGHT);
        // Cancel prints nothing. Only the preview and the fields are checked.
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    PrintGraphWindow(gFrameWindow, graph);
    watcher.join();
    ASSERT_TRUE(found);
    ASSERT_GT(before.right, before.left);
    EXPECT_NEAR(shifted.left - before.left, 6, 1);
    EXPECT_NEAR(shifted.top - before.top, 8, 1);
    EXPECT_EQ(shifted.right - shifted.left, before.right - before.left);
    EXPECT_EQ(shifted.bottom - shifted.top, before.bottom - before.top);
    EXPECT_NEAR(after.left - before.left, 10, 1);
    EXPECT_NEAR(after.top - before.top, 14, 1);
    EXPECT_EQ(widthAfter, width);
    EXPECT_EQ(heightAfter, height);
}

TEST_F(Printing, UnitsShowTheMarginsConverted) {
    // The 551-pixel left margin is the value converted into the unit chosen below.
    Settings(1, 551, 1200, 2400, 2400);
    GraphStateOf(graph)->print.unit = 4;
    ModalScript answer({ModalStep(IDCANCEL)});
    PrintGraphWindow(gFrameWindow, graph);
    ASSERT_EQ(answer.Results().size(), 1u);
    const ModalCapture &c = answer.Results()[0];
    // 551 printer pixels of 600 dpi are 66 points.
    const int page = GetDeviceCaps(CreateDCA(nullptr, kPrinterName, nullptr, nullptr), HORZSIZE) * 10;
    const int expected = MulDiv(MulDiv(551, page, gTotalX), 72, 254);
    EXPECT_EQ(c.controlTexts.at(IDC_PRINT_LEFT), std::to_string(expected));
    // The dialog names the test printer as its device.
    EXPECT_EQ(c.controlTexts.at(IDC_PRINT_DEVICE), kPrinterName);
    // Cancel leaves the window's settings alone.
    EXPECT_EQ(GraphStateOf(graph)->print.leftMargin, 551);
    EXPECT_EQ(GraphStateOf(graph)->print.unit, 4);
}

TEST_F(Printing, ATextWindowsLinesReachThePage) {
    // Loading this library registers the rich edit class named by RICHEDIT_CLASSA.
    LoadLibraryA("riched20.dll");
    // The window's title is expected on the printed page.
    HWND window = CreateWindowExA(0, "STATIC", "Results of the run", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    // Unwrapped lines, as a text window keeps them.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_HSCROLL | ES_MULTILINE | ES_AUTOHSCROLL;
    HWND edit = CreateWindowExA(0, RICHEDIT_CLASSA, "", style, 0, 0, 380, 280, window, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
    ASSERT_TRUE(edit);
    std::string text = "first line alpha\r\n\r\nthird line gamma\r\n";
    // A 153-character line that ends in END, long enough to continue on a second printed row.
    text += std::string(150, 'x') + "END\r\nlast line omega";
    SetWindowTextA(edit, text.c_str());
    // With 1, the text is printed without asking.
    gPrintWithoutDialog = 1;
    PrintTextWindow(nullptr, window, edit);
    // Checks are made on the text pulled out of the printed file, not on rendered pixels.
    const std::string printed = ExtractText(kPortFile);
    EXPECT_NE(printed.find("first line alpha"), std::string::npos) << printed;
    EXPECT_NE(printed.find("third line gamma"), std::string::npos);
    EXPECT_NE(printed.find("last line omega"), std::string::npos);
    EXPECT_NE(printed.find("Results of the run"), std::string::npos);
    EXPECT_NE(printed.find("1 of 1"), std::string::npos);
    // The long line continues on a row marked "+".
    EXPECT_NE(printed.find("+"), std::string::npos);
    EXPECT_NE(printed.find("END"), std::string::npos);

    // Only the selection: from the middle of the first line to the start of
    // the third leaves the third out.
    DeleteFileA(kPortFile);
    SendMessageA(edit, EM_SETSEL, 6, 20);  // "line alpha\r\n\r\n" up to column 0 of line 3
    PrintEditText(nullptr, edit, "Selection");
    // The command-line mode prints everything: no dialog offers "Selection".
    EXPECT_NE(ExtractText(kPortFile).find("third line gamma"), std::string::npos);

    // An empty window brings up a message box, which is answered with OK, and its text is checked.
    SetWindowTextA(edit, "");
    {
        ModalAnswerer box(IDOK);
        PrintTextWindow(nullptr, window, edit);
        EXPECT_EQ(box.Result().text, "No line to print");
    }
    DestroyWindow(window);
}

TEST_F(Printing, EpsThroughTheDialogRendersToTheWindowsPicture) {
    const int left = 1000, top = 1200, width = 2000, height = 2000;
    const char *eps = "C:\\vr-print\\graph.eps";
    DeleteFileA(eps);
    const Image picture = WindowPicture(graph);
    ASSERT_EQ(picture.width, 300);
    const int windowInk = picture.Count();
    const RECT windowBox = picture.Box();
    ASSERT_GT(windowInk, 1000);
    // At this resolution the print area is the window's 300 x 300 pixels.
    const double dpi = 300.0 * 600 / width;
    for (int mode : {1, 2}) {
        Settings(mode, left, top, width, height);
        SetEps(eps);
        {
            // The second time the file exists: "OK to overwrite?". A step
            // more would press the progress dialog's Cancel.
            std::vector<ModalStep> steps = {ModalStep(IDOK)};
            if (mode == 2) steps.push_back(ModalStep(IDOK));
            ModalScript answer(steps);
            PrintGraphWindow(gFrameWindow, graph);
            ASSERT_EQ(answer.Results().size(), mode == 1 ? 1u : 2u);
        }
        const std::string text = ReadWholeFile(eps);
        // The first 23 characters must be the EPS header.
        ASSERT_EQ(text.compare(0, 23, "%!PS-Adobe-2.0 EPSF-2.0"), 0);
        EXPECT_NE(text.find("%%Title: Lorenz"), std::string::npos);
        const Image image = Render(eps, dpi, true);
        ASSERT_GT(image.width, 0) << mode;
        EXPECT_NEAR(image.width, 300, 2);
        EXPECT_NEAR(image.height, 300, 2);
        ExpectBoxNear(image.Box(), windowBox, 2, mode == 1 ? "EPS vectors" : "EPS bitmap");
        // The count may differ by 25 % for vectors but only 5 % for the bitmap, which carries the
        // window's own pixels.
        EXPECT_NEAR(image.Count(), windowInk, windowInk * (mode == 1 ? 0.25 : 0.05)) << mode;
    }
}

TEST_F(Printing, ThePostProgramConvertsTheEpsOrKeepsItWhenItFails) {
    const char *eps = "C:\\vr-print\\post.eps";
    DeleteFileA(eps);
    // The converter's Unix path becomes a Windows path on Wine's Z: drive with backslashes.
    std::string monoscribe = std::string(VR_BINARY_DIR) + "/tools/monoscribe/Monoscribe.exe";
    std::string dosMonoscribe = "Z:" + monoscribe;
    std::replace(dosMonoscribe.begin(), dosMonoscribe.end(), '/', '\\');
    ASSERT_NE(GetFileAttributesA(dosMonoscribe.c_str()), INVALID_FILE_ATTRIBUTES) << dosMonoscribe;
    Settings(1, 1000, 1200, 2000, 2000);
    SetEps(eps, dosMonoscribe.c_str(), "-B %@%");
    {
        ModalScript answer({ModalStep(IDOK)});
        PrintGraphWindow(gFrameWindow, graph);
    }
    ASSERT_NE(GetFileAttributesA(eps), INVALID_FILE_ATTRIBUTES);
    const Image image = Render(eps, 90, true);
    ASSERT_GT(image.Count(), 1000);
    int coloured = 0;
    // Counts pixels whose three channels are not all equal, that is, every pixel that is not grey.
    for (size_t i = 0; i < image.rgb.size(); i += 3)
        coloured += image.rgb[i] != image.rgb[i + 1] || image.rgb[i + 1] != image.rgb[i + 2];
    EXPECT_EQ(coloured, 0) << "the red attractor is black and white after the post program";

    // The switch written into "Post program" itself, the file in the
    // parameters: the same conversion.
    DeleteFileA(eps);
    Settings(1, 1000, 1200, 2000, 2000);
    SetEps(eps, (dosMonoscribe + " -B").c_str(), "%@%");
    {
        ModalScript answer({ModalStep(IDOK)});
        PrintGraphWindow(gFrameWindow, graph);
    }
    // The converted file contains the last line of the monochrome colour procedure.
    EXPECT_NE(ReadWholeFile(eps).find(EpsMonoProcedureLastLine), std::string::npos);

    // A post program that cannot be started keeps the file, Post delete or
    // not, and says so.
    Settings(1, 1000, 1200, 2000, 2000);
    SetEps(eps, "C:\\no such folder\\missing.exe", "%@%", 1);
    {
        // Three dialogs are answered with OK, and the third carries the error message.
        ModalScript answer({ModalStep(IDOK), ModalStep(IDOK), ModalStep(IDOK)});
        PrintGraphWindow(gFrameWindow, graph);
        const auto &r = answer.Results();
        ASSERT_EQ(r.size(), 3u);
        EXPECT_NE(r[2].text.find("could not be started"), std::string::npos) << r[2].text;
    }
    // The file remains even though Post delete was set to 1.
    EXPECT_NE(GetFileAttributesA(eps), INVALID_FILE_ATTRIBUTES);
}

// "Post program" as the user wrote it: a path with blanks is quoted, a
// setting that quotes its program or carries arguments of its own is not.
TEST(PostProgram, APathWithBlanksIsQuotedAndASettingWithQuotesOrArgumentsKeptAsWritten) {
    // An empty file is created at the tool's path, inside a folder whose name contains a blank.
    // The six cases cover a full path, one without an extension, one already quoted with a switch,
    // one with arguments, one without blanks, and an empty setting.
    CreateDirectoryA(kPrintFolder, nullptr);
    CreateDirectoryA("C:\\vr-print\\with blank", nullptr);
    const char *tool = "C:\\vr-print\\with blank\\tool.exe";
    HANDLE f = CreateFileA(tool, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);
    const struct {
        const char *setting, *command;
    } cases[] = {
        {"C:\\vr-print\\with blank\\tool.exe", "\"C:\\vr-print\\with blank\\tool.exe\""},
        {"C:\\vr-print\\with blank\\tool", "\"C:\\vr-print\\with blank\\tool\""},
        {"\"C:\\vr-print\\with blank\\tool.exe\" -B", "\"C:\\vr-print\\with blank\\tool.exe\" -B"},
        {"C:\\tools\\convert.exe -B -q", "C:\\tools\\convert.exe -B -q"},
        {"C:\\tools\\convert.exe", "C:\\tools\\convert.exe"},
        {"", ""},
    };
    // The command must match exactly, quoting included.
    for (const auto &c : cases) EXPECT_EQ(PostProgramCommand(c.setting), c.command) << c.setting;
    DeleteFileA(tool);
    RemoveDirectoryA("C:\\vr-print\\with blank");
}

// A minimal distance typed or read as an infinity or NaN is taken as none,
// as text that is no number is: a problem file keeps finite ones only, and
// would not read back what Save wrote.
TEST(PrintSettings, ADistanceThatIsNoFiniteNumberIsNone) {
    const struct {
        double in, out;
    } cases[] = {{0.25, 0.25}, {0, 0}, {HUGE_VAL, 0}, {-HUGE_VAL, 0}, {std::nan(""), 0}};
    for (const auto &c : cases) {
        // Each case starts from zeroed settings.
        PrintSettings p = {};
        p.minDistance = c.in;
        ClampPrintSettings(p);
        EXPECT_EQ(p.minDistance, c.out) << c.in;
    }
}

// No clears the rotation of this print and, as Cancel, writes nothing; the
// window keeps its setting, so the next print asks again. Yes writes it.
TEST_F(Printing, NoToTheRotationQuestionWritesNothingAndYesWritesTheRotation) {
    const char *eps = "C:\\vr-print\\rotate.eps";
    DeleteFileA(eps);
    Settings(1, 1000, 1200, 2000, 2000);
    SetEps(eps);
    GraphStateOf(graph)->print.rotate = 1;
    // No and Cancel both leave no file. After No, this print's rotation in gPrintSettings is 0,
    // while after Cancel it stays 1. The window's own setting stays 1 in both cases.
    for (int no : {IDNO, IDCANCEL}) {
        ModalScript answer({ModalStep(IDOK), ModalStep(no)});
        PrintGraphWindow(gFrameWindow, graph);
        ASSERT_EQ(answer.Results().size(), 2u);
        EXPECT_NE(answer.Results()[1].text.find("explicit rotation"), std::string::npos);
        EXPECT_EQ(GetFileAttributesA(eps), INVALID_FILE_ATTRIBUTES) << no;
        EXPECT_EQ(gPrintSettings.rotate, no == IDNO ? 0 : 1);
        EXPECT_EQ(GraphStateOf(graph)->print.rotate, 1);
    }
    {
        ModalScript answer({ModalStep(IDOK), ModalStep(IDYES)});
        PrintGraphWindow(gFrameWindow, graph);
        ASSERT_EQ(answer.Results().size(), 2u);
    }
    // The written EPS contains the PostScript rotation by 90 degrees.
    EXPECT_NE(ReadWholeFile(eps).find("90 rotate"), std::string::npos);
    DeleteFileA(eps);
}

}  // namespace
