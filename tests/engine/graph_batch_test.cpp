// Lines drawn in batches: a run's points through the batch leave the same
// lines in the same pens, the same pen and current point and the same
// display list as drawn one by one, with a polyline per pen and a window
// context per batch; a replay with a clock looks at its messages by time.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "display_list.h"
#include "graph_batch.h"
#include "plotting.h"
#include "settings.h"

namespace {

// What a context holds in the end: its lines with their pens, in order,
// its pen and its current point, whatever calls drew them.
struct Line {
    int32_t color, width, x1, y1, x2, y2;
    bool operator==(const Line &o) const {
        return std::tie(color, width, x1, y1, x2, y2) == std::tie(o.color, o.width, o.x1, o.y1, o.x2, o.y2);
    }
};
struct Context {
    int32_t color = -2, width = -2;  // -1: stock pen; -2: none yet
    int32_t x = 0, y = 0;
    std::vector<Line> lines;
};

struct Canvas {
    std::vector<std::pair<DcHandle, Context>> contexts;
    int moves = 0, lineTos = 0, polylines = 0, pens = 0;
    Context &Of(DcHandle dc) {
        for (auto &c : contexts)
            if (c.first == dc) return c.second;
        contexts.push_back({dc, Context{}});
        return contexts.back().second;
    }
    int Calls() const { return moves + lineTos + polylines + pens; }
};
Canvas *gCanvas;

GraphSurface CanvasSurface(bool withPolyline) {
    GraphSurface s = {
        [](DcHandle dc, int32_t x, int32_t y) {
            ++gCanvas->moves;
            Context &c = gCanvas->Of(dc);
            c.x = x;
            c.y = y;
        },
        [](DcHandle dc, int32_t x, int32_t y) {
            ++gCanvas->lineTos;
            Context &c = gCanvas->Of(dc);
            c.lines.push_back({c.color, c.width, c.x, c.y, x, y});
            c.x = x;
            c.y = y;
        },
        [](DcHandle dc, int32_t color, int32_t width) {
            ++gCanvas->pens;
            Context &c = gCanvas->Of(dc);
            c.color = color;
            c.width = width;
        },
        [](DcHandle dc) {
            ++gCanvas->pens;
            Context &c = gCanvas->Of(dc);
            c.color = c.width = -1;
        },
        [](int *ax, int *ay) { *ax = *ay = 1; },
        [] { return WindowId{0}; },
        [](WindowId, int32_t, int32_t, int32_t, int32_t) {},
        nullptr,
    };
    if (withPolyline)
        s.polyline = [](DcHandle dc, const int32_t *xy, int count) {
            ++gCanvas->polylines;
            Context &c = gCanvas->Of(dc);
            for (int i = 1; i < count; ++i)
                c.lines.push_back({c.color, c.width, xy[2 * i - 2], xy[2 * i - 1], xy[2 * i], xy[2 * i + 1]});
        };
    return s;
}

int gGets, gReleases;
DcHandle WindowContext(WindowId w) {
    ++gGets;
    return 10 * w;
}
void GiveBack(WindowId, DcHandle) { ++gReleases; }

std::vector<std::tuple<int, double, double, int32_t, int32_t>> Records(const GraphWindowState *g) {
    std::vector<std::tuple<int, double, double, int32_t, int32_t>> out;
    WalkDisplayList(g, [](const DisplayRecord &r, void *c) {
        static_cast<decltype(out) *>(c)->push_back({r.opcode, r.x, r.y, r.width, r.color});
        return 0;
    }, &out);
    return out;
}

class GraphBatch : public ::testing::Test {
protected:
    GraphWindowState g{};
    int ownDc = 0;

