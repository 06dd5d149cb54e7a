// Walks over a graph window's record that dispatch messages on the way.
#pragma once

struct GraphWindowState;

// A walk over a window's record that dispatches messages on the way (a
// replay, saving points, the direction field, the vector EPS body). While
// any is open, windows refuse to close and the frame's commands that close
// windows are refused; a window destroyed anyway marks its open walks gone,
// and a walk that finds itself gone touches the record no more. A list
// freed meanwhile (Erase) marks them listGone: the walk of the list stops,
// the record stays.
struct RecordWalk {
    const GraphWindowState *state;
    int gone;
    int listGone;
    RecordWalk *outer;
};
void BeginRecordWalk(RecordWalk *walk, const GraphWindowState *state);
// Walks end in the reverse order of their beginning.
void EndRecordWalk(RecordWalk *walk);

// The number of open walks.
extern int gReplayInProgress;

// A window's record is going: every open walk over it is marked gone.
void EndReplayOf(const GraphWindowState *state);
// Its display list is going: every open walk over it is marked listGone.
void EndListWalksOf(const GraphWindowState *state);
