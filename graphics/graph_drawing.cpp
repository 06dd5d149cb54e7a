/*
 * Draws the extras of the current graph window: axes from a text of number groups, a map's
 * histogram bars, an ODE's direction field and the graphics elements through a host hook.
 * RedrawGraphContents sequences them after switching off display-list capture and the off-screen
 * bitmap, and restores both afterwards. The direction field lays out a grid from the client size,
 * evaluates a direction at each grid point inside a fault guard and draws a centred segment there.
 * A record walk reports whether the window was destroyed while messages were dispatched, and
 * callers then stop touching its record.
 */
#include "graph_drawing.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bridges.h"
#include "display_list.h"
#include "eval_errors.h"
#include "fpu_faults.h"
#include "graph_pipeline.h"
#include "graphics_host.h"
#include "plotting.h"
#include "problem_settings.h"
#include "settings.h"
#include "solver_method.h"
#include "workspace.h"
#include "x87_unit.h"

// Stays -1 except while the element hook runs; it is reset after every element pass.
int gDrawingElementIndex = -1;

namespace {

// The most characters DrawAxesText reads from its text.
constexpr size_t kAxesTextLimit = 20480;

void ReleasePensUnlessOwnDc() {
    if (!gOwnDc) ReleasePens();
}

// State of one direction field pass, handed through a void pointer to the guarded call; marks
// counts the segments actually drawn.
struct FieldPass {
    DirectionFieldGrid grid;
    double time;
    int marks;
    GraphWindowState *g;
    RecordWalk walk;
};

// The work of the fault guard: no locals of its own that a jump out of an
// evaluation would leave behind.
void DrawFieldMarks(void *context) {
    FieldPass *pass = static_cast<FieldPass *>(context);
    const DirectionFieldGrid &grid = pass->grid;
    bool escaped = false;
    for (int32_t i = 0; i <= grid.ny && !escaped; ++i) {
        for (int32_t j = 0; j <= grid.nx && !escaped; ++j) {
            if (gDisplayReplayHooks.pumpCheckEscape && gDisplayReplayHooks.pumpCheckEscape()) escaped = true;
            // The dispatched messages may have destroyed the window.
            if (pass->walk.gone) return;
            // Set again before every mark, so each one goes to this pass's graph whatever the pump
            // left current.
            gCurrentGraph = pass->g;
            const double x = grid.x0 + j * grid.dx, y = grid.y0 + i * grid.dy;
            double uv[2] = {0, 0};
            EvaluateDirectionVector(pass->time, x, y, uv);
            // A trap the evaluation left pending is taken here, inside the
            // guard, not in the drawing calls below.
            FpuWait();
            double ex, ey;
            DirectionMark(uv[0], uv[1], grid, &ex, &ey);
            // A point with a non-finite mark is skipped and not counted.
            if (!std::isfinite(ex) || !std::isfinite(ey)) continue;
            PlotSegment(x - ex, y - ey, x + ex, y + ey);
            ++pass->marks;
        }
    }
}

bool EquationsCompiled() { return gEquationCode && gEquationCode[0]; }

}  // namespace

void DrawAllGraphicsElements() {
    if (gGraphicsHost.drawElements) gGraphicsHost.drawElements();
    gDrawingElementIndex = -1;
}

int DrawAxesText(const char *text) {
    if (!text) return 0;
    // The copy ends in a zero even when the text runs past the limit.
    const size_t length = strnlen(text, kAxesTextLimit);
    std::vector<char> copy(text, text + length);
    copy.push_back(0);
    const char *p = copy.data();
    int drawn = 0;
    // Groups of four finite numbers: a NaN would draw from the edge of the
    // device, so it ends the text as anything else that is no number does.
    for (;;) {
        double v[4];
        int k = 0;
        // With "0 0 10 10 5" one segment is drawn; the lone 5 leaves k at 1 and ends the loop.
        for (int used = 0; k < 4 && ScanFiniteDouble(p, &v[k], &used) == kFiniteNumber; ++k) p += used;
        if (k < 4) break;
        PlotSegment(v[0], v[1], v[2], v[3]);
        ++drawn;
    }
    return drawn;
}

int DrawHistogram() {
    GraphWindowState *g = gCurrentGraph;
    if (!g || !g->histogramPoints || !g->histogramCounts || !g->histogramPeriod || g->histogramBins <= 1)
        return 0;
    const double b = gScanBegin, e = gScanEnd;
    const int bins = g->histogramBins;
    // Turns counts into densities: with 10 bins over 0..2 and 1000 points, the scale is 10 / 2000
    // = 0.005, so a count of 200 gives a bar of height 1.
    const double scale = bins / (std::fabs(e - b) * g->histogramPoints);
    // bins - 1 steps put the first bar at Begin and the last at End.
    const double step = (e - b) / (bins - 1);
    SetPen(g->drawingColor, g->drawingWidth);
    for (int i = 0; i < bins; ++i) PlotSegment(b + i * step, 0, b + i * step, g->histogramCounts[i] * scale);
    ReleasePensUnlessOwnDc();
    return bins;
}