    void SetUp() override {
        ownDc = gOwnDc;
        gPlotHost = PlotHost{};
        gPlotHost.getDc = WindowContext;
        gPlotHost.releaseDc = GiveBack;
        gGets = gReleases = 0;
    }
    void TearDown() override {
        CloseGraphBatches();
        FreeGraphState(&g);
        gGraphSurface = GraphSurface{};
        gPlotHost = PlotHost{};
        gCurrentGraph = nullptr;
        gOwnDc = ownDc;
        gDisplayReplayHooks = DisplayReplayHooks{};
    }
    void Reset() {
        FreeGraphState(&g);
        g = GraphWindowState{};
        g.xMin = g.yMin = 0;
        g.xMax = g.yMax = 100;
        g.clientMaxX = g.clientMaxY = 400;
        g.continuousLine = 1;
        g.capture = -1;
        g.displayPenWidth = -1;
        g.penWidth = -1;
        g.memoryDc = 9;
        gCurrentGraph = &g;
        UpdateGraphMapping();
    }
    // A walk with pen changes, new polylines and a stretch of single dots;
    // batched, each point is handed out as a run does and the batch drawn
    // every `every` points.
    void Draw(bool batched, int every) {
        Reset();
        uint32_t seed = 12345;
        double x = 50, y = 50;
        const int32_t widths[] = {1, 0, 3, 1, 2};
        for (int i = 0; i < 600; ++i) {
            seed = seed * 1103515245u + 12345u;
            x += static_cast<int>(seed >> 16) % 7 - 3;
            y += static_cast<int>(seed >> 8) % 5 - 2;
            if (i % 60 == 0) {
                g.drawingColor = 0x10000 * (i / 60) + 0xFF;
                g.drawingWidth = widths[(i / 60) % 5];
            }
            if (i % 97 == 0) g.hasPreviousPoint = 0;
            g.continuousLine = i < 300 || i >= 330;
            const double point[2] = {x, y};
            if (batched) BeginGraphBatch();
            gCurrentGraph = &g;
            PlotSolutionStep(1, point);
            if (batched) {
                EndGraphBatch();
                if (i % every == every - 1) FlushGraphBatch();
            }
        }
        FlushGraphBatch();
    }
};

TEST_F(GraphBatch, ARunLeavesTheSameLinesPensAndListWithAPolylinePerPen) {
    for (int own : {0, 1}) {
        for (bool polyline : {true, false}) {
            SCOPED_TRACE(std::to_string(own) + (polyline ? " polyline" : " lines"));
            gOwnDc = own;
            Canvas single, batched;
            gCanvas = &single;
            gGraphSurface = CanvasSurface(polyline);
            gGets = gReleases = 0;
            Draw(false, 1);
            const auto records = Records(&g);
            const int singleGets = gGets;
            gCanvas = &batched;
            gGets = gReleases = 0;
            Draw(true, 150);
            EXPECT_EQ(Records(&g), records);
            ASSERT_EQ(batched.contexts.size(), single.contexts.size());
            for (const auto &[dc, want] : single.contexts) {
                SCOPED_TRACE(dc);
                const Context &got = batched.Of(dc);
                EXPECT_EQ(got.lines.size(), want.lines.size());
                EXPECT_TRUE(got.lines == want.lines);
                EXPECT_EQ(got.color, want.color);
                EXPECT_EQ(got.width, want.width);
                EXPECT_EQ(got.x, want.x);
                EXPECT_EQ(got.y, want.y);
            }
            // A context per batch, each given back; far fewer calls.
            EXPECT_EQ(singleGets, 600);
            EXPECT_EQ(gGets, 4);
            EXPECT_EQ(gReleases, gGets);
            if (polyline) {
                EXPECT_LT(batched.Calls() * 10, single.Calls());
            } else if (!own) {
                EXPECT_LT(batched.pens * 10, single.pens);
            }
        }
    }
}

TEST_F(GraphBatch, OnlyTheWindowAndTheBitmapOfTheBatchWaitAndASuspendDrawsThem) {
    Canvas canvas;
    gCanvas = &canvas;
    gGraphSurface = CanvasSurface(true);
    Reset();
    gOwnDc = 0;
    BeginGraphBatch();
    const DcHandle window = GraphBatchWindowDc(1, WindowContext, GiveBack);
    EXPECT_EQ(window, 10u);
    EXPECT_EQ(GraphBatchWindowDc(1, WindowContext, GiveBack), 10u);  // taken once
    EXPECT_TRUE(IsGraphBatchWindowDc(10));
    gDrawDc = window;
    PlotSegment(10, 10, 20, 20);
    gDrawDc = 5;  // a paint's context is drawn at once
    PlotSegment(10, 10, 20, 20);
    EXPECT_EQ(canvas.Of(5).lines.size(), 2u);  // the thin dot and the line
    EXPECT_TRUE(canvas.Of(10).lines.empty());
    EXPECT_TRUE(canvas.Of(9).lines.empty());
    SuspendGraphBatch();
    EXPECT_EQ(canvas.Of(10).lines.size(), 2u);
    EXPECT_EQ(canvas.Of(9).lines.size(), 4u);
    gDrawDc = window;
    PlotLineTo(30, 30);  // suspended: straight through
    EXPECT_EQ(canvas.Of(10).lines.size(), 3u);
    ResumeGraphBatch();
    PlotLineTo(40, 40);
    EXPECT_EQ(canvas.Of(10).lines.size(), 3u);
    // Inside the batch the window's context stays held.
    FlushGraphBatch();
    EXPECT_EQ(canvas.Of(10).lines.size(), 4u);
    EXPECT_EQ(gReleases, 0);
    EndGraphBatch();
    FlushGraphBatch();
    EXPECT_EQ(gReleases, 1);
    EXPECT_FALSE(IsGraphBatchWindowDc(10));
    gDrawDc = 0;
}

int gPumps, gEscapeAt;
unsigned gClock;
// As the program's pump: what is pending is drawn first.
int Pump() {
    SuspendGraphBatch();
    ResumeGraphBatch();
    return ++gPumps == gEscapeAt;
}
unsigned Clock() { return gClock += 1; }

TEST_F(GraphBatch, AReplayWithAClockLooksAtMessagesByTimeAndDrawsPolylines) {
    Canvas canvas;
    gCanvas = &canvas;
    gGraphSurface = CanvasSurface(true);
    Reset();
    gOwnDc = 0;
    AppendDisplayPen(0xFF, 1);
    AppendDisplayPoint(kDisplayPoint, 0, 0);
    for (int i = 1; i <= 3000; ++i) AppendDisplayPoint(kDisplayLine, i % 100, (i * 7) % 100);
    AppendDisplayPen(0xFF00, 2);
    for (int i = 1; i <= 1000; ++i) AppendDisplayPoint(kDisplayLine, (i * 3) % 100, i % 100);
    gDisplayReplayHooks.pumpCheckEscape = Pump;
    gDisplayReplayHooks.ticks = Clock;
    gDrawDc = 7;
    gPumps = 0;
    gEscapeAt = -1;
    ReplayDisplayList();
    // A millisecond per record: a look every 30 of them.
    EXPECT_GE(gPumps, 120);
    EXPECT_LE(gPumps, 140);
    const Context &c = canvas.Of(7);
    EXPECT_EQ(c.lines.size(), 1u + 3000 + 1000);  // the dot, then the lines
    EXPECT_EQ(c.lines.back().color, 0xFF00);
    EXPECT_EQ(c.color, -1);  // the stock pen back
    EXPECT_LT(canvas.Calls(), 3 * gPumps + 20);
    EXPECT_EQ(g.memoryDc, 9u);
    EXPECT_EQ(g.capture, -1);
    EXPECT_EQ(gReplayInProgress, 0);

    // Escape still stops it, with what was drawn before drawn.
    Canvas second;
    gCanvas = &second;
    gPumps = 0;
    gEscapeAt = 3;
    ReplayDisplayList();
    EXPECT_EQ(gPumps, 3);
    EXPECT_GT(second.Of(7).lines.size(), 80u);
    EXPECT_LT(second.Of(7).lines.size(), 100u);
    EXPECT_EQ(second.Of(7).color, -1);
    gDrawDc = 0;
}

}  // namespace
