#include "run_engine.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridges.h"
#include "dop853.h"
#include "eval_errors.h"
#include "fpu_faults.h"
#include "map_stepper.h"
#include "memory.h"
#include "messages.h"
#include "problem_settings.h"
#include "quiet_compare.h"
#include "run_control.h"
#include "run_host.h"
#include "settings.h"
#include "shooting.h"
#include "solver_dll_entry.h"
#include "solver_method.h"
#include "string_ids.h"
#include "workspace.h"
#include "x87_unit.h"

double gOutputTime;
double *gOutputValues;
long long gFamilyCounterX, gFamilyCounterY;
int gFinalPoint;
int gInfinityReached;
int gStatusCountdown;
int gHasInitialFunctions;
int gPacing;
unsigned gPacingTick;
double gPacingTime;
double gRealTimeLag;
unsigned gPauseTimer;
double gTrajectoryStart;
int gExitAfterRun;

void (*gSolveBoundaryConditions)() = SolveBoundaryConditions;

namespace {

// The shooting lies below the engine and reaches its trial run through its
// pointer: filled here, before main.
struct TrialRunFirst {
    TrialRunFirst() { gRunToBoundaryPoint = RunToBoundaryPoint; }
} gTrialRunFirst;

}  // namespace

namespace {

// Output marks are base + k * Step rather than a running sum, so that the
// marks do not drift and a mark at the trajectory's end is not output twice
// (once rounded just below the end, once as the final point).
double gMarkBase;
long long gMarkIndex;

// The time of the last point handed out by the output callbacks in this
// trajectory: a point is never handed out twice (the final point after the
// last step's own, the first point of a Continue after the final one).
double gHandedTime;
int gHandedValid;

bool AlreadyHandedOut() { return gHandedValid && gOutputTime == gHandedTime; }

// A scan value or a family member run again by Continue after a stop: its
// windows already hold its start and, when `handed`, its points up to
// `through`, and get only what follows.
struct ResumedValue {
    int on;
    int handed;
    double through;
};
ResumedValue gResumed;

// a lies ahead of b in the direction of integration.
bool Ahead(double a, double b) { return gForward ? a > b : a < b; }

bool HandedOutBeforeTheStop(double t) { return gResumed.on && gResumed.handed && !Ahead(t, gResumed.through); }

ResumedValue ResumeAfterTheHandedOut(bool resuming) {
    return ResumedValue{resuming ? 1 : 0, gHandedValid, gHandedTime};
}

void HandOut() {
    if (AlreadyHandedOut()) return;
    if (HandedOutBeforeTheStop(gOutputTime)) {
        // A SKIP of it was taken then. The windows hold it and what came
        // before it up to `through`, whether stopped again here or not.
        gSkipOutputPoint = 0;
        PumpRunMessages();
        gHandedTime = gResumed.through;
    } else {
        ProcessOutputPoint();
        gHandedTime = gOutputTime;
    }
    gHandedValid = 1;
}

// Where the next target is read from "Discontinuities".
const char *gDiscontinuityRest;

// The status text put aside by a pause or by shooting.
constexpr int kStatusTextSize = 256;
char gPauseSavedStatus[kStatusTextSize];
int gPauseSavedStatusValid;
char gBoundarySavedStatus[kStatusTextSize];

// The armed pause is one of real-time pacing.
int gPacedPause;

// A paced point more than this late counts as behind the wall clock:
// timers fire a tick late now and then without the run being too slow.
constexpr unsigned kPacingSlackMs = 20;

// The state vector a step advances; gVariables is set from it after each
// step and each output point, and a step starts from gVariables.
double *StepState() { return gWorkVectorB; }

int Dimension() { return static_cast<int>(gDimension); }

bool IsMap() { return gProblemKind == kMap; }

unsigned Now() { return RunTickCount(); }

void CopyVector(double *to, const double *from) {
    if (to != from) std::memmove(to, from, sizeof(double) * Dimension());
}

void ForEachChild(RunChildProc proc, int arg) {
    if (gRunHost.forEachChild) gRunHost.forEachChild(proc, arg);
}

void DispatchFirstProc(void *window, int first) { DispatchPointProc(window, first); }

// Hands the point to every child; meanwhile the windows that search section
// crossings say how far back the method's history must reach.
void DispatchToChildren(int first) {
    BeginHistoryPins();
    ForEachChild(DispatchFirstProc, first);
    EndHistoryPins();
}

void TextWindowFilesProc(void *window, int close) {
    if (gRunHost.textWindowFiles) gRunHost.textWindowFiles(window, close);
}

void FlushRunOutput(int final) {
    if (final) ShowPendingStatusText();
    if (gRunHost.flushRunOutput) gRunHost.flushRunOutput(final);
}

void SetStatusText(const char *text) {
    if (gRunHost.setStatusText) gRunHost.setStatusText(text);
}

void GetStatusText(char *buffer) {
    ShowPendingStatusText();
    buffer[0] = 0;
    if (gRunHost.getStatusText) gRunHost.getStatusText(buffer, kStatusTextSize);
    buffer[kStatusTextSize - 1] = 0;
}

// The status format may come from a problem file: it is used only when it
// holds at most two conversions, each of a double with a bounded width and
// precision, so that a stray "%s" or "%n" cannot read or write through the
// arguments and "%999999999g" cannot pad for ever.
bool IsStatusFormatSafe(const char *format) {
    const int conversions = CountDoubleConversions(format);
    return conversions >= 0 && conversions <= 2;
}

// The values of the last point the status line was due at, until its text
// is shown: a host that shows the output in batches shows only the newest
// text, and printing the numbers costs more than a step of the run.
double gStatusValues[2];
bool gStatusTextPending;

// A SKIP in the status expressions leaves out this status text alone, as a
// window's own SKIP leaves out that window's point: the flag of the next
// point is the equations' own.
void RefreshStatusLine() {
    double values[2] = {0, 0};
    const int skip = gSkipOutputPoint;
    gSkipOutputPoint = 0;
    // Evaluated at every point they are due: they may have effects.
    EvaluateStatusExpressions(gOutputTime, gOutputValues, values);
    const int skipped = gSkipOutputPoint;
    gSkipOutputPoint = skip;
    if (skipped) return;
    gStatusValues[0] = values[0];
    gStatusValues[1] = values[1];
    gStatusTextPending = true;
    if (!gRunHost.flushRunOutput) ShowPendingStatusText();
}

// ---- Real-time pacing: a point is due when the wall clock has advanced
// by "Real time" seconds per unit of time since the previous point. Ahead
// of the clock the run pauses until the point is due; behind it the point
// goes out at once and the rate that would have been needed is kept for
// the message at the end of the run.
void PaceOutputPoint() {
    const double absTime = std::fabs(gOutputTime);
    const unsigned now = Now();
    if (gPacingTick == 0) {
        gPacingTick = now ? now : 1;
    } else {
        const double advance = absTime - gPacingTime;
        const double wanted = advance * gRealTime * 1000;
        const unsigned d = wanted > 0 && wanted < 4294967295.0 ? static_cast<unsigned>(wanted) : 0;
        const unsigned due = gPacingTick + d;
        const int ahead = static_cast<int>(due - now);
        if (ahead > 0) {
            StartPause(ahead);
            PumpRunMessages();
            gPacingTick = due;
        } else if (static_cast<unsigned>(-ahead) <= kPacingSlackMs) {
            gPacingTick = due;
        } else {
            if (advance > 0) {
                const double needed = (now - gPacingTick) / (1000 * advance);
                if (needed > gRealTimeLag) gRealTimeLag = needed;
            }
            gPacingTick = now ? now : 1;
        }
    }
    gPacingTime = absTime;
}

// ---- Family and trajectories.

bool MoreThanOneMember() { return gPhaseXMin != gPhaseXMax || gPhaseYMin != gPhaseYMax; }

long long Clamp(long long v, long long low, long long high) { return v < low ? low : v > high ? high : v; }

bool HasInitialFunctions() {
    return gInitialFunctionTexts && gTextArrayCount > 0 && gInitialFunctionTexts[0] &&
           gInitialFunctionTexts[0][0];
}

void BeginFamily() {
    // A fault may have left a resumed scan value behind.
    gResumed.on = 0;
    gHasInitialFunctions = HasInitialFunctions() ? 1 : 0;
    gUseInitialFunctions = gHasInitialFunctions;
    if (gRunHost.beginPlotterOutput) gRunHost.beginPlotterOutput();
    gRunStartTick = Now();
    gRunState.stopRequested = 0;
}

void EndFamily() {
    if (gMask87) CheckFpuStatus();
}

// The family member whose start the windows got last, valid once its
// initial point was handed out.
struct StartedMember {
    int valid;
    double x, y;
};
StartedMember gStartedMember;

// Runs member(fx, fy) of the family in order; a continued run starts with
// the member that was interrupted (both counters were advanced past it).
// That member is computed again from its initial point, but its windows
// get only the points they did not get before the stop, so that a stopped
// and continued family writes what an uninterrupted one writes.
// The counters are wider than the limits, so stepping past INT_MAX ends
// the loop instead of wrapping.
void RunFamilyLoops(void (*member)()) {
    const int continued = gRunState.canContinue;
    gFamilyCounterX = continued ? Clamp(gFamilyCounterX - 1, gPhaseXMin, gPhaseXMax) : gPhaseXMin;
    bool firstPass = true;
    while (!gRunState.stopRequested && gFamilyCounterX <= gPhaseXMax) {
        gFamilyX = gFamilyCounterX;
        gFamilyCounterY = firstPass && continued ? Clamp(gFamilyCounterY - 1, gPhaseYMin, gPhaseYMax)
                                                 : gPhaseYMin;
        while (!gRunState.stopRequested && gFamilyCounterY <= gPhaseYMax) {
            gFamilyY = gFamilyCounterY;
            const bool resuming = firstPass && continued && MoreThanOneMember() && gStartedMember.valid &&
                                  gStartedMember.x == gFamilyX && gStartedMember.y == gFamilyY;
            firstPass = false;
            gResumed = ResumeAfterTheHandedOut(resuming);
            member();
            gResumed.on = 0;
            gFamilyCounterY += 1;
        }
        firstPass = false;
        gFamilyCounterX += 1;
    }
}

// Start of one member: a family always starts each member afresh, a single
// trajectory goes on from t and x when continuing.
void StartMember() {
    gRunState.trajectoryAborted = 0;
    gInfinityReached = 0;
    if (MoreThanOneMember()) gRunState.canContinue = 0;
    if (!gRunState.canContinue) {
        gStartedMember.valid = 0;
        ComputeInitialPoint();
        gStartedMember = StartedMember{1, gFamilyX, gFamilyY};
    }
}

// The next target time, or the trajectory's end. Targets of
// "Discontinuities" that are not ahead of t are passed over: integrating
// towards them would turn the run round. A rest that does not begin with a
// finite number ends the list (a NaN could not be compared with t without
// a trap).
double NextTarget(double t, double end) {
    while (gDiscontinuityRest && *gDiscontinuityRest) {
        double value = 0;
        int used = 0;
        if (ScanFiniteDouble(gDiscontinuityRest, &value, &used) != kFiniteNumber) {
            gDiscontinuityRest = nullptr;
            break;
        }
        gDiscontinuityRest += used;
        if (Ahead(value, t)) return value;
    }
    if (gDelay != 0) {
        // A Delay too small to move t (or not a number) would never get
        // anywhere: the end is the target then.
        const double target = t + (gForward ? std::fabs(gDelay) : -std::fabs(gDelay));
        if (Ahead(target, t)) return target;
    }
    return end;
}

bool ReachedEnd(double t, double end) { return gForward ? t >= end : t <= end; }

// Steps from (gTime, gVariables) towards end; with outputFinal the point at
// the end is handed out once more as the final point.
void IntegrateTrajectory(double endValue, int outputFinal) {
    gTrajectoryStartTick = Now();
    gForward = gBackward ? 0 : 1;
    const double h = gForward ? std::fabs(gInitialStep) : -std::fabs(gInitialStep);
    gOutputStep = gForward ? std::fabs(gOutputStep) : -std::fabs(gOutputStep);
    gFinalPoint = 0;
    gDiscontinuityRest = gDiscontinuities;
    const double end = gForward ? endValue : -endValue;
    double *x = StepState();
    double t = gTime;
    CopyVector(x, gVariables);
    while (!gRunState.stopRequested && !gRunState.trajectoryAborted && (gForward ? t < end : t > end)) {
        const double target = NextTarget(t, end);
        const double before = t;
        const int rc = gSolverMethod.step(&t, x, target, gTolerance, gMaxStep, h,
                                          static_cast<int>(gRetardedPoints));
        gTime = t;
        CopyVector(gVariables, x);
        // A method that made no progress called no output either: the loop
        // must still hear Stop.
        if (t == before) PumpRunMessages();
        if ((rc >= 0 && !gInfinityReached) || gRunState.stopRequested || gRunState.trajectoryAborted) {
            if (outputFinal && ReachedEnd(t, end)) {
                gFinalPoint = 1;
                OdeOutputCallback(t, x);
                gFinalPoint = 0;
            }
        } else {
            ReportStepResult(rc, 0);
            gRunState.trajectoryAborted = 1;
        }
    }
}

void OdeMember() {
    StartMember();
    IntegrateTrajectory(gLastValue, 1);
}

void MapMember() {
    StartMember();
    IterateMapToEnd();
}

// Iterates from (gTime, gVariables) to end; failures as for maps.
void IterateMapTo(double end) {
    double *x = StepState();
    double n = gTime;
    CopyVector(x, gVariables);
    const int rc = IterateMap(&n, x, end, 0, 0, 0, static_cast<int>(gMapPower));
    gTime = n;
    CopyVector(gVariables, x);
    if ((rc < 0 || gInfinityReached) && !gRunState.stopRequested && !gRunState.trajectoryAborted) {
        ReportStepResult(rc, 1);
        gRunState.trajectoryAborted = 1;
    }
}

// Steps 3-5 of the initial point, shared with the shooting's trial runs.
void PrepareTrajectoryStart() {
    const double t0 = gInitialTime;
    if (gSolverMethod.step == Dop853Step) Dop853BeginTrajectory(t0);
    else if (gSolverMethod.step == IterateMap) MapBeginTrajectory(t0);
    gStatusCountdown = 1;
    const bool backward = gBackward && !IsMap();
    gOutputTime = gFirstValue != 0 ? (backward ? -gFirstValue : gFirstValue) : t0;
    // A first output time behind t0 would ask for values before the start.
    if (!IsMap() && (backward ? gOutputTime > t0 : gOutputTime < t0)) gOutputTime = t0;
    gLastOutputTime = gOutputTime;
    if (!IsMap()) gTrajectoryValue = gOutputTime;
    gMarkBase = gOutputTime;
    gMarkIndex = 0;
    gHandedValid = 0;
    gInfinityReached = 0;
    gTrajectoryStart = t0;
    gTime = t0;
}

// Limits after every output point: Infinity (a NaN does not count) and the
// floating-point status when all exceptions are masked.
int FinishCallback(const double *y) {
    gInfinityReached = 0;
    for (int i = 0; i < Dimension(); ++i)
        if (QuietGreaterEqual(std::fabs(y[i]), gInfinityLimit)) gInfinityReached = 1;
    if (gMask87) CheckFpuStatus();
    return gRunState.stopRequested || gRunState.trajectoryAborted || gInfinityReached ? 1 : 0;
}

// The next output mark; a Step too small to move it (or 0) moves it to the
// step's end, so each step still gives a point and the loop ends.
void AdvanceMark(double t) {
    const double previous = gOutputTime;
    gOutputTime = gMarkBase + static_cast<double>(++gMarkIndex) * gOutputStep;
    if (!Ahead(gOutputTime, previous)) {
        gOutputTime = t;
        gMarkBase = t;
        gMarkIndex = 0;
    }
}

bool MarkPassed(double t) { return gForward ? gOutputTime < t : gOutputTime > t; }

// ---- The bifurcation scan. Its values are base + i x Step, counted rather
// than summed, so that they neither drift nor pass End.
struct Scan {
    int valid;
    double base, step;
    long long index;    // of the value being run, or to be run next
    long long started;  // the value whose start the windows got, or -1
};
Scan gScan;

// The last index: the last value that does not pass End, where a value
// less than a billionth of a Step beyond it (rounding) stands for End.
long long LastScanIndex() {
    const double step = gScan.step;
    // A Step that cannot move the parameter: one value.
    if (gScan.base + step == gScan.base) return 0;
    const double q = (gScanEnd - gScan.base) / step;
    if (!(q >= -1e-9)) return -1;
    const double last = std::floor(q + 1e-9);
    return last < 9e15 ? static_cast<long long>(last) : 9000000000000000LL;
}

double ScanValue(long long i) {
    const double v = gScan.base + static_cast<double>(i) * gScan.step;
    return (gScan.step > 0 && v > gScanEnd) || (gScan.step < 0 && v < gScanEnd) ? gScanEnd : v;
}

// Start: from Begin. Continue: from the value where the scan stopped; the
// windows got the start of the scan and of that value already, and its
// points up to the last one handed out. A Step changed in between goes on
// from the value reached.
void RunBifurcationScan() {
    const int continuing = gRunState.canContinue;
    const bool resuming = continuing && gScan.valid && gScan.started == gScan.index;
    if (!resuming) DispatchToChildren(1);
    const double step = gScanBegin <= gScanEnd ? std::fabs(gOutputStep) : -std::fabs(gOutputStep);
    gOutputStep = step;
    if (!continuing || !gScan.valid) {
        gScan = Scan{1, continuing ? gTrajectoryValue : gScanBegin, step, 0, -1};
        gTrajectoryValue = gScan.base;
    } else if (step != gScan.step) {
        gScan.base += static_cast<double>(gScan.index) * gScan.step;
        gScan.started = resuming ? 0 : -1;
        gScan.index = 0;
        gScan.step = step;
    }
    gResumed = ResumeAfterTheHandedOut(resuming);
    const long long last = LastScanIndex();
    while (!gRunState.stopRequested && gScan.index <= last) {
        gTrajectoryValue = ScanValue(gScan.index);
        gRunState.trajectoryAborted = 0;
        gInfinityReached = 0;
        ComputeInitialPoint();
        gScan.started = gScan.index;
        IterateMapToEnd();
        gResumed.on = 0;
        // A stopped value is resumed by Continue.
        if (gRunState.stopRequested) break;
        gScan.index += 1;
    }
    gResumed.on = 0;
}

// The run's body, steps 9 to 12, behind the recovery point.
void RunBody() {
    if (gRunHost.compileProblem && !gRunHost.compileProblem()) return;
    if (!gWorkspaceReady || !gWorkVectorA || !gWorkVectorB) return;
    gOutputValues = gWorkVectorA;
    Dop853SetCallbacks(RhsCallback, OdeOutputCallback);
    MapSetCallbacks(RhsCallback, MapOutputCallback);
    if (!gMethodReady && !PrepareSolverMethod()) return;
    ForEachChild(TextWindowFilesProc, 0);
    if (IsMap()) RunMapFamily();
    else RunOdeFamily();
}

void RecoveredRun(void *) {
    EvalRecovery recovery;
    BeginEvalRecovery(&recovery);
    if (VR_SETJMP(gEvalJmpBuf) == 0) {
        RunBody();
        // An unmasked x87 exception of the last operation is raised by the
        // next floating-point instruction: take it while still guarded.
        ReleaseFpuHold();
        FpuWait();
    }
    EndEvalRecovery(&recovery);
}

}  // namespace

