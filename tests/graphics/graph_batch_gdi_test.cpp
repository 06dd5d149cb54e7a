// Lines of a run drawn in batches on GDI under Wine: the window's context
// and the off-screen bitmap end with the same pixels as when every point is
// drawn at once, thin and wide pens, lines and dots, with far fewer calls
// into the window system per point.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "graph_batch.h"
#include "graph_window_win32.h"
#include "plotting.h"
#include "settings.h"

namespace {

constexpr int kSize = 300;

// A white screen-compatible bitmap in a memory context.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ saved = nullptr;
    Canvas() {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, kSize, kSize);
        ReleaseDC(nullptr, screen);
        saved = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, kSize, kSize, WHITENESS);
    }
    ~Canvas() {
        SelectObject(dc, saved);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> bits(kSize * kSize);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kSize;
        info.bmiHeader.biHeight = -kSize;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        // The bitmap may not be selected while it is read.
        SelectObject(dc, saved);
        GetDIBits(dc, bitmap, 0, kSize, bits.data(), &info, DIB_RGB_COLORS);
        SelectObject(dc, bitmap);
        return bits;
    }
};

// Every call the pipeline makes into GDI, counted.
GraphSurface gGdi;
int gCalls;
HDC gWindowDc;

GraphSurface CountingSurface() {
    gGdi = GdiGraphSurface();
    GraphSurface s = gGdi;
    s.moveTo = [](DcHandle dc, int32_t x, int32_t y) { ++gCalls, gGdi.moveTo(dc, x, y); };
    s.lineTo = [](DcHandle dc, int32_t x, int32_t y) { ++gCalls, gGdi.lineTo(dc, x, y); };
    s.selectSolidPen = [](DcHandle dc, int32_t c, int32_t w) { gCalls += 3, gGdi.selectSolidPen(dc, c, w); };
    s.selectStockPen = [](DcHandle dc) { gCalls += 2, gGdi.selectStockPen(dc); };
    s.polyline = [](DcHandle dc, const int32_t *xy, int n) { ++gCalls, gGdi.polyline(dc, xy, n); };
    return s;
}
// A window's context as the program's takes it: a look at the window, then
// the context (GetDC).
DcHandle TakeWindowDc(WindowId) {
    gCalls += 3;
    return FromHdc(gWindowDc);
}
void GiveBackWindowDc(WindowId, DcHandle) { ++gCalls; }

class GraphBatchGdi : public ::testing::Test {
protected:
    GraphWindowState g{};
    int ownDc = 0;
    void SetUp() override {
        ownDc = gOwnDc;
        gGraphSurface = CountingSurface();
        gPlotHost = PlotHost{};
        gPlotHost.getDc = TakeWindowDc;
        gPlotHost.releaseDc = GiveBackWindowDc;
    }
    void TearDown() override {
        CloseGraphBatches();
        gGraphSurface = GraphSurface{};
        gPlotHost = PlotHost{};
        gCurrentGraph = nullptr;
        gOwnDc = ownDc;
    }
    // 1500 points of a walk, pens thin and wide, new polylines, dots.
    int Draw(Canvas &window, Canvas &bitmap, bool batched) {
        g = GraphWindowState{};
        g.xMin = g.yMin = 0;
        g.xMax = g.yMax = 100;
        g.clientMaxX = g.clientMaxY = kSize - 1;
        g.penWidth = -1;
        g.displayPenWidth = -1;
        g.memoryDc = FromHdc(bitmap.dc);
        gWindowDc = window.dc;
        gCurrentGraph = &g;
        UpdateGraphMapping();
        gCalls = 0;
        uint32_t seed = 99;
        double x = 50, y = 50;
        const int32_t widths[] = {1, 0, 2, 3, 5, 1};
        const int points = 1500;
        for (int i = 0; i < points; ++i) {
            seed = seed * 1103515245u + 12345u;
            x += static_cast<int>(seed >> 16) % 9 - 4;
            y += static_cast<int>(seed >> 8) % 7 - 3;
            if (x < -5 || x > 105) x = 50;
            if (y < -5 || y > 105) y = 50;
            if (i % 200 == 0) {
                g.drawingColor = RGB(40 * (i / 200), 0, 255 - 30 * (i / 200));
                g.drawingWidth = widths[(i / 200) % 6];
            }
            if (i % 130 == 0) g.hasPreviousPoint = 0;
            g.continuousLine = i % 500 >= 20;
            const double point[2] = {x, y};
            if (batched) BeginGraphBatch();
            gCurrentGraph = &g;
            PlotSolutionStep(1, point);
            if (batched) {
                EndGraphBatch();
                if (i % 250 == 249) FlushGraphBatch();
            }
        }
        FlushGraphBatch();
        gCurrentGraph = nullptr;
        return gCalls;
    }
};

TEST_F(GraphBatchGdi, WindowAndBitmapEndWithTheSamePixelsForFarFewerCalls) {
    for (int own : {0, 1}) {
        SCOPED_TRACE(own);
        gOwnDc = own;
        Canvas window1, bitmap1, window2, bitmap2;
        const int single = Draw(window1, bitmap1, false);
        const int batched = Draw(window2, bitmap2, true);
        const std::vector<uint32_t> w1 = window1.Pixels(), b1 = bitmap1.Pixels();
        int drawn = 0;
        for (uint32_t p : w1) drawn += (p & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(drawn, 2000);
        EXPECT_TRUE(window2.Pixels() == w1);
        EXPECT_TRUE(bitmap2.Pixels() == b1);
        std::printf("own DC %d: calls per point %.2f one by one, %.3f in batches\n", own, single / 1500.0,
                    batched / 1500.0);
        EXPECT_LT(batched * 20, single);
    }
}

}  // namespace
