/*
 * Checks the problem-level compile against the engine's shared globals. A test builds a workspace
 * with MakeProblem, fills equation, boundary, status, window or element texts, and queues dialog
 * answers with Answer. It then reads back the compiled code pointers, the corrected texts and what
 * gRecorder caught in compiler-error dialogs and message boxes. Expected offsets come from
 * CodeLength, because the tests expect each expression's code to follow the previous one in
 * gPcodeBuffer. Window and graphics-element compiles reach test code through the gCompileHooks
 * pointers. TearDown clears those and every other global a test may change, so no test depends on
 * the order the tests run in.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builtin_tables.h"
#include "compile_problem.h"
#include "memory.h"
#include "opcodes.h"
#include "pcode_listing.h"
#include "platform.h"
#include "platform_recorder.h"
#include "settings.h"
#include "test_heap.h"
#include "workspace.h"

namespace {

// Tests compare texts as std::string, and building one from a null pointer is undefined, so a null
// text is shown as "(null)" instead.
std::string Text(const char *s) { return s ? s : "(null)"; }

// Length of the code that text compiles to on its own.
int CodeLength(const char *text) {
    // 1000 bytes is more than any text here needs, so the result is the code's length and never
    // the 0 of a too-long compile.
    unsigned char scratch[1000];
    return CompileExpression(text, scratch, sizeof scratch);
}

class CompileProblemTest : public ::testing::Test {
protected:
    // Puts back the defaults tests change: single ODE, dimension 2, a P-code length of 10000, no
    // hooks, no boundary conditions or status line, and drawing commands off. It also frees the
    // workspace, because all of these are globals that outlive the test.
    void TearDown() override {
        gCompileHooks.windowExpressions = nullptr;
        gCompileHooks.elements = nullptr;
        gShootingIterations = 0;
        gStatusFrequency = 0;
        gEnterKey = 0;
        SetDrawingCommandsEnabled(0);
        FreeProblemWorkspace();
        gProblemKind = kSingleOde;
        gDimension = 2;
        gPcodeLength = 10000;
        gRecorder.Reset();
    }

    // ASSERT_EQ inside a helper returns only from the helper, so a test goes on after a failed
    // workspace build. The parameter count is zeroed first, so the workspace has no parameters
    // unless a test adds them afterwards.
    void MakeProblem(int kind, unsigned n) {
        gRecorder.Reset();
        // What these tests assume, whatever ran before: no boundary
        // conditions, no status line.
        gShootingIterations = 0;
        gStatusFrequency = 0;
        gProblemKind = kind;
        gDimension = n;
        gParameterCount = 0;
        ASSERT_EQ(NewProblemWorkspace(), 1);
    }
    void SetName(int entry, const char *name) { SetNonEmptyStringCopy(gColumnTable[entry].name, name); }
    void SetEquations(std::vector<const char *> texts) {
        for (size_t i = 0; i < texts.size(); ++i) SetNonEmptyStringCopy(gEquationTexts[i], texts[i]);
    }
    // Queues, in order, the button and corrected text the recorder gives back to the next
    // compiler-error dialog; the default empty text goes with a cancel.
    void Answer(int button, const char *text = "") { gRecorder.compilerAnswers.push_back({button, text}); }
    // Half-open test against [gPcodeBuffer, gPcodeBuffer + gPcodeLength); the pointer arithmetic
    // is in PcodeProgram units, so gPcodeLength counts those units.
    bool InBuffer(const PcodeProgram *p) const { return p >= gPcodeBuffer && p < gPcodeBuffer + gPcodeLength; }
};

// Corrected once, then cancelled: the code laid so far is packed from the
// buffer's start, and the corrected text is the problem's own.
TEST_F(CompileProblemTest, CorrectionIsCompiledInPlaceAndCancelEndsTheCompile) {
    // Five shooting iterations make the boundary conditions part of the compile. The first dialog,
    // for equation 2, gets OK with a fixed text; the second, for boundary condition 2, gets
    // cancel, so CompileProblem returns 0.
    MakeProblem(kOdeSystem, 3);
    SetEquations({"x[2]", "x[1]+", "-x[3]*2"});
    gShootingIterations = 5;
    SetNonEmptyStringCopy(gBoundaryTexts[0], "x[1]");
    SetNonEmptyStringCopy(gBoundaryTexts[1], "x[2] x");
    SetNonEmptyStringCopy(gBoundaryTexts[2], "x[3]");
    Answer(kIdOk, "x[1]+1");
    Answer(kIdCancel);

    EXPECT_EQ(CompileProblem(), 0);

    EXPECT_EQ(Text(gEquationTexts[1]), "x[1]+1");
    // Expected starts follow from packing. "x[2]" is PushCell (5) and End (1), 6 bytes, so
    // equation 1 starts 6 in. "x[1]+1" adds 5 + 9 + 1 + 1 = 16, so equation 2 starts at 22.
    const char *compiled[] = {"x[2]", "x[1]+1", "-x[3]*2"};
    const PcodeProgram *expected = gPcodeBuffer;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gEquationCode[i], expected) << "equation " << i;
        EXPECT_TRUE(InBuffer(gEquationCode[i]));
        expected += CodeLength(compiled[i]);
    }
    // The first boundary condition is laid right after the last equation, and its code up to its
    // last byte must lie inside the buffer.
    EXPECT_EQ(gBoundaryCode[0], expected);
    EXPECT_TRUE(InBuffer(gBoundaryCode[0] + CodeLength("x[1]") - 1));
    // The corrected equation's code ends in End at its full length, so the corrected text was
    // compiled, not the broken "x[1]+".
    EXPECT_EQ(gEquationCode[1][CodeLength("x[1]+1") - 1], kOpEnd);

    ASSERT_EQ(gRecorder.compilerErrors.size(), 2u);
    const RecordedCompilerError &first = gRecorder.compilerErrors[0];
    EXPECT_EQ(first.label, "dx[2]/dt =");
    EXPECT_EQ(first.message, "Unexpected end of expression");
    EXPECT_EQ(first.text, "x[1]+");
    // Offset 5 is the end of "x[1]+", where the expression ran out; in "x[2] x" the same offset is
    // the stray second x.
    EXPECT_EQ(first.selectionStart, 5);
    EXPECT_EQ(first.helpId, 10048);
    EXPECT_FALSE(first.ownedByCalculator);
    const RecordedCompilerError &second = gRecorder.compilerErrors[1];
    EXPECT_EQ(second.label, "Boundary condition #2");
    EXPECT_EQ(second.message, "Extra character(s)");
    EXPECT_EQ(second.selectionStart, 5);
    EXPECT_EQ(Text(gBoundaryTexts[1]), "x[2] x");  // a cancel changes nothing
}

// "foo" starts at offset 7 of "x[1] + foo * 2" (x[1] fills 0 to 3, then a space, the plus and a
// space), so the selection starts there and ends at or after it. gCompileErrorPos is expected to
// be null once the dialog has used it.
TEST_F(CompileProblemTest, ErrorSelectionRunsFromTheErrorToTheCursor) {
    MakeProblem(kOdeSystem, 2);
    SetEquations({"x[1] + foo * 2", "x[1]"});
    EXPECT_EQ(CompileProblem(), 0);
    ASSERT_EQ(gRecorder.compilerErrors.size(), 1u);
    EXPECT_EQ(gRecorder.compilerErrors[0].message, "Unknown identifier");
    EXPECT_EQ(gRecorder.compilerErrors[0].selectionStart, 7);
    EXPECT_GE(gRecorder.compilerErrors[0].selectionEnd, 7);
    EXPECT_EQ(gCompileErrorPos, nullptr);  // selected once
}

// In a single ODE of order 3 the first two equations are generated. With only the collective name
// they read x[1] and x[2], each a PushCell and End of 6 bytes, which is why the listings ask for
// 6.
TEST_F(CompileProblemTest, SingleOdeGeneratesAllButTheLastEquation) {
    MakeProblem(kSingleOde, 3);
    SetEquations({nullptr, nullptr, "-x"});
    ASSERT_EQ(CompileProblem(), 1);
    EXPECT_EQ(Text(gEquationTexts[0]), "x[1]");
    EXPECT_EQ(Text(gEquationTexts[1]), "x[2]");
    EXPECT_EQ(Text(gEquationTexts[2]), "-x");
    const AddressNames names = {{AddressOf(gVariables + 1), "x1"}, {AddressOf(gVariables + 2), "x2"}};
    EXPECT_EQ(ListPcode(gEquationCode[0], 6, names), "0 PushCell x1\n5 End\n");
    EXPECT_EQ(ListPcode(gEquationCode[1], 6, names), "0 PushCell x2\n5 End\n");

    // Individual names are preferred, and the check is on the name the text
    // uses: variable i + 1's.
    SetName(kColumnVariables, "");
    // Equation i takes the name at entry kFixedColumnCount + i + 1, so the generated texts become
    // "v" and "a", and no message box is expected.
    SetName(kFixedColumnCount + 1, "v");
    SetName(kFixedColumnCount + 2, "a");
    SetEquations({nullptr, nullptr, "-v"});
    ASSERT_EQ(CompileProblem(), 1) << gRecorder.compilerErrors.size();
    EXPECT_EQ(Text(gEquationTexts[0]), "v");
    EXPECT_EQ(Text(gEquationTexts[1]), "a");
    EXPECT_TRUE(gRecorder.boxes.empty());

    // Entry + 2 is now empty, and equation 1 needs its name. The test expects a failed compile
    // with a "Variable with no name" box, not a compiler-error dialog.
    SetName(kFixedColumnCount + 0, "y");
    SetName(kFixedColumnCount + 2, "");
    EXPECT_EQ(CompileProblem(), 0);
    ASSERT_EQ(gRecorder.boxes.size(), 1u);
    EXPECT_NE(gRecorder.boxes[0].text.find("Variable with no name"), std::string::npos);
    EXPECT_TRUE(gRecorder.compilerErrors.empty());
}

// Equation 0 mixes an individual delayed value u(t - 1) with a collective one x(2, t - 1), and
// both are accepted, since the only error recorded belongs to equation 2. That error is "tp", the
// trajectory column's name, which the equations are expected not to see.
TEST_F(CompileProblemTest, NamesAreBoundForTheCompileAndReleasedAfter) {
    MakeProblem(kOdeSystem, 2);
    SetName(kFixedColumnCount + 0, "u");
    SetEquations({"u(t - 1) + x(2, t - 1)", "tp"});
    EXPECT_EQ(CompileProblem(), 0);  // "tp" is hidden from the equations
    ASSERT_EQ(gRecorder.compilerErrors.size(), 1u);
    EXPECT_EQ(gRecorder.compilerErrors[0].message, "Unknown identifier");
    EXPECT_EQ(gRecorder.compilerErrors[0].label, "dx[2]/dt =");
    EXPECT_EQ(Text(gColumnTable[kColumnTrajectory].name), "tp");
    // Null names are null again, and no name stays borrowed.
    EXPECT_EQ(gColumnTable[kFixedColumnCount + 1].name, nullptr);
    EXPECT_EQ(gDelayedNames[0].name, nullptr);
    EXPECT_EQ(gCollectiveDelayedCount, 0);
    // Entry kFixedColumnCount + 2 + 3 is initial value 3 because, with n = 2, the two variable
    // entries come first; both entries keep their addresses after the compile.
    EXPECT_EQ(gColumnTable[kFixedColumnCount + 1].address, gVariables + 1);
    EXPECT_EQ(gColumnTable[kFixedColumnCount + 2 + 3].address, gInitialValues + 3);

    // The status line may name "tp".
    gRecorder.Reset();
    SetEquations({"x[1]", "x[2]"});
    gStatusFrequency = 1;
    SetNonEmptyStringCopy(gStatusSecondExpression, "tp");
    ASSERT_EQ(CompileProblem(), 1);
    // The first status expression is not set in this test; its code is expected to take as many
    // units as "t" compiles to, with the second expression's code right after it.
    EXPECT_EQ(gStatusLineCode[1], gStatusLineCode[0] + CodeLength("t"));
}

TEST_F(CompileProblemTest, StatusLineCorrectionReplacesItsText) {
    // A map of one variable with the status line on. The broken first expression "n +" is
    // corrected through the dialog, and the corrected text replaces the stored one.
    MakeProblem(kMap, 1);
    SetEquations({"x*2"});
    gStatusFrequency = 3;
    SetNonEmptyStringCopy(gStatusFirstExpression, "n +");
    Answer(kIdOk, "n + 1");
    ASSERT_EQ(CompileProblem(), 1);
    EXPECT_EQ(Text(gStatusFirstExpression), "n + 1");
    EXPECT_EQ(gRecorder.compilerErrors[0].label, "Numerical expression #1");
}

TEST_F(CompileProblemTest, InitialFunctionsCompileOnlyWhenGiven) {
    MakeProblem(kOdeSystem, 2);
    SetEquations({"x[2]", "x[1]"});
    SetNonEmptyStringCopy(gInitialFunctionTexts[1], "oops(");  // first text not set: skipped
    // With the first initial function unset, the broken second text is not expected to be compiled
    // at all. Once the first is set, the second's error appears under "x0[2](t) =".
    ASSERT_EQ(CompileProblem(), 1);
    SetNonEmptyStringCopy(gInitialFunctionTexts[0], "sin(t)");
    EXPECT_EQ(CompileProblem(), 0);
    ASSERT_EQ(gRecorder.compilerErrors.size(), 1u);
    EXPECT_EQ(gRecorder.compilerErrors[0].label, "x0[2](t) =");
}

TEST_F(CompileProblemTest, FullBufferShowsPcodeTooLong) {
    // The length is set before MakeProblem. "x[2]" takes 6 of the 20, while "x[1] + 1 + 2" needs 5
    // + 9 + 1 + 9 + 1 + 1 = 26, more than the 14 left, so the second equation reports "P-code too
    // long".
    gPcodeLength = 20;
    MakeProblem(kOdeSystem, 2);
    SetEquations({"x[2]", "x[1] + 1 + 2"});
    EXPECT_EQ(CompileProblem(), 0);
    ASSERT_EQ(gRecorder.compilerErrors.size(), 1u);
    EXPECT_EQ(gRecorder.compilerErrors[0].message, "P-code too long");
}

// One label case: the problem kind and size, the expression kind and index placed in
// gCompileState, an optional individual name for the entry the label uses, and the expected label.
struct LabelCase {
    int problemKind;
    unsigned n;
    int kind;
    int index;
    const char *ownName;  // individual name of the entry the label uses, or null
    const char *label;
};

TEST_F(CompileProblemTest, DialogLabelsByKind) {
    const LabelCase cases[] = {
        {kOdeSystem, 3, kExprEquation, 1, nullptr, "dx[2]/dt ="},
        {kOdeSystem, 3, kExprEquation, 1, "v", "dv/dt ="},
        {kOdeSystem, 1, kExprEquation, 0, nullptr, "dx/dt ="},
        {kMap, 2, kExprEquation, 0, nullptr, "x[1] <-"},
        {kMap, 2, kExprEquation, 0, "p", "p <-"},
        {kMap, 1, kExprEquation, 0, nullptr, "x <-"},
        {kSingleOde, 3, kExprEquation, 2, nullptr, "x[3] ="},
        {kOdeSystem, 2, kExprInitialFunction, 1, nullptr, "x0[2](t) ="},
        {kOdeSystem, 2, kExprInitialFunction, 1, "q", "q(t) ="},
        {kSingleOde, 2, kExprInitialFunction, 0, nullptr, "x0(t) ="},
        {kMap, 2, kExprInitialFunction, 0, nullptr, "x0[1](n) ="},
        {kOdeSystem, 2, kExprBoundaryCondition, 0, nullptr, "Boundary condition #1"},
        {kOdeSystem, 2, kExprStatusLine, 1, nullptr, "Numerical expression #2"},
        {kOdeSystem, 2, kExprAxis, 0, nullptr, "Expression in horizontal axis"},
        {kOdeSystem, 2, kExprAxis, 1, nullptr, "Expression in vertical axis"},
        {kOdeSystem, 2, kExprPoincare, 0, nullptr, "Poincar\351 condition"},
        {kOdeSystem, 2, kExprTextColumn, 3, nullptr, "Text window expression #4"},
        {kOdeSystem, 2, kExprCalculator, 0, nullptr, "Calculator expression"},
    };
    for (const LabelCase &c : cases) {
        MakeProblem(c.problemKind, c.n);
        // Initial-function names sit after the n variable entries, so their entry is offset by n;
        // every other kind names the variable entries.
        const int entry = kFixedColumnCount + (c.kind == kExprInitialFunction ? static_cast<int>(c.n) : 0) + c.index;
        if (c.ownName) SetName(entry, c.ownName);
        // Setting gCompileState directly picks the label without compiling anything.
        gCompileState.kind = c.kind;
        gCompileState.index = c.index;
        char label[256];
        BuildCompileErrorLabel(label, sizeof label);
        EXPECT_STREQ(label, c.label) << "kind " << c.kind << " index " << c.index;
    }
    // Element numbers count from 0, so element 2 is labelled "#3".
    gCompileState.kind = kExprGraphicsElement;
    gCompileState.elementNumber = 2;
    char label[256];
    BuildCompileErrorLabel(label, sizeof label);
    EXPECT_STREQ(label, "Graphics element #3");
}

// A window walk as the shell will install it: one graph and one text window.
char *gAxisTexts[2];
PcodeProgram *gAxisCode[2];
char *gColumnTexts[2];
PcodeProgram *gColumnCode[2];
char *gConditionText;
PcodeProgram *gConditionCode;
int gPoincareOn;

// Compiles the graph window's two axis texts and condition, then the text window's two column
// texts against the same condition. && skips the text window once the graph window fails, so the
// graph window's error is the only one recorded.
int WalkTestWindows() {
    return CompileGraphWindowTexts(gAxisTexts, gAxisCode, &gConditionText, &gConditionCode, gPoincareOn) &&
           CompileTextWindowTexts(gColumnTexts, gColumnCode, 2, &gConditionText, &gConditionCode, gPoincareOn);
}

class WindowExpressionTest : public CompileProblemTest {
protected:
    // Twelve variables, each with equation "0" and an individual name from v1 to v12, so the
    // Poincaré tests have names beyond the first ten. The hook makes CompileProblem walk the test
    // windows.
    void SetUp() override {
        MakeProblem(kOdeSystem, 12);
        for (int i = 0; i < 12; ++i) {
            SetNonEmptyStringCopy(gEquationTexts[i], "0");
            SetName(kFixedColumnCount + i, ("v" + std::to_string(i + 1)).c_str());
        }
        gCompileHooks.windowExpressions = WalkTestWindows;
        gPoincareOn = 0;
        gShootingIterations = 0;  // no boundary conditions to compile
    }
    void TearDown() override {
        // The window texts are globals of this file, not workspace members, so they are freed here
        // before the base TearDown.
        for (char *&t : gAxisTexts) FreeAndNull(t);
        for (char *&t : gColumnTexts) FreeAndNull(t);
        FreeAndNull(gConditionText);
        CompileProblemTest::TearDown();
    }
    void SetTexts(const char *axis, const char *column, const char *condition) {
        SetNonEmptyStringCopy(gAxisTexts[0], "nx");
        SetNonEmptyStringCopy(gAxisTexts[1], axis);
        SetNonEmptyStringCopy(gColumnTexts[0], "nx");
        SetNonEmptyStringCopy(gColumnTexts[1], column);
        SetNonEmptyStringCopy(gConditionText, condition);
    }
    // The first recorded error as "label: message", or "none", the form the case tables compare
    // against.
    std::string FirstError() const {
        return gRecorder.compilerErrors.empty()
                   ? "none"
                   : gRecorder.compilerErrors[0].label + ": " + gRecorder.compilerErrors[0].message;
    }
};

TEST_F(WindowExpressionTest, DrawingCommandsCompileOnlyInAxisExpressions) {
    // ERASE() is accepted in the vertical axis but not in a text column. The column's code starts
    // 12 units after the vertical axis code (PushCell 5, Call0 5, Add 1, End 1), so nothing is
    // laid between them.
    SetTexts("x[1] + ERASE()", "x[2]", "x[1]");
    EXPECT_EQ(CompileProblem(), 1) << FirstError();
    EXPECT_TRUE(InBuffer(gColumnCode[1]));
    EXPECT_EQ(gColumnCode[0] - gAxisCode[1], 12);  // PushCell, Call0, Add, End

    gRecorder.Reset();
    SetTexts("x[1]", "ERASE()", "x[1]");
    EXPECT_EQ(CompileProblem(), 0);
    EXPECT_EQ(FirstError(), "Text window expression #2: Unknown function");
}

// With the Poincaré condition on, the collective name x and the individual names v1 to v10 are
// expected to be unknown in the condition, while v11, v12 and t still compile. The return value
// must be 1 exactly when no error is expected.
TEST_F(WindowExpressionTest, PoincareConditionHidesTheCollectiveAndTenIndividualNames) {
    gPoincareOn = 1;
    struct Case {
        const char *condition;
        const char *error;
    } cases[] = {
        {"v11 + v12 - t", "none"},
        {"x[1]", "Poincar\351 condition: Unknown identifier"},
        {"v10", "Poincar\351 condition: Unknown identifier"},
        {"v1(t)", "Poincar\351 condition: Unknown function"},
    };
    for (const Case &c : cases) {
        gRecorder.Reset();
        SetTexts("x[1]", "x[2]", c.condition);
        EXPECT_EQ(CompileProblem(), std::strcmp(c.error, "none") == 0) << c.condition;
        EXPECT_EQ(FirstError(), c.error) << c.condition;
        // Restored after the compile, also after a cancel.
        EXPECT_EQ(Text(gColumnTable[kColumnVariables].name), "x");
        EXPECT_EQ(Text(gColumnTable[kFixedColumnCount + 9].name), "v10");
    }
}

TEST_F(WindowExpressionTest, PoincareHidingStopsAtTheVariableNames) {
    FreeProblemWorkspace();
    MakeProblem(kOdeSystem, 3);
    SetEquations({"0", "0", "0"});
    SetName(kFixedColumnCount + 3, "p0");  // individual name of initial value 0
    gPoincareOn = 1;
    // Hiding leaves p0, an initial value's name, usable in the condition; only the variables'
    // names are hidden.
    SetTexts("x[1]", "x[2]", "p0 - 1");
    EXPECT_EQ(CompileProblem(), 1) << FirstError();

    // A map has no Poincare condition to compile.
    FreeProblemWorkspace();
    MakeProblem(kMap, 1);
    SetEquations({"x"});
    SetTexts("n", "x", "x(");
    EXPECT_EQ(CompileProblem(), 1) << FirstError();
}

// The vertical axis fails after drawing commands were enabled for it. A later plain compile of
// "ERASE()" failing shows they were switched off on that path too.
TEST_F(WindowExpressionTest, DrawingCommandsAreOffAgainAfterAFailedAxis) {
    SetTexts("ERASE() +", "x[1]", "x[1]");
    EXPECT_EQ(CompileProblem(), 0);
    EXPECT_EQ(FirstError(), "Expression in vertical axis: Unexpected end of expression");
    unsigned char code[64];
    EXPECT_EQ(CompileExpression("ERASE()", code, sizeof code), 0);
}

// A null text makes the calculator compile return 1 and leave code null. With the last argument 0,
// a broken text fails without a dialog; with 1, the dialog is shown and its correction is
// compiled. The correction gives PushCell, PushCell, Add, End, 5 + 5 + 1 + 1 = 12 units, and the
// caller frees both text and code.
TEST_F(CompileProblemTest, CalculatorCompilesIntoItsOwnBlock) {
    MakeProblem(kOdeSystem, 2);
    SetName(kFixedColumnCount + 1, "w");
    char *text = nullptr;
    PcodeProgram *code = nullptr;
    EXPECT_EQ(CompileCalculatorExpression(&text, &code, 1), 1);  // nothing to compile
    EXPECT_EQ(code, nullptr);

    SetNonEmptyStringCopy(text, "w +");
    EXPECT_EQ(CompileCalculatorExpression(&text, &code, 0), 0);
    EXPECT_TRUE(gRecorder.compilerErrors.empty());

    Answer(kIdOk, "w + x[1]");
    ASSERT_EQ(CompileCalculatorExpression(&text, &code, 1), 1);
    EXPECT_EQ(Text(text), "w + x[1]");
    ASSERT_EQ(gRecorder.compilerErrors.size(), 1u);
    EXPECT_EQ(gRecorder.compilerErrors[0].label, "Calculator expression");
    EXPECT_TRUE(gRecorder.compilerErrors[0].ownedByCalculator);
    const AddressNames names = {{AddressOf(gVariables + 1), "w"}, {AddressOf(gVariables), "x1"}};
    EXPECT_EQ(ListPcode(code, 12, names), "0 PushCell w\n5 PushCell x1\n10 Add\n11 End\n");
    EXPECT_EQ(gColumnTable[kFixedColumnCount].name, nullptr);
    FreeAndNull(code);
    FreeAndNull(text);
}

// A correction much longer than the text it replaces takes a block of its
// own: the slot's block is sized to the old text (ASan checks the bounds).
TEST_F(CompileProblemTest, ALongCalculatorCorrectionReplacesTheShortTextWhole) {
    // The correction is 1 + 500 × 4 = 2001 characters against the 3 of "1 +". The whole text is
    // expected to be kept, and the dialog field's limit is kCalculatorInputLimit rather than the
    // old text's length.
    MakeProblem(kOdeSystem, 2);
    char *text = nullptr;
    SetNonEmptyStringCopy(text, "1 +");
    PcodeProgram *code = nullptr;
    std::string longer = "1";
    for (int i = 0; i < 500; ++i) longer += " + 1";
    Answer(kIdOk, longer.c_str());
    ASSERT_EQ(CompileCalculatorExpression(&text, &code, 1), 1);
    EXPECT_EQ(Text(text), longer);
    // The dialog's field holds what the calculator's input holds, no more.
    EXPECT_EQ(gRecorder.compilerErrors[0].maxLength, kCalculatorInputLimit);
    FreeAndNull(code);
    FreeAndNull(text);
}

// Element cells as in the element work copy: x .. direction, then t.
double gCells[7];
double gElementT;
char *gElementTexts[3];
PcodeProgram *gElementCode[3];

// Compiles the three element texts in order and returns 0 at the first failure, leaving the rest
// untouched.
int WalkTestElement(int index) {
    for (int i = 0; i < 3; ++i)
        if (!CompileElementText(&gElementTexts[i], &gElementCode[i], index)) return 0;
    return 1;
}

// Element texts see the element's own names, mapped onto gCells and gElementT, plus the parameter
// k. k compiles as PushConst 4, its value, not a cell. "x[1]" is not among these names, so the
// third element opens a dialog, answered with "t1".
TEST_F(CompileProblemTest, GraphicsElementsCompileAgainstTheirOwnNames) {
    MakeProblem(kOdeSystem, 2);
    gParameterCount = 1;
    AllocArray(gParameters, 1);
    SetNonEmptyStringCopy(gParameters[0].name, "k");
    gParameters[0].value = 4;
    SetElementNameCells(gCells, &gElementT);
    gCompileHooks.elements = WalkTestElement;
    SetNonEmptyStringCopy(gElementTexts[0], "x0 + T * s");
    SetNonEmptyStringCopy(gElementTexts[1], "D - k");
    Answer(kIdOk, "t1");

    SetNonEmptyStringCopy(gElementTexts[2], "x[1]");  // the problem's names are gone
    // Each call with last argument 1 is followed by the same call with 0 before the problem's
    // state is checked, as in every use in this file.
    ASSERT_EQ(CompileGraphicsElements(2, 1), 1);
    CompileGraphicsElements(2, 0);
    const AddressNames names = {{AddressOf(&gCells[0]), "x0"}, {AddressOf(&gCells[2]), "s"},
                                {AddressOf(&gElementT), "t"},  {AddressOf(&gCells[6]), "d"},
                                {AddressOf(&gCells[4]), "t1"}};
    EXPECT_EQ(ListPcode(gElementCode[0], 100, names),
              "0 PushCell x0\n5 PushCell t\n10 PushCell s\n15 Mul\n16 Add\n17 End\n");
    EXPECT_EQ(ListPcode(gElementCode[1], 100, names), "0 PushCell d\n5 PushConst 4\n14 Sub\n15 End\n");
    EXPECT_EQ(ListPcode(gElementCode[2], 100, names), "0 PushCell t1\n5 End\n");
    ASSERT_EQ(gRecorder.compilerErrors.size(), 1u);
    EXPECT_EQ(gRecorder.compilerErrors[0].label, "Graphics element #3");
    EXPECT_EQ(gRecorder.compilerErrors[0].message, "Unknown identifier");

    // Code already there is kept; x(k, t) is not available.
    PcodeProgram *kept = gElementCode[0];
    FreeAndNull(gElementCode[1]);
    SetNonEmptyStringCopy(gElementTexts[1], "x(1, t)");
    // Element 0's code pointer is expected to stay the same; only the freed element 1 is compiled
    // again, and x(1, t) fails as an unknown function.
    EXPECT_EQ(CompileGraphicsElements(0, 1), 0);
    EXPECT_EQ(gElementCode[0], kept);
    EXPECT_EQ(gRecorder.compilerErrors.back().message, "Unknown function");

    CompileGraphicsElements(0, 0);
    // The problem's tables are expected back after the element compiles: 2 × 2 + 9 = 13 columns
    // for n = 2, one parameter, and "x[2] + k" compiling again.
    EXPECT_EQ(gColumnCount, 2 * 2 + 9);
    EXPECT_EQ(gParameterCount, 1);
    unsigned char code[64];
    EXPECT_GT(CompileExpression("x[2] + k", code, sizeof code), 0);
    for (int i = 0; i < 3; ++i) {
        FreeAndNull(gElementTexts[i]);
        FreeAndNull(gElementCode[i]);
    }
}

TEST_F(CompileProblemTest, FractalListsAreReciprocalLengthsAndRadians) {
    gRecorder.Reset();
    double *lengths = nullptr, *angles = nullptr;
    // Lengths " 2 0 0.25" give 0.5, 1 and 4, and degrees become radians: 90 to π/2, −45 to −π/4,
    // 180 to π. The fourth angle, 7, is ignored because the count, 3, comes from the lengths.
    ASSERT_EQ(BuildFractalArrays(" 2 0 0.25", "90 -45 180 7", 0, &lengths, &angles), 3);
    const double pi = std::acos(-1.0);
    const double expectedLengths[] = {0.5, 1, 4};
    const double expectedAngles[] = {pi / 2, -pi / 4, pi};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(lengths[i], expectedLengths[i]);
        EXPECT_NEAR(angles[i], expectedAngles[i], 1e-15);
    }
    FreeAndNull(lengths);
    FreeAndNull(angles);
    EXPECT_TRUE(gRecorder.boxes.empty());

    struct Case {
        const char *lengths, *angles, *message;
    } cases[] = {
        {"", "90", "No segment length in element #5"},
        {nullptr, "90", "No segment length in element #5"},
        {"1 2", "90", "Too few angles in element #5"},
        {"1 2", nullptr, "Too few angles in element #5"},
    };
    for (const Case &c : cases) {
        gRecorder.Reset();
        // Element index 4 appears as "#5". Each case must return 0, leave both arrays null and
        // show one box, for missing lengths (empty or null) or fewer angles than lengths.
        EXPECT_EQ(BuildFractalArrays(c.lengths, c.angles, 4, &lengths, &angles), 0);
        EXPECT_EQ(lengths, nullptr);
        EXPECT_EQ(angles, nullptr);
        ASSERT_EQ(gRecorder.boxes.size(), 1u);
        EXPECT_NE(gRecorder.boxes[0].text.find(c.message), std::string::npos) << gRecorder.boxes[0].text;
    }
}

// The compile-error dialog lets messages through: a repaint compiles graphics
// elements and the calculator compiles what is typed, inside the problem's
// compile. Neither may disturb the names the problem's compile goes on with.
TEST_F(CompileProblemTest, CompilesInsideTheDialogLeaveTheProblemsNamesAlone) {
    MakeProblem(kOdeSystem, 2);
    SetName(kFixedColumnCount, "u");
    SetEquations({"x[2]", "x[1] +"});
    gShootingIterations = 1;
    SetNonEmptyStringCopy(gBoundaryTexts[0], "u(t - 1) - x(2, t)");
    SetNonEmptyStringCopy(gBoundaryTexts[1], "x[2]");
    SetElementNameCells(gCells, &gElementT);
    SetNonEmptyStringCopy(gElementTexts[0], "x0");
    // The element hook first tries a calculator compile, which must be refused (0) while the
    // element names are in place, then compiles element 0.
    gCompileHooks.elements = [](int) -> int {
        char *text = nullptr;
        PcodeProgram *code = nullptr;
        SetNonEmptyStringCopy(text, "1");
        const int calculator = CompileCalculatorExpression(&text, &code, 1);  // refused: tables switched
        FreeAndNull(text);
        FreeAndNull(code);
        return calculator == 0 && CompileElementText(&gElementTexts[0], &gElementCode[0], 0);
    };
    // static so the captureless lambdas can use it. whileCompilerErrorShown runs while the
    // equation 2 dialog is up, and both nested compiles must succeed, the calculator still seeing
    // "u".
    static int nestedResults[2];
    gRecorder.whileCompilerErrorShown = [] {
        nestedResults[0] = CompileGraphicsElements(-1, 1);
        CompileGraphicsElements(-1, 0);
        char *text = nullptr;
        PcodeProgram *code = nullptr;
        SetNonEmptyStringCopy(text, "u(1) + x[2]");
        nestedResults[1] = CompileCalculatorExpression(&text, &code, 1);
        FreeAndNull(text);
        FreeAndNull(code);
    };
    Answer(kIdOk, "x[1] + 1");
    EXPECT_EQ(CompileProblem(), 1);
    EXPECT_EQ(nestedResults[0], 1);
    EXPECT_EQ(nestedResults[1], 1);
    // Only the equation's dialog is recorded. Afterwards the name table is the column table again,
    // the column count is back to 13, and the delayed name borrowed for u is released.
    EXPECT_EQ(gRecorder.compilerErrors.size(), 1u);
    EXPECT_NE(gElementCode[0], nullptr);
    EXPECT_EQ(gNameTable, gColumnTable);
    EXPECT_EQ(gColumnCount, 2 * 2 + 9);
    EXPECT_EQ(gDelayedNames[0].name, nullptr);  // released after all
    FreeAndNull(gElementTexts[0]);
    FreeAndNull(gElementCode[0]);
}

// Out of memory while a text is generated or a block is made: the user is
// told, the compile gives up, and nothing is left half bound.
TEST_F(CompileProblemTest, AllocationFailuresEndTheCompileCleanly) {
    MakeProblem(kSingleOde, 2);
    SetEquations({nullptr, "-x"});
    // Under the failing heap the generated text for equation 0 stays null and a "Not enough
    // memory" box is shown; after FailHeapAfter(-1) the same problem compiles.
    FailHeapAfter(0, 4);  // the retry after releasing the method fails too
    EXPECT_EQ(CompileProblem(), 0);
    FailHeapAfter(-1);
    EXPECT_EQ(gEquationTexts[0], nullptr);
    EXPECT_EQ(gDelayedNames[0].name, nullptr);
    ASSERT_FALSE(gRecorder.boxes.empty());
    EXPECT_NE(gRecorder.boxes[0].text.find("Not enough memory"), std::string::npos);
    ASSERT_EQ(CompileProblem(), 1);

    char *text = nullptr;
    PcodeProgram *code = nullptr;
    SetNonEmptyStringCopy(text, "x'");
    FailHeapAfter(0, 4);
    // The calculator under the same failure returns 0 and leaves code null, then succeeds once
    // allocation works again.
    EXPECT_EQ(CompileCalculatorExpression(&text, &code, 1), 0);
    FailHeapAfter(-1);
    EXPECT_EQ(code, nullptr);
    EXPECT_EQ(CompileCalculatorExpression(&text, &code, 1), 1);
    FreeAndNull(code);
    FreeAndNull(text);
}

TEST_F(CompileProblemTest, MissingWorkspaceCompilesNothing) {
    // Without a workspace CompileProblem returns 0 and opens no dialog.
    FreeProblemWorkspace();
    EXPECT_EQ(CompileProblem(), 0);
    EXPECT_TRUE(gRecorder.compilerErrors.empty());
}

}  // namespace