void ShowPendingStatusText() {
    if (!gStatusTextPending) return;
    gStatusTextPending = false;
    const char *format = UnescapeFormat(gStatusFormat);
    if (!IsStatusFormatSafe(format)) format = LoadTextResource(IsMap() ? IDS_STATUS_FORMAT_MAP : IDS_STATUS_FORMAT);
    char text[kStatusTextSize];
    std::snprintf(text, sizeof text, format, gStatusValues[0], gStatusValues[1]);
    SetStatusText(text);
}

// ---- Solver methods.

int PrepareSolverMethod() {
    // A reset during an earlier run left its cleanup for now; nothing of the
    // method is on the stack here.
    RunDeferredCleanup();
    const int n = Dimension();
    int (*init)();
    if (IsMap()) {
        // "Retarded points" is unsigned; InitMapMethod raises 0 to 2 in place.
        MapConfigure(n, reinterpret_cast<int *>(&gRetardedPoints));
        init = InitMapMethod;
    } else {
        Dop853Configure(n, gProblemKind == kOdeSystem, static_cast<int>(gRetardedPoints));
        init = gCodeLibraryIndex != 0 && gCodeLibraryHooks.solverInit ? gCodeLibraryHooks.solverInit : Dop853Init;
    }
    gSolverMethod.init = init;
    gMethodReady = init() ? 1 : 0;
    return gMethodReady;
}

