// Arithmetic faults inside guarded evaluations, for real on the x87 unit.
#include <windows.h>

#include <gtest/gtest.h>

#include "eval_errors.h"
#include "fault_guard.h"
#include "fpu_faults.h"
#include "messages.h"
#include "settings.h"
#include "win32_modal.h"

namespace {

// Volatile operands keep the compiler from folding these divisions and products at compile time,
// so each fault happens at run time on the x87 unit or the integer divider, inside the guard.
volatile double gZero = 0.0;
volatile double gHuge = 1e308;
volatile double gResult;
volatile int gIntZero = 0;
volatile int gIntOne = 1;
volatile int gIntResult;

// Each work function has the callback shape RunFaultGuarded takes and ignores its argument.
void DivideByZero(void *) { gResult = 1.0 / gZero; }
void Overflow(void *) { gResult = gHuge * gHuge; }
void IntegerDivideByZero(void *) { gIntResult = gIntOne / gIntZero; }
// With every exception masked, the division only raises a status flag; CheckFpuStatus must turn
// that flag into the report, as the Mask87 test expects.
void DivideThenCheck(void *) {
    gResult = 1.0 / gZero;
    CheckFpuStatus();
}

class FaultGuardTest : public ::testing::Test {
protected:
    // The test's own control word is saved for TearDown, and the default options are applied so
    // every test starts with the same trap set.
    void SetUp() override {
        saved_ = ReadFpuControlWord();
        gControl87 = kDefaultControl87;
        gMask87 = kDefaultMask87;
        ApplyFpuOptions();
    }
    void TearDown() override {
        RemoveFloatingPointHandler();
        unsigned short w = static_cast<unsigned short>(saved_);
        // fnclex comes before fldcw so that loading a word with unmasked exceptions cannot leave a
        // pending exception that traps at the next waiting instruction.
        __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(w));
        gControl87 = kDefaultControl87;
        gMask87 = kDefaultMask87;
    }
    unsigned saved_;
};

struct Outcome {
    int jump;
    ModalCapture box;
};

// The answerer exists before the guarded run starts, so a box shown during the fault is pressed OK
// and captured; the result is read only after the run returns.
Outcome RunAnswered(void (*work)(void *)) {
    ModalAnswerer answer(IDOK);
    int jump = RunFaultGuarded(work, nullptr);
    return {jump, answer.Result()};
}

TEST_F(FaultGuardTest, FaultsInAGuardedEvaluationAreReportedAndTheProgramCarriesOn) {
    struct Case {
        void (*work)(void *);
        const char *text;
    } cases[] = {
        {DivideByZero, "Division by 0"},
        {Overflow, "Overflow range error"},
        {IntegerDivideByZero, "Integer division by 0"},
        {DivideByZero, "Division by 0"},  // again: the handler stays in place
    };
    for (const Case &c : cases) {
        Outcome o = RunAnswered(c.work);
        // Every fault kind comes back to the guard with the same jump value.
        EXPECT_EQ(o.jump, 10032) << c.text;
        ASSERT_TRUE(o.box.found) << c.text;
        EXPECT_EQ(o.box.text, c.text);
        EXPECT_EQ(o.box.caption, "Floating point exception");
        // "Control 87" 0x32 with 64-bit precision: invalid, zero-divide and
        // overflow trap, the rest masked; no unmasked exception pending.
        EXPECT_EQ(ReadFpuControlWord() & 0x33F, 0x332u) << c.text;
        EXPECT_EQ(ReadFpuStatusWord() & 0x80, 0u) << c.text;
        // Depth 0 shows the guard removed its recovery point even though control came back by a
        // long jump.
        EXPECT_EQ(EvalRecoveryDepth(), 0);
    }
    gResult = 2.0 / 4.0;  // plain arithmetic works on afterwards
    EXPECT_EQ(gResult, 0.5);
}

