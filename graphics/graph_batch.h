// Lines of graph windows drawn in batches. While a batch records, what the
// pipeline draws into a window's context or into the off-screen bitmap of
// the current graph is kept, per context, as moves, lines and pens; a flush
// draws it as polylines, one call per pen and per run of connected lines,
// with only the pens that something is drawn with. Under Wine every drawing
// call into a window can be a round trip to the window system, and a run
// draws a line per point.
//
// What the contexts hold after a flush is what they would hold had each
// call been made at once: the same lines in the same order and pens, the
// same pen selected and the same current point at the end. So a flush must
// come before anything else draws into those contexts or shows them: before
// messages are dispatched, before a window is erased, resized or loses its
// bitmap, and at the end of the run or replay.
#pragma once
#include "graph_pipeline.h"

// Recording nests; Begin and End pair up. Ending keeps what is pending.
void BeginGraphBatch();
void EndGraphBatch();
// 1 while a batch records.
int GraphBatchRecording();

// Window w's context while a batch records: taken once through getDc (0
// when w cannot be drawn into, as when it is minimised), held, and given
// back through releaseDc by the first flush outside every batch. Drawing into
// it is kept for the flush.
DcHandle GraphBatchWindowDc(WindowId w, DcHandle (*getDc)(WindowId), void (*releaseDc)(WindowId, DcHandle));
// Whether dc is a window context the batch holds: the batch gives it back,
// not the code that asked for it.
int IsGraphBatchWindowDc(DcHandle dc);
// Drawing into dc is kept too while the batch records (a replay's context);
// the flush draws it there. Until the first flush outside every batch.
void AdoptGraphBatchDc(DcHandle dc);
// The batch lets go of an adopted context: what is pending for it is drawn
// (draw = 1) or dropped (its window went).
void ReleaseGraphBatchDc(DcHandle dc, int draw);

// Draws what is pending, context by context. Outside every batch it also
// gives back the windows' contexts and forgets the contexts that took part.
void FlushGraphBatch();
// Messages are dispatched inside a batch (a modal box, a pump of a long
// drawing): what is pending is drawn, and drawing goes straight through
// until the matching resume; held contexts stay held.
void SuspendGraphBatch();
void ResumeGraphBatch();

// Ends every batch, also one a fault left open, and flushes (the end of a
// run).
void CloseGraphBatches();