// ---- The run.

void StartSolving() {
    // The lock greys Start during a run; this catches any other way in
    // through the pump.
    static int running;
    if (running) return;
    if (gRunHost.elementActionInProgress && gRunHost.elementActionInProgress()) return;
    running = 1;
    BeginMethodRun();
    gRunState.stopRequested = 0;
    if (gRunHost.lockUi) gRunHost.lockUi();
    if (gRetardedPoints == 0 && !IsMap()) gInterpolate = 0;
    gRealTime = std::fabs(gRealTime);
    if (gRealTime != 0) {
        gPacing = 1;
        gPauseSetting = 0;
        gPacingTick = 0;
    } else {
        gPacing = 0;
    }
    gPause = gPauseSetting;
    // A SKIP met outside a run (a redraw, an element) or left by a fault
    // must not take the first point.
    gSkipOutputPoint = 0;
    gDerivativeStep = std::fabs(gInitialStep);
    gDerivativeTolerance = gTolerance;
    SetRunPriority(1);
    InstallEvalAbortHandler();
    if (gRunHost.installFaultHandlers) gRunHost.installFaultHandlers();
    gStartPauseHook = StartPause;

    BeginFpuHold();
    if (gRunHost.runGuarded) gRunHost.runGuarded(RecoveredRun, nullptr);
    else RecoveredRun(nullptr);
    EndFpuHold();

    // The end of every run, also after a fault: a jump out of the family
    // skips EndFamily.
    if (gRunHost.endPlotterOutput) gRunHost.endPlotterOutput();
    gStartPauseHook = nullptr;
    gFinalPoint = 0;
    RestoreBoundaryStatus();
    SetRunPriority(0);
    ForEachChild(TextWindowFilesProc, 1);
    EndPause();
    FlushRunOutput(1);
    if (gRunHost.unlockUi) gRunHost.unlockUi();
    gRunState.stopRequested = 1;
    gRunState.canContinue = 1;
    if (gRealTimeLag != 0) {
        const double lag = gRealTimeLag;
        gRealTimeLag = 0;
        ShowErrorBoxFormatted(IDS_NOT_REAL_TIME, lag);
    }
    FreeSolverWorkspace();
    FinishMethodRun();
    running = 0;
    if (gExitAfterRun && gRunHost.postExit) gRunHost.postExit();
}

