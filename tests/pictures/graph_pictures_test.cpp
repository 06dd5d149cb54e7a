// Screen images of graph windows on real windows under Wine: the clipboard
// formats, paste with raster operations, BMP and placeable metafile files,
// the image library (when the install step built it) and saving points.
#include <windows.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dib.h"
#include "file_channels.h"
#include "display_list.h"
#include "graph_pictures.h"
#include "graph_pipeline.h"
#include "graph_window_win32.h"
#include "image_library.h"
#include "placeable_wmf.h"
#include "pointdata.h"
#include "save_points.h"
#include "scratch_folder.h"
#include "settings.h"
#include "win32_modal.h"
#include "window_helpers.h"
#include "workspace.h"

namespace {

// The executable's module handle, used for both window classes and every window.
HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// Every file of these tests lies in the program's own temporary folder.
std::string At(const char *name) { return ScratchPath(name); }

// The off-screen bitmap is the picture; painting shows it.
LRESULT CALLBACK GraphProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Creation and destruction go to the graph code; painting copies a fixed 400 by 400 area from
    // the off-screen DC, which the paint clips to the 120 by 90 client. The DC is kept as a 32-bit
    // number in memoryDc and turned back into a handle through UINT_PTR.
    switch (m) {
    case WM_CREATE: return OnGraphCreate(w);
    case WM_DESTROY: OnGraphDestroy(w); break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        if (GraphWindowState *s = GraphStateOf(w))
            if (s->memoryDc) BitBlt(dc, 0, 0, 400, 400, reinterpret_cast<HDC>(UINT_PTR(s->memoryDc)), 0, 0, SRCCOPY);
        EndPaint(w, &ps);
        return 0;
    }
    default: break;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// Dialog 500 answered by the test.
PasteOptions gAnswer;
// Counts the dialog's calls, reset in SetUp and by a test that checks one.
int gDialogCalls;
// The bit mask of formats the paste offered: 7 when all three clipboard formats are present, 1u <<
// kPasteDib when only a DIB is.
unsigned gEnabledSeen;
// Takes the place of dialog 500 through the hook: records the call, copies gAnswer into the
// options and answers IDOK, so each paste goes on with the test's choice.
int AnswerPasteDialog(HWND, PasteOptions *options, unsigned enabled) {
    ++gDialogCalls;
    gEnabledSeen = enabled;
    *options = gAnswer;
    return IDOK;
}

constexpr int kWidth = 120, kHeight = 90;

// Two graph windows side by side in a hidden frame: a holds a white picture with a red and a blue
// rectangle, b a grey one; the tests paste or load into b and compare sampled pixels with a.
class Pictures : public ::testing::Test {
protected:
    HWND client = nullptr, a = nullptr, b = nullptr;
    std::vector<HBITMAP> bitmaps;
    std::vector<HDC> dcs;

