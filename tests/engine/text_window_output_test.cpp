#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_problem.h"
#include "invalid_trap.h"
#include "memory.h"
#include "messages.h"
#include "platform_recorder.h"
#include "pointdata.h"
#include "problem_settings.h"
#include "run_control.h"
#include "run_engine.h"
#include "run_host.h"
#include "solver_method.h"
#include "string_ids.h"
#include "test_heap.h"
#include "text_window_output.h"
#include "workspace.h"

namespace {

// End to end: y' = 1 from t = 0 to 1, output every 0.25, compiled by the real
// compiler and integrated by the built-in integrator; one text child, whose
// rows are read from its own buffer.

TextWindowState window;
int textChild;

// The text the window holds, as its control would show it.
std::string Shown() {
    std::string text(TextRowsLength(window.rows), '\0');
    CopyTextRows(window.rows, window.rows.start, window.rows.end, &text[0]);
    return text;
}

void ClearShown() { ClearTextRows(window.rows); }

class TextWindowOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRecorder.Reset();
        window = TextWindowState{};
        ASSERT_EQ(InitTextWindowState(&window), 1);
        gTextWindowControl = TextWindowControl{};
        gRunHost = RunHost{};
        gRunHost.compileProblem = CompileProblem;
        gRunHost.forEachChild = [](RunChildProc proc, int arg) { proc(&textChild, arg); };
        gRunHost.childKind = [](void *) { return int{kRunChildText}; };
        gRunHost.addTextOdePoint = [](void *, const RunPoint *p) { AddTextWindowOdePoint(&window, *p); };
        gRunHost.addTextMapPoint = [](void *, const RunPoint *p) { AddTextWindowMapPoint(&window, *p); };
        gRunHost.textWindowFiles = [](void *, int close) { TextWindowRunEnumProc(&window, close); };
        gCompileHooks.windowExpressions = [] {
            return CompileTextWindowTexts(window.expressions, window.codes, window.count, &window.condition,
                                          &window.conditionCode, window.increasing || window.decreasing);
        };
        gRunState = RunState{};
        gProblemKind = kSingleOde;
        gDimension = 1;
        gParameterCount = 0;
        ASSERT_EQ(NewProblemWorkspace(), 1);
        ResetProblemSettings();
        gStatusFrequency = 0;
        gTolerance = 1e-12;
        gLastValue = 1;
        gOutputStep = 0.25;
        gInterpolate = 1;
        gRetardedPoints = 100;
        gInitialTime = 0;
        gInitialValues[0] = 0;
        SetNonEmptyStringCopy(gEquationTexts[0], "1");
        gMethodReady = 0;
    }
    void TearDown() override {
        for (const std::string &f : files_) std::remove(f.c_str());
        gCompileHooks.windowExpressions = nullptr;
        gTextWindowControl = TextWindowControl{};
        gTextWindowBudget = kTextWindowBudget;
        gRunHost = RunHost{};
        gRunState = RunState{};
        FreeTextWindowState(&window);
        window = TextWindowState{};
        FreeProblemWorkspace();
        ResetProblemSettings();
        gSolverMethod = SolverMethod{};
        gMethodReady = 0;
        gProblemKind = kSingleOde;
        gDimension = 2;
    }
    void Columns(std::vector<const char *> expressions, std::vector<const char *> formats) {
        FreeTextColumns(&window);
        const int n = static_cast<int>(expressions.size());
        window.count = n;
        window.expressions = static_cast<char **>(std::calloc(n, sizeof(char *)));
        window.formats = static_cast<char **>(std::calloc(n, sizeof(char *)));
        window.codes = static_cast<PcodeProgram **>(std::calloc(n, sizeof(PcodeProgram *)));
        for (int i = 0; i < n; ++i) {
            SetNonEmptyStringCopy(window.expressions[i], expressions[i]);
            SetNonEmptyStringCopy(window.formats[i], formats[i]);
        }
    }
    // Another kind of problem or dimension than the fixture's.
    static bool Workspace(int kind, unsigned n) {
        FreeProblemWorkspace();
        gProblemKind = kind;
        gDimension = n;
        return NewProblemWorkspace() == 1;
    }
    void Run() {
        gRunState.canContinue = 0;
        StartSolving();
    }
    std::string TempFile(const char *name) {
        std::string f = ::testing::TempDir() + name;
        std::remove(f.c_str());
        files_.push_back(f);
        return f;
    }
    static std::string ReadFile(const std::string &name) {
        std::string out;
        if (FILE *f = std::fopen(name.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
            std::fclose(f);
        }
        return out;
    }
    // Lines of three numbers each, up to the first that is not one.
    static std::vector<std::vector<double>> Rows(const std::string &text) {
        std::vector<std::vector<double>> rows;
        for (const char *p = text.c_str(); *p;) {
            double a, b, c;
            int used = 0;
            if (std::sscanf(p, "%lf %lf %lf%n", &a, &b, &c, &used) != 3) {
                ADD_FAILURE() << "not three numbers: " << p;
                break;
            }
            rows.push_back({a, b, c});
            p += used;
            while (*p == '\r' || *p == '\n') ++p;
        }
        return rows;
    }
    // The map x = n over [0, 10) in steps of 1 up to n = 5, with a histogram
    // of column listed every five points.
    bool CountingMapWithHistogram(const char *column) {
        if (!Workspace(kMap, 1)) return false;
        SetNonEmptyStringCopy(gEquationTexts[0], "x + 1");
        gInitialValues[0] = 0;
        gFirstValue = 0;
        gLastValue = 5;
        gOutputStep = 1;
        gScanBegin = 0;
        gScanEnd = 10;
        window.poincare = window.increasing = window.decreasing = 0;
        window.histogram = 5;
        Columns({column}, {"%g %.4f"});
        return true;
    }
    // Its listing after five points: the eleven bins, those of counted at
    // density 11 / 50.
    static std::string FiveCounted(bool (*counted)(int bin)) {
        std::string text;
        for (int i = 0; i < 11; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "%s%d %.4f", i ? "\r\n" : "", i, counted(i) ? 11.0 / 50 : 0.0);
            text += line;
        }
        return text;
    }
    std::vector<std::string> Boxes() const {
        EXPECT_TRUE(gRecorder.compilerErrors.empty());
        for (const RecordedCompilerError &e : gRecorder.compilerErrors)
            ADD_FAILURE() << e.label << ": " << e.message << " in " << e.text;
        std::vector<std::string> out;
        for (const RecordedBox &b : gRecorder.boxes) out.push_back(b.text);
        return out;
    }
    std::vector<std::string> files_;
};

