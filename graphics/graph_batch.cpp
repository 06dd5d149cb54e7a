#include "graph_batch.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace {

enum OpKind : int32_t { kMove, kLine, kSolidPen, kStockPen };
// A move or line to (a, b), or a solid pen of colour a and width b.
struct Op {
    int32_t kind, a, b;
};

struct PendingDc {
    DcHandle dc;
    WindowId window;  // a window's context, held by the batch; else 0
    void (*releaseDc)(WindowId, DcHandle);
    std::vector<Op> ops;
};

// Few contexts take part (a window and its bitmap per graph window).
std::vector<PendingDc> gPending;
// The lists of entries that went, kept with their room: a batch is drawn at
// every look at the messages, and its entries would otherwise take new
// blocks of the heap at every point after it.
std::vector<std::vector<Op>> gSpareOps;

PendingDc NewEntry(DcHandle dc, WindowId window, void (*releaseDc)(WindowId, DcHandle)) {
    PendingDc p{dc, window, releaseDc, {}};
    if (!gSpareOps.empty()) {
        p.ops = std::move(gSpareOps.back());
        gSpareOps.pop_back();
    }
    return p;
}

void Retire(PendingDc &p) {
    p.ops.clear();
    if (p.ops.capacity()) gSpareOps.push_back(std::move(p.ops));
}
int gDepth;
int gSuspended;
bool gAnyPending;

PendingDc *EntryOf(DcHandle dc) {
    for (PendingDc &p : gPending)
        if (p.dc == dc) return &p;
    return nullptr;
}

PendingDc &AddEntry(DcHandle dc) {
    gPending.push_back(NewEntry(dc, 0, nullptr));
    return gPending.back();
}

// Where the drawing into dc goes while recording: its entry, or null when
// it is drawn at once (a paint's context, a printer).
PendingDc *RecordedIn(DcHandle dc) {
    if (!dc) return nullptr;
    if (PendingDc *p = EntryOf(dc)) return p;
    if (gCurrentGraph && dc == gCurrentGraph->memoryDc) return &AddEntry(dc);
    return nullptr;
}

void Keep(PendingDc *p, int32_t kind, int32_t a, int32_t b) {
    p->ops.push_back(Op{kind, a, b});
    gAnyPending = true;
}

void RecordMoveTo(DcHandle dc, int32_t x, int32_t y) {
    if (PendingDc *p = RecordedIn(dc)) Keep(p, kMove, x, y);
    else gGraphSurface.moveTo(dc, x, y);
}

void RecordLineTo(DcHandle dc, int32_t x, int32_t y) {
    if (PendingDc *p = RecordedIn(dc)) Keep(p, kLine, x, y);
    else gGraphSurface.lineTo(dc, x, y);
}

void RecordSolidPen(DcHandle dc, int32_t color, int32_t width) {
    if (PendingDc *p = RecordedIn(dc)) Keep(p, kSolidPen, color, width);
    else gGraphSurface.selectSolidPen(dc, color, width);
}

void RecordStockPen(DcHandle dc) {
    if (PendingDc *p = RecordedIn(dc)) Keep(p, kStockPen, 0, 0);
    else gGraphSurface.selectStockPen(dc);
}

void PassScreenAspect(int *ax, int *ay) { gGraphSurface.screenAspect(ax, ay); }
WindowId PassFindGraphWindow() { return gGraphSurface.findGraphWindow(); }

// A window that changes size may change or stretch its bitmap: what was
// drawn before goes in first.
void FlushAndResize(WindowId w, int32_t newMaxX, int32_t newMaxY, int32_t oldMaxX, int32_t oldMaxY) {
    SuspendGraphBatch();
    gGraphSurface.resizeClient(w, newMaxX, newMaxY, oldMaxX, oldMaxY);
    ResumeGraphBatch();
}

const GraphSurface kRecordingSurface = {RecordMoveTo,     RecordLineTo,        RecordSolidPen, RecordStockPen,
                                        PassScreenAspect, PassFindGraphWindow, FlushAndResize, nullptr};

// ---- Drawing what was kept

// Polylines longer than this are cut; the next one starts at the cut point.
constexpr size_t kMaxPolylinePoints = 4096;

// The pen of a context as the kept calls leave it.
struct Pen {
    enum { kUnknown, kStock, kSolid } kind;
    int32_t color, width;
    bool operator!=(const Pen &o) const {
        return kind != o.kind || (kind == kSolid && (color != o.color || width != o.width));
    }
};

// The points of the polyline being gathered, kept with their room.
std::vector<int32_t> gChain;

class Drawer {
public:
    Drawer(const GraphSurface &surface, DcHandle dc) : s_(surface), dc_(dc) { chain_.clear(); }

    void Run(const std::vector<Op> &ops) {
        for (const Op &op : ops) {
            switch (op.kind) {
            case kMove: Move(op.a, op.b); break;
            case kLine: Line(op.a, op.b); break;
            case kSolidPen: wanted_ = Pen{Pen::kSolid, op.a, op.b}; break;
            default: wanted_ = Pen{Pen::kStock, 0, 0}; break;
            }
        }
        DrawChain();
        ApplyPen();
        // Polylines leave the current point alone, and a last move was not
        // made: the point goes where the calls one by one would leave it.
        if (hasPoint_) s_.moveTo(dc_, x_, y_);
    }

private:
    void Move(int32_t x, int32_t y) {
        // A move to where the chain ends continues it.
        if (!(chainLength() > 0 && x == x_ && y == y_)) {
            DrawChain();
            chain_.push_back(x);
            chain_.push_back(y);
        }
        SetPoint(x, y);
    }