void SetRunPriority(int on) {
    static const int kPriorities[] = {-15, -2, -1, 0, 1, 2, 15};
    static_assert(sizeof kPriorities / sizeof *kPriorities == kProblemSettings[kSettingRunPriority].choices,
                  "a thread priority per run priority");
    int priority = 0;
    if (on && gRunPriority >= 0 && gRunPriority < kProblemSettings[kSettingRunPriority].choices)
        priority = kPriorities[gRunPriority];
    if (gRunHost.setThreadPriority) gRunHost.setThreadPriority(priority);
    if (gRunState.processorCount == 0 && gRunHost.processorCount)
        gRunState.processorCount = gRunHost.processorCount();
    if (gPreferredProcessor >= 1 && gPreferredProcessor <= gRunState.processorCount &&
        gRunHost.setIdealProcessor)
        gRunHost.setIdealProcessor(on ? gPreferredProcessor - 1 : 32);
}

void RunOdeFamily() {
    BeginFamily();
    RunFamilyLoops(OdeMember);
    EndFamily();
}

void RunMapFamily() {
    BeginFamily();
    gForward = 1;
    gRunState.trajectoryAborted = 0;
    if (!gBifurcationDiagram) {
        RunFamilyLoops(MapMember);
    } else {
        RunBifurcationScan();
    }
    EndFamily();
}