TEST_F(TextWindowOutputTest, LinesFollowFormatsFrequencyAndLimit) {
    struct Case {
        const char *name;
        std::vector<const char *> formats;
        unsigned frequency, lines;
        const char *text;
    } cases[] = {
        {"t x", {"%g ", "%g"}, 1, 0, "0 0\r\n0.25 0.25\r\n0.5 0.5\r\n0.75 0.75\r\n1 1"},
        // Line breaks and tabs of the formats are blanks in the window.
        {"every second", {"%.2f\\t", "%6.3f\\n"}, 2, 0, "0.25  0.250\r\n0.75  0.750"},
        {"every third", {"%g ", "%g"}, 3, 0, "0.5 0.5"},
        {"never", {"%g ", "%g"}, 0, 0, ""},
        {"empty format leaves the column out", {"", "x=%g%%"}, 1, 0, "x=0%\r\nx=0.25%\r\nx=0.5%\r\nx=0.75%\r\nx=1%"},
        {"last two lines", {"%g ", "%g"}, 1, 2, "0.75 0.75\r\n1 1"},
        {"one line", {"%g ", "%g"}, 1, 1, "1 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearShown();
        Columns({"t", "x"}, c.formats);
        window.frequency = c.frequency;
        window.lines = c.lines;
        Run();
        EXPECT_EQ(Shown(), c.text);
        EXPECT_TRUE(Boxes().empty());
    }
}

// Beyond the budget the oldest rows go until the newest fits, whatever
// "Lines" asks; the window says so once.
TEST_F(TextWindowOutputTest, TheBudgetKeepsTheNewestRowsAndIsReportedOnce) {
    static int reports;
    reports = 0;
    gTextWindowControl.rowsDropped = [](WindowId) { ++reports; };
    Columns({"t", "x"}, {"%g ", "%g"});
    window.frequency = 1;
    gTextWindowBudget = 20;
    for (unsigned lines : {0u, 3u}) {
        SCOPED_TRACE(lines);
        ClearShown();
        window.lines = lines;
        Run();
        EXPECT_EQ(Shown(), "0.75 0.75\r\n1 1");
        EXPECT_TRUE(Boxes().empty());
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(window.rowsDropped, 1);
    gTextWindowBudget = kTextWindowBudget;
}

TEST_F(TextWindowOutputTest, EachTrajectoryAfterTheFirstFollowsTheSeparator) {
    Columns({"t", "x"}, {"%g ", "%g\\n"});
    ASSERT_STREQ(window.separator, "\\r\\n");
    window.capture = 1;
    const std::string file = TempFile("vr_text_window.txt");
    SetNonEmptyStringCopy(window.outputFile, file.c_str());
    gLastValue = 0.5;
    Run();
    Run();
    EXPECT_EQ(Shown(), "0 0\r\n0.25 0.25\r\n0.5 0.5\r\n\r\n0 0\r\n0.25 0.25\r\n0.5 0.5");
    // The file gets the text exactly as formatted and, as the window, the
    // separator before every trajectory that follows text: not at the top
    // of an empty file, but before the second run appended to it.
    EXPECT_EQ(ReadFile(file), "0 0\n0.25 0.25\n0.5 0.5\n\r\n0 0\n0.25 0.25\n0.5 0.5\n");
    EXPECT_EQ(window.file, nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TextWindowOutputTest, SectionsAreLocatedToTheWindowsError) {
    // t^2 = 0.1 is crossed upwards once, between the points 0.25 and 0.5.
    const double root = std::sqrt(0.1);
    struct Case {
        const char *name;
        int poincare, increasing, decreasing;
        const char *condition;
        int lines;
    } cases[] = {
        {"section", 1, 1, 0, "t * t - 0.1", 1},
        {"downward only: none", 1, 0, 1, "t * t - 0.1", 0},
        {"downward crossing", 1, 0, 1, "0.1 - t * t", 1},
        {"every point, tp updated", 0, 1, 0, "t * t - 0.1", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearShown();
        Columns({"t", "x", "tp"}, {"%.12f ", "%.12f ", "%.12f"});
        window.poincare = c.poincare;
        window.increasing = c.increasing;
        window.decreasing = c.decreasing;
        SetNonEmptyStringCopy(window.condition, c.condition);
        window.crossingError = 1e-7;
        Run();
        EXPECT_TRUE(Boxes().empty());
        const std::vector<std::vector<double>> rows = Rows(Shown());
        ASSERT_EQ(static_cast<int>(rows.size()), c.lines);
        if (c.poincare && c.lines == 1) {
            EXPECT_NEAR(rows[0][0], root, 2e-7);
            EXPECT_NEAR(rows[0][1], root, 2e-7);  // the state at the crossing
            EXPECT_NEAR(rows[0][2], root, 2e-7);
        }
        if (!c.poincare) {
            EXPECT_EQ(rows[1][2], 0);  // before the crossing
            EXPECT_NEAR(rows[2][2], root, 2e-7);
            EXPECT_NEAR(rows[4][2], root, 2e-7);
            EXPECT_EQ(rows[4][0], 1);
        }
    }
}

// Forced Duffing, x'' + 0.3 x' - x + x^3 = 0.5 cos(1.2 t), listed at its
// section sin(1.2 t) = 0 upwards: 19 crossings in [0, 100], at 2 pi k / 1.2.
// Output points come every 0.05, several steps apart, so a search reaches
// back past the newest steps whatever "Retarded points" keeps.
TEST_F(TextWindowOutputTest, SectionsOfForcedDuffingComeAtTheirTimesWhateverHistoryIsKept) {
    ASSERT_TRUE(Workspace(kOdeSystem, 2));
    // A system's variables count from 1.
    SetNonEmptyStringCopy(gEquationTexts[0], "x[2]");
    SetNonEmptyStringCopy(gEquationTexts[1], "-0.3 * x[2] + x[1] - x[1] * x[1] * x[1] + 0.5 * cos(1.2 * t)");
    gInitialValues[0] = 1;
    gInitialValues[1] = 0;
    gTolerance = 1e-12;
    gOutputStep = 0.05;
    gLastValue = 100;
    Columns({"t", "x[1]", "x[2]"}, {"%.17g ", "%.17g ", "%.17g\\n"});
    window.poincare = window.increasing = 1;
    SetNonEmptyStringCopy(window.condition, "sin(1.2 * t)");
    window.crossingError = 1e-13;
    window.capture = 1;
    const double kTwoPi = 6.283185307179586477;
    std::vector<std::vector<double>> reference;
    for (unsigned kept : {1000u, 1u, 0u}) {
        SCOPED_TRACE(kept);
        gRetardedPoints = kept;
        gInterpolate = 1;
        gMethodReady = 0;
        const std::string file = TempFile("vr_duffing_section.txt");
        SetNonEmptyStringCopy(window.outputFile, file.c_str());
        Run();
        EXPECT_TRUE(Boxes().empty());
        const std::vector<std::vector<double>> rows = Rows(ReadFile(file));
        ASSERT_EQ(rows.size(), 19u);
        for (size_t k = 0; k < rows.size(); ++k)
            EXPECT_NEAR(rows[k][0], kTwoPi * static_cast<double>(k + 1) / 1.2, 1e-12) << k;
        if (reference.empty()) reference = rows;
        for (size_t k = 0; k < rows.size(); ++k) {
            EXPECT_NEAR(rows[k][1], reference[k][1], 1e-9) << k;
            EXPECT_NEAR(rows[k][2], reference[k][2], 1e-9) << k;
        }
    }
}

TEST_F(TextWindowOutputTest, BinaryFilesHoldTheValuesWithBreaksPerTrajectory) {
    Columns({"t", "2 * x"}, {"%g ", "%g"});
    window.capture = 1;
    gLastValue = 0.5;
    // Default separator: a break before each trajectory.
    const std::string doubles = TempFile("vr_text_window.double");
    SetNonEmptyStringCopy(window.outputFile, doubles.c_str());
    Run();
    Run();
    std::string bytes = ReadFile(doubles);
    ASSERT_EQ(bytes.size(), 14u * 8);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\0\0\xF0\xF8\x7F", 8));
    EXPECT_EQ(bytes.substr(56, 8), std::string("\0\0\0\0\0\xF0\xF8\x7F", 8));
    FILE *f = std::fopen(doubles.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    PointReader reader;
    ASSERT_EQ(OpenPointReader(&reader, f, kPointDouble, nullptr, 0, 0), 1);
    std::vector<std::string> items;
    double x, y;
    for (PointItem item; (item = ReadPointItem(&reader, &x, &y)) != kItemEnd;) {
        char text[64];
        std::snprintf(text, sizeof text, item == kItemBreak ? "break" : "%g %g", x, y);
        items.push_back(text);
    }
    ClosePointReader(&reader);
    std::fclose(f);
    const std::vector<std::string> expected = {"break", "0 0", "0.25 0.5", "0.5 1",
                                               "break", "0 0", "0.25 0.5", "0.5 1"};
    EXPECT_EQ(items, expected);

    // No separator: no break; floats for ".single".
    FreeAndNull(window.separator);
    const std::string singles = TempFile("vr_text_window.SINGLE");
    SetNonEmptyStringCopy(window.outputFile, singles.c_str());
    Run();
    bytes = ReadFile(singles);
    ASSERT_EQ(bytes.size(), 6u * 4);
    float values[6];
    std::memcpy(values, bytes.data(), sizeof values);
    const float want[6] = {0, 0, 0.25f, 0.5f, 0.5f, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(values[i], want[i]) << i;
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TextWindowOutputTest, UnsafeFormatsAreRefusedAndStopTheRun) {
    const char *bad[] = {"%s", "%g %g", "%d", "%n", "%1234g", "%.1234f", "text", "%", "%lld", "%Lg"};
    for (const char *format : bad) {
        SCOPED_TRACE(format);
        gRecorder.Reset();
        ClearShown();
        Columns({"t"}, {format});
        Run();
        EXPECT_EQ(Shown(), "");
        char message[256];
        std::snprintf(message, sizeof message, LoadTextResource(IDS_BAD_TEXT_FORMAT), format);
        EXPECT_EQ(Boxes(), std::vector<std::string>{message});
    }
    const char *good[] = {"%g", "%%%-+ #012.3lf%%", "%999.999e", "%A\\t"};
    for (const char *format : good) EXPECT_TRUE(IsTextColumnFormatSafe(UnescapeFormat(format))) << format;
}

TEST_F(TextWindowOutputTest, OverlongLinesStopTheRunWithAMessage) {
    // 17 columns of 1300 characters each are more than one line holds.
    std::vector<const char *> expressions(17, "1e300"), formats(17, "%999.999f");
    Columns(expressions, formats);
    Run();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Boxes(), std::vector<std::string>{LoadTextResource(IDS_TEXT_LINE_TOO_LONG)});
}

// A row the window's buffer finds no memory for is told once and stops the
// run, not a box at every point; the rows kept stay.
TEST_F(TextWindowOutputTest, ARowTheWindowFindsNoMemoryForStopsTheRunWithOneMessage) {
    Columns({"t"}, {"%999.3f"});
    window.frequency = 1;
    gLastValue = 10;
    gRunHost.addTextOdePoint = [](void *, const RunPoint *p) {
        AddTextWindowOdePoint(&window, *p);
        // After the first row the buffer cannot grow (its line breaks
        // take their room at the next row).
        if (!p->first) FailHeapAfter(0, 1000000);
    };
    Run();
    FailHeapAfter(-1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{LoadTextResource(IDS_NOT_ENOUGH_MEMORY)});
    EXPECT_EQ(gRunState.stopRequested, 1);
    const std::string shown = Shown();
    EXPECT_EQ(shown.size(), 999u) << "the first row";
    EXPECT_EQ(shown.find("10.000"), std::string::npos) << "the run went on";
}

TEST_F(TextWindowOutputTest, AnOutputFileThatCannotBeOpenedLeavesTheWindowWorking) {
    Columns({"t"}, {"%g"});
    gLastValue = 0.25;
    window.capture = 1;
    Run();  // no name
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Output to file failed"});
    EXPECT_EQ(window.capture, 0);
    EXPECT_EQ(Shown(), "0\r\n0.25");

    gRecorder.Reset();
    window.capture = 1;
    SetNonEmptyStringCopy(window.outputFile, (::testing::TempDir() + "no such directory/out.txt").c_str());
    Run();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0], "");
    EXPECT_EQ(window.capture, 0);
    EXPECT_EQ(window.file, nullptr);
}

int lastResult;
int FailingInterpolate(int, double, double *, InitialFunctionFallback) { return -2; }

TEST_F(TextWindowOutputTest, AnIntegratorThatCannotGiveTheCrossingStopsTheRun) {
    Columns({"t"}, {"%g"});
    window.poincare = window.increasing = 1;
    SetNonEmptyStringCopy(window.condition, "t - 0.3");
    gLastValue = 10;
    gRunHost.addTextOdePoint = [](void *, const RunPoint *p) {
        const SolverMethod method = gSolverMethod;
        gSolverMethod.interpolate = FailingInterpolate;
        lastResult = AddTextWindowOdePoint(&window, *p);
        gSolverMethod.interpolate = method.interpolate;
    };
    Run();
    EXPECT_EQ(lastResult, -5);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(gLastOutputTime, 0.5);  // nothing after the crossing's point
}

// A bifurcation scan stopped in the middle of a value and continued runs
// that value again from its first iterate, but its file and window get only
// the rows they have not had: the same as a scan never stopped.
int gStopAtPoint, gPointsSeen;

TEST_F(TextWindowOutputTest, AScanContinuedAfterStopWritesEveryRowOnce) {
    ASSERT_TRUE(Workspace(kMap, 1));
    SetNonEmptyStringCopy(gColumnTable[kColumnTrajectory].name, "r");
    SetNonEmptyStringCopy(gEquationTexts[0], "r * x * (1 - x)");
    gInitialValues[0] = 0.3;
    gFirstValue = 0;
    gLastValue = 20;
    gBifurcationDiagram = 1;
    gScanBegin = 3.5;
    gScanEnd = 3.6;
    gRetardedPoints = 0;
    Columns({"r", "n", "x"}, {"%.17g ", "%g ", "%.17g\\n"});
    window.capture = 1;
    gRunHost.addTextMapPoint = [](void *, const RunPoint *p) {
        AddTextWindowMapPoint(&window, *p);
        if (!p->first && ++gPointsSeen == gStopAtPoint) gRunState.stopRequested = 1;
    };
    struct Case {
        unsigned frequency;
        int stopAt;  // the point after which Stop comes
    } cases[] = {{1, 30}, {3, 50}, {1, 21}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stopAt);
        window.frequency = c.frequency;
        gOutputStep = 0.05;
        const std::string whole = TempFile("vr_scan_whole.txt");
        SetNonEmptyStringCopy(window.outputFile, whole.c_str());
        gStopAtPoint = 0;
        ClearShown();
        Run();
        const std::string shown = Shown();
        ClearShown();
        const std::string stopped = TempFile("vr_scan_stopped.txt");
        SetNonEmptyStringCopy(window.outputFile, stopped.c_str());
        gOutputStep = 0.05;
        gPointsSeen = 0;
        gStopAtPoint = c.stopAt;
        Run();
        EXPECT_EQ(gPointsSeen, c.stopAt);
        EXPECT_EQ(gRunState.canContinue, 1);
        StartSolving();  // Continue
        EXPECT_TRUE(Boxes().empty());
        const std::string text = ReadFile(whole);
        EXPECT_EQ(ReadFile(stopped), text);
        // Three values of 21 iterates, every frequency-th listed.
        size_t rows = 0;
        for (char ch : text) rows += ch == '\n';
        EXPECT_EQ(rows, 3 * (21 / c.frequency) + 2) << text;  // and two separators
        EXPECT_EQ(Shown(), shown);
    }

    // A SKIP met again while the stopped value's iterates are run up to
    // where it stopped was taken before the stop: the next row still comes.
    SetNonEmptyStringCopy(gEquationTexts[0], "SKIP(n % 3 == 1, r * x * (1 - x))");
    window.frequency = 1;
    for (int stopAt : {20, 21, 30, 31, 32}) {
        SCOPED_TRACE(stopAt);
        gOutputStep = 0.05;
        const std::string whole = TempFile("vr_scan_whole.txt");
        SetNonEmptyStringCopy(window.outputFile, whole.c_str());
        gStopAtPoint = 0;
        Run();
        const std::string stopped = TempFile("vr_scan_stopped.txt");
        SetNonEmptyStringCopy(window.outputFile, stopped.c_str());
        gOutputStep = 0.05;
        gPointsSeen = 0;
        gStopAtPoint = stopAt;
        Run();
        StartSolving();  // Continue
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(ReadFile(stopped), ReadFile(whole));
    }
}

// A family stopped after any of its points and continued writes what an
// uninterrupted run writes: the stopped member is computed again from its
// initial point, and its rows before the stop are not written again.
TEST_F(TextWindowOutputTest, AFamilyContinuedAfterStopWritesEveryRowOnce) {
    gRunHost.addTextOdePoint = [](void *, const RunPoint *p) {
        AddTextWindowOdePoint(&window, *p);
        if (!p->first && ++gPointsSeen == gStopAtPoint) gRunState.stopRequested = 1;
    };
    gRunHost.addTextMapPoint = [](void *, const RunPoint *p) {
        AddTextWindowMapPoint(&window, *p);
        if (!p->first && ++gPointsSeen == gStopAtPoint) gRunState.stopRequested = 1;
    };
    window.capture = 1;
    gPhaseXMin = 0, gPhaseXMax = 1, gPhaseYMin = 0, gPhaseYMax = 1;
    struct Case {
        const char *name;
        int map, backward;
        unsigned frequency;
        std::vector<int> stops;  // the points after which Stop comes, in turn
        size_t rows;             // of the uninterrupted run
    } cases[] = {
        {"ode", 0, 0, 1, {7}, 4 * 5},
        {"ode, at a member's last point", 0, 0, 1, {10}, 4 * 5},
        {"ode, twice in one member", 0, 0, 1, {6, 2}, 4 * 5},
        {"ode, every third point", 0, 0, 3, {8}, 4 * 1},
        {"ode, backward", 0, 1, 1, {13}, 4 * 5},
        {"map", 1, 0, 1, {9}, 4 * 4},
    };
    // A start edited while stopped makes the member a new trajectory: its
    // windows get its start and every point again, from the new value.
    const std::string edited = TempFile("vr_family_edited.txt");
    SetNonEmptyStringCopy(window.outputFile, edited.c_str());
    Columns({"nx", "ny", "t", "x"}, {"%g ", "%g ", "%g ", "%g\\n"});
    gInitialValues[0] = 0;
    window.frequency = 1;
    gPointsSeen = 0;
    gStopAtPoint = 7;
    Run();
    gInitialValues[0] = 5;
    gStopAtPoint = 0;
    StartSolving();  // Continue
    const std::string editedText = ReadFile(edited);
    size_t editedRows = 0;
    for (char ch : editedText) editedRows += ch == '\n';
    EXPECT_EQ(editedRows, 4 * 5 + 2 + 3 + 1) << editedText;  // the two rows before the stop, and its own separator
    EXPECT_NE(editedText.find("0 1 0 5\n"), std::string::npos) << editedText;
    gPointsSeen = 0;

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.map) {
            ASSERT_TRUE(Workspace(kMap, 1));
            SetNonEmptyStringCopy(gEquationTexts[0], "x + 1");
            gLastValue = 3;
            gRetardedPoints = 0;
        }
        Columns({"nx", "ny", c.map ? "n" : "t", "x"}, {"%g ", "%g ", "%g ", "%g\\n"});
        gInitialValues[0] = 0;
        gBackward = c.backward;
        window.frequency = c.frequency;
        const std::string whole = TempFile("vr_family_whole.txt");
        SetNonEmptyStringCopy(window.outputFile, whole.c_str());
        gStopAtPoint = 0;
        ClearShown();
        Run();
        const std::string shown = Shown();
        ClearShown();
        const std::string stopped = TempFile("vr_family_stopped.txt");
        SetNonEmptyStringCopy(window.outputFile, stopped.c_str());
        gPointsSeen = 0;
        gStopAtPoint = c.stops[0];
        Run();
        for (size_t i = 1; i < c.stops.size(); ++i) {
            gPointsSeen = 0;
            gStopAtPoint = c.stops[i];
            StartSolving();  // Continue, stopped again
        }
        gStopAtPoint = 0;
        StartSolving();  // Continue
        EXPECT_TRUE(Boxes().empty());
        const std::string text = ReadFile(whole);
        size_t rows = 0;
        for (char ch : text) rows += ch == '\n';
        EXPECT_EQ(rows, c.rows + 3) << text;  // and three separators
        EXPECT_EQ(ReadFile(stopped), text);
        EXPECT_EQ(Shown(), shown);
    }
    gBackward = 0;
}