    void SetUp() override {
        // Registered once per process: RegisterClassA fails for a class name already registered,
        // and SetUp runs for every test.
        static bool registered;
        if (!registered) {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = GraphProc;
            wc.hInstance = Instance();
            wc.cbWndExtra = kGraphWindowExtraBytes;
            wc.lpszClassName = kGraphWindowClass;
            ASSERT_TRUE(RegisterClassA(&wc));
            wc.lpfnWndProc = DefWindowProcA;
            wc.cbWndExtra = 0;
            wc.lpszClassName = "VrPictureFrame";
            ASSERT_TRUE(RegisterClassA(&wc));
            registered = true;
        }
        // Hidden: the pictures live in the windows' off-screen bitmaps, and
        // tests running beside these read the shared screen.
        client = CreateWindowA("VrPictureFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500, nullptr,
                               nullptr, Instance(), nullptr);
        ASSERT_TRUE(client);
        // The hidden frame serves as the MDI client the graph code uses.
        gMdiClient = client;
        gProblemKind = kOdeSystem;
        gDimension = 2;
        a = MakeGraph(10);
        b = MakeGraph(300);
        ASSERT_TRUE(a && b);
        Paint(a, [](HDC dc) {
            RECT r = {0, 0, kWidth, kHeight};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
            RECT left = {10, 10, 50, 40}, right = {70, 30, 110, 80};
            FillRect(dc, &left, red);
            FillRect(dc, &right, blue);
            DeleteObject(red);
            DeleteObject(blue);
        });
        Paint(b, [](HDC dc) {
            RECT r = {0, 0, kWidth, kHeight};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        });
        gGraphWindowHooks.pasteDialog = AnswerPasteDialog;
        // Fields in the order format, colors, resize and priority, as the Mode dialog test shows:
        // a plain DIB paste with colors 0, no resizing and priority 0.
        gAnswer = {kPasteDib, 0, kResizeNone, 0};
        gDialogCalls = 0;
    }
    // Destroying the frame destroys both graph windows with it; the DCs go before the bitmaps,
    // because GDI does not delete a bitmap still selected into a DC.
    void TearDown() override {
        gGraphWindowHooks.pasteDialog = nullptr;
        DestroyWindow(client);
        for (HDC dc : dcs) DeleteDC(dc);
        for (HBITMAP bm : bitmaps) DeleteObject(bm);
        gMdiClient = nullptr;
        gCurrentGraph = nullptr;
    }
    HWND MakeGraph(int x) {
        // Client of exactly kWidth x kHeight.
        RECT r = {0, 0, kWidth, kHeight};
        // Turns the wanted client size into the window size for a captioned child, so the client
        // is exactly kWidth by kHeight.
        AdjustWindowRect(&r, WS_CHILD | WS_CAPTION, FALSE);
        return CreateWindowA(kGraphWindowClass, "g", WS_CHILD | WS_VISIBLE | WS_CAPTION, x, 10, r.right - r.left,
                             r.bottom - r.top, client, nullptr, Instance(), nullptr);
    }
    // Each call makes a new DC and bitmap and points the window at them; earlier ones stay in the
    // vectors until TearDown. InvalidateRect then UpdateWindow paints at once.
    template <class F> void Paint(HWND w, F draw) {
        HDC screen = GetDC(w);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(w, screen);
        SelectObject(memory, bitmap);
        draw(memory);
        dcs.push_back(memory);
        bitmaps.push_back(bitmap);
        // Stored as a 32-bit value, the type of the state's field.
        GraphStateOf(w)->memoryDc = uint32_t(UINT_PTR(memory));
        InvalidateRect(w, nullptr, FALSE);
        UpdateWindow(w);
    }
    // Samples every third pixel across and down, 40 by 30 = 1200 values, from the off-screen DC
    // rather than the screen; the mask drops the byte above the colour.
    static std::vector<COLORREF> Pixels(HWND w) {
        HDC dc = reinterpret_cast<HDC>(UINT_PTR(GraphStateOf(w)->memoryDc));
        std::vector<COLORREF> p;
        for (int y = 0; y < kHeight; y += 3)
            for (int x = 0; x < kWidth; x += 3) p.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
        return p;
    }
    static bool ClipboardHas(UINT format) {
        // No owner window is needed just to query a format.
        OpenClipboard(nullptr);
        bool has = IsClipboardFormatAvailable(format);
        CloseClipboard();
        return has;
    }
};

TEST_F(Pictures, CopyPutsTheChosenFormatsAndPasteDrawsThem) {
    // All three formats on: CF_BITMAP, CF_DIB and CF_METAFILEPICT must all reach the clipboard.
    gPutBmp = gPutDib = gPutMetaFile = 1;
    // Aspect mode 0 gives the metafile picture MM_ANISOTROPIC, free to stretch in both directions.
    GraphStateOf(a)->aspectMode = 0;
    CopyGraphPicture(a);
    EXPECT_TRUE(ClipboardHas(CF_BITMAP));
    EXPECT_TRUE(ClipboardHas(CF_DIB));
    ASSERT_TRUE(ClipboardHas(CF_METAFILEPICT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto *picture = static_cast<METAFILEPICT *>(GlobalLock(GetClipboardData(CF_METAFILEPICT)));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->mm, MM_ANISOTROPIC) << "aspect mode 0";
    EXPECT_GT(picture->xExt, 0);
    GlobalUnlock(GetClipboardData(CF_METAFILEPICT));
    CloseClipboard();

    const std::vector<COLORREF> original = Pixels(a);
    for (int format : {kPasteBitmap, kPasteDib}) {
        SCOPED_TRACE(format);
        // b is painted black before each paste, so equality with a's pixels shows the paste drew
        // them all.
        Paint(b, [](HDC dc) {
            RECT r = {0, 0, kWidth, kHeight};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        });
        gAnswer = {format, 0, kResizeNone, 0};
        PasteGraphPicture(b);
        // 7 has three bits set, one for each format on the clipboard.
        EXPECT_EQ(gEnabledSeen, 7u) << "every format on the clipboard is offered";
        EXPECT_EQ(Pixels(b), original);
    }
    gAnswer = {kPasteMetafile, 0, kResizeFigure, 0};
    // A metafile paste stretched to the figure succeeds; its pixels are not compared.
    EXPECT_NE(PasteIntoGraph(b), 0);

    // Only the metafile: the bitmap choice falls to it.
    gPutBmp = gPutDib = 0;
    CopyGraphPicture(a);
    EXPECT_FALSE(ClipboardHas(CF_BITMAP));
    // The bitmap is asked for but absent, and the paste uses the metafile, as gPasteOptions.format
    // then records.
    gAnswer = {kPasteBitmap, 0, kResizeNone, 0};
    EXPECT_NE(PasteIntoGraph(b), 0);
    EXPECT_EQ(gPasteOptions.format, kPasteMetafile);
    // Restored for the tests that follow.
    gPutBmp = gPutDib = 1;
}

// The off-screen bitmap holds what runs drew; the axes are drawn over it
// when the window paints. A picture taken with overlays has them too, and
// the window's bitmap stays without them.
int CountPixels(HBITMAP bitmap, COLORREF color) {
    // Counts exact matches over every pixel, not a sample; the old object is selected back before
    // the DC is deleted, so the caller can delete the bitmap.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) n += (GetPixel(dc, x, y) & 0xFFFFFF) == color;
    SelectObject(dc, old);
    DeleteDC(dc);
    return n;
}

TEST_F(Pictures, APictureWithOverlaysCarriesTheAxesTheBitmapLacks) {
    static char axes[] = "0 0.5 1 0.5 0.5 0 0.5 1";  // a cross through the middle
    const COLORREF green = RGB(0, 255, 0);
    GraphWindowState *s = GraphStateOf(a);
    // The current surface is saved and GDI drawing put in its place for the captures, then
    // restored right after them.
    const GraphSurface surface = gGraphSurface;
    gGraphSurface = GdiGraphSurface();
    // Maps 0..1 in both directions onto client pixels 0..119 and 0..89.
    s->clientMaxX = kWidth - 1;
    s->clientMaxY = kHeight - 1;
    s->xMin = s->yMin = 0;
    s->xMax = s->yMax = 1;
    gCurrentGraph = s;
    UpdateGraphMapping();
    // A static array, so the pointer stays valid however long the state keeps it.
    s->axesLocation = axes;
    s->gridColor = green;
    s->gridWidth = 1;
    const std::vector<COLORREF> before = Pixels(a);
    HBITMAP plain = CaptureGraphBitmap(a, false), overlaid = CaptureGraphBitmap(a, true);
    s->axesLocation = nullptr;
    gGraphSurface = surface;
    ASSERT_TRUE(plain && overlaid);
    EXPECT_EQ(CountPixels(plain, green), 0);
    // The cross's two lines span 120 and 90 pixels; at least half of each, 60 + 45 = 105 green
    // pixels, must appear in the overlaid capture.
    EXPECT_GE(CountPixels(overlaid, green), kWidth / 2 + kHeight / 2);
    // The overlays went into the capture only; a's own bitmap is unchanged.
    EXPECT_EQ(Pixels(a), before);
    DeleteObject(plain);
    DeleteObject(overlaid);
}

TEST_F(Pictures, XorPasteTwiceRestoresThePicture) {
    gPutBmp = 0;
    gPutDib = 1;
    gPutMetaFile = 0;
    CopyGraphPicture(a);
    const std::vector<COLORREF> before = Pixels(b);
    // Colors 4 is the Xor operation: PasteRasterOperation(4) gives SRCINVERT, as the Mode test
    // checks.
    gAnswer = {kPasteDib, 4, kResizeNone, 0};  // Xor
    ASSERT_NE(PasteIntoGraph(b), 0);
    EXPECT_NE(Pixels(b), before);
    ASSERT_NE(PasteIntoGraph(b), 0);
    // Two XORs cancel: each pixel p becomes p ^ q ^ q = p.
    EXPECT_EQ(Pixels(b), before);
    gPutBmp = gPutMetaFile = 1;
}

TEST_F(Pictures, SavedBmpLoadsBackAsTheSamePixels) {
    std::remove(At("picture_test.bmp").c_str());
    // Returns 1 on success; the old file was removed first so the reads below see only this save.
    ASSERT_EQ(SaveGraphPicture(a, At("picture_test.bmp").c_str(), kPictureFileBmp), 1);
    DibBlock dib{};
    ASSERT_EQ(ReadBmpFile(At("picture_test.bmp").c_str(), &dib), kBmpOk);
    BmpInfo info;
    ASSERT_EQ(GetDibInfo(dib, &info), kBmpOk);
    EXPECT_EQ(info.width, kWidth);
    EXPECT_EQ(info.height, kHeight);
    // Size and depth come from the file's own header, read without the graph code.
    EXPECT_EQ(info.bitCount, 24);
    FreeDib(&dib);
    gAnswer = {kPasteDib, 0, kResizeNone, 0};
    ASSERT_NE(LoadGraphPicture(b, At("picture_test.bmp").c_str(), kPictureFileBmp), 0);
    // Loading a BMP file offers only the DIB format.
    EXPECT_EQ(gEnabledSeen, 1u << kPasteDib);
    EXPECT_EQ(Pixels(b), Pixels(a));
    // Saving again replaces the file.
    ASSERT_EQ(SaveGraphPicture(b, At("picture_test.bmp").c_str(), kPictureFileBmp), 1);

    // The expression language's BMP function saves the active child.
    InstallGraphPictures();
    // InstallGraphPictures sets the hooks the expression language uses, among them
    // activeChildIsGraph.
    ASSERT_TRUE(gGraphPictureHooks.activeChildIsGraph);
    // A new, empty MDI client has no active child, so the hook must answer false; gMdiClient is
    // put back at once.
    HWND mdi = CreateWindowA("MDICLIENT", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, client, nullptr, Instance(), nullptr);
    HWND saved = gMdiClient;
    gMdiClient = mdi;
    EXPECT_FALSE(gGraphPictureHooks.activeChildIsGraph()) << "no active child";
    gMdiClient = saved;
    DestroyWindow(mdi);

    // A broken file: a message, nothing drawn.
    FILE *f = std::fopen(At("picture_bad.bmp").c_str(), "wb");
    // The file starts with "BM" but nothing valid follows.
    std::fputs("BM not a picture", f);
    std::fclose(f);
    // Answers the message box with IDOK and records its text, so the failing load does not wait on
    // a user.
    ModalAnswerer watcher(IDOK);
    EXPECT_EQ(LoadGraphPicture(b, At("picture_bad.bmp").c_str(), kPictureFileBmp), 0);
    EXPECT_NE(watcher.Result().text.find("Cannot load the screen"), std::string::npos);
}

TEST_F(Pictures, PlaceableMetafileIsWrittenAndPlayedBack) {
    GraphWindowState *s = GraphStateOf(a);
    // A line in the display list, so that the metafile holds a drawing.
    gCurrentGraph = s;
    s->capture = -1;
    s->displayPenWidth = -1;
    // A point at (0, 0) then a line to (1, 1).
    AppendDisplayPoint(kDisplayPoint, 0.0, 0.0);
    AppendDisplayPoint(kDisplayLine, 1.0, 1.0);
    std::remove(At("picture_test.wmf").c_str());
    ASSERT_EQ(SaveGraphPicture(a, At("picture_test.wmf").c_str(), kPictureFileWmf), 1);
    FILE *f = std::fopen(At("picture_test.wmf").c_str(), "rb");
    ASSERT_TRUE(f);
    unsigned char head[22];
    ASSERT_EQ(std::fread(head, 1, 22, f), 22u);
    std::fclose(f);
    // The first six bytes of the head must equal this table.
    const unsigned char key[] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0};
    EXPECT_EQ(0, std::memcmp(head, key, sizeof key));
    uint16_t x = 0;
    // The XOR of the eleven little-endian 16-bit words of the 22-byte head must come to 0.
    for (int i = 0; i < 11; ++i) x ^= uint16_t(head[2 * i] | head[2 * i + 1] << 8);
    EXPECT_EQ(x, 0);
    // Bytes 10 and 11, little-endian, hold the picture's width of 120.
    EXPECT_EQ(head[10] | head[11] << 8, kWidth);

    HENHMETAFILE metafile = OpenAnyMetafile(At("picture_test.wmf").c_str());
    ASSERT_TRUE(metafile);
    // Set by OpenAnyMetafile when it read a placeable head.
    EXPECT_TRUE(gLastPlaceableValid);
    DeleteEnhMetaFile(metafile);
    gAnswer = {kPasteMetafile, 0, kResizeNone, 0};
    gDialogCalls = 0;
    EXPECT_NE(LoadGraphPicture(b, At("picture_test.wmf").c_str(), kPictureFileWmf), 0);
    // Loading a metafile file asks the paste dialog exactly once.
    EXPECT_EQ(gDialogCalls, 1);
    EXPECT_FALSE(MetafileOpenGLLoaded()) << "no OpenGL records, no OpenGL";

    // A file that cannot be written: the program's own message, not the
    // system's.
    {
        ModalAnswerer fails(IDOK);
        // A relative path into a folder that does not exist, so the file cannot be created.
        EXPECT_EQ(SaveGraphPicture(a, "no_such_folder\\picture.wmf", kPictureFileWmf), 0);
        EXPECT_EQ(fails.Result().text, "Cannot save the screen");
    }

    // An inch of 0 is refused with a message, not divided by.
    f = std::fopen(At("picture_zero.wmf").c_str(), "wb");
    // Reuses the head read above with the 16-bit word at bytes 14 and 15 zeroed, and writes only
    // those 22 bytes.
    head[14] = head[15] = 0;
    std::fwrite(head, 1, 22, f);
    std::fclose(f);
    ModalAnswerer watcher(IDOK);
    EXPECT_EQ(LoadGraphPicture(b, At("picture_zero.wmf").c_str(), kPictureFileWmf), 0);
    EXPECT_NE(watcher.Result().text.find("Cannot load the screen"), std::string::npos);
    // Frees the line appended at the start.
    FreeDisplayList(s);
}

TEST_F(Pictures, EnhancedMetafilePlaysWithoutOpenGl) {
    // No reference DC and no file name: a metafile in memory holding one green 50 by 50 square.
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT r = {0, 0, 50, 50};
    FillRect(dc, &r, green);
    DeleteObject(green);
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    ASSERT_TRUE(metafile);
    // Saved as a file for the load below; the handle of the returned copy is deleted at once.
    DeleteEnhMetaFile(CopyEnhMetaFileA(metafile, At("picture_test.emf").c_str()));
    // Without OpenGL records there is no pixel format to set up, and the
    // libraries go again.
    HDC window = GetDC(b);
    // 0: no context is made, and freeing reports 1.
    EXPECT_EQ(InitMetafileOpenGL(window, metafile), 0);
    EXPECT_EQ(FreeMetafileOpenGL(), 1);
    EXPECT_FALSE(MetafileOpenGLLoaded());
    ReleaseDC(b, window);
    DeleteEnhMetaFile(metafile);
    gAnswer = {kPasteMetafile, 0, kResizeFigure, 0};
    // The .emf file goes through the kPictureFileWmf kind as well.
    EXPECT_NE(LoadGraphPicture(b, At("picture_test.emf").c_str(), kPictureFileWmf), 0);
    // Unstretched the square covers pixels 0..49; green at the centre (60, 45) shows it was
    // stretched over the client.
    EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(UINT_PTR(GraphStateOf(b)->memoryDc)), kWidth / 2, kHeight / 2) & 0xFFFFFF,
              RGB(0, 255, 0)) << "stretched to the client";
    EXPECT_FALSE(MetafileOpenGLLoaded());
}

