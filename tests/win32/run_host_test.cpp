// Runs through the Win32 run host: a minimal frame with a multi-document
// client and one graph and one text child, the real timer 117, the real
// message queue, thread priority and x87 faults. The interface lock is not
// part of this branch's shell: the test records lock and unlock through the
// host record instead.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eval_errors.h"
#include "fpu_faults.h"
#include "problem_settings.h"
#include "run_engine.h"
#include "run_host.h"
#include "run_host_win32.h"
#include "settings.h"
#include "solver_method.h"
#include "win32_modal.h"
#include "window_helpers.h"
#include "workspace.h"

namespace {

// Command id the frame procedure treats as a stop request; SendStop posts it as a WM_COMMAND
// during a run.
constexpr int kCmdStop = 502;

// One point handed to a point callback: the child window it was sent to, its first flag, and its
// time.
struct Seen {
    HWND window;
    int first;
    double t;
};
std::vector<Seen> gSeen;
std::vector<std::string> gLog;
int gPriorityInStep;
// Volatile, so the division in QuarterSteps reads zero at run time and really executes instead of
// being worked out when compiling.
volatile double gZero = 0.0;
volatile double gResult;
// Set by a test so that QuarterSteps divides by zero in its second step.
bool gFaultInStep;

// Handles only the stop command, by raising the run state's stop flag; every other message goes to
// the default procedure.
LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND && LOWORD(wp) == kCmdStop) {
        gRunState.stopRequested = 1;
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// Installed as both the graph and the text callback, so gSeen holds both children's points in
// arrival order, told apart by window.
void RecordPoint(void *window, const RunPoint *p) { gSeen.push_back({static_cast<HWND>(window), p->first, p->t}); }

// Steps of 0.25 with x = t; a fault on request in the second step.
int QuarterSteps(double *t, double *y, double target, double, double, double, int) {
    // Kept so the tests can compare the priority inside the method with the priority after the
    // run.
    gPriorityInStep = GetThreadPriority(GetCurrentThread());
    // The starting point is reported before any step; a nonzero code from the output callback ends
    // the method at once with that code.
    if (int rc = OdeOutputCallback(*t, y)) return rc;
    while (*t < target) {
        // Clamped to the target: from 0 to a target of 1 the steps give 0.25, 0.5, 0.75 and 1.
        double next = *t + 0.25 > target ? target : *t + 0.25;
        // The first step (0.25) passes; the second (0.5) is the first with next > 0.4, so it
        // faults.
        if (gFaultInStep && next > 0.4) {
            gResult = 1.0 / gZero;
            // Waiting right after the division makes the pending x87 fault surface inside this
            // step rather than at some later floating-point instruction.
            FpuWait();
        }
        *t = next;
        // x equals t, so every reported value matches its time.
        y[0] = next;
        if (int rc = OdeOutputCallback(*t, y)) return rc;
    }
    return 0;
}
int Linear(int which, double t, double *out, InitialFunctionFallback) {
    // Fills -which entries with t: which = -2 writes out[0] and out[1]; a zero or positive which
    // writes nothing.
    for (int k = 0; k < -which; ++k) out[k] = t;
    return 0;
}
int Ready() { return 1; }
void Nothing() {}

// The result of RegisterClassA is ignored: a repeat from a later SetUp fails, and the class
// registered first, with the same procedure, stays in use.
void RegisterClassNamed(const char *name, WNDPROC proc) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

class RunHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before ApplyFpuOptions changes the control word, so TearDown can put it back.
        savedControl_ = ReadFpuControlWord();
        gControl87 = kDefaultControl87;
        gMask87 = kDefaultMask87;
        ApplyFpuOptions();
        RegisterClassNamed("VR_TestFrame", FrameProc);
        RegisterClassNamed(kGraphWindowClass, DefWindowProcA);
        RegisterClassNamed(kTextWindowClass, DefWindowProcA);
        RegisterClassNamed("VR_Other", DefWindowProcA);
        gFrameWindow = CreateWindowA("VR_TestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                     nullptr, GetModuleHandleA(nullptr), nullptr);
        CLIENTCREATESTRUCT ccs = {};
        gMdiClient = CreateWindowA("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, gFrameWindow,
                                   nullptr, GetModuleHandleA(nullptr), &ccs);
        graph_ = CreateWindowA(kGraphWindowClass, "g", WS_CHILD, 0, 0, 10, 10, gMdiClient, nullptr, nullptr, nullptr);
        // A child of neither class placed between the graph and the text child.
        CreateWindowA("VR_Other", "o", WS_CHILD, 0, 0, 10, 10, gMdiClient, nullptr, nullptr, nullptr);
        text_ = CreateWindowA(kTextWindowClass, "t", WS_CHILD, 0, 0, 10, 10, gMdiClient, nullptr, nullptr, nullptr);

        gRunHost = RunHost{};
        // The host is installed first, then its point and lock hooks are replaced so the tests can
        // observe them.
        InstallWin32RunHost(&accelerators_, nullptr);
        gRunHost.plotOdePoint = RecordPoint;
        gRunHost.addTextOdePoint = RecordPoint;
        gRunHost.lockUi = [] { gLog.push_back("lock"); };
        gRunHost.unlockUi = [] { gLog.push_back("unlock"); };
        gRunHost.compileProblem = [] { return 1; };  // the scripted method needs no code
        gSeen.clear();
        gLog.clear();
        gFaultInStep = false;

        gProblemKind = kOdeSystem;
        gDimension = 1;
        ASSERT_EQ(NewProblemWorkspace(), 1);
        ResetProblemSettings();
        gShootingIterations = 0;
        gStatusFrequency = 0;
        gLastValue = 1;
        gInterpolate = 1;
        gRetardedPoints = 10;
        gOutputStep = 0.25;
        // The tests expect this setting to run the method at THREAD_PRIORITY_HIGHEST.
        gRunPriority = 5;  // "Highest"
        gSolverMethod = SolverMethod{Linear, QuarterSteps, Ready, Nothing};
        gMethodReady = 1;
        gRunState = RunState{};
    }
    void TearDown() override {
        // Clearing the x87 exception flags before loading the saved control word keeps a flag left
        // by the fault test from firing once its exception is unmasked again.
        RemoveFloatingPointHandler();
        unsigned short w = static_cast<unsigned short>(savedControl_);
        __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(w));
        DestroyWindow(gFrameWindow);
        gFrameWindow = gMdiClient = nullptr;
        gRunHost = RunHost{};
        gSolverMethod = SolverMethod{};
        gMethodReady = 0;
        gRunState = RunState{};
        FreeProblemWorkspace();
        ResetProblemSettings();
        gProblemKind = kSingleOde;
        gDimension = 2;
    }
    // Times of the non-first points sent to the graph child, in arrival order.
    std::vector<double> GraphTimes() const {
        std::vector<double> out;
        for (const Seen &s : gSeen)
            if (s.window == graph_ && !s.first) out.push_back(s.t);
        return out;
    }
    unsigned savedControl_;
    HACCEL accelerators_ = nullptr;
    HWND graph_, text_;
};

