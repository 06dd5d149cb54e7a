/*
 * Tests the expression interpreter end to end: text is compiled with CompileExpression, or P-code
 * is built by hand, then run by RunPcode inside a recovery point, and each case checks the value
 * or the jump code, the recorded message box and that the value stack is back at its base. Every
 * test starts from a three-variable system built by MakeWorkspace, with a stack of 1000 and the
 * variable "u" bound to the first variable's cell. The globals the tests touch (run state, plug-in
 * table, link flag, drawing target, calculator results, pause and tick settings) are set inside
 * each test and put back by the test or by TearDown, so each test starts from the same state.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builtin_math.h"
#include "builtin_tables.h"
#include "compiler.h"
#include "drawing_commands.h"
#include "eval_errors.h"
#include "guarded_call.h"
#include "interpreter.h"
#include "invalid_trap.h"
#include "math_plugins.h"
#include "mathlink.h"
#include "memory.h"
#include "opcodes.h"
#include "platform_recorder.h"
#include "run_control.h"
#include "settings.h"
#include "solver_method.h"
#include "workspace.h"
#include "x87_unit.h"

namespace {

// Expected NaN results are compared through SameValue, since a NaN never equals itself under ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Recovery-point values: an evaluator error (message with the abort) and a
// silent or method-band abort.
constexpr int kEvaluatorJump = 10034;
// Expected where the evaluation ends without a box of the evaluator's own, as after a plug-in's
// infinity or the link's message.
constexpr int kSilentJump = 10035;

struct Outcome {
    // Holds what VR_SETJMP returned; value is meaningful only when this is 0.
    int jump;  // 0: returned
    double value;
};

// Runs code inside a recovery point, as every evaluating caller does.
Outcome RunGuarded(const unsigned char *code) {
    // Volatile because it is assigned after the setjmp and read after a possible longjmp; a
    // non-volatile local changed there would have an indeterminate value.
    volatile double value = 0;
    EvalRecovery r;
    // Begin and End bracket the setjmp on both paths; the nested-guard test relies on this pairing
    // so an inner recovery point does not disturb the outer one.
    BeginEvalRecovery(&r);
    // 0 on the first pass; an abort comes back here with its nonzero code, and RunPcode is then
    // skipped.
    volatile int jump = VR_SETJMP(gEvalJmpBuf);
    if (jump == 0) value = RunPcode(code);
    // Reached both after a normal return and after an abort.
    EndEvalRecovery(&r);
    return {jump, value};
}

// A system of three variables x[1..3] (u names x[1]) and a value stack of
// the given length.
class InterpreterTest : public ::testing::Test {
protected:
    // Every test starts with a stack of 1000; the stack-length test replaces it with a stack of 5.
    void SetUp() override { MakeWorkspace(1000); }

    // Undoes what individual tests set, then frees the workspace and puts back a single ODE of
    // dimension 2 with a stack of 1000, so tests do not depend on their order.
    void TearDown() override {
        gMathFunctions = nullptr;
        gMathFunctionCount = 0;
        gMathLinkOn = 0;
        gDrawingTarget = nullptr;
        SetDrawingCommandsEnabled(0);
        ClearCalculatorResults();
        FreeProblemWorkspace();
        gProblemKind = kSingleOde;
        gDimension = 2;
        gStackLength = 1000;
    }

    // Resets the recorder so only this test's boxes are seen, and installs the abort handler
    // before any evaluation. ASSERT_EQ here returns only from this helper on failure.
    void MakeWorkspace(unsigned stackLength) {
        gRecorder.Reset();
        InstallEvalAbortHandler();
        gProblemKind = kOdeSystem;
        gDimension = 3;
        gStackLength = stackLength;
        gParameterCount = 0;
        ASSERT_EQ(NewProblemWorkspace(), 1);
        // The first column after the fixed ones is named "u" and points at the first variable, so
        // "u" in an expression reads and writes gVariables[0].
        ColumnEntry &u = gColumnTable[kFixedColumnCount];
        SetNonEmptyStringCopy(u.name, "u");
        u.address = &gVariables[0];
    }

    // A length of 0 means a compile failure; the returned jump of -1 matches no recovery code, so
    // the caller's check fails too. After a normal return the stack must be empty.
    Outcome Eval(const char *text) {
        std::vector<unsigned char> code(2000);
        const int length = CompileExpression(text, code.data(), static_cast<int>(code.size()));
        EXPECT_GT(length, 0) << text << ": compile error " << gEvalError;
        if (length == 0) return {-1, kNaN};
        Outcome o = RunGuarded(code.data());
        if (o.jump == 0) {
            EXPECT_EQ(gValueStack.top, gValueStack.base) << text;
        }
        return o;
    }

    // For text that must return; the error code is printed if it jumps instead.
    double Value(const char *text) {
        Outcome o = Eval(text);
        EXPECT_EQ(o.jump, 0) << text << ": error " << gEvalError;
        return o.value;
    }

    // The error code of text, which must abort; "" or the one box's text.
    std::string ErrorText(const char *text, int expectedJump) {
        // Resetting first means the one box checked belongs to this evaluation; the result joins
        // its text and caption with " | ".
        gRecorder.Reset();
        Outcome o = Eval(text);
        EXPECT_EQ(o.jump, expectedJump) << text;
        // Even an aborted evaluation must leave the stack at its base.
        EXPECT_EQ(gValueStack.top, gValueStack.base) << text;  // reset by the abort
        if (gRecorder.boxes.empty()) return "";
        EXPECT_EQ(gRecorder.boxes.size(), 1u);
        return gRecorder.boxes[0].text + " | " + gRecorder.boxes[0].caption;
    }
};

// Treats two NaNs as equal and otherwise uses ==, so 0 and -0 also count as the same.
bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

struct SemanticsCase {
    const char *text;
    double value;
};

// Worked cases: the three-argument IF takes its first branch on NaN, the four-argument one its
// last; "-2 ^ 2" is -4, so unary minus binds looser than ^; "10 - 4 - 3" is 3, left to right. &&
// gives its second operand unless the first is 0, and || gives its first unless it is 0, with NaN
// counting as not 0. -7 % 2 is 1, which is -7 - 2 * (-4) with the -4 of the line above.
const SemanticsCase kSemantics[] = {
    {"IF(NAN(), 1, 2)", 1},
    {"IF(-1, 1, 2, 3)", 3},
    {"IF(0, 1, 2, 3)", 2},
    {"IF(NAN(), 1, 2, 3)", 3},
    {"IF(0.5, 1, 2, 3)", 1},
    {"IF(-1, 1, 2)", 1},
    {"IF(0, 1, 2)", 2},
    {"NAN() != NAN()", 1},
    {"NAN() == NAN()", 0},
    {"NAN() < 1", 0},
    {"1 >= NAN()", 0},
    {"NAN() <= NAN()", 0},
    {"NAN() > -INF()", 0},
    {"2 < 3", 1},
    {"3 <= 3", 1},
    {"3 > 3", 0},
    {"1 != 1", 0},
    {"MAX(NAN(), 1)", kNaN},
    {"MAX(1, NAN())", 1},
    {"MIN(NAN(), 1)", kNaN},
    {"MIN(1, NAN())", 1},
    {"MAX(1, 5, 3)", 5},
    {"MIN(4, -2, 3)", -2},
    {"2 && 3", 3},
    {"0 && NAN()", 0},
    {"NAN() && 4", 4},
    {"0 || 0", 0},
    {"NAN() || 5", kNaN},
    {"0 || 5", 5},
    {"-2 || 5", -2},
    {"!0", 1},
    {"!NAN()", 0},
    {"!(-3)", 0},
    {"0 ? 2 : 3", 3},
    {"NAN() ? 2 : 3", 2},
    {"-7 \\ 2", -4},
    {"-7 % 2", 1},
    {"7 \\ -2", -3},
    {"7 / 2", 3.5},
    {"1 / 0", kInf},
    {"0 / 0", kNaN},
    {"2 ^ 10", 1024},
    {"-2 ^ 2", -4},
    {"10 - 4 - 3", 3},
    {"2 * 3 + 4 * 5", 26},
    // a / b is 2^51 + 0.5 as a double, so it rounds up.
    {"ROUNDMULTIPLE(5 * 2 ^ 51 + 2, 5)", 11258999068426244.0},
};

// Each text must return, with no jump, exactly its listed value.
TEST_F(InterpreterTest, SemanticsOfOperatorsAndConditionals) {
    for (const SemanticsCase &c : kSemantics) {
        const double v = Value(c.text);
        EXPECT_TRUE(SameValue(v, c.value)) << c.text << " gave " << v << ", expected " << c.value;
    }
}

// Aliases are bound as well: arccos, arctan2 and ceiling, and both ln and log as the natural
// logarithm.
TEST_F(InterpreterTest, StandardFunctionsAreBoundToTheirMeaning) {
    const SemanticsCase cases[] = {
        {"sin(1)", std::sin(1.0)},      {"cos(1)", std::cos(1.0)},      {"tan(1)", std::tan(1.0)},
        {"asin(0.5)", std::asin(0.5)},  {"arccos(0.5)", std::acos(0.5)}, {"arctan(2)", std::atan(2.0)},
        {"sinh(1)", std::sinh(1.0)},    {"cosh(1)", std::cosh(1.0)},    {"tanh(1)", std::tanh(1.0)},
        {"exp(1)", std::exp(1.0)},      {"ln(E)", 1},                   {"log(E)", 1},
        {"log10(1000)", 3},             {"sqrt(2)", std::sqrt(2.0)},    {"abs(-2)", 2},
        {"fabs(-2)", 2},                {"ceil(1.2)", 2},               {"ceiling(-1.2)", -1},
        {"floor(-1.5)", -2},            {"int(-1.5)", -2},              {"atan2(1, 2)", std::atan2(1.0, 2.0)},
        {"arctan2(-1, -2)", std::atan2(-1.0, -2.0)}, {"hypot(3, 4)", 5}, {"INF() + INFINITY()", kInf},
        {"ITERATIONORDER()", 0},
    };
    // The expected values may be folded at compile time, correctly rounded,
    // where the run-time library is off by an ulp: the binding is what counts.
    for (const SemanticsCase &c : cases) {
        const double v = Value(c.text);
        // A relative tolerance of 1e-15 allows one ulp of difference; for 1 that is about 2.2e-16,
        // inside the bound.
        EXPECT_TRUE(SameValue(v, c.value) || std::fabs(v - c.value) <= 1e-15 * std::fabs(c.value))
            << c.text << " gave " << v;
    }
}

// A NaN argument: the result the definitions give (the last branch of every
// comparison but "!="), or the defined error, and never the invalid-operation
// flag, which traps under the default control word. Only an operation that
// makes a NaN out of numbers raises it. u holds the NaN in a cell, where
// nothing can fold it away.
struct NanCase {
    const char *text;
    // kAnyValue is a sentinel no case can produce; it turns the value check off, as for TIME,
    // whose result depends on the clock.
    double value;     // kAnyValue: any number
    // The expected values are the recovery codes; ARCTANH(u) expects the same 10033 as the
    // library-error cases below.
    int jump;         // 0: returns value; else the recovery point's value
    bool invalid;     // the invalid-operation flag is raised
};
// Compared by value in the loop, so it must differ from every real expected result.
constexpr double kAnyValue = -12345.5;

// Only the last three cases make their NaN out of numbers and expect the flag; every other case
// feeds u's stored NaN in and expects no flag. The file commands answer infinity and the run
// commands return their second argument.
const NanCase kNanCases[] = {
    {"SGN(u)", -1, 0, false},           {"SIGN(u)", -1, 0, false},
    {"STEP(u)", 0, 0, false},           {"IF(u, 1, 2)", 1, 0, false},
    {"IF(u, 1, 2, 3)", 3, 0, false},    {"u ? 2 : 3", 2, 0, false},
    {"MAX(u, 1)", kNaN, 0, false},      {"MAX(1, u)", 1, 0, false},
    {"MIN(u, 1)", kNaN, 0, false},      {"MIN(1, u)", 1, 0, false},
    {"u < 1", 0, 0, false},             {"u > 1", 0, 0, false},
    {"u <= 1", 0, 0, false},            {"1 >= u", 0, 0, false},
    {"u == u", 0, 0, false},            {"u != u", 1, 0, false},
    {"NAN() < 1", 0, 0, false},         {"!u", 0, 0, false},
    {"u && 2", 2, 0, false},            {"u || 2", kNaN, 0, false},
    {"ROUND(u)", kNaN, 0, false},       {"ROUNDMULTIPLE(u, 2)", kNaN, 0, false},
    {"MOD(u, 3)", kNaN, 0, false},      {"MOD(3, u)", kNaN, 0, false},
    {"u % 3", kNaN, 0, false},          {"DIV(u, 3)", kNaN, 0, false},
    {"u \\ 3", kNaN, 0, false},         {"FRACC(u)", kNaN, 0, false},
    {"CHOP(u)", kNaN, 0, false},        {"CHOP2(u, 1)", kNaN, 0, false},
    {"CHOP2(1, u)", 1, 0, false},       {"GAMMA(u)", kNaN, 0, false},
    {"FACTORIAL(u)", kNaN, 0, false},   {"LNGAMMA(u)", kNaN, 0, false},
    {"ERF(u)", kNaN, 0, false},         {"ERFC(u)", kNaN, 0, false},
    {"SQR(u)", kNaN, 0, false},         {"SINGLE(u)", kNaN, 0, false},
    {"ISNAN(u)", 1, 0, false},          {"FINITE(u)", 0, 0, false},
    {"ABS(u)", kNaN, 0, false},         {"CEIL(u)", kNaN, 0, false},
    {"FLOOR(u)", kNaN, 0, false},       {"u ^ 2", kNaN, 0, false},
    {"POW(-8, u)", kNaN, 0, false},     {"NROOT(u, 3)", kNaN, 0, false},
    {"NROOT(-8, u)", kNaN, 0, false},   {"u ^^ 2", kNaN, 0, false},
    {"ARCSINH(u)", kNaN, 0, false},     {"ARCCOSH(u)", kNaN, 0, false},
    {"ARCTANH(u)", 0, 10033, false},    {"LAMBERTW(u)", 0, kEvaluatorJump, false},
    {"LAMBERTW1(u)", 0, kEvaluatorJump, false},
    {"SIN(u)", kNaN, 0, false},         {"COS(u)", kNaN, 0, false},
    {"TAN(u)", kNaN, 0, false},         {"ASIN(u)", kNaN, 0, false},
    {"ACOS(u)", kNaN, 0, false},        {"ATAN(u)", kNaN, 0, false},
    {"ATAN2(u, 1)", kNaN, 0, false},    {"SINH(u)", kNaN, 0, false},
    {"COSH(u)", kNaN, 0, false},        {"TANH(u)", kNaN, 0, false},
    {"EXP(u)", kNaN, 0, false},         {"LN(u)", kNaN, 0, false},
    {"LOG10(u)", kNaN, 0, false},       {"SQRT(u)", kNaN, 0, false},
    {"HYPOT(u, 1)", kNaN, 0, false},    {"RANDOM(u, 1)", kNaN, 0, false},
    {"SEED(u)", 0, 0, false},           {"TIME(u)", kAnyValue, 0, false},
    {"PAUSE(u)", 0, 0, false},          {"STOP(u, 2)", 2, 0, false},
    {"BREAK(u, 2)", 2, 0, false},       {"CONTINUE(u, 2)", 2, 0, false},
    {"SKIP(u, 2)", 2, 0, false},        {"READ(u)", kInf, 0, false},
    {"OPENWRITE(u, 1)", kInf, 0, false}, {"WRITE(u, 1)", kInf, 0, false},
    {"OPENREAD(u, 1)", kInf, 0, false}, {"RESETREAD(u, 1)", kInf, 0, false},
    {"OPENBMP(u, 1)", kInf, 0, false},  {"RESETBMP(u, 1)", kInf, 0, false},
    // NaNs made out of numbers.
    {"0 / 0", kNaN, 0, true},           {"INF() - INF()", kNaN, 0, true},
    {"0 * INF() < 1", 0, 0, true},
};

// One 200-byte buffer is reused, since each case is recompiled before it runs.
TEST_F(InterpreterTest, NanArgumentsGiveTheirDefinedResultsWithoutTheInvalidFlag) {
    std::vector<unsigned char> code(200);
    for (const NanCase &c : kNanCases) {
        ASSERT_GT(CompileExpression(c.text, code.data(), static_cast<int>(code.size())), 0) << c.text;
        gRecorder.Reset();
        // STOP, BREAK, CONTINUE and SKIP cases change these, so each case starts from a clean run
        // state.
        gRunState = RunState{};
        gSkipOutputPoint = 0;
        // Set before each run because a case could have changed u.
        gVariables[0] = kNaN;
        // fnclex clears the x87 exception flags, so the status word read afterwards shows only
        // this run; bit 0 of that word is the invalid-operation flag.
        __asm__ volatile("fnclex");
        const Outcome o = RunGuarded(code.data());
        const unsigned status = ReadFpuStatusWord();
        // Cleared again so a flag raised here does not reach the next case or test.
        __asm__ volatile("fnclex");
        EXPECT_EQ((status & 1) != 0, c.invalid) << c.text;
        EXPECT_EQ(o.jump, c.jump) << c.text;
        // Aborted cases and kAnyValue cases check only the flag and the jump.
        if (c.jump == 0 && c.value != kAnyValue) {
            EXPECT_TRUE(SameValue(o.value, c.value)) << c.text << " gave " << o.value;
        }
    }
    // Run control reads a NaN as "not 0".
    gRunState = RunState{};
    gSkipOutputPoint = 0;
    // Each term returns 0, and every first argument is the NaN in u, which counts as not 0.
    Value("STOP(u, 0) + BREAK(u, 0) + CONTINUE(u, 0) + SKIP(u, 0)");
    EXPECT_EQ(gRunState.stopRequested, 1);
    // CONTINUE acts on a first argument of 0 (see the run-control test), so with NaN it sets
    // nothing here.
    EXPECT_EQ(gRunState.trajectoryAborted, 1);  // by BREAK; CONTINUE leaves it
    EXPECT_EQ(gSkipOutputPoint, 1);
    gRunState = RunState{};
    // Run alone, CONTINUE with NaN leaves trajectoryAborted at 0.
    Value("CONTINUE(u, 0)");
    EXPECT_EQ(gRunState.trajectoryAborted, 0);
    gRunState = RunState{};
    gSkipOutputPoint = 0;
}

// The system's own functions, reached through their keywords and operators.
TEST_F(InterpreterTest, OwnFunctionsAreBoundToTheirKeywordsAndOperators) {
    const int savedDenominator = gPowerDenominator;
    gPowerDenominator = 3;
    const SemanticsCase cases[] = {
        {"ROUND(-2.5) + 10 * ROUND(0.5)", 8},
        {"ROUNDMULTIPLE(7, 5)", 5},
        {"FRACC(-0.25)", 0.75},
        {"MOD(5, -3)", 2},
        {"DIV(-1, 3)", -1},
        {"SGN(NAN()) + 10 * SIGN(2)", 9},
        {"STEP(0)", 0.5},
        {"SQR(3)", 9},
        {"SINGLE(0.1)", static_cast<double>(0.1f)},
        {"CHOP(1e-11) + CHOP2(0.5, 1) + CHOP2(2, 1)", 2},
        {"ISNAN(NAN()) + 10 * FINITE(INF()) + 100 * FINITE(1)", 101},
        {"(-8) ^ (1 / 3)", -2},
        {"(-8) ^^ (1 / 3)", -2},
        {"NROOT(-8, 3)", -2},
        {"POW(2, 0.5)", std::sqrt(2.0)},
        {"FACTORIAL(5)", 120},
        {"GAMMA(5)", 24},
        {"ROUND(EXP(LNGAMMA(5)))", 24},
        {"ERF(0) + ERFC(0)", 1},
        {"LAMBERTW(0) + LAMBERTW(E)", 1},
        {"ACOSH(1) + ARCCOSH(1) + ASINH(0) + ARCSINH(0) + ATANH(0) + ARCTANH(0)", 0},
    };
    // Same rule as the standard functions: equal, or within one ulp of the listed value.
    for (const SemanticsCase &c : cases) {
        const double v = Value(c.text);
        EXPECT_TRUE(SameValue(v, c.value) || std::fabs(v - c.value) <= 1e-15 * std::fabs(c.value))
            << c.text << " gave " << v;
    }
    // Denominator 0 for the error case only, then restored before the Lambert W check.
    gPowerDenominator = 0;
    EXPECT_EQ(ErrorText("(-8) ^ (1 / 3)", 10033), "pow(-8,0.333333)\nArgument domain error. | Library function error");
    gPowerDenominator = savedDenominator;
    // -0.5 lies below -1/e, where the real Lambert W is undefined, so the evaluator reports it
    // itself rather than the library.
    EXPECT_EQ(ErrorText("LAMBERTW(-0.5)", kEvaluatorJump),
              "Bad argument in Lambert W function | P-code interpreter error");
}

// A seed fixes the RANDOM sequence: the same seed repeats it, a lower-case keyword is accepted,
// another seed differs, and every draw lies in [10, 20).
TEST_F(InterpreterTest, SameSeedSameSequenceThroughTheLanguage) {
    // SEED must return 0 before five draws are taken.
    auto sequence = [this](const char *seed) {
        std::vector<double> values;
        EXPECT_EQ(Value(seed), 0);
        for (int i = 0; i < 5; ++i) values.push_back(Value("RANDOM(10, 20)"));
        return values;
    };
    const std::vector<double> first = sequence("SEED(5)");
    EXPECT_EQ(sequence("seed(5)"), first);
    EXPECT_NE(sequence("SEED(6)"), first);
    for (double v : first) {
        EXPECT_GE(v, 10);
        EXPECT_LT(v, 20);
    }
}

// Failed library calls end the evaluation with their call, in both trees:
// the Win32 runtime reports them through its math-error hook, the host's
// library through errno.
TEST_F(InterpreterTest, LibraryFunctionErrorsEndTheEvaluationWithTheirCall) {
    // The message names the library's function rather than the keyword: arcsin reports asin and ln
    // reports log, followed by the argument as given.
    const struct {
        const char *expression, *text;
    } cases[] = {
        {"1 + sqrt(-1)", "sqrt(-1)\nArgument domain error."},
        {"acos(2)", "acos(2)\nArgument domain error."},
        {"arcsin(-3)", "asin(-3)\nArgument domain error."},
        {"log(-1)", "log(-1)\nArgument domain error."},
        {"ln(0)", "log(0)\nOverflow range error."},
        {"exp(1000)", "exp(1000)\nOverflow range error."},
    };
    // Every failure, even one inside a larger expression, expects the 10033 code and one box.
    for (const auto &c : cases)
        EXPECT_EQ(ErrorText(c.expression, 10033), std::string(c.text) + " | Library function error") << c.expression;
    // exp(-1000) underflows to 0 and the evaluation goes on; the next line checks that good calls
    // still return.
    EXPECT_EQ(Value("exp(-1000)"), 0);  // underflow goes on silently
    EXPECT_EQ(Value("sqrt(4) + log(1)"), 2);
}

// A stack of length 5 holds four values: "1 + (1 + (1 + 1))" pushes four ones before its first
// add, and one more nesting makes five and overflows, with or without a NaN.
TEST_F(InterpreterTest, AStackOfLengthLHoldsLMinusOneValues) {
    // The existing workspace is freed before a new one with the short stack is built.
    FreeProblemWorkspace();
    MakeWorkspace(5);
    EXPECT_EQ(Value("1 + (1 + (1 + 1))"), 4);              // four values at once
    // sqrt(1) replaces its argument on the stack, so the depth stays at four.
    EXPECT_EQ(Value("1 + (1 + (1 + sqrt(1)))"), 4);  // a call replaces its argument
    EXPECT_EQ(ErrorText("1 + (1 + (1 + (1 + 1)))", kEvaluatorJump), "Stack overflow | P-code interpreter error");
    EXPECT_EQ(gEvalError, kEvalStackOverflow);
    EXPECT_EQ(ErrorText("1 + (1 + (1 + (1 + NAN())))", kEvaluatorJump),
              "Stack overflow | P-code interpreter error");
    // Its greatest depth is three, so it only checks that the stack works again after the
    // overflows.
    EXPECT_EQ(Value("(1 + 1) + (1 + 1) + (1 + 1)"), 6);  // the stack is usable again
}

// P-code assembled by hand: a constant push is opcode 1 and 8 bytes.
std::vector<unsigned char> PushConst(double v) {
    // The opcode byte is followed by the double's 8 bytes in host byte order, copied with memcpy.
    std::vector<unsigned char> code = {kOpPushConst};
    code.resize(9);
    std::memcpy(&code[1], &v, 8);
    return code;
}

// Joins byte pieces in the order given.
std::vector<unsigned char> Concat(std::initializer_list<std::vector<unsigned char>> parts) {
    std::vector<unsigned char> code;
    for (const auto &p : parts) code.insert(code.end(), p.begin(), p.end());
    return code;
}

// Bytes that are not opcodes are invalid code, leaving two values at kOpEnd is an invalid stack,
// and a math call with nothing pushed reports a stack overflow.
TEST_F(InterpreterTest, InvalidOpcodesAndUnbalancedCodeAreErrors) {
    struct Case {
        std::vector<unsigned char> code;
        int error;
        const char *text;
    } cases[] = {
        {{kOpUnused, kOpEnd}, kEvalInvalidCode, "Invalid code"},
        {Concat({PushConst(1), {34, kOpEnd}}), kEvalInvalidCode, "Invalid code"},
        {Concat({PushConst(1), {255}}), kEvalInvalidCode, "Invalid code"},
        {Concat({PushConst(1), PushConst(2), {kOpEnd}}), kEvalInvalidStack, "Invalid stack"},
        {{kOpCallMath, 21, 0, 0, 0, 0, kOpEnd}, kEvalStackOverflow, "Stack overflow"},
    };
    for (const Case &c : cases) {
        gRecorder.Reset();
        Outcome o = RunGuarded(c.code.data());
        // Every bad program takes the evaluator's jump, shows one box with the listed text and
        // leaves the stack at its base.
        EXPECT_EQ(o.jump, kEvaluatorJump);
        EXPECT_EQ(gEvalError, c.error);
        ASSERT_EQ(gRecorder.boxes.size(), 1u);
        EXPECT_EQ(gRecorder.boxes[0].text, c.text);
        EXPECT_EQ(gValueStack.top, gValueStack.base);
    }
}

// A built-in that runs P-code of its own on the shared stack, as delayed
// values do: the outer expression's operands below it must survive.
std::vector<unsigned char> gInnerCode;
// Its inner code adds 1, 2 and 3, so for x = 3 it returns 300 + 6.
double RunInner(double x) { return x * 100 + RunPcode(gInnerCode.data()); }

TEST_F(InterpreterTest, BuiltinsMayRunPcodeOnTheSameStack) {
    gInnerCode = Concat({PushConst(1), PushConst(2), PushConst(3), {kOpAdd, kOpAdd, kOpEnd}});
    // The call operand is the function's address in 4 bytes, so the test assumes code addresses
    // that fit in 32 bits.
    const uint32_t f = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&RunInner));
    // 10 stays on the stack below the call while RunInner pushes its own three values; the final
    // add gives 10 + 306 = 316.
    std::vector<unsigned char> outer = Concat({PushConst(10), PushConst(3), {kOpCall1}});
    outer.insert(outer.end(), reinterpret_cast<const unsigned char *>(&f), reinterpret_cast<const unsigned char *>(&f) + 4);
    outer.insert(outer.end(), {kOpAdd, kOpEnd});
    Outcome o = RunGuarded(outer.data());
    EXPECT_EQ(o.jump, 0);
    EXPECT_EQ(o.value, 10 + 300 + 6);
    EXPECT_EQ(gValueStack.top, gValueStack.base);
}

// A built-in that, like a window repainted inside a modal INPUT, evaluates
// under a recovery point of its own: its failed evaluation must leave the
// outer expression's operands alone, and so must its next one.
std::vector<unsigned char> gFailingCode;
// First runs failing code under a recovery point of its own and expects the evaluator's jump, then
// runs the inner sum under a fresh one and expects it to return.
double GuardedInner(double x) {
    EXPECT_EQ(RunGuarded(gFailingCode.data()).jump, kEvaluatorJump);
    Outcome o = RunGuarded(gInnerCode.data());
    EXPECT_EQ(o.jump, 0);
    return x * 100 + o.value;
}

TEST_F(InterpreterTest, AnErrorUnderANestedRecoveryPointKeepsTheOuterOperands) {
    gInnerCode = Concat({PushConst(1), PushConst(2), PushConst(3), {kOpAdd, kOpAdd, kOpEnd}});
    // Pushes 5 and 6 above the outer operands, then an unused opcode aborts.
    gFailingCode = Concat({PushConst(5), PushConst(6), {kOpUnused, kOpEnd}});
    const uint32_t f = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&GuardedInner));
    // 10 and 20 must survive the inner abort: the result 10 + 20 + 306 = 336 shows both were still
    // in place for the two adds.
    std::vector<unsigned char> outer = Concat({PushConst(10), PushConst(20), PushConst(3), {kOpCall1}});
    outer.insert(outer.end(), reinterpret_cast<const unsigned char *>(&f), reinterpret_cast<const unsigned char *>(&f) + 4);
    outer.insert(outer.end(), {kOpAdd, kOpAdd, kOpEnd});
    Outcome o = RunGuarded(outer.data());
    EXPECT_EQ(o.jump, 0);
    EXPECT_EQ(o.value, 10 + 20 + 300 + 6);
    EXPECT_EQ(gValueStack.top, gValueStack.base);
}

// Plug-in functions in the plug-in calling convention that record what
// they receive.
std::vector<double> gReceived;
// Counts every plug-in call, checked against the 104 calls made below.
int gPluginCalls;

// Clears gReceived so an empty vector shows that no argument arrived.
double VR_PLUGIN_CALL Plugin0() {
    ++gPluginCalls;
    gReceived.clear();
    return 42;
}
double VR_PLUGIN_CALL Plugin1(double a) {
    ++gPluginCalls;
    gReceived = {a};
    // 99 returns +infinity, which the evaluator treats as a silent abort (checked at the end of
    // the test).
    return a == 99 ? kInf : -a;
}
double VR_PLUGIN_CALL Plugin3(double a, double b, double c) {
    ++gPluginCalls;
    gReceived = {a, b, c};
    return a * 100 + b * 10 + c;
}
double VR_PLUGIN_CALL Plugin20(double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                               double a8, double a9, double a10, double a11, double a12, double a13,
                               double a14, double a15, double a16, double a17, double a18, double a19,
                               double a20) {
    ++gPluginCalls;
    // The sum 1 + 2 + ... + 20 is 210.
    gReceived = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20};
    double sum = 0;
    for (double v : gReceived) sum += v;
    return sum;
}

// The address of a local of a fresh frame: equal before and after the calls
// when every callee removed exactly what was pushed for it.
__attribute__((noinline)) uintptr_t MachineStackMark() {
    // The volatile local must get a real stack address; noinline keeps the frame separate, so its
    // address tracks the caller's stack pointer.
    volatile char c = 0;
    return reinterpret_cast<uintptr_t>(&c);
}

TEST_F(InterpreterTest, PluginFunctionsGetTheirArgumentsInOrderAndBalanceTheStack) {
    // Each entry is a name, its argument count and the function cast to the common MathFunction
    // type.
    MathFunctionEntry entries[] = {
        {"p0", 0, reinterpret_cast<MathFunction>(Plugin0)},
        {"p1", 1, reinterpret_cast<MathFunction>(Plugin1)},
        {"p3", 3, reinterpret_cast<MathFunction>(Plugin3)},
        {"p20", 20, reinterpret_cast<MathFunction>(Plugin20)},
    };
    gMathFunctions = entries;
    gMathFunctionCount = 4;
    const char *call20 = "p20(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20)";
    std::vector<double> twenty;
    for (int i = 1; i <= 20; ++i) twenty.push_back(i);

    // Taken before the calls; if any call left the machine stack off by even one slot, the mark
    // taken after 104 calls would differ.
    const uintptr_t mark = MachineStackMark();
    gPluginCalls = 0;
    // p0 returns 42, so the result is 1042.
    EXPECT_EQ(Value("1000 + p0()"), 1042);
    EXPECT_TRUE(gReceived.empty());
    // p1 returns -7, so 1000 - 7 is 993.
    EXPECT_EQ(Value("1000 + p1(7)"), 993);
    EXPECT_EQ(gReceived, std::vector<double>({7}));
    // p3(1, 2, 3) is 123, doubled 246, plus 1000 is 1246.
    EXPECT_EQ(Value("1000 + p3(1, 2, 3) * 2"), 1246);
    EXPECT_EQ(gReceived, std::vector<double>({1, 2, 3}));
    EXPECT_EQ(Value((std::string("1000 + ") + call20).c_str()), 1210);
    EXPECT_EQ(gReceived, twenty);
    for (int i = 0; i < 100; ++i) Value(call20);
    // The four checked calls plus the hundred repeated ones give 104.
    EXPECT_EQ(gPluginCalls, 104);
    EXPECT_EQ(MachineStackMark(), mark);

    // Direct calls through the same path.
    const double args[] = {4, 5, 6};
    // The same path takes an argument count and an array: 4 * 100 + 5 * 10 + 6 is 456.
    EXPECT_EQ(CallMathFunction(entries[2].function, 3, args), 456);
    EXPECT_EQ(gReceived, std::vector<double>({4, 5, 6}));

    // +infinity ends the evaluation without a message.
    EXPECT_EQ(ErrorText("1 + p1(99)", kSilentJump), "");
    EXPECT_EQ(gEvalError, kEvalSilentAbort);
}

// The link's own message, then the abort without one of the evaluator's.
TEST_F(InterpreterTest, MathLinkCallsWithoutTheLinkLibrariesAbortAfterTheLinksMessage) {
    // With the link on, a $ name goes to the link, which shows its own box about the missing
    // libraries, and the evaluation then ends silently.
    gMathLinkOn = 1;
    EXPECT_EQ(ErrorText("1 + $Sin(2)", kSilentJump),
              "Could not find Mathematica interface libraries\nCheck Configuration/Mathematica interface"
              " | Vantorel Error");
    EXPECT_EQ(gEvalError, kEvalSilentAbort);
}

TEST_F(InterpreterTest, CalculatorReferencesCountFromTheFirstOrBackFromTheLast) {
    // Before any result is stored, even a plain "%" has nothing to name.
    EXPECT_EQ(ErrorText("%", kEvaluatorJump), "No such calculator result | P-code interpreter error");
    for (double v : {10.0, 20.0, 30.0}) {
        // Grows the table when it is full; the ASSERT stops the test if growing fails.
        ASSERT_TRUE(gCalculatorResultCount < gCalculatorResultCapacity || GrowCalculatorResults());
        gCalculatorResults[gCalculatorResultCount++] = v;
    }
    // "%" is the last result; %[n] counts from the first, starting at 1, and %[-n] counts back
    // from the last, so %[-1] is 20 and %[-2] + %[2] is 10 + 20.
    EXPECT_EQ(Value("%"), 30);
    EXPECT_EQ(Value("%[1]"), 10);
    EXPECT_EQ(Value("%[3]"), 30);
    EXPECT_EQ(Value("%[-1]"), 20);
    EXPECT_EQ(Value("%[-2] + %[2]"), 30);
    // 4 is past the three results, -3 reaches before the first, and the huge index is out of
    // range; each expects kEvalNoCalculatorResult.
    for (const char *bad : {"%[4]", "%[-3]", "1 + %[100000000000]"}) {
        EXPECT_NE(ErrorText(bad, kEvaluatorJump), "") << bad;
        EXPECT_EQ(gEvalError, kEvalNoCalculatorResult) << bad;
    }
    // A NaN reference (which only a caller of the routine can make) names
    // none either, under the options' word that traps an invalid operation.
    GuardedResult r{};
    // GetCalculatorOutput is called directly with a NaN index; the test expects TrapsOnInvalid to
    // report false and the call to end at the evaluator's error jump.
    EXPECT_FALSE(TrapsOnInvalid([&] { r = CallGuarded([] { return GetCalculatorOutput(kNaN); }); }));
    EXPECT_EQ(r.jump, kEvaluatorErrorJump);
    EXPECT_EQ(gEvalError, kEvalNoCalculatorResult);
}

int gPauseSeen;
int gPauseCalls;
// Records the value gPause holds when the hook runs, checked later against what PAUSE passed on.
void RecordPause(int) {
    ++gPauseCalls;
    gPauseSeen = gPause;
}

TEST_F(InterpreterTest, RunControlSetsTheRunStateAndReturnsItsSecondArgument) {
    gRunState = RunState{};
    gSkipOutputPoint = 0;
    // STOP, BREAK and SKIP act on a nonzero first argument and CONTINUE on a zero one, so none
    // acts here, and the sum of the second arguments is 5 + 6 + 7 + 8 = 26.
    EXPECT_EQ(Value("STOP(0, 5) + BREAK(0, 6) + CONTINUE(1, 7) + SKIP(0, 8)"), 26);
    EXPECT_EQ(gRunState.stopRequested + gRunState.trajectoryAborted + gSkipOutputPoint, 0);
    EXPECT_EQ(Value("CONTINUE(0, 3)"), 3);
    EXPECT_EQ(gRunState.trajectoryAborted, 1);
    gRunState.trajectoryAborted = 0;
    EXPECT_EQ(Value("BREAK(NAN(), 4)"), 4);
    EXPECT_EQ(gRunState.trajectoryAborted, 1);
    EXPECT_EQ(Value("SKIP(-1, 2)"), 2);
    EXPECT_EQ(gSkipOutputPoint, 1);
    // u is 0 in a fresh workspace, so u + 1 is nonzero and STOP acts.
    EXPECT_EQ(Value("STOP(u + 1, 9)"), 9);
    EXPECT_EQ(gRunState.stopRequested, 1);
    gRunState = RunState{};
    gSkipOutputPoint = 0;

    // The hook must see -2.6 arrive as -3, and gPause must hold 7 again once PAUSE returns.
    gPause = 7;
    gStartPauseHook = RecordPause;
    gPauseCalls = 0;
    EXPECT_EQ(Value("PAUSE(-2.6)"), 0);
    EXPECT_EQ(gPauseCalls, 1);
    EXPECT_EQ(gPauseSeen, -3);
    EXPECT_EQ(gPause, 7);  // restored
    gStartPauseHook = nullptr;
    // With no hook installed, PAUSE returns 0 at once.
    EXPECT_EQ(Value("PAUSE(3)"), 0);  // no run engine: nothing to wait for
    gPause = 0;

    // BACKWARD returns 1 while gForward is 0, and 0 once it is 1.
    gForward = 0;
    EXPECT_EQ(Value("BACKWARD()"), 1);
    gForward = 1;
    EXPECT_EQ(Value("BACKWARD()"), 0);
}

// The starts are set 50000 and 20000 ticks back; the upper bounds leave 10000 ticks of slack for
// the test's own running time.
TEST_F(InterpreterTest, TimeCountsFromRunTrajectoryOrProgramStart) {
    const unsigned now = TickCount();
    gRunStartTick = now - 50000;
    gTrajectoryStartTick = now - 20000;
    const double run = Value("TIME(1)");
    const double trajectory = Value("TIME(0)");
    EXPECT_GE(run, 50000);
    EXPECT_LT(run, 60000);
    EXPECT_GE(trajectory, 20000);
    EXPECT_LT(trajectory, 30000);
    // NaN counts like 0 here, measuring from the trajectory start.
    EXPECT_GE(Value("TIME(NAN())"), 20000);
    const double program = Value("TIME(-1)");
    EXPECT_GE(program, 0);
    EXPECT_LE(program, static_cast<double>(TickCount() - gProgramStartTick));
    // Cleared so no later test sees these start ticks.
    gRunStartTick = gTrajectoryStartTick = 0;
}

// A graph window stand-in that records what the commands ask of it.
struct FakeGraph {
    // Records erase, redraw, path, plot and animation calls in order; color and width keep only
    // the last value set.
    std::vector<std::string> calls;
    PackedColor color = 0;
    int width = 0;
} gFakeGraph;

// %g prints whole numbers without decimals, so a plot from MOVETO(1, 2) reads "plot 1 2 0".
std::string Fmt(const char *what, double a, double b, int c) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %g %g %d", what, a, b, c);
    return text;
}

const DrawingTarget kFakeTarget = {
    [](int redraw) { gFakeGraph.calls.push_back(redraw ? "redraw" : "erase"); },
    [](int which) { return 10.0 + which; },
    [](PackedColor c) { gFakeGraph.color = c; },
    [](int w) { gFakeGraph.width = w; },
    [] { gFakeGraph.calls.push_back("new path"); },
    [](double x, double y, int line) { gFakeGraph.calls.push_back(Fmt("plot", x, y, line)); },
    [] { gFakeGraph.calls.push_back("start animation"); },
    [] { gFakeGraph.calls.push_back("end animation"); },
};

TEST_F(InterpreterTest, DrawingCommandsActOnTheGraphBeingDrawnAndAreZeroWithout) {
    // Commands on but no target: every command, LASTT included, yields 0.
    SetDrawingCommandsEnabled(1);
    const char *all = "ERASE() + REDRAW() + LASTT() + MINX() + MAXX() + MINY() + MAXY() + "
                      "STARTANIMATION() + ENDANIMATION() + PENCOLOR(1) + PENWIDTH(2) + MOVETO(1, 2) + "
                      "LINETO(3, 4) + NEWPATH(1, 5) + HSV(0, 1, 1) + RGB(1, 2, 3)";
    gLastOutputTime = 3.5;
    EXPECT_EQ(Value(all), 0);

    gFakeGraph = FakeGraph{};
    gDrawingTarget = &kFakeTarget;
    EXPECT_EQ(Value("MINX() + 10 * MAXX() + 100 * MINY() + 1000 * MAXY()"), 10 + 110 + 1200 + 13000);
    EXPECT_EQ(Value("LASTT()"), 3.5);
    // Only the two NEWPATH calls add up to 13, 6 + 7; only the NaN one starts a path. MOVETO plots
    // with line flag 0 and LINETO with flag 1.
    EXPECT_EQ(Value("ERASE() + REDRAW() + MOVETO(1, 2) + LINETO(3, 4) + NEWPATH(0, 6) + NEWPATH(NAN(), 7) + "
                    "STARTANIMATION() + ENDANIMATION()"),
              13);
    const std::vector<std::string> expected = {"erase", "redraw", "new path", "plot 1 2 0", "plot 3 4 1",
                                               "new path", "start animation", "end animation"};
    EXPECT_EQ(gFakeGraph.calls, expected);
    // 3.9 becomes a width of 3.
    EXPECT_EQ(Value("PENWIDTH(3.9)"), 0);
    EXPECT_EQ(gFakeGraph.width, 3);
    // A value far below the int range must still reach the target as a negative width.
    EXPECT_EQ(Value("PENWIDTH(-1e30)"), 0);  // no overflow on the way to int
    EXPECT_LT(gFakeGraph.width, 0);

    // The packed colours keep red in the low byte: palette entry 1 is listed as 0x0000FF, and
    // RGB(1, 2, 259) packs to 0x030201 with 259 ending up as 3.
    const struct {
        const char *text;
        PackedColor color;
    } colours[] = {
        {"PENCOLOR(65280)", 0x00FF00},
        {"PENCOLOR(-2)", 0x0000FF},   // palette entry 1, red
        {"PENCOLOR(-17)", 0xFFFFFF},  // entry 16 wraps to white
        {"RGB(1, 2, 259)", 0x030201},
        {"HSV(0, 1, 1)", 0x0000FF},
        {"HSV(0.5, 0, 1)", 0xFFFFFF},
        // Rounded to doubles, as stored values are, before any truncation.
        {"HSV(1 / 6, 1, 1)", 0x00FFFF},  // 6h is 1: sector 1, yellow
        {"HSV(0, 0, 0.6)", 0x999999},    // 0.6 * 255 is 153
        {"PENCOLOR(-1e16)", 0xFFFFFF},   // -x - 1 is 1e16: entry 0
    };
    for (const auto &c : colours) {
        // A sentinel colour, so a command that fails to set the colour shows up as a mismatch.
        gFakeGraph.color = 0x12345678;
        EXPECT_EQ(Value(c.text), 0) << c.text;
        EXPECT_EQ(gFakeGraph.color, c.color) << c.text;
    }
}

}  // namespace