// Wine records no OpenGL into an enhanced metafile, so one is made by hand:
// a header that says OpenGL and points at the pixel format of an
// EMR_PIXELFORMAT record, one OpenGL record and the end. Its playback sets
// up a context for that format when the display has OpenGL, and frees it.
std::vector<unsigned char> HandMadeOpenGlMetafile() {
    // A 24-bit RGBA, double-buffered window format with a 16-bit depth buffer, the one the header
    // will point to.
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 16;
    format.iLayerType = PFD_MAIN_PLANE;
    EMRPIXELFORMAT pixels = {};
    pixels.emr.iType = EMR_PIXELFORMAT;
    pixels.emr.nSize = sizeof pixels;
    pixels.pfd = format;
    // An OpenGL record with no commands in it.
    EMRGLSRECORD gl = {};
    gl.emr.iType = EMR_GLSRECORD;
    gl.emr.nSize = sizeof gl;
    EMREOF eof = {};
    eof.emr.iType = EMR_EOF;
    eof.emr.nSize = sizeof eof;
    // nSizeLast repeats the EOF record's size as that record's last field.
    eof.nSizeLast = sizeof eof;
    ENHMETAHEADER header = {};
    header.iType = EMR_HEADER;
    header.nSize = sizeof header;
    header.rclBounds = {0, 0, 49, 49};
    header.rclFrame = {0, 0, 1300, 1300};
    header.dSignature = ENHMETA_SIGNATURE;
    header.nVersion = 0x10000;
    // The sum of the four records, which also sizes the vector below; nRecords counts them.
    header.nBytes = sizeof header + sizeof pixels + sizeof gl + sizeof eof;
    header.nRecords = 4;
    header.nHandles = 1;
    header.szlDevice = {1024, 768};
    header.szlMillimeters = {320, 240};
    header.cbPixelFormat = sizeof format;
    // Points at the descriptor inside the second record: the header's size plus the descriptor's
    // offset within EMRPIXELFORMAT.
    header.offPixelFormat = sizeof header + offsetof(EMRPIXELFORMAT, pfd);
    header.bOpenGL = 1;
    std::vector<unsigned char> bytes(header.nBytes);
    unsigned char *at = bytes.data();
    // Copies the four records back to back; their sizes add up to nBytes, so the vector is filled
    // exactly.
    for (auto part : {std::make_pair(static_cast<const void *>(&header), sizeof header),
                      std::make_pair(static_cast<const void *>(&pixels), sizeof pixels),
                      std::make_pair(static_cast<const void *>(&gl), sizeof gl),
                      std::make_pair(static_cast<const void *>(&eof), sizeof eof)}) {
        std::memcpy(at, part.first, part.second);
        at += part.second;
    }
    return bytes;
}