bool DirectionFieldLayout(const GraphWindowState &g, DirectionFieldGrid *grid) {
    if (g.cellLength <= 0 || g.clientMaxX < 0 || g.clientMaxY < 0) return false;
    // Cells of the client's width and height in pixels: 240 pixels hold ten
    // cells of 24, and eleven columns of marks.
    const uint32_t cell = static_cast<uint32_t>(g.cellLength);
    grid->nx = static_cast<int32_t>((static_cast<uint32_t>(g.clientMaxX) + 1) / cell);
    grid->ny = static_cast<int32_t>((static_cast<uint32_t>(g.clientMaxY) + 1) / cell);
    if (grid->nx == 0 || grid->ny == 0) return false;
    grid->dx = (g.xMax - g.xMin) / grid->nx;
    grid->dy = (g.yMax - g.yMin) / grid->ny;
    // Half the mark's pixel length in world units: a mark of 20 in a cell of 24 with dx 0.5 gives
    // hx = 10 / 24 * 0.5, about 0.21.
    grid->hx = g.markLength * 0.5 / g.cellLength * grid->dx;
    grid->hy = g.markLength * 0.5 / g.cellLength * grid->dy;
    // With nx 10 this gives x0 = xMin, so the 11 columns span the whole range.
    grid->x0 = (g.xMin + g.xMax) / 2 - (grid->nx / 2) * grid->dx;
    grid->y0 = (g.yMin + g.yMax) / 2 - (grid->ny / 2) * grid->dy;
    return true;
}

void DirectionMark(double u, double v, const DirectionFieldGrid &grid, double *ex, double *ey) {
    // u is rescaled by dy / dx, so a mark points along the slope as it appears on screen, not in
    // world units.
    u = u * grid.dy / grid.dx;
    const double length = std::hypot(u, v);
    if (length == 0) {
        *ex = grid.hx;
        *ey = 0;
        return;
    }
    *ex = u / length * grid.hx;
    *ey = v / length * grid.hy;
}

int DrawDirectionField() {
    GraphWindowState *g = gCurrentGraph;
    if (!g) return 0;
    g->directionFieldPending = 0;
    FieldPass pass = {};
    if (!DirectionFieldLayout(*g, &pass.grid)) return 0;
    pass.time = gFirstValue != 0 ? gFirstValue : gInitialTime;
    pass.g = g;
    const int32_t capture = g->capture;
    // Capture is off during the pass, so the field is not recorded in the display list.
    g->capture = 0;
    const double time = gTime;
    std::vector<double> variables;
    // The evaluation may change time and variables; the snapshot is put back only when the guard
    // reports a fault.
    if (gVariables) variables.assign(gVariables, gVariables + gDimension);
    if (gDisplayReplayHooks.beginWait) gDisplayReplayHooks.beginWait();
    BeginRecordWalk(&pass.walk, g);
    if (RunDrawingFaultGuarded(DrawFieldMarks, &pass) != 0) {
        gTime = time;
        if (gVariables) std::copy(variables.begin(), variables.end(), gVariables);
    }
    EndRecordWalk(&pass.walk);
    if (gDisplayReplayHooks.endWait) gDisplayReplayHooks.endWait();
    // The window's record is gone, so g is not touched again.
    if (pass.walk.gone) return -1;
    gCurrentGraph = g;
    g->capture = capture;
    return pass.marks;
}

int RedrawGraphContents(int runInProgress) {
    GraphWindowState *g = gCurrentGraph;
    if (!g) return 1;
    const int32_t capture = g->capture;
    const uint32_t memoryDc = g->memoryDc;
    g->capture = 0;
    // Nothing is recorded and the bitmap is left alone. On the early return below the old values
    // stay unrestored, because the record is gone by then.
    g->memoryDc = 0;
    if (g->axesLocation) {
        SetPen(g->gridColor, g->gridWidth);
        DrawAxesText(g->axesLocation);
        ReleasePens();
    }
    if (gProblemKind == kMap) {
        if (runInProgress) {
            if (g->directPower || g->inversePower) DrawDirectGraph();
            if (g->inversePower) DrawInverseGraph();
        }
        DrawHistogram();
    } else if (g->directionField) {
        if (EquationsCompiled()) {
            SetPen(g->directionFieldColor, g->directionFieldWidth);
            // The field dispatches messages: the window may go meanwhile.
            if (DrawDirectionField() < 0) return 0;
            ReleasePensUnlessOwnDc();
        } else {
            // The field is left pending until the equations are compiled, and DrawDirectionField
            // clears the flag.
            g->directionFieldPending = 1;
        }
    }
    g->repaintPending = 0;
    DrawAllGraphicsElements();
    g->capture = capture;
    g->memoryDc = memoryDc;
    return 1;
}
