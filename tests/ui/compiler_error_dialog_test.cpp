// Dialog 300 on real compile errors, driven from a watcher thread.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "compile_problem.h"
#include "memory.h"
#include "platform_win32.h"
#include "resource_ids.h"
#include "settings.h"
#include "win32_modal.h"
#include "workspace.h"

namespace {

class CompilerErrorDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        gFrameWindow = nullptr;
        gProblemKind = kOdeSystem;
        gDimension = 2;
        gParameterCount = 0;
        ASSERT_EQ(NewProblemWorkspace(), 1);
    }
    void TearDown() override {
        // The tests below set gShootingIterations and gEnterKey. Both go back to 0 so that later
        // tests start without them.
        gShootingIterations = 0;
        gEnterKey = 0;
        FreeProblemWorkspace();
    }
    // Where the compiler puts the error in text: position and cursor.
    static std::pair<int, int> ErrorSpan(const char *text) {
        unsigned char code[256];
        // Called on text that must fail to compile, so 0 is expected. The compiler leaves
        // gCompileErrorPos and gCompileCursor pointing into text; the next line turns them into
        // offsets from its start.
        EXPECT_EQ(CompileExpression(text, code, sizeof code), 0);
        return {static_cast<int>(gCompileErrorPos - text), static_cast<int>(gCompileCursor - text)};
    }
};

TEST_F(CompilerErrorDialogTest, CorrectedThenCancelled) {
    // "foo" starts at offset 7 of this text, which is checked against span.first below.
    const char *failing = "x[1] + foo * 2";
    const std::pair<int, int> span = ErrorSpan(failing);
    SetNonEmptyStringCopy(gEquationTexts[0], "x[2]");
    SetNonEmptyStringCopy(gEquationTexts[1], failing);
    gShootingIterations = 3;
    SetNonEmptyStringCopy(gBoundaryTexts[0], "x[1]");
    // With gShootingIterations set to 3, these boundary texts give the second box, "Boundary
    // condition #2". The first one compiles.
    SetNonEmptyStringCopy(gBoundaryTexts[1], "x[2] +");

    // The first step replaces the equation and presses OK. The second box, for "x[2] +", is
    // cancelled, so CompileProblem returns 0 and that boundary text stays as it was.
    ModalScript script({{IDOK, {{IDC_COMPILE_TEXT, "x[1] + 2 * 2"}}}, {IDCANCEL, {}}});
    EXPECT_EQ(CompileProblem(), 0);
    const std::vector<ModalCapture> &seen = script.Results();
    ASSERT_EQ(seen.size(), 2u);

    EXPECT_EQ(seen[0].caption, "Compiler Error");
    EXPECT_EQ(seen[0].controlTexts.at(IDC_COMPILE_LABEL), "dx[2]/dt =");
    EXPECT_EQ(seen[0].controlTexts.at(IDC_COMPILE_MESSAGE), "Unknown identifier");
    EXPECT_EQ(seen[0].controlTexts.at(IDC_COMPILE_TEXT), failing);
    EXPECT_EQ(span.first, 7);
    EXPECT_EQ(seen[0].editSelections.at(IDC_COMPILE_TEXT), span);
    EXPECT_EQ(std::string(gEquationTexts[1]), "x[1] + 2 * 2");

    EXPECT_EQ(seen[1].controlTexts.at(IDC_COMPILE_LABEL), "Boundary condition #2");
    EXPECT_EQ(seen[1].controlTexts.at(IDC_COMPILE_MESSAGE), "Unexpected end of expression");
    // The end-of-expression error sits at offset 6, the length of "x[2] +", with an empty
    // selection.
    EXPECT_EQ(seen[1].editSelections.at(IDC_COMPILE_TEXT), std::make_pair(6, 6));
    EXPECT_EQ(std::string(gBoundaryTexts[1]), "x[2] +");
}

TEST_F(CompilerErrorDialogTest, LineBreaksShowAsCrLfAndTheSelectionFollows) {
    // In the stored text, "foo" spans offsets 9 to 12. The edit shows the break as "\r\n", one
    // character longer, so the selection moves to (10, 13).
    const char *failing = "x[1] +\n  foo";
    SetNonEmptyStringCopy(gEquationTexts[0], failing);
    ModalScript script(std::vector<ModalStep>{{IDCANCEL, {}}});
    EXPECT_EQ(CompileProblem(), 0);
    const std::vector<ModalCapture> &seen = script.Results();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].controlTexts.at(IDC_COMPILE_TEXT), "x[1] +\r\n  foo");
    EXPECT_EQ(seen[0].editSelections.at(IDC_COMPILE_TEXT), std::make_pair(10, 13));
    // The stored equation keeps its bare "\n"; only the shown text has "\r\n".
    EXPECT_EQ(std::string(gEquationTexts[0]), failing);
}

// Enter presses OK, unless the option "Enter key" makes it a line break.
TEST_F(CompilerErrorDialogTest, EnterKeyOptionTypesALineBreak) {
    for (int option = 0; option <= 1; ++option) {
        SCOPED_TRACE(option ? "Enter key on" : "Enter key off");
        gEnterKey = option;
        SetNonEmptyStringCopy(gEquationTexts[0], "x[2]");
        SetNonEmptyStringCopy(gEquationTexts[1], "x[1] +");
        // With the option on, only the button ends the dialog.
        ModalScript script({ModalStep(option ? IDOK : IDCANCEL, {{IDC_COMPILE_TEXT, "x[1] + 1"}},
                                      {{IDC_COMPILE_TEXT, VK_RETURN}})});
        // With the option off, the typed Enter presses OK before the scripted Cancel is reached,
        // so the text has no line break. With it on, Enter types "\r\n" and the scripted OK ends
        // the dialog. Both texts compile, so the result is 1 in both cases.
        EXPECT_EQ(CompileProblem(), 1);
        ASSERT_EQ(script.Results().size(), 1u);
        const std::string corrected = gEquationTexts[1];
        EXPECT_EQ(corrected.find("\r\n") != std::string::npos, option == 1) << corrected;
    }
}

// A long line without blanks stays one line: wrapping it would keep the
// edit control busy for minutes.
TEST_F(CompilerErrorDialogTest, ALongEquationIsShownWholeOnOneLine) {
    // Builds "x[1]+1+1…" past 3000 characters with no blanks. The final "+foo" makes it fail, so
    // the box opens on it.
    std::string failing = "x[1]";
    while (failing.size() < 3000) failing += "+1";
    failing += "+foo";
    SetNonEmptyStringCopy(gEquationTexts[0], failing.c_str());
    ModalScript script(std::vector<ModalStep>{{IDCANCEL, {}}});
    EXPECT_EQ(CompileProblem(), 0);
    const std::vector<ModalCapture> &seen = script.Results();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].controlTexts.at(IDC_COMPILE_TEXT), failing);
    // A line count of 1 means the edit does not wrap the text.
    EXPECT_EQ(seen[0].editLineCounts.at(IDC_COMPILE_TEXT), 1);
}

}  // namespace