TEST_F(Pictures, MetafileWithOpenGlRecordsPlaysThroughAContextAndFreesIt) {
    const std::vector<unsigned char> bytes = HandMadeOpenGlMetafile();
    // Makes a metafile handle from the bytes in memory.
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_TRUE(metafile);
    ENHMETAHEADER header;
    ASSERT_TRUE(GetEnhMetaFileHeader(metafile, sizeof header, &header));
    EXPECT_TRUE(header.bOpenGL);
    PIXELFORMATDESCRIPTOR format = {};
    // The descriptor is found through the header's offset and reads back with its 24 colour bits.
    EXPECT_TRUE(ReadMetafilePixelFormat(metafile, &format));
    EXPECT_EQ(format.cColorBits, 24);

    // A window of its own: a window takes one pixel format in its life.
    HWND gl = CreateWindowA(kGraphWindowClass, "gl", WS_CHILD | WS_VISIBLE, 0, 100, 60, 60, client, nullptr,
                            Instance(), nullptr);
    ASSERT_TRUE(gl);
    HDC dc = GetDC(gl);
    // May be 0 when the display offers no OpenGL format; the test accepts both.
    const int context = InitMetafileOpenGL(dc, metafile);
    EXPECT_TRUE(MetafileOpenGLLoaded()) << "the OpenGL libraries are loaded for the play";
    EXPECT_EQ(FreeMetafileOpenGL(), 1);
    EXPECT_FALSE(MetafileOpenGLLoaded());
    // What the display offers decides whether a context came; either way the
    // metafile plays and the libraries go again.
    RecordProperty("OpenGLContext", context);
    std::printf("OpenGL context on this display: %s\n", context ? "yes" : "no (plain playback)");
    RECT area = {0, 0, 60, 60};
    // Plays whether or not a context was made, and leaves the libraries unloaded.
    EXPECT_NE(PlayMetafileGL(dc, metafile, &area), 0);
    EXPECT_FALSE(MetafileOpenGLLoaded());
    ReleaseDC(gl, dc);
    DestroyWindow(gl);

    // Saved to a file and loaded into a graph window through the command's
    // routine: it plays without a message.
    DeleteEnhMetaFile(CopyEnhMetaFileA(metafile, At("picture_gl.emf").c_str()));
    DeleteEnhMetaFile(metafile);
    gAnswer = {kPasteMetafile, 0, kResizeFigure, 0};
    // Loaded through the same routine as a saved graph picture, stretched to the figure, with the
    // OpenGL libraries unloaded afterwards.
    EXPECT_NE(LoadGraphPicture(b, At("picture_gl.emf").c_str(), kPictureFileWmf), 0);
    EXPECT_FALSE(MetafileOpenGLLoaded());
}