// A SKIP in a window's condition or histogram column leaves out that
// window's point alone: the next point still reaches every window.
TEST_F(TextWindowOutputTest, ASkipInTheConditionOrHistogramLeavesOutOnlyItsOwnPoint) {
    static std::vector<double> graphTimes;
    static int graphChild;
    gRunHost.forEachChild = [](RunChildProc proc, int arg) {
        proc(&textChild, arg);
        proc(&graphChild, arg);
    };
    gRunHost.childKind = [](void *w) { return w == &graphChild ? int{kRunChildGraph} : int{kRunChildText}; };
    gRunHost.plotOdePoint = gRunHost.plotMapPoint = [](void *, const RunPoint *p) {
        if (!p->first) graphTimes.push_back(gOutputTime);
    };
    struct Case {
        int poincare;
        const char *condition;
        const char *shown;
    } cases[] = {
        {0, "SKIP(t == 0.5, t - 0.3)", "0\r\n0.25\r\n0.75\r\n1"},
        // met only while the crossing between 0.25 and 0.5 is searched
        {1, "SKIP(t > 0.25 && t < 0.5, t - 0.3)", "0.3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        graphTimes.clear();
        ClearShown();
        Columns({"t"}, {"%.6g"});
        window.poincare = c.poincare;
        window.increasing = 1;
        window.crossingError = 1e-9;
        SetNonEmptyStringCopy(window.condition, c.condition);
        Run();
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(graphTimes, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
        EXPECT_EQ(gSkipOutputPoint, 0);
    }

    // x = 2 is left out of the histogram, which is listed once five points
    // are counted, after x = 5.
    ASSERT_TRUE(CountingMapWithHistogram("SKIP(x == 2, x)"));
    graphTimes.clear();
    ClearShown();
    Run();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Shown(), FiveCounted([](int bin) { return bin < 6 && bin != 2; }));
    EXPECT_EQ(graphTimes, (std::vector<double>{0, 1, 2, 3, 4, 5}));
}

// A condition or a histogram value that is no number is a value the
// window places, under the options' word that traps an invalid operation:
// the condition lies below the section (its crossing from above is counted,
// and, with no number to search between, listed at the point itself), the
// value in no bin.
TEST_F(TextWindowOutputTest, ANanConditionOrHistogramValueIsPlacedWithoutATrap) {
    // Points every 0.25; the condition rises through 0 at 0.3 and is no
    // number from 0.75 on.
    struct Case {
        int increasing, decreasing;
        const char *shown;
    } cases[] = {{1, 0, "0.3"}, {0, 1, "0.75"}, {1, 1, "0.3\r\n0.75"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        ClearShown();
        gRecorder.Reset();
        Columns({"t"}, {"%.6g"});
        window.poincare = 1;
        window.increasing = c.increasing;
        window.decreasing = c.decreasing;
        window.crossingError = 1e-9;
        SetNonEmptyStringCopy(window.condition, "IF(t < 0.6, t - 0.3, NAN())");
        EXPECT_FALSE(TrapsOnInvalid([this] { Run(); }));
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
        EXPECT_EQ(Shown(), c.shown);
    }

    // x = 2 no number: listed after five points, the NaN among them, in no
    // bin.
    ASSERT_TRUE(CountingMapWithHistogram("IF(x == 2, NAN(), x)"));
    ClearShown();
    gRecorder.Reset();
    EXPECT_FALSE(TrapsOnInvalid([this] { Run(); }));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(Shown(), FiveCounted([](int bin) { return bin < 5 && bin != 2; }));
}

// Maps: x(n + 1) = x(n) + 1 from x(0) = 0, so x = n.
TEST_F(TextWindowOutputTest, MapsListPointsRunningMeansAndHistograms) {
    ASSERT_TRUE(Workspace(kMap, 1));
    SetNonEmptyStringCopy(gEquationTexts[0], "x + 1");
    gInitialValues[0] = 0;
    gFirstValue = 0;
    gLastValue = 4;
    gOutputStep = 1;

    Columns({"n", "x"}, {"%g:", "%g"});
    window.frequency = 2;
    Run();
    EXPECT_EQ(Shown(), "1:1\r\n3:3");

    // The running mean of the first column, every point.
    ClearShown();
    Columns({"x"}, {"%g"});
    window.frequency = 1;
    window.average = 1;
    Run();
    EXPECT_EQ(Shown(), "0\r\n0.5\r\n1\r\n1.5\r\n2");

    // A histogram of x over [0, 10) in steps of 1: 11 bins, one value in each
    // of the first five, listed after every fifth point.
    ClearShown();
    window.average = 0;
    window.histogram = 5;
    gScanBegin = 0;
    gScanEnd = 10;
    Columns({"x"}, {"%g %.4f"});
    Run();
    // The separator is a line of its own: empty, and lost at the top.
    std::string expected;
    for (int i = 0; i < 11; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%s%d %.4f", i ? "\r\n" : "", i, i < 5 ? 11.0 / 50 : 0.0);
        expected += line;
    }
    EXPECT_EQ(Shown(), expected);
    // Later histograms of the trajectory count every point so far and
    // follow an empty line.
    ClearShown();
    gLastValue = 9;
    Run();
    EXPECT_EQ(Shown().substr(0, 12), "0 0.2200\r\n1 ");
    const size_t second = Shown().find("\r\n\r\n0 ");
    ASSERT_NE(second, std::string::npos);
    std::string all;
    for (int i = 0; i < 11; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "\r\n%s%d %.4f", i ? "" : "\r\n", i, i < 10 ? 11.0 / 100 : 0.0);
        all += line;
    }
    EXPECT_EQ(Shown().substr(second), all);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
