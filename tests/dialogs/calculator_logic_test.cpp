// The calculator natively: silent typing, the history lines, the outputs
// list behind the calculator reference and its clearing, and the formats.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "calculator_logic.h"
#include "compile_problem.h"
#include "fpu_faults.h"
#include "platform_recorder.h"
#include "settings.h"
#include "workspace.h"

namespace {

// Each test starts from a fresh two-dimensional ODE-system workspace with no parameters, an
// emptied calculator and the default format, so output numbering begins at 1 in every test.
class CalculatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRecorder.Reset();
        gProblemKind = kOdeSystem;
        gDimension = 2;
        gParameterCount = 0;
        ASSERT_EQ(NewProblemWorkspace(), 1);
        // The calculator state is global, so outputs left by an earlier test are dropped here
        // before any numbering is checked.
        ClearCalculator();
        // Copying through "%s" with the buffer's size bounds the copy to the format field.
        std::snprintf(gCalculator.format, sizeof gCalculator.format, "%s", kDefaultCalculatorFormat);
    }
    void TearDown() override {
        // The calculator and the recorder are globals, so they are reset here too, so that the
        // next fixture starts without this test's outputs or boxes.
        ClearCalculator();
        FreeProblemWorkspace();
        gRecorder.Reset();
    }
    // Types text, then evaluates it; returns the current value ("" for none).
    std::string Evaluate(const char *text, int mode = kCalculatorEvaluate) {
        // Input must be accepted before evaluating. The check after the call holds the rule that a
        // nonzero result always comes with non-empty output and a zero result with empty output.
        EXPECT_EQ(SetCalculatorInput(text), 1);
        char out[256];
        const int ok = EvaluateCalculator(mode, out, sizeof out);
        EXPECT_EQ(ok != 0, out[0] != 0) << text;
        // Only a successful evaluate in evaluate mode is recorded as a new output. Typing never
        // adds one, so "%[k]" typed afterwards still sees the same count.
        if (ok && mode == kCalculatorEvaluate) lastLines = RecordCalculatorResult(gCalculatorLastValue, out);
        return out;
    }
    // History text of the last recorded result, for example "I[1] = 2\r\nO[1] = 2". It is left
    // unchanged by typing and by failures.
    std::string lastLines;
};

TEST_F(CalculatorTest, UnfinishedInputIsSilentWhileTypingAndAsksOnEvaluate) {
    // While typing, an unfinished expression gives no value and raises neither a compiler error
    // nor a box.
    EXPECT_EQ(Evaluate("2+", kCalculatorTyping), "");
    EXPECT_TRUE(gRecorder.compilerErrors.empty());
    EXPECT_TRUE(gRecorder.boxes.empty());
    // Evaluating the same text reports one compiler error, and neither output count grows.
    EXPECT_EQ(Evaluate("2+"), "");  // the dialog is cancelled
    EXPECT_EQ(gRecorder.compilerErrors.size(), 1u);
    EXPECT_EQ(gCalculatorResultCount, 0);
    EXPECT_EQ(gCalculator.count, 0);
}

// With outputs 2 and 3, "%[0]" is the last (3), "%[-1]" the one before (2), "%[1]" the first (2),
// and "%[2]*10" gives 3*10 = 30.
TEST_F(CalculatorTest, OutputsAreCountedFromTheStartAndBackFromTheLast) {
    EXPECT_EQ(Evaluate("2"), "2");
    EXPECT_EQ(lastLines, "I[1] = 2\r\nO[1] = 2");
    EXPECT_EQ(Evaluate("3"), "3");
    EXPECT_EQ(lastLines, "I[2] = 3\r\nO[2] = 3");
    EXPECT_EQ(Evaluate("%[0]", kCalculatorTyping), "3");
    EXPECT_EQ(Evaluate("%[-1]", kCalculatorTyping), "2");
    EXPECT_EQ(Evaluate("%[1]", kCalculatorTyping), "2");
    EXPECT_EQ(Evaluate("%[2]*10", kCalculatorTyping), "30");
    // The recorder is reset so that only the box from the out-of-range "%[3]" is counted. Asking
    // for it leaves the count at 2.
    gRecorder.Reset();
    EXPECT_EQ(Evaluate("%[3]", kCalculatorTyping), "");
    ASSERT_EQ(gRecorder.boxes.size(), 1u);  // run-time error 7
    EXPECT_EQ(gCalculatorResultCount, 2);
}