TEST_F(Pictures, ImageLibraryWhenPresentAndNothingFailsWithout) {
    // Forgets any earlier load, so the test starts with no library.
    ResetFreeImage();
    // The library lies beside the program, whatever folder the test runs from.
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string beside = program;
    beside.erase(beside.rfind('\\') + 1);
    // Looked for beside the program, so the expected result holds whether or not the install step
    // built the DLL.
    const bool present = GetFileAttributesA((beside + "FreeImage.dll").c_str()) != INVALID_FILE_ATTRIBUTES;
    ASSERT_EQ(LoadFreeImage(), present ? 1 : 0);
    int entries = 0;
    // Returns memory freed below with std::free: pairs of strings each ended by a zero, the list
    // ended by an empty string.
    char *filter = BuildPictureFilter(1, &entries);
    if (!present) {
        EXPECT_EQ(filter, nullptr);
        EXPECT_EQ(LoadGraphPicture(b, At("x.png").c_str(), kPictureFileLibrary), 0);
        EXPECT_EQ(SaveGraphPicture(a, At("x.png").c_str(), kPictureFileLibrary), 0);
        GTEST_SKIP() << "FreeImage.dll was not built";
    }
    ASSERT_TRUE(filter);
    std::string pairs;
    // Walks the strings by length plus one and joins them with '|', so "(png)|*.png|" matches a
    // whole description and pattern pair.
    for (const char *p = filter; *p; p += std::strlen(p) + 1) pairs += std::string(p) + "|";
    std::free(filter);
    EXPECT_NE(pairs.find("(png)|*.png|"), std::string::npos) << pairs;
    EXPECT_EQ(pairs.find("(pgm)"), std::string::npos) << "no greymaps for 24-bit pictures";
    // The codecs a user expects, and only formats with a writer.
    for (const char *type : {"(jpg,jif,jpeg,jpe)|*.jpg;", "(tif,tiff)|*.tif;*.tiff|"})
        EXPECT_NE(pairs.find(type), std::string::npos) << pairs;
    // Types without a writer, or with no codec, must not be offered.
    for (const char *type : {"(exr)", "(jxr", "(g3)", "no codec"})
        EXPECT_EQ(pairs.find(type), std::string::npos) << type << " has no writer: " << pairs;
    // Lossless formats load back as the same pixels; JPEG as a picture of
    // the same size close to it.
    for (const char *base : {"picture_test.png", "picture_test.tif", "picture_test.jpg"}) {
        const std::string path = At(base);
        const char *name = path.c_str();
        SCOPED_TRACE(name);
        std::remove(name);
        ASSERT_EQ(SaveGraphPicture(a, name, kPictureFileLibrary), 1);
        WIN32_FILE_ATTRIBUTE_DATA file = {};
        ASSERT_TRUE(GetFileAttributesExA(name, GetFileExInfoStandard, &file));
        // More than 100 bytes shows a picture was written, not an empty file.
        EXPECT_GT(file.nFileSizeLow, 100u);
        gAnswer = {kPasteDib, 0, kResizeNone, 0};
        // b is reset to grey before each load so the comparison shows what the load drew.
        Paint(b, [](HDC dc) {
            RECT r = {0, 0, kWidth, kHeight};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        });
        ASSERT_NE(LoadGraphPicture(b, name, kPictureFileLibrary), 0);
        const std::vector<COLORREF> want = Pixels(a), got = Pixels(b);
        ASSERT_EQ(got.size(), want.size());
        if (std::string(name).find(".jpg") == std::string::npos) {
            EXPECT_EQ(got, want);
        } else {
            // Counts sampled pixels whose red or blue channel is more than 64 away; fewer than
            // 1200 / 50 = 24 such pixels may remain.
            size_t distant = 0;
            for (size_t i = 0; i < got.size(); ++i)
                distant += std::abs(int(GetRValue(got[i])) - int(GetRValue(want[i]))) > 64 ||
                       std::abs(int(GetBValue(got[i])) - int(GetBValue(want[i]))) > 64;
            EXPECT_LT(distant, got.size() / 50) << "the JPEG is the picture";
        }
    }
    // A type the library cannot write, or does not know, is refused with a
    // message and leaves the file as it was.
    for (const char *base : {"picture_test.exr", "picture_test.unknown"}) {
        const std::string path = At(base);
        const char *name = path.c_str();
        SCOPED_TRACE(name);
        FILE *f = std::fopen(name, "wb");
        std::fputs("old", f);
        std::fclose(f);
        // Answers the refusal's box and keeps its text.
        ModalAnswerer watcher(IDOK);
        EXPECT_EQ(SaveGraphPicture(a, name, kPictureFileLibrary), 0);
        EXPECT_EQ(watcher.Result().text, "Cannot save the screen");
        f = std::fopen(name, "rb");
        char text[8] = "";
        ASSERT_TRUE(f);
        EXPECT_NE(std::fgets(text, sizeof text, f), nullptr);
        std::fclose(f);
        // The three-letter file is untouched after the refusal.
        EXPECT_STREQ(text, "old");
        std::remove(name);
    }
    // Reached only when the library was present and loaded above.
    UnloadFreeImage();
}