    void Line(int32_t x, int32_t y) {
        if (wanted_ != current_) {
            // The lines so far in their pen; the next ones go on from their end.
            DrawChain();
            ApplyPen();
        }
        if (chainLength() == 0) {
            if (!hasPoint_) {
                // From a point set before the batch: drawn as it came.
                ApplyPen();
                s_.lineTo(dc_, x, y);
                SetPoint(x, y);
                return;
            }
            chain_.push_back(x_);
            chain_.push_back(y_);
        }
        chain_.push_back(x);
        chain_.push_back(y);
        SetPoint(x, y);
        if (chainLength() >= kMaxPolylinePoints) {
            DrawChain();
            chain_.push_back(x);
            chain_.push_back(y);
        }
    }

    size_t chainLength() const { return chain_.size() / 2; }

    void SetPoint(int32_t x, int32_t y) {
        x_ = x;
        y_ = y;
        hasPoint_ = true;
    }

    // A chain of one point draws nothing, as a move alone.
    void DrawChain() {
        const size_t n = chainLength();
        if (n >= 2) {
            if (s_.polyline) {
                s_.polyline(dc_, chain_.data(), static_cast<int>(n));
            } else {
                for (size_t i = 1; i < n; ++i) {
                    s_.moveTo(dc_, chain_[2 * i - 2], chain_[2 * i - 1]);
                    s_.lineTo(dc_, chain_[2 * i], chain_[2 * i + 1]);
                }
            }
        }
        chain_.clear();
    }

    // Only the pen something is drawn with, or the one left at the end,
    // is selected.
    void ApplyPen() {
        if (wanted_.kind == Pen::kUnknown || !(wanted_ != current_)) return;
        if (wanted_.kind == Pen::kSolid) s_.selectSolidPen(dc_, wanted_.color, wanted_.width);
        else s_.selectStockPen(dc_);
        current_ = wanted_;
    }

    const GraphSurface &s_;
    DcHandle dc_;
    Pen current_ = {Pen::kUnknown, 0, 0};
    Pen wanted_ = {Pen::kUnknown, 0, 0};
    std::vector<int32_t> &chain_ = gChain;
    bool hasPoint_ = false;
    int32_t x_ = 0, y_ = 0;
};

void Draw(const GraphSurface &surface, PendingDc &p) {
    if (!p.ops.empty() && p.dc) Drawer(surface, p.dc).Run(p.ops);
    p.ops.clear();
}

}  // namespace

void BeginGraphBatch() {
    ++gDepth;
    if (gSuspended == 0) gDeferringSurface = &kRecordingSurface;
}

void EndGraphBatch() {
    if (gDepth > 0 && --gDepth == 0) gDeferringSurface = nullptr;
}

void SuspendGraphBatch() {
    FlushGraphBatch();
    ++gSuspended;
    gDeferringSurface = nullptr;
}

void ResumeGraphBatch() {
    if (gSuspended > 0) --gSuspended;
    if (gSuspended == 0 && gDepth > 0) gDeferringSurface = &kRecordingSurface;
}

int GraphBatchRecording() { return gDepth > 0; }

DcHandle GraphBatchWindowDc(WindowId w, DcHandle (*getDc)(WindowId), void (*releaseDc)(WindowId, DcHandle)) {
    for (const PendingDc &p : gPending)
        if (p.window == w) return p.dc;
    const DcHandle dc = getDc ? getDc(w) : 0;
    // A window without a context is remembered too: it is not asked again.
    gPending.push_back(NewEntry(dc, w, releaseDc));
    return dc;
}

int IsGraphBatchWindowDc(DcHandle dc) {
    for (const PendingDc &p : gPending)
        if (p.window && p.dc == dc) return dc != 0;
    return 0;
}

void AdoptGraphBatchDc(DcHandle dc) {
    if (dc && !EntryOf(dc)) AddEntry(dc);
}

void ReleaseGraphBatchDc(DcHandle dc, int draw) {
    for (size_t i = 0; i < gPending.size(); ++i) {
        PendingDc &p = gPending[i];
        if (!dc || p.dc != dc) continue;
        // A window's own context ("Own DC") may be the one adopted.
        if (draw && !p.ops.empty()) {
            const GraphSurface *saved = gDeferringSurface;
            gDeferringSurface = nullptr;
            if (const GraphSurface *real = InstalledGraphSurface()) Draw(*real, p);
            gDeferringSurface = saved;
        }
        p.ops.clear();
        if (!p.window) {
            Retire(p);
            gPending.erase(gPending.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}

void FlushGraphBatch() {
    if (gAnyPending) {
        gAnyPending = false;
        const GraphSurface *saved = gDeferringSurface;
        gDeferringSurface = nullptr;
        const GraphSurface *real = InstalledGraphSurface();
        gDeferringSurface = saved;
        for (PendingDc &p : gPending) {
            if (real) Draw(*real, p);
            p.ops.clear();
        }
    }
    // Inside a batch the contexts stay in use (gDrawDc may hold one).
    if (gDepth > 0) return;
    for (PendingDc &p : gPending) {
        if (p.window && p.dc && p.releaseDc) p.releaseDc(p.window, p.dc);
        Retire(p);
    }
    gPending.clear();
}

void CloseGraphBatches() {
    gDepth = 0;
    gSuspended = 0;
    gDeferringSurface = nullptr;
    FlushGraphBatch();
}