namespace {

// What a trajectory starts from: t, the state and the parameters (which
// the equations are compiled with), as one FNV-1a hash of their bits.
uint64_t gStartFingerprint;

void MixBits(uint64_t &hash, const double *values, int count) {
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(values);
    for (size_t i = 0; i < sizeof(double) * static_cast<size_t>(count); ++i) hash = (hash ^ bytes[i]) * 1099511628211u;
}

uint64_t StartFingerprint() {
    uint64_t hash = 14695981039346656037u;
    MixBits(hash, &gTime, 1);
    MixBits(hash, gVariables, Dimension());
    for (int i = 0; gParameters && i < gParameterCount; ++i) MixBits(hash, &gParameters[i].value, 1);
    return hash;
}

}  // namespace

void ComputeInitialPoint() {
    const int n = Dimension();
    gTime = gInitialTime;
    if (gShootingIterations != 0) {
        ShowBoundaryStatus();
        if (gHasInitialFunctions) {
            EvaluateInitialValues();
            std::memcpy(gInitialValues, gVariables, sizeof(double) * n);
        }
        if (gSolveBoundaryConditions) gSolveBoundaryConditions();
        FreeSolverWorkspace();
    }
    RestoreBoundaryStatus();
    PrepareTrajectoryStart();
    if (gShootingIterations == 0 && gHasInitialFunctions) EvaluateInitialValues();
    else std::memcpy(gVariables, gInitialValues, sizeof(double) * n);
    // Windows start their curves at the initial point: t and x, and the
    // same values in the output vector.
    std::memcpy(gOutputValues, gVariables, sizeof(double) * n);
    // Run again by Continue, a member or scan value gives its windows only
    // what they lack; a start changed meanwhile (values edited while the
    // run was stopped) makes it a new trajectory, handed out whole.
    const uint64_t start = StartFingerprint();
    if (gResumed.on && start != gStartFingerprint) gResumed.on = 0;
    gStartFingerprint = start;
    if (!gResumed.on) DispatchToChildren(1);
    if (gMask87) CheckFpuStatus();
}