TEST_F(Pictures, OwnModeDialogKeepsTheChoicesOnOk) {
    // Hook cleared, so the real Mode dialog runs and ModalAnswerer presses its OK.
    gGraphWindowHooks.pasteDialog = nullptr;
    // Format DIB, Xor, window resize and priority 2: OK must keep all four as they were.
    gPasteOptions = {kPasteDib, 4, kResizeWindow, 2};
    ModalAnswerer answer(IDOK);
    EXPECT_EQ(RunPasteDialog(a, 1u << kPasteDib), IDOK);
    EXPECT_EQ(answer.Result().caption, "Mode");
    EXPECT_EQ(gPasteOptions.format, kPasteDib);
    EXPECT_EQ(gPasteOptions.colors, 4);
    EXPECT_EQ(gPasteOptions.resize, kResizeWindow);
    EXPECT_EQ(gPasteOptions.priority, 2);
    EXPECT_EQ(PasteRasterOperation(4), DWORD(SRCINVERT));
    // Priority 2 maps to the WHITEONBLACK stretch mode.
    EXPECT_EQ(PasteStretchMode(2), WHITEONBLACK);
}

TEST_F(Pictures, SavedPointsReadBackThroughThePointReader) {
    GraphWindowState *s = GraphStateOf(a);
    gCurrentGraph = s;
    s->capture = -1;
    s->displayPenWidth = -1;
    // A piece of a Lorenz-like curve: values not exact in any short text.
    std::vector<std::pair<double, double>> points;
    // Euler steps of 0.01 on the Lorenz system with 10, 28 and 8/3, keeping x and z; the values
    // have long binary fractions.
    double x = 1, y = 1, z = 1;
    for (int i = 0; i < 200; ++i) {
        double dx = 10 * (y - x), dy = x * (28 - z) - y, dz = x * y - 8.0 / 3 * z;
        x += 0.01 * dx, y += 0.01 * dy, z += 0.01 * dz;
        AppendDisplayPoint(i ? kDisplayLine : kDisplayPoint, x, z);
        // Expected values are rounded to float and the check compares in float, so the
        // single-precision file passes as the double and text ones do.
        points.push_back({float(x), float(z)});
    }
    // No clipping and no minimum distance, so all 200 points are saved.
    gSavePoints.clip = 0;
    gSavePoints.minDistance = 0;
    for (const char *base : {"lorenz.double", "lorenz.single", "lorenz.txt"}) {
        const std::string path = At(base);
        const char *name = path.c_str();
        SCOPED_TRACE(name);
        std::remove(name);
        ASSERT_EQ(SaveGraphPoints(a, name), 1);
        FILE *f = std::fopen(name, "rb");
        ASSERT_TRUE(f);
        PointReader r;
        // The file kind comes from the name's extension.
        OpenPointReader(&r, f, GetDataFileKind(name), "%lg %lg", 20479, 0);
        std::vector<std::pair<double, double>> read;
        double px, py;
        // Reads until kItemEnd and keeps only kItemPoint items.
        for (PointItem it; (it = ReadPointItem(&r, &px, &py)) != kItemEnd;)
            if (it == kItemPoint) read.push_back({px, py});
        ClosePointReader(&r);
        std::fclose(f);
        ASSERT_EQ(read.size(), points.size());
        for (size_t i = 0; i < read.size(); ++i) {
            ASSERT_EQ(float(read[i].first), float(points[i].first)) << i;
            ASSERT_EQ(float(read[i].second), float(points[i].second)) << i;
        }
    }
    FreeDisplayList(s);
}

