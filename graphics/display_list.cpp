#include "display_list.h"

#include <cstring>

#include "graph_batch.h"
#include "graph_pipeline.h"
#include "plotter_output.h"
#include "settings.h"

DisplayReplayHooks gDisplayReplayHooks;

int WalkDisplayList(const GraphWindowState *state, DisplayRecordProc proc, void *context) {
    DisplayBlock *b = state ? state->displayFirst : nullptr;
    const unsigned char *p = b ? b->records : nullptr;
    while (p) {
        if (*p == kDisplayEnd) break;
        if (*p == kDisplayContinue) {
            b = b->next;
            p = b ? b->records : nullptr;
            continue;
        }
        // A record that would run past its block means damage: stop there.
        if (DisplayBlockEnd(b) - p < kDisplayRecordBytes) break;
        DisplayRecord r = {*p, 0, 0, 0, 0};
        if (r.opcode == kDisplayPoint || r.opcode == kDisplayLine) {
            float x, y;
            std::memcpy(&x, p + 1, 4);
            std::memcpy(&y, p + 5, 4);
            r.x = x;
            r.y = y;
        } else if (r.opcode == kDisplayPen) {
            std::memcpy(&r.width, p + 1, 4);
            std::memcpy(&r.color, p + 5, 4);
        } else {
            break;
        }
        if (proc(r, context)) return 1;
        p += kDisplayRecordBytes;
    }
    return 0;
}

namespace {

struct Replay {
    GraphWindowState *g;
    RecordWalk walk;
    bool noPointYet;
    unsigned lastPump;  // ticks at the last look at the messages
};

// Looking at the messages costs a round trip to the window system; a replay
// of a long run would spend its time waiting for it.
constexpr unsigned kReplayPumpMs = 30;

bool PumpDue(Replay *replay) {
    if (!gDisplayReplayHooks.ticks) return true;
    const unsigned now = gDisplayReplayHooks.ticks();
    if (now - replay->lastPump < kReplayPumpMs) return false;
    replay->lastPump = now;
    return true;
}

int ReplayRecord(const DisplayRecord &r, void *context) {
    Replay *replay = static_cast<Replay *>(context);
    GraphWindowState *g = replay->g;
    switch (r.opcode) {
    case kDisplayPoint:
        PlotPoint(r.x, r.y);
        replay->noPointYet = false;
        break;
    case kDisplayLine:
        // The ring may have dropped the point this line started from.
        if (replay->noPointYet)
            PlotPoint(r.x, r.y);
        else
            PlotLineTo(r.x, r.y);
        replay->noPointYet = false;
        break;
    case kDisplayPen:
        g->penWidth = r.width;
        if (const GraphSurface *surface = gDrawDc ? InstalledGraphSurface() : nullptr)
            surface->selectSolidPen(gDrawDc, r.color, r.width);
        // A plotter redrawn from the list dashes as the pen's width says.
        PlotterSetLineType(r.width < 0 ? -r.width : r.width);
        break;
    }
    if (!PumpDue(replay)) return 0;
    const int escape = gDisplayReplayHooks.pumpCheckEscape ? gDisplayReplayHooks.pumpCheckEscape() : 0;
    // The window was destroyed while messages were dispatched: its record
    // and blocks are gone.
    if (replay->walk.gone || replay->walk.listGone) return 1;
    // Whatever the dispatched messages made current, the replay goes on here.
    gCurrentGraph = g;
    return escape;
}

}  // namespace

int ReplayDisplayList() {
    GraphWindowState *g = gCurrentGraph;
    if (!g) return 1;
    Replay replay = {g, {}, true, gDisplayReplayHooks.ticks ? gDisplayReplayHooks.ticks() : 0};
    BeginRecordWalk(&replay.walk, g);
    if (gDisplayReplayHooks.beginWait) gDisplayReplayHooks.beginWait();
    const uint32_t memoryDc = g->memoryDc;
    const int32_t capture = g->capture;
    g->memoryDc = 0;
    g->capture = 0;
    if (gOwnDc) ReleasePens();
    if (const GraphSurface *surface = gDrawDc ? InstalledGraphSurface() : nullptr)
        surface->selectSolidPen(gDrawDc, 0, 0);
    // Batched, the lines reach the context before each look at the
    // messages (the pump draws what is pending) and at the end.
    const bool batched = gDisplayReplayHooks.ticks != nullptr;
    const DcHandle dc = gDrawDc;
    if (batched) {
        BeginGraphBatch();
        AdoptGraphBatchDc(dc);
    }
    WalkDisplayList(g, ReplayRecord, &replay);
    const bool alive = !replay.walk.gone;
    if (batched) {
        EndGraphBatch();
        ReleaseGraphBatchDc(dc, alive);
    }
    if (alive) {
        if (const GraphSurface *surface = gDrawDc ? InstalledGraphSurface() : nullptr)
            surface->selectStockPen(gDrawDc);
        if (gOwnDc) g->penWidth = -1;
        g->capture = capture;
        g->memoryDc = memoryDc;
    }
    if (gDisplayReplayHooks.endWait) gDisplayReplayHooks.endWait();
    EndRecordWalk(&replay.walk);
    return alive;
}