void IterateMapToEnd() {
    gTrajectoryStartTick = Now();
    IterateMapTo(gLastValue);
}

int VR_PLUGIN_CALL OdeOutputCallback(double t, const double *y) {
    gTime = t;
    CopyVector(gVariables, y);
    if (gRunState.boundaryStatusShown) {
        if (PumpRunMessages()) return 1;
        return FinishCallback(y);
    }
    if (!gFinalPoint && !MarkPassed(t)) {
        if (PumpRunMessages()) return 1;
        return FinishCallback(y);
    }
    const int n = Dimension();
    if (gInterpolate) {
        while (MarkPassed(t) && !gRunState.stopRequested && !gRunState.trajectoryAborted) {
            if (!AlreadyHandedOut()) {
                const int r = gSolverMethod.interpolate(-n, gOutputTime, gOutputValues, nullptr);
                if (r < 0) return r - 3;
                HandOut();
            }
            AdvanceMark(t);
        }
    }
    if (gFinalPoint || !gInterpolate) {
        if (gFinalPoint) gOutputTime = t;
        if (gRetardedPoints != 0) {
            if (!AlreadyHandedOut()) {
                const int r = gSolverMethod.interpolate(-n, gOutputTime, gOutputValues, nullptr);
                if (r < 0) return r - 3;
            }
        } else {
            // Without a history only the step's end values exist: label
            // them with their own time.
            gOutputTime = t;
            std::memcpy(gOutputValues, y, sizeof(double) * n);
        }
        HandOut();
        gOutputTime = t;
        gMarkBase = t;
        gMarkIndex = 0;
    }
    return FinishCallback(y);
}