// Whatever erases the points while they are written (the frame refuses the
// commands that would, but a window may still go), the save says so and the
// file stays as it was.
HWND gErasedInPump;
// Runs as the replay's pump hook while the points are written, freeing the very display list being
// saved.
int EraseInPump() {
    if (GraphWindowState *s = GraphStateOf(gErasedInPump)) FreeDisplayList(s);
    return 0;
}

TEST_F(Pictures, ASaveWhosePointsAreErasedMeanwhileSaysSoAndKeepsTheFile) {
    GraphWindowState *s = GraphStateOf(a);
    gCurrentGraph = s;
    s->capture = -1;
    s->displayPenWidth = -1;
    for (int i = 0; i < 3000; ++i) AppendDisplayPoint(i ? kDisplayLine : kDisplayPoint, i, i);  // many blocks
    const std::string path = At("erased.txt");
    const char *name = path.c_str();
    // The file holds "old" before the save, so the check at the end shows the failed save left it.
    if (FILE *f = std::fopen(name, "wb")) {
        std::fputs("old", f);
        std::fclose(f);
    }
    gSavePoints.clip = 0;
    gSavePoints.minDistance = 0;
    const DisplayReplayHooks saved = gDisplayReplayHooks;
    gErasedInPump = a;
    // The pump hook becomes EraseInPump and ticks is cleared; the saved hooks go back right after
    // the save, before any check.
    gDisplayReplayHooks.pumpCheckEscape = EraseInPump;
    gDisplayReplayHooks.ticks = nullptr;
    ModalAnswerer answer(IDOK);
    // 0: the save fails once the list is erased.
    EXPECT_EQ(SaveGraphPoints(a, name), 0);
    const ModalCapture &box = answer.Result();
    gDisplayReplayHooks = saved;
    EXPECT_TRUE(box.found);
    EXPECT_NE(box.text.find("The points were not saved"), std::string::npos) << box.text;
    char text[8] = "";
    if (FILE *f = std::fopen(name, "rb")) {
        // Reads up to 7 bytes and ends them with a zero, so a file grown past "old" compares
        // unequal.
        text[std::fread(text, 1, sizeof text - 1, f)] = 0;
        std::fclose(f);
    }
    EXPECT_STREQ(text, "old");
    std::remove(name);
}

}  // namespace
