#include "solver_method.h"

#include "platform.h"

// The built-in integrator until a problem chooses another method: its hooks
// are put in by the integrator itself before the program starts (dop853.cpp).
SolverMethod gSolverMethod;
int gMethodReady;
int gMethodCleanupPending;

HistoryPins gHistoryPins;

namespace {
int gRunInProgress;
// The pins of the point being handed out, until they take effect.
HistoryPins gGatheredPins;
}

void ResetSolverMethod(int forgetTrajectory) {
    gMethodReady = 0;
    if (forgetTrajectory) {
        gRunState.canContinue = 0;
        PlatformSetChoiceState(kChoiceContinue, false);
    }
    if (gRunInProgress) {
        gMethodCleanupPending = 1;
        return;
    }
    if (gSolverMethod.cleanup) gSolverMethod.cleanup();
}

void RunDeferredCleanup() {
    if (!gMethodCleanupPending) return;
    gMethodCleanupPending = 0;
    if (gSolverMethod.cleanup) gSolverMethod.cleanup();
}

void BeginMethodRun() { gRunInProgress = 1; }

void FinishMethodRun() {
    gRunInProgress = 0;
    RunDeferredCleanup();
}

void BeginHistoryPins() { gGatheredPins = HistoryPins{}; }

void PinHistory(double t) {
    HistoryPins &p = gGatheredPins;
    if (!p.set || t < p.earliest) p.earliest = t;
    if (!p.set || t > p.latest) p.latest = t;
    p.set = 1;
}

void EndHistoryPins() { gHistoryPins = gGatheredPins; }

void ClearHistoryPins() { gHistoryPins = gGatheredPins = HistoryPins{}; }
