// Whole runs of equations made into machine code, with the x87 exceptions
// trapping as the options set them: the run masks the unit once and gives
// the word back at its end, however many evaluations it makes, and a fault
// is met where and as it is met when every evaluation masks and unmasks the
// unit itself.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridges.h"
#include "compile_problem.h"
#include "compiler.h"
#include "fault_guard.h"
#include "fpu_faults.h"
#include "fused_equations.h"
#include "memory.h"
#include "problem_settings.h"
#include "run_engine.h"
#include "run_host.h"
#include "run_state.h"
#include "settings.h"
#include "solver_method.h"
#include "win32_modal.h"
#include "workspace.h"

namespace {

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The axis expressions of a window that the fake host serves at every point.
unsigned char gAxisBuffer[2][64];
std::vector<uint64_t> gPlotted;
int ChildIsGraph(void *) { return kRunChildGraph; }
void OneChild(RunChildProc proc, int arg) { proc(nullptr, arg); }
void PlotAxes(void *, const RunPoint *p) {
    if (p->first) return;
    double out[2];
    EvaluateAxisExpressions(p->t, p->values, out);
    gPlotted.push_back(Bits(out[0]));
}

struct Outcome {
    std::string box;
    unsigned loads = 0;
    std::vector<uint64_t> state;  // t, then the variables, as the run left them
    std::vector<uint64_t> plotted;
};

class RunControlWordTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ReadFpuControlWord();
        gControl87 = kDefaultControl87;
        gMask87 = kDefaultMask87;
        ApplyFpuOptions();
        gRunHost = RunHost{};
        gRunHost.runGuarded = RunFaultGuarded;
        gRunHost.installFaultHandlers = InstallFloatingPointHandler;
        gRunHost.compileProblem = CompileProblem;
        gRunState = RunState{};
        gPlotted.clear();
    }
    void TearDown() override {
        RemoveFloatingPointHandler();
        gAxisCode[0] = gAxisCode[1] = nullptr;
        gRunHost = RunHost{};
        gRunState = RunState{};
        gSolverMethod.cleanup();
        gMethodReady = 0;
        FreeProblemWorkspace();
        ResetProblemSettings();
        gFpuHoldAllowed = 1;
        unsigned short w = static_cast<unsigned short>(saved_);
        __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(w));
        gControl87 = kDefaultControl87;
        gMask87 = kDefaultMask87;
    }
    void Problem(std::vector<std::string> equations, std::vector<double> initial, double last) {
        ResetProblemSettings();
        gProblemKind = kOdeSystem;
        gDimension = equations.size();
        gStackLength = 100;
        gParameterCount = 0;
        ASSERT_EQ(NewProblemWorkspace(), 1);
        gShootingIterations = 0;
        gStatusFrequency = 0;
        for (size_t i = 0; i < equations.size(); ++i) {
            SetNonEmptyStringCopy(gEquationTexts[i], equations[i].c_str());
            gInitialValues[i] = initial[i];
        }
        gLastValue = last;
        gOutputStep = 0.01;
        gTolerance = 1e-9;
        gInterpolate = 1;
        gRetardedPoints = 10;
    }
    Outcome Run(bool hold) {
        gFpuHoldAllowed = hold ? 1 : 0;
        Outcome o;
        {
            ModalAnswerer answer(IDOK);
            gRunState.canContinue = 0;
            gMethodReady = 0;
            StartSolving();
            const ModalCapture &box = answer.Result();
            if (box.found) o.box = box.text;
        }
        o.loads = gFpuHold.loads;
        o.state.push_back(Bits(gTime));
        for (unsigned i = 0; i < gDimension; ++i) o.state.push_back(Bits(gVariables[i]));
        o.plotted = gPlotted;
        gPlotted.clear();
        return o;
    }
    unsigned saved_;
};

TEST_F(RunControlWordTest, ARunLoadsTheControlWordOnceEachWayHoweverLong) {
    Problem({"10 * (x[2] - x[1])", "x[1] * (28 - x[3]) - x[2]", "x[1] * x[2] - 8 / 3 * x[3]"}, {1, 1, 1}, 2);
    const Outcome shortRun = Run(true);
    ASSERT_EQ(MachineEquationsBuilt(), 1);
    EXPECT_EQ(shortRun.box, "");
    gLastValue = 20;
    const Outcome longRun = Run(true);
    EXPECT_EQ(shortRun.loads, 2u);  // masked at the first evaluation, given back at the end
    EXPECT_EQ(longRun.loads, 2u);
    EXPECT_EQ(ReadFpuControlWord() & 0x33F, 0x332u);
    EXPECT_EQ(ReadFpuStatusWord() & 0x80, 0u);
    // Masked or not, the same steps and values.
    const Outcome apart = Run(false);
    EXPECT_EQ(apart.state, longRun.state);
    EXPECT_EQ(apart.loads, 0u);
}

TEST_F(RunControlWordTest, AFaultOfTheEquationsComesAsWhenEachEvaluationUnmasks) {
    const struct {
        std::vector<std::string> equations;
        std::vector<double> initial;
        const char *box;
    } kCases[] = {
        {{"x[1] * 1e300", "x[2]"}, {1, 1}, "Overflow"},          // overflows within the first steps
        {{"1 / (x[1] - 1)", "x[2]"}, {1, 2}, "Division by 0"},  // at the first evaluation
    };
    for (const auto &c : kCases) {
        Problem(c.equations, c.initial, 1);
        const Outcome apart = Run(false);
        ASSERT_EQ(MachineEquationsBuilt(), 1) << c.box;
        EXPECT_EQ(apart.box, c.box);
        const Outcome held = Run(true);
        EXPECT_EQ(held.box, apart.box);
        EXPECT_EQ(held.state, apart.state) << c.box;
        EXPECT_EQ(ReadFpuControlWord() & 0x33F, 0x332u) << c.box;
        FreeProblemWorkspace();
    }
}

TEST_F(RunControlWordTest, AWindowsPureExpressionRunsMaskedAndTrapsWhereItDid) {
    gRunHost.forEachChild = OneChild;
    gRunHost.childKind = ChildIsGraph;
    gRunHost.plotOdePoint = PlotAxes;
    // x[1] = e^-t.
    Problem({"-x[1]", "x[2]"}, {1, 1}, 2);
    ASSERT_TRUE(CompileExpression("x[1] * 2 + 1", gAxisBuffer[0], sizeof gAxisBuffer[0]));
    ASSERT_TRUE(CompileExpression("x[2]", gAxisBuffer[1], sizeof gAxisBuffer[1]));
    gAxisCode[0] = gAxisBuffer[0];
    gAxisCode[1] = gAxisBuffer[1];
    const Outcome quiet = Run(true);
    EXPECT_EQ(quiet.box, "");
    EXPECT_EQ(quiet.loads, 2u);  // the windows' expressions did not unmask the unit
    EXPECT_EQ(quiet.plotted.size(), 201u);

    // 1e308 / x[1] overflows once x[1] falls below 0.56, near t = 0.59.
    ASSERT_TRUE(CompileExpression("1e308 / x[1]", gAxisBuffer[0], sizeof gAxisBuffer[0]));
    const Outcome apart = Run(false);
    EXPECT_EQ(apart.box, "Overflow");
    const Outcome held = Run(true);
    EXPECT_EQ(held.box, apart.box);
    EXPECT_EQ(held.plotted, apart.plotted);
    EXPECT_EQ(held.state, apart.state);
    EXPECT_EQ(ReadFpuControlWord() & 0x33F, 0x332u);
}

}  // namespace
