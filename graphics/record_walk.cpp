/*
 * Keeps open walks as a stack linked through outer, innermost first, and counts them in
 * gReplayInProgress; beginning pushes a walk, ending unlinks it, and the two marking functions
 * flag every open walk over one window's state.
 */
#include "record_walk.h"

int gReplayInProgress;
static RecordWalk *gInnermostWalk;

void BeginRecordWalk(RecordWalk *walk, const GraphWindowState *state) {
    walk->state = state;
    walk->gone = 0;
    walk->listGone = 0;
    walk->outer = gInnermostWalk;
    gInnermostWalk = walk;
    ++gReplayInProgress;
}

void EndRecordWalk(RecordWalk *walk) {
    // Unlinks walk wherever it stands, so that a missed end cannot leave a
    // dangling entry for EndReplayOf.
    for (RecordWalk **w = &gInnermostWalk; *w; w = &(*w)->outer) {
        if (*w == walk) {
            *w = walk->outer;
            // Only a walk found in the stack lowers the count, so ending one twice leaves it
            // unchanged.
            --gReplayInProgress;
            break;
        }
    }
}

void EndReplayOf(const GraphWindowState *state) {
    if (!state) return;
    for (RecordWalk *w = gInnermostWalk; w; w = w->outer)
        if (w->state == state) w->gone = w->listGone = 1;
}

void EndListWalksOf(const GraphWindowState *state) {
    for (RecordWalk *w = gInnermostWalk; w; w = w->outer)
        if (w->state == state) w->listGone = 1;
}