TEST_F(CalculatorTest, ClearAllForgetsTheOutputs) {
    Evaluate("2");
    Evaluate("3");
    // Clearing resets the count, so "%[1]" now fails with a box and the next result is numbered
    // I[1]/O[1] again.
    ClearCalculator();
    EXPECT_EQ(gCalculator.count, 0);
    gRecorder.Reset();
    EXPECT_EQ(Evaluate("%[1]", kCalculatorTyping), "");
    EXPECT_EQ(gRecorder.boxes.size(), 1u);
    EXPECT_EQ(Evaluate("5"), "5");
    EXPECT_EQ(lastLines, "I[1] = 5\r\nO[1] = 5");
}

TEST_F(CalculatorTest, LineBreaksOfTheInputBecomeBlanksInTheHistory) {
    // Each of CR and LF becomes one blank, so "1 +\r\n2" shows two blanks before the 2, and a
    // trailing "\n" leaves one trailing blank.
    EXPECT_EQ(Evaluate("1 +\r\n2"), "3");
    EXPECT_EQ(lastLines, "I[1] = 1 +  2\r\nO[1] = 3");
    EXPECT_EQ(Evaluate("4\n"), "4");
    EXPECT_EQ(lastLines, "I[2] = 4 \r\nO[2] = 4");
}

// Only a format with exactly one bounded double conversion is used. A string or %n conversion, two
// conversions, an oversized width or no conversion at all all fall back to the 15-digit text of
// pi.
TEST_F(CalculatorTest, OnlyOneBoundedDoubleConversionIsUsedAsFormat) {
    struct Case {
        const char *format;
        const char *shown;
    } cases[] = {
        {"%.3f", "3.142"},      {"pi=%.2e", "pi=3.14e+00"}, {"%.15g", "3.14159265358979"},
        {"%s", "3.14159265358979"}, {"%n", "3.14159265358979"}, {"%g %g", "3.14159265358979"},
        {"%999999g", "3.14159265358979"}, {"no conversion", "3.14159265358979"},
    };
    for (const Case &c : cases) {
        std::snprintf(gCalculator.format, sizeof gCalculator.format, "%s", c.format);
        EXPECT_EQ(Evaluate("pi", kCalculatorTyping), c.shown) << c.format;
    }
}

TEST_F(CalculatorTest, OverlongInputIsRefusedWhole) {
    ASSERT_EQ(SetCalculatorInput("1"), 1);
    const std::string longText(kCalculatorInputLimit + 1, '1');
    EXPECT_EQ(SetCalculatorInput(longText.c_str()), 0);
    EXPECT_STREQ(gCalculator.input, "1");
    EXPECT_EQ(SetCalculatorInput(std::string(kCalculatorInputLimit, '1').c_str()), 1);
}

TEST_F(CalculatorTest, AFaultLeavesNoValue) {
    // Masked exceptions with the status word tested: the same in both trees.
    gMask87 = 1;
    ApplyFpuOptions();
    EXPECT_EQ(Evaluate("1/0", kCalculatorTyping), "");
    EXPECT_EQ(Evaluate("1/0"), "");
    EXPECT_EQ(gCalculatorResultCount, 0);
    EXPECT_EQ(gRecorder.boxes.size(), 2u);
    gMask87 = kDefaultMask87;
}

// A NaN compared gives the defined value, where a NaN made out of numbers
// is the invalid operation it always was (status word tested, as above).
TEST_F(CalculatorTest, NanArgumentsGiveTheirDefinedValues) {
    gMask87 = 1;
    ApplyFpuOptions();
    const struct {
        const char *text, *shown;
    } cases[] = {
        {"SGN(NAN())", "-1"},          {"STEP(NAN())", "0"},      {"IF(NAN(), 1, 2, 3)", "3"},
        {"NAN() < 1", "0"},            {"MAX(1, NAN())", "1"},    {"ISNAN(ROUND(NAN()) + MOD(NAN(), 2))", "1"},
        {"ISNAN(CHOP(NAN()) + GAMMA(NAN()))", "1"},
    };
    // Every NaN case here evaluates to its value with no box, as the empty recorder check below
    // confirms.
    for (const auto &c : cases) EXPECT_EQ(Evaluate(c.text), c.shown) << c.text;
    EXPECT_TRUE(gRecorder.boxes.empty());
    // 0/0 makes a NaN out of numbers, so it raises one "Invalid operation" box and gives no value,
    // even though it is compared afterwards.
    EXPECT_EQ(Evaluate("0/0 < 1"), "");
    ASSERT_EQ(gRecorder.boxes.size(), 1u);
    EXPECT_EQ(gRecorder.boxes[0].text, "Invalid operation");
    gMask87 = kDefaultMask87;
}

}  // namespace