int VR_PLUGIN_CALL MapOutputCallback(double t, const double *y) {
    gTime = t;
    CopyVector(gVariables, y);
    if (gRunState.boundaryStatusShown) {
        if (PumpRunMessages()) return 1;
        return FinishCallback(y);
    }
    if (gOutputTime <= t) {
        std::memcpy(gOutputValues, y, sizeof(double) * Dimension());
        gOutputTime = t;
        HandOut();
    }
    return FinishCallback(y);
}

void ProcessOutputPoint() {
    if (gPacing) PaceOutputPoint();
    if (!gSkipOutputPoint) DispatchToChildren(0);
    // Skipped here or by a window (which left out its own point): the next
    // point's flag is the equations' own.
    gSkipOutputPoint = 0;
    if (gPause != 0 && gOutputTime != gInitialTime) StartPause(0);
    PumpRunMessages();
    gLastOutputTime = gOutputTime;
    if (gStatusFrequency != 0 && --gStatusCountdown <= 0) {
        gStatusCountdown = gStatusFrequency > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(gStatusFrequency);
        RefreshStatusLine();
    }
}

void DispatchPointProc(void *window, int first) {
    const int kind = gRunHost.childKind ? gRunHost.childKind(window) : kRunChildOther;
    RunPointProc proc = nullptr;
    if (kind == kRunChildGraph) proc = IsMap() ? gRunHost.plotMapPoint : gRunHost.plotOdePoint;
    else if (kind == kRunChildText) proc = IsMap() ? gRunHost.addTextMapPoint : gRunHost.addTextOdePoint;
    const RunPoint point = {gOutputTime, gOutputValues, first};
    if (proc) proc(window, &point);
}