TEST_F(RunHostTest, PointsReachTheGraphAndTextChildrenAndTimer117EndsEachPause) {
    gPauseSetting = 1;  // 100 ms per point
    DWORD start = GetTickCount();
    gRunState.canContinue = 0;
    StartSolving();
    DWORD elapsed = GetTickCount() - start;
    EXPECT_EQ(GraphTimes(), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    size_t textPoints = 0;
    for (const Seen &s : gSeen) textPoints += s.window == text_ && !s.first;
    EXPECT_EQ(textPoints, 5u);
    EXPECT_GE(elapsed, 350u);  // four pauses of 100 ms
    // Once the run ends, no pause is left armed and no pause timer is left set.
    EXPECT_EQ(gRunState.pauseArmed, 0);
    EXPECT_EQ(gPauseTimer, 0u);
    EXPECT_EQ(gPriorityInStep, THREAD_PRIORITY_HIGHEST);
    // The raised priority is restored after the run.
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(gLog, (std::vector<std::string>{"lock", "unlock"}));
}

// Kills its own timer so it fires once; it can only fire while the run is pumping messages.
void CALLBACK SendStop(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostMessage(gFrameWindow, WM_COMMAND, kCmdStop, 0);
}

TEST_F(RunHostTest, StopDuringAKeyPauseEndsItAtOnce) {
    gPauseSetting = -1;
    SetTimer(nullptr, 0, 150, SendStop);
    gRunState.canContinue = 0;
    StartSolving();
    // The stop arrives at 150 ms, during the pause after the second point, so only times 0 and
    // 0.25 reach the graph.
    EXPECT_EQ(GraphTimes(), (std::vector<double>{0, 0.25}));
    EXPECT_EQ(gRunState.pauseArmed, 0);
    EXPECT_EQ(gLog.back(), "unlock");
}

TEST_F(RunHostTest, AQuitMessageStopsTheRunAndStaysForTheMainLoop) {
    // Queued before the run; the test then expects the run to stop and WM_QUIT with code 3 to
    // still be in the queue.
    PostQuitMessage(3);
    gRunState.canContinue = 0;
    StartSolving();
    EXPECT_LE(GraphTimes().size(), 1u);
    EXPECT_EQ(gRunState.stopRequested, 1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(RunHostTest, AFloatingPointFaultInMidStepEndsTheRunCleanly) {
    gFaultInStep = true;
    {
        // Answers the error box with IDOK so StartSolving can return, and records the box it
        // answered.
        ModalAnswerer answer(IDOK);
        gRunState.canContinue = 0;
        StartSolving();
        const ModalCapture &box = answer.Result();
        ASSERT_TRUE(box.found);
        EXPECT_EQ(box.text, "Division by 0");
    }
    EXPECT_EQ(gPriorityInStep, THREAD_PRIORITY_HIGHEST);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(gLog, (std::vector<std::string>{"lock", "unlock"}));
    EXPECT_EQ(EvalRecoveryDepth(), 0);
    EXPECT_EQ(GraphTimes(), (std::vector<double>{0}));  // the fault came before 0.25 was passed

    // The next run goes through.
    gFaultInStep = false;
    gSeen.clear();
    gRunState.canContinue = 0;
    StartSolving();
    EXPECT_EQ(GraphTimes().size(), 5u);
}

}  // namespace