TEST_F(FaultGuardTest, ControlWordFollowsTheOptionsAfterAFault) {
    gControl87 = 0x3B;  // zero-divide alone traps
    ApplyFpuOptions();
    Outcome o = RunAnswered(DivideByZero);
    EXPECT_EQ(o.box.text, "Division by 0");
    // The word after the fault follows the changed options, not the default, so the handler
    // reloads from the options.
    EXPECT_EQ(ReadFpuControlWord() & 0x33F, 0x33Bu);
    EXPECT_EQ(RunFaultGuarded(Overflow, nullptr), 0);  // overflow is masked now
}

TEST_F(FaultGuardTest, WithMask87TheStatusTestReportsTheFault) {
    gMask87 = 1;
    ApplyFpuOptions();
    EXPECT_EQ(ReadFpuControlWord() & 0x33F, 0x33Fu);
    Outcome o = RunAnswered(DivideThenCheck);
    EXPECT_EQ(o.jump, 10032);
    EXPECT_EQ(o.box.text, "Division by 0");
    EXPECT_EQ(o.box.caption, "Floating point exception");
    // 0x0D picks the invalid, zero-divide and overflow flags of the status word; zero means the
    // status test cleared what it reported.
    EXPECT_EQ(ReadFpuStatusWord() & 0x0D, 0u);
}

// The run's route: the floating-point signal with the fault's subcode, at
// the run's own recovery point.
int RunWithSignal(void (*work)(void *)) {
    // BeginEvalRecovery makes r the current recovery point; VR_SETJMP gives 0 on the way in and
    // the jump value on return. FpuWait makes a pending x87 exception trap here, before
    // EndEvalRecovery removes the point.
    EvalRecovery r;
    BeginEvalRecovery(&r);
    volatile int jump = VR_SETJMP(gEvalJmpBuf);
    if (jump == 0) {
        work(nullptr);
        FpuWait();
    }
    EndEvalRecovery(&r);
    return jump;
}

TEST_F(FaultGuardTest, InstalledSignalRouteReportsBySubcode) {
    InstallFloatingPointHandler();
    struct Case {
        void (*work)(void *);
        const char *text;
        int id;
    } cases[] = {
        {DivideByZero, "Division by 0", 10277},
        {Overflow, "Overflow", 10278},
        {IntegerDivideByZero, "Integer division by 0", 10273},
    };
    for (const Case &c : cases) {
        ModalAnswerer answer(IDOK);
        EXPECT_EQ(RunWithSignal(c.work), 10032) << c.text;
        const ModalCapture &box = answer.Result();
        ASSERT_TRUE(box.found) << c.text;
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "Floating point exception");
        // Each subcode picks its own message string.
        EXPECT_EQ(gLastStringId, c.id);
        EXPECT_EQ(ReadFpuControlWord() & 0x33F, 0x332u);
    }
}

// A guarded block around a run-style recovery point: the inner one reports.
void NestedRun(void *) {
    // The inner recovery point takes the overflow, so the outer guarded block finishes normally
    // and returns 0.
    EXPECT_EQ(RunWithSignal(Overflow), 10032);
    gResult = 1.0;
}

TEST_F(FaultGuardTest, InnermostRecoveryPointTakesTheFault) {
    InstallFloatingPointHandler();
    ModalAnswerer answer(IDOK);
    EXPECT_EQ(RunFaultGuarded(NestedRun, nullptr), 0);
    EXPECT_EQ(answer.Result().text, "Overflow");
}

// Evaluation errors inside a guarded block land there too.
void RaiseStackOverflow(void *) { RaiseEvalError(kEvalStackOverflow); }

TEST_F(FaultGuardTest, EvaluationErrorsEndTheGuardedBlock) {
    // The abort handler is what carries RaiseEvalError to the guarded block's recovery point.
    InstallEvalAbortHandler();
    Outcome o = RunAnswered(RaiseStackOverflow);
    // An evaluation error returns a different jump value from an arithmetic fault, with its own
    // caption.
    EXPECT_EQ(o.jump, 10034);
    EXPECT_EQ(o.box.text, "Stack overflow");
    EXPECT_EQ(o.box.caption, "P-code interpreter error");
}

}  // namespace