int PumpRunMessages() {
    FlushRunOutput(0);
    if (!gRunState.pauseArmed && gRunHost.messagesDue && !gRunHost.messagesDue()) return 0;
    for (;;) {
        const int r = gRunHost.pumpOne ? gRunHost.pumpOne() : kPumpEmpty;
        if (r == kPumpQuit) {
            gRunState.stopRequested = 1;
            return 1;
        }
        if (r == kPumpDispatched) continue;
        // Nothing could end a pause without a message source.
        if (gRunState.pauseArmed && !gRunState.stopRequested && !gRunState.trajectoryAborted &&
            gRunHost.pumpOne && gRunHost.waitMessage) {
            // The rows and texts up to the pause are shown while it waits;
            // a paced wait shows them when the host's clock says so, as
            // every point does, so that showing them cannot make a paced
            // run late.
            FlushRunOutput(gPacedPause ? 0 : 1);
            gRunHost.waitMessage();
            continue;
        }
        if (gRunState.pauseArmed) EndPause();
        return 0;
    }
}

void StartPause(int milliseconds) {
    if (gRunState.pauseArmed) return;
    unsigned ms = 0;
    if (gPause > 0) ms = static_cast<unsigned>(gPause) * 100u;
    else if (gPause == 0) {
        // Pacing alone pauses for the given time; nothing else to wait for.
        if (!gPacing || milliseconds <= 0) return;
        ms = static_cast<unsigned>(milliseconds);
    }
    if (ms != 0 || gPause > 0) {
        const unsigned id = gRunHost.startPauseTimer ? gRunHost.startPauseTimer(ms) : 0;
        if (id == 0) {
            ShowErrorBox(IDS_NO_TIMER);
            return;
        }
        gPauseTimer = id;
    }
    // Without "Pause" only pacing waits.
    gPacedPause = gPause == 0;
    if (gPause != 0) {
        GetStatusText(gPauseSavedStatus);
        gPauseSavedStatusValid = 1;
        SetStatusText(LoadTextResource(gPause < 0 ? IDS_PRESS_ANY_KEY : IDS_PAUSING));
    }
    gRunState.pauseArmed = 1;
}

void EndPause() {
    if (!gRunState.pauseArmed) return;
    if (gPauseTimer) {
        if (gRunHost.killPauseTimer) gRunHost.killPauseTimer(gPauseTimer);
        gPauseTimer = 0;
    }
    // PAUSE() changes "Pause" only while it starts the pause: whether the
    // status text was put aside is remembered rather than read from it.
    if (gPauseSavedStatusValid) {
        gPauseSavedStatusValid = 0;
        SetStatusText(gPauseSavedStatus);
    }
    gRunState.pauseArmed = 0;
}

void ShowBoundaryStatus() {
    GetStatusText(gBoundarySavedStatus);
    SetStatusText(LoadTextResource(IDS_COMPUTING_BOUNDARY));
    gRunState.boundaryStatusShown = 1;
}

void RestoreBoundaryStatus() {
    if (!gRunState.boundaryStatusShown) return;
    SetStatusText(gBoundarySavedStatus);
    gRunState.boundaryStatusShown = 0;
}

void RunToBoundaryPoint() {
    if (gBoundaryPoint == gInitialTime) return;
    PrepareTrajectoryStart();
    if (IsMap()) IterateToBoundaryPoint();
    else IntegrateToBoundaryPoint();
}

void IntegrateToBoundaryPoint() { IntegrateTrajectory(gBoundaryPoint, 0); }

void IterateToBoundaryPoint() { IterateMapTo(gBoundaryPoint); }

void ReportStepResult(int rc, int map) {
    if (rc >= 0) {
        if (gInfinityReached && gInfinityWarning) ShowErrorBox(IDS_INFINITY_REACHED);
        return;
    }
    if (!map) {
        if (rc <= -1001) return;
        if (rc <= -101) {
            ShowErrorBoxWithNumber(IDS_CODE_DLL_ERROR, rc);
            return;
        }
    }
    ShowErrorBox(rc <= -10 ? 10246 - rc : 10223 - rc);
}
