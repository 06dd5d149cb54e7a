// The problem file: build-parse-build identity of a rich problem, window
// stacking and links through the window double, line errors with their line
// numbers, version rules, filters, value forms, line rules, escaping and the
// checks of counts read from a file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_problem.h"
#include "compiler.h"
#include "graph_drawing.h"
#include "graph_elements.h"
#include "graph_pipeline.h"
#include "graphics_host.h"
#include "memory.h"
#include "platform.h"
#include "platform_recorder.h"
#include "problem_file.h"
#include "problem_settings.h"
#include "recording_surface.h"
#include "run_engine.h"
#include "run_host.h"
#include "solver_method.h"
#include "test_heap.h"
#include "settings.h"
#include "text_window_state.h"
#include "window_host_double.h"
#include "workspace.h"
#include "x87_unit.h"

namespace {

// Exercises the problem file's writer and reader together, with WindowHostDouble holding the child
// windows and gRecorder answering message boxes. Each test sets globals or adds windows, writes
// them with BuildProblemText through Build, reads text back with ParseProblemText through Parse,
// and checks the parse result, the recorded boxes, gProblemErrorLine and a second build. Parse
// replaces the shared text buffer each time, and NewProblem clears the windows and settings, so a
// test that loads twice calls NewProblem between the loads. The example tests read files under
// VR_SOURCE_DIR and rewrite them when VR_WRITE_EXAMPLES is set; Str prints a null string as
// "(null)".
std::string Str(const char *s) { return s ? s : "(null)"; }

// Every test starts from a single ODE of dimension 2, identifier "me" and no windows. TearDown
// puts the shared globals back to those values, because the parser and the tests write them and
// gtest runs all tests of this file in one process.
class ProblemFileTest : public ::testing::Test {
protected:
    // Installed into the program by SetUp. Its children vector lists the windows the parser
    // creates, top first. Tests change its client rect, libraries, libraryParams and failCreate to
    // steer placements, code libraries and window creation.
    WindowHostDouble host;

    void SetUp() override {
        gRecorder.Reset();
        host.Install();
        // Build writes this as the Identifier line, and a file carrying the same identifier counts
        // as this user's, so its machine keys apply.
        std::strcpy(gIdentifier, "me");
        NewProblem(kSingleOde, 2);
    }
    void TearDown() override {
        host.DestroyAll();
        WindowHostDouble::Uninstall();
        // The workspace is freed only after the windows are gone and the host is uninstalled.
        FreeProblemWorkspace();
        // Settings, lengths, flags and work copies that a parse may have changed are reset one by
        // one. SetUp does not reset all of them, so a later test would otherwise see them.
        ResetProblemSettings();
        gProblemKind = kSingleOde;
        gDimension = 2;
        gStackLength = 1000;
        gPcodeLength = 10000;
        gIdentifier[0] = 0;
        gAskForProblemName = 0;
        gProblemChanged = 0;
        gProblemReadInPart = 0;
        gGraphWorkCopy = GraphWindowState();
        gTextWorkCopy = TextWindowState();
        gElementDialogCopy = GraphicsElement();
        gElementWorkCopy = GraphicsElement();
        gCurrentGraph = nullptr;
    }

    // What the file commands do before a load: no windows, a new problem.
    void NewProblem(int kind, unsigned n) {
        // The windows are destroyed first, so after a load the parsed file's windows are the only
        // children and Child(0) is the file's first window.
        host.DestroyAll();
        ResetProblemSettings();
        gProblemKind = kind;
        gDimension = n;
        gStackLength = 1000;
        gPcodeLength = 10000;
        // An ASSERT inside a void helper returns only from the helper. The failure is still
        // recorded, and the test goes on.
        ASSERT_EQ(NewProblemWorkspace(), 1);
    }

    int Parse(const std::string &text) {
        // The old buffer is freed first. After a line error the parser keeps the new buffer for
        // the editor, and the next call frees that one too.
        FreeAndNull(gProblemTextBuffer);
        // The buffer is sized from text.size() and filled with memcpy, so NUL bytes and a text
        // without a final line end reach the parser exactly as given.
        gProblemTextBuffer = AllocTextBuffer(text.size());
        std::memcpy(gProblemTextBuffer, text.data(), text.size());
        return ParseProblemText();
    }

    std::string Build(int withHandles = 0) {
        EXPECT_EQ(BuildProblemText(withHandles), 1);
        // Reads gProblemTextLength bytes rather than up to a NUL and leaves the buffer allocated
        // until the next Parse frees it. A failed build gives "" together with the failed
        // expectation. With withHandles 1 the window headers carry ids instead of fractions.
        return gProblemTextBuffer ? std::string(gProblemTextBuffer, gProblemTextLength) : "";
    }

    // Returns null for an index past the end, so a test can check several children with one
    // ASSERT_TRUE before it dereferences them.
    FakeChild *Child(int i) { return i < static_cast<int>(host.children.size()) ? &host.children[i] : nullptr; }

    std::vector<std::string> GraphTitlesTopFirst() {
        std::vector<std::string> out;
        // Text windows are listed by their titles too. Str turns a missing title into "(null)", so
        // an untitled window still keeps its place in the order that is compared.
        for (FakeChild &c : host.children) out.push_back(Str(c.graph ? c.graph->title : c.text->title));
        return out;
    }

    static void SetText(char *&slot, const char *text) { SetNonEmptyStringCopy(slot, text); }

    // A problem that uses every kind of key: names, parameters (one without
    // a name), texts with line breaks and with a literal backslash-n, a code
    // library, a text window and two graph windows, the upper linked to the
    // lower one (a link forward in the file), and one element of each kind.
    void MakeRichProblem(int kind) {
        NewProblem(kind, 3);
        const char *names[] = {"x", "y", "z", "x0", "y0", "z0", "s0", "s1"};
        // The eight individual names follow the fixed columns of gColumnTable, starting at
        // kFixedColumnCount.
        for (int i = 0; i < 8; ++i) SetText(gColumnTable[kFixedColumnCount + i].name, names[i]);
        SetText(gColumnTable[kColumnTime].name, "time");
        gParameterCount = 3;
        AllocArray(gParameters, 3);
        SetText(gParameters[0].name, "sigma");
        gParameters[0].value = 10;
        gParameters[1].value = 2.5;  // no name
        SetText(gParameters[2].name, "beta");
        gParameters[2].value = 8.0 / 3;
        SetText(gEquationTexts[0], "sigma*(y-x)");
        SetText(gEquationTexts[1], "x\\n");  // x DIV n
        // A real CR LF and an escaped backslash before n in one equation: the writer must escape
        // both, and the reader must tell them apart.
        SetText(gEquationTexts[2], "a\r\nb\\\\n c");
        SetText(gInitialFunctionTexts[0], "sin(t)");
        SetText(gBoundaryTexts[2], "x[1]-1");
        for (int i = 0; i < 5; ++i) gInitialValues[i] = i + 0.25;
        gInitialTime = -1.5;
        SetText(gDiscontinuities, "t>1");
        SetText(gStatusFormat, "t = %g\\n");
        // A quote, a line break and a backslash-n in the initialization text, which is written as
        // an escaped single value.
        SetText(gMathematicaInit, "Needs[\"A\"]\r\nf[x_] := x\\n");
        // The notes hold a line that starts with ";" and a last line without an end. The round
        // trip must keep both as text and not treat the first as a comment.
        SetText(gProjectNotes, "Notes\r\n; not a comment\r\nlast line without end");
        gMapPower = 4;
        gScanBegin = 1;
        gScanEnd = 2;
        gInterpolate = 2;
        gRunPriority = 5;
        gPreferredProcessor = 2;
        host.libraries = {"Other", "MyLib"};
        host.libraryParams = {{}, {{"alpha", 0.5}, {"beta", 2}}};
        // The index is 1-based: 2 picks MyLib, the host's second library. The first build writes
        // it as "Integration code = MyLib" followed by its parameters alpha and beta.
        gCodeLibraryIndex = 2;

        const WindowRect rect{100, 80, 500, 400};
        // Added in this order, the upper graph ends on top, then the lower graph, then the text
        // window. After the round trip the lower window still has left 100 and show state 1.
        WindowId text = host.Add(kChildText, &rect);
        WindowId lower = host.Add(kChildGraph, &rect, 1);
        WindowId upper = host.Add(kChildGraph);
        TextWindowState *t = host.Find(text)->text;
        SetText(t->title, "Table\r\nTwo");
        t->count = 2;
        AllocArray(t->expressions, 2);
        AllocArray(t->codes, 2);
        AllocArray(t->formats, 2);
        SetText(t->expressions[0], "x");
        SetText(t->expressions[1], "y\\n");
        SetText(t->formats[0], "%g\\t");
        SetText(t->formats[1], "%g\r\n");
        t->viewPoint.phi = 12.5;
        GraphWindowState *a = host.Find(upper)->graph;
        GraphWindowState *b = host.Find(lower)->graph;
        SetText(a->title, "Graph A");
        SetText(b->title, "Graph B");
        // The upper window links to the lower one, which is written after it. The reader must
        // resolve the link once both exist: the test expects the new lower id and a null
        // linkTitle.
        a->linkedWindow = lower;
        a->drawingColor = 0xFF00FF;
        a->viewPoint.distance = 7;
        b->xMin = -20;
        // AddGraphicsElement adds to gCurrentGraph, so the lower graph is made current for the
        // loop and cleared after it.
        gCurrentGraph = b;
        // One element of each kind, in kind order. The read-back loop relies on this order when it
        // compares e->kind with its index k.
        for (int k = 0; k < kElementKindCount; ++k) {
            gNewElementKind = k;
            GraphicsElement *e = AddGraphicsElement(0);
            ASSERT_NE(e, nullptr);
            e->x = k + 0.5;
            e->color = 0x123456 + k;
            e->line = -2;
            // The Text element gets escape codes as written. Every other kind gets a real line
            // break, which the writer must escape and the reader must restore.
            SetText(e->text1, k == kElementText ? "\\b{Text}\\n" : "t1\r\nnext");
            SetText(e->text2, "u\\n");
            SetText(e->text3, "z3");
        }
        gCurrentGraph = nullptr;
    }
};

// Returns the 1-based number of the line equal to line. The match needs a CR LF on both sides, so
// a longer line that only starts the same does not count. n starts at 2 because the found line
// follows the CR LF at at, and each LF before it adds one. In "A\r\nB\r\n", B is found at 1 and
// gives 2. A line at the very start is not found and gives -1.
int LineOf(const std::string &text, const std::string &line) {
    size_t at = text.find("\r\n" + line + "\r\n");
    if (at == std::string::npos) return -1;
    int n = 2;
    for (size_t i = 0; i < at; ++i) n += text[i] == '\n';
    return n;
}

bool HasLine(const std::string &text, const std::string &start) {
    // A prefix match at the start of the text or of any line, so one check can span several whole
    // lines of a section.
    return text.compare(0, start.size(), start) == 0 || text.find("\n" + start) != std::string::npos;
}

TEST_F(ProblemFileTest, RichProblemsBuildParseBuildIdentically) {
    // The same rich problem is built as both kinds, so the type filters below can be compared
    // between them.
    for (int kind : {kOdeSystem, kMap}) {
        SCOPED_TRACE(kind);
        MakeRichProblem(kind);
        std::vector<std::string> stacking = GraphTitlesTopFirst();
        // A title's line break reads back as its escape.
        for (std::string &title : stacking)
            for (size_t at; (at = title.find("\r\n")) != std::string::npos;) title.replace(at, 2, "\\n");
        const std::string first = Build();
        // A load into another kind and dimension shows that the file itself sets them.
        NewProblem(kSingleOde, 2);
        // On failure the first box's text is printed, which names the error line.
        ASSERT_EQ(Parse(first), kParseLoaded) << (gRecorder.boxes.empty() ? "" : gRecorder.boxes[0].text);
        EXPECT_TRUE(gRecorder.boxes.empty());
        EXPECT_EQ(GraphTitlesTopFirst(), stacking);  // the file's first window is on top
        // The second build must equal the first byte for byte, so anything the reader dropped or
        // changed shows here.
        EXPECT_EQ(Build(), first);

        // Texts come back byte for byte.
        EXPECT_STREQ(gEquationTexts[1], "x\\n");
        EXPECT_STREQ(gEquationTexts[2], "a\r\nb\\\\n c");
        EXPECT_STREQ(gMathematicaInit, "Needs[\"A\"]\r\nf[x_] := x\\n");
        EXPECT_STREQ(gProjectNotes, "Notes\r\n; not a comment\r\nlast line without end");
        EXPECT_STREQ(gStatusFormat, "t = %g\\n");
        // The unnamed parameter comes back with the name par1, from its index, and the rebuilt
        // text still equals the first.
        EXPECT_STREQ(gParameters[1].name, "par1");
        FakeChild *upper = Child(0), *lower = Child(1), *text = Child(2);
        ASSERT_TRUE(upper && lower && text);
        EXPECT_EQ(upper->graph->linkedWindow, lower->id);
        EXPECT_EQ(upper->graph->linkTitle, nullptr);
        EXPECT_EQ(upper->caption, "Graph A");
        EXPECT_DOUBLE_EQ(upper->graph->viewPoint.distance, 7);
        EXPECT_EQ(lower->rect.left, 100);
        EXPECT_EQ(lower->showState, 1);
        // Strings are kept as read: a line break typed into one comes back
        // as its escape, which the places that use the text decode.
        EXPECT_STREQ(text->text->title, "Table\\nTwo");
        EXPECT_STREQ(text->text->formats[0], "%g\\t");
        EXPECT_STREQ(text->text->formats[1], "%g\\n");
        EXPECT_STREQ(text->text->expressions[1], "y\\n");
        EXPECT_DOUBLE_EQ(text->text->viewPoint.phi, 12.5);
        ASSERT_EQ(lower->graph->elementCount, kElementKindCount);
        int k = 0;
        for (GraphicsElement *e = lower->graph->elements; e; e = e->next, ++k) {
            EXPECT_EQ(e->kind, k);
            EXPECT_EQ(e->line, -2);
            // Only text1 of the Text kind and the kinds after it is checked here. The build
            // identity above covers every other field.
            if (k >= kElementText) {
                EXPECT_STREQ(e->text1, k == kElementText ? "\\b{Text}\\n" : "t1\r\nnext");
            }
        }

        // Type filters: a map has no method and no ODE-only keys.
        const bool map = kind == kMap;
        EXPECT_EQ(HasLine(first, "[Method]"), !map);
        EXPECT_EQ(HasLine(first, "Integration code          = MyLib\r\nalpha = 0.5\r\nbeta = 2"), !map);
        EXPECT_EQ(HasLine(first, "Delay"), !map);
        EXPECT_EQ(HasLine(first, "Direction field color"), !map);
        EXPECT_EQ(HasLine(first, "Power"), map);
        EXPECT_EQ(HasLine(first, "Average"), map);
        // Version, alignment, radio groups, aliases never written.
        EXPECT_EQ(first.compare(0, 15, "Version = 200\r\n"), 0);
        // The Identifier line is followed by a lone ";" comment line and then the [Type] header.
        EXPECT_TRUE(HasLine(first, "Identifier      = me\r\n;\r\n[Type]\r\n"));
        EXPECT_TRUE(HasLine(first, "Highest                   = Yes\r\n"));
        EXPECT_TRUE(HasLine(first, "Normal                    = No\r\n"));
        for (const char *alias : {"Backwards", "Ask bitmap", "Miny", "Color ="}) EXPECT_FALSE(HasLine(first, alias)) << alias;
        // find and rfind give the same position only when the key occurs once, so it is not
        // written in two sections.
        EXPECT_EQ(first.find("Poincare/Bifurcation time"), first.rfind("Poincare/Bifurcation time"));
    }
}

TEST_F(ProblemFileTest, HandlesReplacePlacementsAndNameTheWindowsAgain) {
    MakeRichProblem(kOdeSystem);
    // With handles, each header carries the window id in hex in place of the placement fractions.
    const std::string withHandles = Build(1);
    char header[64];
    std::snprintf(header, sizeof header, "[Graphics window]     = %X\r\n", Child(0)->id);
    EXPECT_TRUE(HasLine(withHandles, header));
    // The All settings editor reads them back into the same windows.
    const WindowId top = Child(0)->id;
    // Read back, the handles name the existing windows. The three windows stay, and the top one
    // keeps its id, so no new windows are made.
    ASSERT_EQ(Parse(withHandles), kParseLoaded);
    EXPECT_EQ(host.children.size(), 3u);
    EXPECT_EQ(Child(0)->id, top);
}

TEST_F(ProblemFileTest, ZeroClientAreaWritesNoPlacementAndReadsAsDefault) {
    host.Add(kChildGraph);
    // A client area of zero size gives no fractions, so the header is written with an empty value.
    host.client = WindowRect{0, 0, 0, 0};
    const std::string text = Build();
    EXPECT_TRUE(HasLine(text, "[Graphics window]     = \r\n"));
    NewProblem(kSingleOde, 2);
    // Read into a 1000 by 800 client, the empty placement gives the double's default width of 400.
    host.client = WindowRect{0, 0, 1000, 800};
    ASSERT_EQ(Parse(text), kParseLoaded);
    ASSERT_EQ(host.children.size(), 1u);
    EXPECT_EQ(Child(0)->rect.width, 400);  // the double's default placement
}

// Fractions that give no window position (not numbers, or far beyond any
// screen) are not a placement: the window opens at the default one.
TEST_F(ProblemFileTest, PlacementsNoScreenCanTakeReadAsTheDefault) {
    // Each value holds a NaN, an infinity or a number no screen can take, so each window opens at
    // the default left 20 and width 400 with show state 0. This holds even for the last value,
    // which carries a fifth field.
    for (const char *value : {"nan,0.1,0.5,0.5", "0.1,inf,0.5,0.5", "0.1,0.1,1e300,0.5", "0,0,0.5,-1e12,1"}) {
        SCOPED_TRACE(value);
        NewProblem(kSingleOde, 2);
        ASSERT_EQ(Parse(std::string("Version = 200\r\n[Graphics window] = ") + value + "\r\n"), kParseLoaded);
        ASSERT_EQ(host.children.size(), 1u);
        EXPECT_EQ(Child(0)->rect.left, 20);  // the double's default placement
        EXPECT_EQ(Child(0)->rect.width, 400);
        EXPECT_EQ(Child(0)->showState, 0);
    }
    NewProblem(kSingleOde, 2);
    // A valid placement is used. The top of 200 comes from the fraction 0.25, and the fifth field,
    // -1, is kept as the show state.
    ASSERT_EQ(Parse("Version = 200\r\n[Graphics window] = 0.1,0.25,0.5,0.5,-1\r\n"), kParseLoaded);
    EXPECT_EQ(Child(0)->rect.top, 200);
    EXPECT_EQ(Child(0)->showState, -1);
}

// As the program runs, with invalid operations, division by zero and
// overflow trapping: fractions that are no numbers, or too large to scale,
// give the default placement without a trap on the way.
TEST_F(ProblemFileTest, PlacementsOfNoNumberReadAsTheDefaultUnderTheOptionsControlWord) {
    const unsigned short saved = static_cast<unsigned short>(ReadFpuControlWord());
    // Clearing bits 0, 2 and 3 of the x87 control word unmasks the invalid-operation, zero-divide
    // and overflow exceptions, so any of them trap during the parse.
    const unsigned short trapping = saved & ~0x0Du;
    for (const char *value : {"nan,nan,nan,nan,0", "0.1,-nan,0.5,0.5", "inf,0,0.5,0.5", "0,0,1e308,0.5", "0,1e999,0.5,0.5"}) {
        SCOPED_TRACE(value);
        NewProblem(kSingleOde, 2);
        // fnclex clears pending exception flags before the new word is loaded, so a flag raised
        // earlier cannot trap at once. The saved word is loaded back right after the parse, before
        // any gtest check runs.
        __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(trapping));
        const int parsed = Parse(std::string("Version = 200\r\n[Graphics window] = ") + value + "\r\n");
        __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(saved));
        EXPECT_EQ(parsed, kParseLoaded);
        ASSERT_EQ(host.children.size(), 1u);
        EXPECT_EQ(Child(0)->rect.left, 20);  // the double's default placement
        EXPECT_EQ(Child(0)->rect.width, 400);
    }
}

// Values that windows, elements and the graph cursor use between runs must
// be finite: a NaN or an infinity there is a line error, as no number is.
TEST_F(ProblemFileTest, NonFiniteWindowAndInitialValuesAreLineErrorsAtTheirLine) {
    struct Case {
        const char *lines;
        unsigned errorLine;
    };
    const Case cases[] = {
        {"[Graphics window]\r\nMin. X = nan\r\n", 3},
        {"[Graphics window]\r\nMin. X = 0\r\nMax. X = inf\r\n", 4},
        {"[Graphics window]\r\nMax. Y = 1e999\r\n", 3},
        {"[Graphics window]\r\nStep in X axis = -inf\r\n", 3},
        {"[Graphics window]\r\nTheta = nan\r\n", 3},
        {"[Text window]\r\nDistance = inf\r\n", 3},
        {"[Initial values]\r\nIndependent variable = nan\r\n", 3},
        {"[Initial values]\r\nDependent variable(s):\r\n1\r\nnan\r\n", 5},
        {"[Initial values]\r\nDependent variable(s):\r\n1\r\n2\r\n3\r\n-inf\r\n", 7},
        {"[Graphics window]\r\nGraphics element = Segment\r\nx = nan\r\n", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        NewProblem(kSingleOde, 2);
        gRecorder.Reset();
        gRecorder.answers = {kIdNo};
        // Answering No to the correction question gives kParseDeclined, with the error line stored
        // and exactly one box shown.
        EXPECT_EQ(Parse(std::string("Version = 200\r\n") + c.lines), kParseDeclined);
        EXPECT_EQ(gProblemErrorLine, c.errorLine);
        EXPECT_EQ(gRecorder.boxes.size(), 1u);
    }
}

// A window that was not moved or sized is written with the fractions it was
// read with, however its pixels rounded (421 / 674 is 0.624629); one that
// was moved gets its new place.
TEST_F(ProblemFileTest, AnUnchangedWindowKeepsTheFractionsItWasReadWith) {
    NewProblem(kOdeSystem, 3);
    // With a client height of 674, the fraction 0.625 is 421.25 pixels, and the height is 421.
    // 421/674 is 0.624629, yet the writer must still write 0.625 for a window that did not change.
    host.client = WindowRect{0, 0, 1013, 674};
    ASSERT_EQ(Parse("Version = 200\r\n[Graphics window] = 0,0,0.6,0.625,0\r\nTitle = G\r\n"
                    "[Text window] = 0.6,0.1,0.4,0.625,0\r\nTitle = T\r\n"),
              kParseLoaded);
    ASSERT_EQ(host.children.size(), 2u);
    EXPECT_EQ(Child(0)->rect.height, 421);
    std::string text = Build();
    EXPECT_TRUE(HasLine(text, "[Graphics window]     = 0,0,0.6,0.625,0\r\n")) << text;
    EXPECT_TRUE(HasLine(text, "[Text window]  = 0.6,0.1,0.4,0.625,0\r\n")) << text;
    // Read again, the same text comes back.
    NewProblem(kOdeSystem, 3);
    ASSERT_EQ(Parse(text), kParseLoaded);
    EXPECT_EQ(Build(), text);

    // The graph is picked by its kind, since the order of the two children is not relied on here.
    FakeChild *graph = host.Find(host.children[0].kind == kChildGraph ? host.children[0].id : host.children[1].id);
    // One pixel taller, the graph gets fractions from its pixels: the width 608/1013 is 0.600197
    // and the height 422/674 is 0.626113.
    graph->rect.height += 1;
    text = Build();
    EXPECT_TRUE(HasLine(text, "[Graphics window]     = 0,0,0.600197,0.626113,0\r\n")) << text;
    // In a client of another size the old fractions no longer give the window.
    host.client = WindowRect{0, 0, 1013, 675};
    // The height is back at 421, but the client is now 675 high, so 0.625 would no longer give 421
    // pixels, and the kept fractions are not reused.
    graph->rect.height -= 1;
    text = Build();
    EXPECT_FALSE(HasLine(text, "[Graphics window]     = 0,0,0.6,0.625,0\r\n")) << "the client changed";
}

TEST_F(ProblemFileTest, SwappedKeysGiveTheLineErrorAtTheLineNoTableTakes) {
    // Works on a fresh default build, whose First value and Last value lines are then swapped.
    const std::string whole = Build();
    std::string text = whole;
    const size_t a = text.find("First value"), b = text.find("Last value");
    const size_t aEnd = text.find("\r\n", a) + 2, bEnd = text.find("\r\n", b) + 2;
    const std::string firstLine = text.substr(a, aEnd - a), lastLine = text.substr(b, bEnd - b);
    text = text.substr(0, a) + lastLine + firstLine + text.substr(bEnd);
    // The error is expected at the First value line, which now stands after Last value, where no
    // table of the section takes it.
    const int line = LineOf(text, firstLine.substr(0, firstLine.size() - 2));
    for (int answer : {kIdYes, kIdNo}) {
        gRecorder.Reset();
        gRecorder.answers = {answer};
        gLastValue = 10;
        // Yes to the correction question gives kParseCorrect and No gives kParseDeclined. In both
        // cases the box names the same line, and the text stays in the buffer.
        EXPECT_EQ(Parse(text), answer == kIdYes ? kParseCorrect : kParseDeclined);
        ASSERT_EQ(gRecorder.boxes.size(), 1u);
        EXPECT_EQ(gRecorder.boxes[0].text, "Error in problem line #" + std::to_string(line) +
                                               "\nDo you want to correct it?");
        EXPECT_EQ(gProblemErrorLine, static_cast<unsigned>(line));
        EXPECT_NE(gProblemTextBuffer, nullptr);  // kept for the editor
        EXPECT_EQ(gProblemReadInPart, 1);        // a plain Save must ask
    }
    // A text read whole makes the problem whole again.
    gRecorder.Reset();
    // Parsing a complete text clears gProblemReadInPart again.
    EXPECT_EQ(Parse(whole), kParseLoaded);
    EXPECT_EQ(gProblemReadInPart, 0);
}

TEST_F(ProblemFileTest, NewerFileAsksAndNoLeavesTheProblemUntouched) {
    MakeRichProblem(kOdeSystem);
    const std::string before = Build();
    const std::string newer = "Version = 250\r\n[Type]\r\nMap = Yes\r\nDimension/Order = 1\r\n";
    gRecorder.answers = {kIdNo};
    // No to the newer-version question gives kParseRefused. The problem then builds the same text
    // as before, the three windows remain, and the host's begin and end calls are balanced.
    EXPECT_EQ(Parse(newer), kParseRefused);
    ASSERT_EQ(gRecorder.boxes.size(), 1u);
    EXPECT_EQ(gRecorder.boxes[0].text,
              "To read correctly this problem file,\nversion 2.50 or newer is required.\nContinue anyway?");
    EXPECT_EQ(Build(), before);
    EXPECT_EQ(host.children.size(), 3u);
    EXPECT_EQ(host.begins, host.ends);
    EXPECT_EQ(host.mouseModeResets, 0);  // the graph windows keep their mouse mode

    gRecorder.Reset();
    gRecorder.answers = {kIdYes};
    EXPECT_EQ(Parse(newer), kParseLoaded);
    EXPECT_EQ(host.mouseModeResets, 1);  // a problem read starts in the first mode
    EXPECT_EQ(gProblemKind, kMap);
    // Yes lets the newer text replace the problem: a map of dimension 1.
    EXPECT_EQ(gDimension, 1u);
}

TEST_F(ProblemFileTest, OldFilesReadTheirAliasesAndAskForANewName) {
    const std::string old =
        "Version = 60\r\nIdentifier = me\r\n[Type]\r\nSystem of ODEs = 1\r\nDimension/Order = 2\r\n"
        "[Range]\r\nBackwards = Yes\r\n[Graphics window]\r\nMiny = -3\r\nColor = 4\r\nAsk bitmap = Yes\r\n";
    // Under version 60, Backwards reads as Backward and Ask bitmap as bitmap mode 3. Miny and
    // Color belong to older versions, so they are read without effect, and yMin and the pen keep
    // -1 and 1.
    ASSERT_EQ(Parse(old), kParseLoaded);
    EXPECT_EQ(gBackward, 1);
    ASSERT_EQ(host.children.size(), 1u);
    EXPECT_EQ(Child(0)->graph->bitmapMode, 3);
    EXPECT_EQ(Child(0)->graph->yMin, -1);  // "Miny" is of version 0 only
    EXPECT_EQ(Child(0)->graph->plotter.pen, 1);  // "Color" of versions up to 56
    // A file this old sets gAskForProblemName, so the user is asked for a new name.
    EXPECT_EQ(gAskForProblemName, 1);
    NewProblem(kSingleOde, 2);
    ASSERT_EQ(Parse("[Graphics window]\r\nMiny = -3\r\nColor = 4\r\n"), kParseLoaded);  // version 0
    EXPECT_EQ(Child(0)->graph->yMin, -3);
    EXPECT_EQ(Child(0)->graph->plotter.pen, 4);
    const std::string current = Build();
    // The current writer uses none of the old aliases.
    for (const char *alias : {"Backwards", "Ask bitmap", "Miny", "Color ="}) EXPECT_FALSE(HasLine(current, alias));

    // Version 70 does not ask; an alias of older versions is consumed
    // without effect.
    NewProblem(kSingleOde, 2);
    gAskForProblemName = 0;
    ASSERT_EQ(Parse("Version = 70\r\n[Range]\r\nBackward = No\r\nBackwards = Yes\r\n"), kParseLoaded);
    // Backward is read first and sets 0. The later Backwards alias is not taken by a version-70
    // file, so the value stays 0.
    EXPECT_EQ(gBackward, 0);
    EXPECT_EQ(gAskForProblemName, 0);
}

TEST_F(ProblemFileTest, MachineKeysApplyOnlyInThisUsersFiles) {
    for (const char *id : {"someone", "me"}) {
        SCOPED_TRACE(id);
        NewProblem(kSingleOde, 2);
        // Every key of this text is a machine key: lengths, Idle and Processor, the graph's
        // capture, plotter and device, and the text window's capture and output file.
        const std::string text = std::string("Version = 200\r\nIdentifier = ") + id +
                                 "\r\n[Type]\r\nStack length = 5000\r\nP-code length = 777\r\n"
                                 "[Range]\r\nIdle = Yes\r\nProcessor = 2\r\n"
                                 "[Graphics window]\r\nCapture = 7\r\nPlotter = Yes\r\nDevice = LPT1\r\n"
                                 "[Text window]\r\nCapture = Yes\r\nOutput file = out.txt\r\n";
        ASSERT_EQ(Parse(text), kParseLoaded);
        const bool mine = std::strcmp(id, "me") == 0;
        // Only when the Identifier equals gIdentifier do the keys apply. For another user's file
        // the values stay at their defaults: 1000 and 10000, priority 3, processor 0, capture
        // gOutputMetafile, and no plotter, device or output file.
        EXPECT_EQ(gStackLength, mine ? 5000u : 1000u);
        EXPECT_EQ(gPcodeLength, mine ? 777u : 10000u);
        // Idle = Yes gives priority 0 in this user's file.
        EXPECT_EQ(gRunPriority, mine ? 0 : 3);
        EXPECT_EQ(gPreferredProcessor, mine ? 2 : 0);
        FakeChild *graph = Child(0), *text_ = Child(1);
        ASSERT_TRUE(text_ && graph);
        EXPECT_EQ(graph->graph->capture, mine ? 7 : gOutputMetafile);
        EXPECT_EQ(graph->graph->plotterOutput, mine ? 1 : 0);
        EXPECT_EQ(Str(graph->graph->plotter.device), mine ? "LPT1" : "(null)");
        EXPECT_EQ(text_->text->capture, mine ? 1 : 0);
        EXPECT_EQ(Str(text_->text->outputFile), mine ? "out.txt" : "(null)");
    }
}

TEST_F(ProblemFileTest, KeysOfTheOtherProblemTypeAreConsumedSilently) {
    const std::string text =
        "Version = 200\r\n[Type]\r\nSystem of ODEs = Yes\r\n[Equations]\r\nPower = 9\r\n[Range]\r\n"
        "Bifurcation diagram = Yes\r\nBegin = 3\r\n[Graphics window]\r\nDirect = 5\r\nHistogram = 2\r\n";
    // A system of ODEs takes no map Power, bifurcation, Begin, Direct or Histogram keys. They are
    // read without a box, and the defaults stay, such as gMapPower 1.
    ASSERT_EQ(Parse(text), kParseLoaded);
    EXPECT_TRUE(gRecorder.boxes.empty());
    EXPECT_EQ(gMapPower, 1u);
    EXPECT_EQ(gBifurcationDiagram, 0);
    EXPECT_EQ(gScanBegin, 0);
    EXPECT_EQ(Child(0)->graph->directPower, 0u);

    NewProblem(kSingleOde, 2);
    ASSERT_EQ(Parse("Version = 200\r\n[Type]\r\nMap = Yes\r\n[Equations]\r\nDelay = 2\r\n[Range]\r\n"
                    "Backward = Yes\r\n[Method]\r\nTolerance = 5\r\n"),
              kParseLoaded);
    EXPECT_EQ(gDelay, 0);
    // A map takes no Delay, Backward or Tolerance keys. The default tolerance of 1e-05 stays.
    EXPECT_EQ(gTolerance, 1e-05);
}

TEST_F(ProblemFileTest, ValueForms) {
    const std::string text =
        "Version=200\r\n[Type]\r\nSingle ODE = 1\r\nDimension/Order = 0\r\n[Range]\r\nInterpolate = 2\r\n"
        "Pause = 010\r\nAuto start = yes\r\n[Graphics window]\r\nTitle=\r\nContinuous line = n\r\n"
        "Background color = 0xFF\r\n";
    // Accepted forms: no spaces around "=", 1 for Yes, and dimension 0 read as 1. A leading 0
    // marks octal (010 is 8), "yes" and "n" count as Yes and No, an empty title gives null, and
    // 0xFF is hex.
    ASSERT_EQ(Parse(text), kParseLoaded);
    EXPECT_EQ(gDimension, 1u);
    EXPECT_EQ(gInterpolate, 2);
    EXPECT_EQ(gPauseSetting, 8);
    EXPECT_EQ(gAutoStart, 1);
    EXPECT_EQ(Child(0)->graph->title, nullptr);
    EXPECT_EQ(Child(0)->graph->backgroundColor, 0xFF);
    EXPECT_EQ(Child(0)->graph->continuousLine, 0);
    const std::string built = Build();
    // Interpolate read as 2 is written back as Yes, and the color is written as hex without a
    // prefix.
    EXPECT_TRUE(HasLine(built, "Interpolate               = Yes\r\n"));
    EXPECT_TRUE(HasLine(built, "Background color      = FF\r\n"));

    for (const char *bad : {"[Range]\r\nInterpolate = maybe", "[Range]\r\nPause = x", "[Range]\r\nFirst value = ?",
                            "[Type]\r\nMap = perhaps", "[Range]\r\nStep =", "[Graphics window]\r\nGrid color = red"}) {
        SCOPED_TRACE(bad);
        NewProblem(kSingleOde, 2);
        gRecorder.Reset();
        gRecorder.answers = {kIdNo};
        EXPECT_EQ(Parse(std::string("Version = 200\r\n") + bad + "\r\n"), kParseDeclined);
        EXPECT_EQ(gProblemErrorLine, 3u);
    }
}

TEST_F(ProblemFileTest, ImpossibleCountsAreLineErrorsAtTheirLine) {
    struct Case {
        const char *lines;
        unsigned errorLine;
    };
    // Each count is out of its range, and the error is at its own line: a dimension over 10000,
    // zero or huge lengths, a P-code length of 3, negative or huge list counts, an axis selection
    // outside the dimension, a list that ends early, and a Parameters count longer than the lines
    // that follow, which fails at the last line read.
    const Case cases[] = {
        {"[Type]\r\nDimension/Order = 10001\r\n", 3},
        {"[Type]\r\nDimension/Order = 4294967295\r\n", 3},
        {"Identifier = me\r\n[Type]\r\nStack length = 0\r\n", 4},
        {"Identifier = me\r\n[Type]\r\nStack length = 4294967295\r\n", 4},
        {"Identifier = me\r\n[Type]\r\nP-code length = 3\r\n", 4},
        {"[Parameters]\r\nParameters = -1\r\n", 3},
        {"[Parameters]\r\nParameters = 2000000000\r\n", 3},
        {"[Text window]\r\nExpressions = 1000000000\r\n", 3},
        {"[Text window]\r\nExpressions = -2\r\n", 3},
        {"[Graphics window]\r\nSelect in X axis = 3\r\n", 3},
        {"[Graphics window]\r\nSelect in Y axis = -1\r\n", 3},
        {"[Initial values]\r\nDependent variable(s):\r\n1\r\n2\r\n3\r\nnot a number\r\n", 7},
        {"[Parameters]\r\nParameters = 3\r\na = 1\r\n", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        NewProblem(kSingleOde, 2);
        gRecorder.Reset();
        gRecorder.answers = {kIdNo};
        EXPECT_EQ(Parse(std::string("Version = 200\r\n") + c.lines), kParseDeclined);
        EXPECT_EQ(gProblemErrorLine, c.errorLine);
        EXPECT_EQ(gRecorder.boxes.size(), 1u);
        // Even a refused dimension never stays above 10000 in gDimension.
        EXPECT_LE(gDimension, 10000u);
        EXPECT_EQ(host.children.size(), 0u);  // the window being read is destroyed
    }
    // Within the limits all is well.
    NewProblem(kSingleOde, 2);
    // With dimension 2, Select in X axis = 2 is accepted, where 3 was a line error.
    ASSERT_EQ(Parse("Version = 200\r\n[Type]\r\nDimension/Order = 2\r\n[Graphics window]\r\n"
                    "Select in X axis = 2\r\n"),
              kParseLoaded);
    EXPECT_EQ(Child(0)->graph->selectX, 2);
}

TEST_F(ProblemFileTest, LineRules) {
    const std::string head = "Version = 200\r\n[Graphics window]\r\nTitle = ";
    // The longest line reads whole; one character more is a line error,
    // never a cut title.
    std::string longest(kProblemLineSize - 8, 'a');
    // "Title = " has 8 characters, so kProblemLineSize - 8 title characters make the longest line
    // the reader takes.
    ASSERT_EQ(Parse(head + longest + "\r\n"), kParseLoaded);
    EXPECT_EQ(std::strlen(Child(0)->graph->title), longest.size());
    NewProblem(kSingleOde, 2);
    gRecorder.answers = {kIdNo};
    EXPECT_EQ(Parse(head + longest + "b\r\n"), kParseDeclined);
    EXPECT_EQ(gProblemErrorLine, 3u);

    // No final line end.
    NewProblem(kSingleOde, 2);
    gRecorder.Reset();
    gRecorder.answers = {kIdNo};
    // The last line has no line end, so it is a line error at its own number, 3.
    EXPECT_EQ(Parse("Version = 200\r\n[Range]\r\nPause = 3"), kParseDeclined);
    EXPECT_EQ(gProblemErrorLine, 3u);

    // LF-only lines, comments counted in line numbers, tabs kept.
    NewProblem(kSingleOde, 2);
    gRecorder.Reset();
    // LF-only line ends are accepted, and the tab inside the title is kept.
    ASSERT_EQ(Parse("Version = 200\n; a comment\n[Graphics window]\nTitle = a\tb\n"), kParseLoaded);
    EXPECT_STREQ(Child(0)->graph->title, "a\tb");
    NewProblem(kSingleOde, 2);
    gRecorder.answers = {kIdNo};
    EXPECT_EQ(Parse("Version = 200\n; a comment\n[Range]\nPause = \x01\n"), kParseDeclined);
    EXPECT_EQ(gProblemErrorLine, 4u);

    // An empty text reads as nothing at all.
    NewProblem(kSingleOde, 2);
    // An empty text gives kParseLoaded and sets nothing.
    EXPECT_EQ(Parse(""), kParseLoaded);
}

TEST_F(ProblemFileTest, NamesTheFileLeavesUnsetKeepTheirDefaults) {
    NewProblem(kOdeSystem, 2);
    // Only the independent variable is named, plus one individual name followed by an empty line.
    // The empty Dependent variable(s) value keeps the vector name x, the initial time keeps t0,
    // and the second individual name stays null.
    ASSERT_EQ(Parse("Version = 200\r\n[Type]\r\nSystem of ODEs = Yes\r\nDimension/Order = 2\r\n[Variables]\r\n"
                    "Independent variable = tau\r\nDependent variable(s) =\r\nIndividual names:\r\nu\r\n\r\n"),
              kParseLoaded);
    EXPECT_STREQ(gColumnTable[kColumnTime].name, "tau");
    EXPECT_STREQ(gColumnTable[kColumnVariables].name, "x");
    EXPECT_STREQ(gColumnTable[kColumnInitialTime].name, "t0");
    EXPECT_STREQ(gColumnTable[kFixedColumnCount].name, "u");
    EXPECT_EQ(gColumnTable[kFixedColumnCount + 1].name, nullptr);
}

TEST_F(ProblemFileTest, EmptyTextLinesReadAsNoText) {
    NewProblem(kOdeSystem, 2);
    // The empty line in Definitions gives a null first equation, and the next line is the second
    // equation.
    ASSERT_EQ(Parse("Version = 200\r\n[Type]\r\nSystem of ODEs = Yes\r\n[Equations]\r\nDefinitions:\r\n"
                    "\r\nx[1]\r\n"),
              kParseLoaded);
    EXPECT_EQ(gEquationTexts[0], nullptr);
    EXPECT_STREQ(gEquationTexts[1], "x[1]");
}

// Comment lines may stand anywhere, also between the lines of a list: the
// equations, initial values, initial functions and text-window expressions.
// Format lines are texts of their own, where a leading ";" is kept.
TEST_F(ProblemFileTest, CommentLinesInsideListsAreSkipped) {
    NewProblem(kOdeSystem, 2);
    ASSERT_EQ(Parse("Version = 200\r\n[Type]\r\nSystem of ODEs = Yes\r\nDimension/Order = 2\r\n"
                    "[Equations]\r\nDefinitions:\r\n; the first equation\r\nx[1]\r\n;\r\n-x[0]\r\n"
                    "[Initial values]\r\nDependent variable(s):\r\n; four lines\r\n1\r\n2\r\n;\r\n3\r\n4\r\n"
                    "Initial functions:\r\n;\r\nsin(t)\r\ncos(t)\r\n"
                    "[Text window]\r\nExpressions = 2\r\n; columns\r\nt\r\nx\r\nFormat strings:\r\n;%g\r\n%g\r\n"),
              kParseLoaded)
        << (gRecorder.boxes.empty() ? "" : gRecorder.boxes[0].text);
    EXPECT_STREQ(gEquationTexts[0], "x[1]");
    EXPECT_STREQ(gEquationTexts[1], "-x[0]");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gInitialValues[i], i + 1);
    EXPECT_STREQ(gInitialFunctionTexts[0], "sin(t)");
    EXPECT_STREQ(gInitialFunctionTexts[1], "cos(t)");
    TextWindowState *t = Child(0)->text;
    EXPECT_STREQ(t->expressions[0], "t");
    EXPECT_STREQ(t->expressions[1], "x");
    // The format line ";%g" keeps its semicolon as text, while ";" lines in the expression lists
    // are skipped.
    EXPECT_STREQ(t->formats[0], ";%g");

    // An expression that begins with ";" is written so that it is no comment.
    SetText(gEquationTexts[0], ";x");
    SetText(t->expressions[1], ";y");
    const std::string first = Build();
    NewProblem(kOdeSystem, 2);
    ASSERT_EQ(Parse(first), kParseLoaded);
    // The writer puts a space before the leading ";". The space is read back as part of the text,
    // so the second build matches the first, and the format text keeps its ";" with no space.
    EXPECT_STREQ(gEquationTexts[0], " ;x");
    EXPECT_STREQ(gEquationTexts[1], "-x[0]");
    EXPECT_STREQ(Child(0)->text->expressions[1], " ;y");
    EXPECT_STREQ(Child(0)->text->formats[0], ";%g");
    EXPECT_EQ(Build(), first);
}

// A text that would make a line longer than the reader takes is refused at
// saving, with the line's number, rather than written unreadable.
TEST_F(ProblemFileTest, ALineTooLongToReadBackFailsTheBuild) {
    NewProblem(kOdeSystem, 2);
    // 20480 characters in one equation still make a line the reader takes: it builds, parses and
    // comes back whole.
    const std::string fits(20480, 'y');
    SetText(gEquationTexts[0], fits.c_str());
    const std::string text = Build();
    ASSERT_FALSE(text.empty());
    // The string has no NUL, so building a new std::string from c_str() gives the same text.
    ASSERT_EQ(Parse(text.c_str()), kParseLoaded);
    EXPECT_EQ(std::string(gEquationTexts[0]), fits);

    // The notes are read whole, not by lines: a long paragraph is no obstacle.
    const std::string notes = std::string(30000, 'n') + "\r\nlast";
    SetText(gProjectNotes, notes.c_str());
    const std::string withNotes = Build();
    ASSERT_FALSE(withNotes.empty());
    ASSERT_EQ(Parse(withNotes), kParseLoaded);
    EXPECT_EQ(Str(gProjectNotes), notes);

    gRecorder.Reset();
    // One character more gives a line too long to read back. BuildProblemText returns 0, frees the
    // buffer and shows one box that names the line.
    SetText(gEquationTexts[1], (fits + "y").c_str());
    EXPECT_EQ(BuildProblemText(0), 0);
    EXPECT_EQ(gProblemTextBuffer, nullptr);
    ASSERT_EQ(gRecorder.boxes.size(), 1u);
    EXPECT_NE(gRecorder.boxes[0].text.find("Line #"), std::string::npos);
}

TEST_F(ProblemFileTest, EscapingRoundTripsAndOlderFilesReadAsBefore) {
    // The texts cover a plain word, backslash-n, a real line break, escaped backslashes before n,
    // a trailing backslash and mixtures of these.
    const char *texts[] = {"plain", "x\\n", "a\r\nb", "\\\\n", "\\\r\n", "end\\", "\\r\\n", "\\\\\\n\r\n\\"};
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        char escaped[64];
        EscapeProblemText(t, escaped, sizeof escaped);
        // The escaped form holds no CR or LF, so every text fits on one line of the file.
        EXPECT_EQ(std::strpbrk(escaped, "\r\n"), nullptr);
        char *back = nullptr;
        // Unescaping gives back the original text byte for byte.
        SetUnescapedString(back, escaped);
        EXPECT_STREQ(back, t);
        FreeAndNull(back);
    }
    // Older files: "\n" is a line break in texts, and string values are
    // taken as written.
    ASSERT_EQ(Parse("Version = 199\r\n[Mathematica]\r\nInitialization = a\\nb\r\n[Text window]\r\n"
                    "Separator = \\r\\n\r\n"),
              kParseLoaded);
    EXPECT_STREQ(gMathematicaInit, "a\r\nb");
    // Under version 199, \n in the Initialization text becomes a line break, while the Separator
    // is kept as written.
    EXPECT_STREQ(Child(0)->text->separator, "\\r\\n");
    // The default separator is written as it is and reads back the same.
    const std::string built = Build();
    EXPECT_TRUE(HasLine(built, "Separator      = \\r\\n\r\n"));
    NewProblem(kSingleOde, 2);
    ASSERT_EQ(Parse(built), kParseLoaded);
    EXPECT_STREQ(Child(0)->text->separator, "\\r\\n");
}

// The escaped length is counted before the text is written: a buffer of just
// the written text and its terminator takes it, one byte less is refused.
// Every text of up to five characters from backslashes, "n", line-break
// parts and a letter, and a few long runs.
TEST_F(ProblemFileTest, EscapedLengthCountedIsTheLengthWritten) {
    // Long runs of backslashes check the count beyond a few characters. The loop then adds every
    // text of length 1 to 5 over the five characters, 5 + 25 + 125 + 625 + 3125 = 3905 texts.
    std::vector<std::string> texts = {std::string(40, '\\') + "n", std::string(41, '\\') + "\r\n",
                                      "\r\r\n\n\\\r\\\\\n\\n", std::string(30, '\\')};
    const char alphabet[] = {'\\', 'n', '\r', '\n', 'x'};
    std::vector<std::string> shorter = {""};
    for (int length = 1; length <= 5; ++length) {
        std::vector<std::string> longer;
        for (const std::string &s : shorter)
            for (char c : alphabet) longer.push_back(s + c);
        texts.insert(texts.end(), longer.begin(), longer.end());
        shorter.swap(longer);
    }
    for (const std::string &t : texts) {
        SCOPED_TRACE(testing::PrintToString(t));
        char written[256];
        EscapeProblemText(t.c_str(), written, sizeof written);
        const size_t n = std::strlen(written);
        // Escaping never makes a text shorter.
        ASSERT_GE(n, t.size());
        char exact[256];
        // n + 1 is the written length plus its terminator, the smallest buffer that must take the
        // whole text.
        EscapeProblemText(t.c_str(), exact, n + 1);
        EXPECT_STREQ(exact, written);
        char shortBy1[256] = "unchanged";
        // With one byte less, the result is the empty string, not a cut text. The "unchanged" fill
        // shows that the function wrote to the buffer.
        EscapeProblemText(t.c_str(), shortBy1, n);
        EXPECT_STREQ(shortBy1, "");
        char *back = nullptr;
        SetUnescapedString(back, written);
        const std::string asRead = back ? back : "";
        FreeAndNull(back);
        // Lone CR and LF come back as CR LF.
        std::string breaksAsCrLf;
        for (size_t i = 0; i < t.size(); ++i) {
            // A CR LF pair is counted as one break by skipping its CR here, so the pair is not
            // doubled.
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
            breaksAsCrLf += t[i] == '\r' || t[i] == '\n' ? std::string("\r\n") : std::string(1, t[i]);
        }
        EXPECT_EQ(asRead, breaksAsCrLf);
    }
}

// Strings, the text-window lists and a Text element's layout codes are kept
// exactly as read, in a current file too: their escapes are decoded where
// they are used, never twice. The texts the reader decodes keep x\n.
TEST_F(ProblemFileTest, StringsAndTextElementsAreKeptAsRead) {
    NewProblem(kOdeSystem, 1);
    const std::string text =
        "Version = 200\r\n[Type]\r\nSystem of ODEs = Yes\r\nDimension/Order = 1\r\n"
        "[Equations]\r\nDefinitions:\r\nx\\n\r\n[Status line]\r\nNumerical format = t=%g\\tx=%g\r\n"
        "[Text window]\r\nTitle = a\\nb\r\nExpressions = 1\r\nx\\n\r\nFormat strings:\r\n%g\\n\r\n"
        "Separator = \\r\\n\r\n"
        "[Graphics window]\r\nTitle = Phase\\\\n\r\nX axis = \\b{x}\\n\r\n"
        "Graphics element = Text\r\n\\b{Bold}\\n\\\\n\r\n"
        "Graphics element = Special\r\nS\\\\nT\r\n";
    // On failure the box's text is printed, which names the error line.
    ASSERT_EQ(Parse(text), kParseLoaded) << (gRecorder.boxes.empty() ? "" : gRecorder.boxes[0].text);
    EXPECT_STREQ(gEquationTexts[0], "x\r\n");  // an expression text is decoded
    EXPECT_STREQ(gStatusFormat, "t=%g\\tx=%g");
    FakeChild *table = Child(0)->text ? Child(0) : Child(1);
    FakeChild *graph = Child(0)->graph ? Child(0) : Child(1);
    ASSERT_TRUE(table && table->text && graph && graph->graph);
    EXPECT_STREQ(table->text->title, "a\\nb");
    EXPECT_STREQ(table->text->expressions[0], "x\\n");
    EXPECT_STREQ(table->text->formats[0], "%g\\n");
    EXPECT_STREQ(table->text->separator, "\\r\\n");
    EXPECT_STREQ(graph->graph->title, "Phase\\\\n");
    EXPECT_STREQ(graph->graph->axisText[0], "\\b{x}\\n");
    ASSERT_EQ(graph->graph->elementCount, 2);
    EXPECT_STREQ(graph->graph->elements->text1, "\\b{Bold}\\n\\\\n");
    EXPECT_STREQ(graph->graph->elements->next->text1, "S\\nT");  // other element texts are decoded

    // Written back unchanged, and x DIV n still survives a save.
    SetNonEmptyStringCopy(gEquationTexts[0], "x\\n");
    // Set back to x\n, the equation is written with its backslash doubled, and it reads back as
    // x\n.
    const std::string first = Build();
    EXPECT_TRUE(HasLine(first, "x\\\\n\r\n"));
    EXPECT_NE(first.find("Separator      = \\r\\n\r\n"), std::string::npos);
    EXPECT_NE(first.find("\r\n\\b{Bold}\\n\\\\n\r\n"), std::string::npos);
    NewProblem(kOdeSystem, 1);
    ASSERT_EQ(Parse(first), kParseLoaded);
    EXPECT_STREQ(gEquationTexts[0], "x\\n");
    EXPECT_EQ(Build(), first);
}

// One element of each kind, saved and read back, draws the same strokes.
TEST_F(ProblemFileTest, AllThirteenElementKindsDrawTheSameAfterASaveAndALoad) {
    NewProblem(kOdeSystem, 2);
    gParameterCount = 1;
    AllocArray(gParameters, 1);
    SetText(gParameters[0].name, "a");
    gParameters[0].value = 0.5;
    // A three-point data file in the temp directory, named as text1 of one element kind and
    // removed at the end of the test.
    const std::string data = ::testing::TempDir() + "problem_elements.txt";
    FILE *f = std::fopen(data.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("0 0\n0.5 0.5\n-0.5 0.5\n", f);
    std::fclose(f);
    const WindowRect rect{0, 0, 300, 300};
    host.Add(kChildGraph, &rect);
    GraphWindowState *g = host.children[0].graph;
    ASSERT_TRUE(g);
    g->xMin = g->yMin = -1;
    g->xMax = g->yMax = 1;
    gCurrentGraph = g;
    // Text1 and text2 for each kind, by kind index; null leaves a text unset.
    const char *texts[kElementKindCount][2] = {
        {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},
        {"no font", nullptr}, {"a*cos(t)", "s*sin(t)"}, {"t", "t*t"}, {"IN;", nullptr},
        {data.c_str(), nullptr}, {"3 -3 3", "60 -120 60"}, {"x", "y"}, {nullptr, "t0"}, {nullptr, "a"},
    };
    for (int k = 0; k < kElementKindCount; ++k) {
        gNewElementKind = k;
        GraphicsElement *e = AddGraphicsElement(0);
        ASSERT_NE(e, nullptr);
        // Values that 15 digits write exactly: a rounding of the file must
        // not move a pixel.
        e->x = k / 32.0 - 0.25;
        e->size = 0.375;
        e->radius = 0.25;
        // The fractal kind gets begin and end 2 and no steps, and the axes kind gets direction 0.
        // Every other kind gets the same values.
        e->begin = k == kElementFractal ? 2 : 10;
        e->end = k == kElementFractal ? 2 : 300;
        e->direction = k == kElementAxes ? 0 : 20;
        e->steps = k == kElementFractal ? 0 : 24;
        e->line = k % 2 ? -1 : 1;
        SetText(e->text1, texts[k][0]);
        SetText(e->text2, texts[k][1]);
        if (k == kElement3Curve) SetText(e->text3, "1");
    }
    RecordingSurface surface;
    // Installs the element drawing and directs it to the recording surface. The hooks and the
    // surface are cleared at the end, so later tests do not draw into it.
    InstallGraphicsElements();
    gGraphSurface = SurfaceRecord(&surface);
    gDrawDc = 1;
    // Both states are drawn at the same 200 by 200 extent and mapping, so the primitives can
    // differ only where the elements do.
    auto draw = [&](GraphWindowState *state) {
        gCurrentGraph = state;
        SetClientExtent(200, 200);
        UpdateGraphMapping();
        surface.prims.clear();
        DrawAllGraphicsElements();
        return surface.prims;
    };
    const std::vector<DevicePrimitive> before = draw(g);
    // More than 100 primitives shows that the elements really drew something before the save.
    EXPECT_GT(before.size(), 100u);
    const std::string saved = Build();
    NewProblem(kOdeSystem, 2);
    ASSERT_EQ(Parse(saved), kParseLoaded);
    ASSERT_EQ(host.children.size(), 1u);
    GraphWindowState *loaded = host.children[0].graph;
    ASSERT_EQ(loaded->elementCount, kElementKindCount);
    const std::vector<DevicePrimitive> after = draw(loaded);
    // Same count, then each primitive equal, in order.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_TRUE(after[i] == before[i]) << "primitive " << i << ": " << after[i].x1 << "," << after[i].y1 << " for "
                                           << before[i].x1 << "," << before[i].y1;
    gGraphSurface = GraphSurface{};
    gDrawDc = 0;
    gGraphicsHost.drawElements = nullptr;
    gCompileHooks.elements = nullptr;
    gCurrentGraph = nullptr;
    std::remove(data.c_str());
}

TEST_F(ProblemFileTest, UnknownLibraryOrElementKindAndFailedWindowAreLineErrors) {
    struct Case {
        const char *lines;
        unsigned errorLine;
    };
    host.libraries = {"Lib"};
    host.libraryParams = {{{"p", 1}}};
    // Nowhere names no library. lib names Lib, but q is none of its parameters. Blob and an empty
    // value name no element kind.
    const Case cases[] = {
        {"[Method]\r\nIntegration code = Nowhere\r\n", 3},
        {"[Method]\r\nIntegration code = lib\r\nq = 2\r\n", 4},
        {"[Graphics window]\r\nGraphics element = Blob\r\n", 3},
        {"[Graphics window]\r\nGraphics element =\r\n", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        NewProblem(kSingleOde, 2);
        gRecorder.Reset();
        gRecorder.answers = {kIdNo};
        EXPECT_EQ(Parse(std::string("Version = 200\r\n") + c.lines), kParseDeclined);
        EXPECT_EQ(gProblemErrorLine, c.errorLine);
    }
    NewProblem(kSingleOde, 2);
    // Library and parameter names match without case: LIB gives index 1, and P = 4.5 sets the
    // library's parameter p.
    ASSERT_EQ(Parse("Version = 200\r\n[Method]\r\nIntegration code = LIB\r\nP = 4.5\r\n"), kParseLoaded);
    EXPECT_EQ(gCodeLibraryIndex, 1);
    EXPECT_EQ(host.libraryParams[0][0].second, 4.5);

    NewProblem(kSingleOde, 2);
    host.failCreate = 1;
    gRecorder.Reset();
    gRecorder.answers = {kIdNo};
    EXPECT_EQ(Parse("Version = 200\r\n[Text window]\r\nTitle = t\r\n"), kParseDeclined);
    EXPECT_EQ(gProblemErrorLine, 2u);
}

TEST_F(ProblemFileTest, ABufferThatCannotGrowFailsTheBuildAndFreesIt) {
    NewProblem(kSingleOde, 2);
    gParameterCount = 3000;  // some 60 KB of parameter lines
    AllocArray(gParameters, 3000);
    for (int i = 0; i < 3000; ++i) SetText(gParameters[i].name, "parameter");
    const std::string whole = Build();
    ASSERT_GT(whole.size(), 40960u);
    for (int successes : {0, 1}) {
        SCOPED_TRACE(successes);
        gRecorder.Reset();
        // The heap fails after 0 and then after 1 successful allocations, so the build cannot get
        // or grow its buffer. FailHeapAfter(-1) turns the failures off before the checks.
        FailHeapAfter(successes, 10);
        EXPECT_EQ(BuildProblemText(0), 0);
        FailHeapAfter(-1);
        EXPECT_EQ(gProblemTextBuffer, nullptr);
        EXPECT_EQ(gProblemTextLength, 0u);
        EXPECT_FALSE(gRecorder.boxes.empty());  // the allocator told the user
    }
    // With the heap working again, the build gives the same text as before the failures.
    EXPECT_EQ(Build(), whole);
}

// The example problem: the Lorenz system with one graph and one text window.
// VR_WRITE_EXAMPLES=1 writes it afresh with the writer.
class LorenzExampleTest : public ProblemFileTest {
protected:
    // Builds the example in code: the Lorenz equations with their three parameters, one graph
    // window on top of one text window of four columns, and output every 0.01 up to 50.
    // gIdentifier is emptied first, so the written example does not carry this fixture's
    // identifier.
    void MakeLorenz() {
        gIdentifier[0] = 0;
        NewProblem(kOdeSystem, 3);
        const char *names[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) SetText(gColumnTable[kFixedColumnCount + i].name, names[i]);
        // The vector takes another name than its components.
        SetText(gColumnTable[kColumnVariables].name, "v");
        const char *parameters[] = {"sigma", "rho", "beta"};
        const double values[] = {10, 28, 8.0 / 3};
        gParameterCount = 3;
        AllocArray(gParameters, 3);
        for (int i = 0; i < 3; ++i) {
            SetText(gParameters[i].name, parameters[i]);
            gParameters[i].value = values[i];
        }
        SetText(gEquationTexts[0], "sigma*(y-x)");
        SetText(gEquationTexts[1], "x*(rho-z)-y");
        SetText(gEquationTexts[2], "x*y-beta*z");
        gInitialValues[0] = gInitialValues[1] = gInitialValues[2] = 1;
        gLastValue = 50;
        gOutputStep = 0.01;
        gInterpolate = 1;
        gRetardedPoints = 1;
        SetText(gStatusSecondExpression, "z");
        SetText(gStatusFormat, "t = %g   z = %g");
        SetText(gProjectNotes, "The Lorenz system at the classical parameters.\r\n");
        const WindowRect graphRect{0, 0, 600, 500}, textRect{600, 0, 400, 500};
        WindowId text = host.Add(kChildText, &textRect);
        WindowId graph = host.Add(kChildGraph, &graphRect);
        GraphWindowState *g = host.Find(graph)->graph;
        SetText(g->title, "Lorenz attractor");
        SetText(g->axisText[0], "x");
        SetText(g->axisText[1], "z");
        g->xMin = -25, g->xMax = 25, g->yMin = 0, g->yMax = 50;
        g->drawingColor = 0xC00000;
        TextWindowState *t = host.Find(text)->text;
        SetText(t->title, "Lorenz values");
        const char *columns[] = {"t", "x", "y", "z"};
        t->count = 4;
        AllocArray(t->expressions, 4);
        AllocArray(t->codes, 4);
        AllocArray(t->formats, 4);
        for (int i = 0; i < 4; ++i) {
            SetText(t->expressions[i], columns[i]);
            SetText(t->formats[i], i < 3 ? "%10.4f " : "%10.4f");
        }
        t->frequency = 10;
    }
};

// Reads the file in binary mode, which keeps its CR LF line ends. A missing file gives "", which
// the callers catch with ASSERT_FALSE(file.empty()).
std::string ReadExample(const char *name) {
    const std::string path = std::string(VR_SOURCE_DIR) + "/examples/" + name;
    std::string file;
    if (FILE *in = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) file.append(chunk, n);
        std::fclose(in);
    }
    return file;
}

TEST_F(LorenzExampleTest, ExampleIsTheWritersTextAndItsEquationsCompile) {
    const std::string path = std::string(VR_SOURCE_DIR) + "/examples/lorenz.vr";
    // The file is rewritten only when VR_WRITE_EXAMPLES is set. Otherwise it must already exist
    // and rebuild to the same bytes.
    if (std::getenv("VR_WRITE_EXAMPLES")) {
        MakeLorenz();
        const std::string text = Build();
        FILE *out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    FILE *in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr) << path;
    std::string file;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) file.append(chunk, n);
    std::fclose(in);

    // The identifier is emptied as in MakeLorenz, so the file's identifier does not apply machine
    // keys.
    gIdentifier[0] = 0;
    NewProblem(kSingleOde, 2);
    ASSERT_EQ(Parse(file), kParseLoaded);
    EXPECT_EQ(Build(), file);
    ASSERT_EQ(host.children.size(), 2u);
    EXPECT_EQ(Child(0)->caption, "Lorenz attractor");
    EXPECT_EQ(Child(1)->caption, "Lorenz values");

    // Bind the individual names as compiling the problem does, then compile
    // every expression of the problem and of its windows.
    ASSERT_EQ(gProblemKind, kOdeSystem);
    ASSERT_EQ(gDimension, 3u);
    // Each individual name gets an address in gVariables, so CompileExpression can resolve x, y
    // and z.
    for (int i = 0; i < 3; ++i) gColumnTable[kFixedColumnCount + i].address = &gVariables[i];
    std::vector<const char *> texts(gEquationTexts, gEquationTexts + 3);
    texts.push_back(gStatusFirstExpression);
    texts.push_back(gStatusSecondExpression);
    texts.push_back(Child(0)->graph->axisText[0]);
    texts.push_back(Child(0)->graph->axisText[1]);
    for (int i = 0; i < Child(1)->text->count; ++i) texts.push_back(Child(1)->text->expressions[i]);
    for (const char *text : texts) {
        SCOPED_TRACE(Str(text));
        ASSERT_NE(text, nullptr);
        // A positive result counts as a successful compile into gPcodeBuffer.
        EXPECT_GT(CompileExpression(text, gPcodeBuffer, static_cast<int>(gPcodeLength)), 0);
    }
}

// The example runs: loaded, compiled and integrated, every point handed to
// a recording graph window. The start of the trajectory is checked against
// a classical Runge-Kutta solution with a step small enough to be exact to
// the digits compared.
struct LorenzPoint {
    double t, x, y, z;
};
// Filled by the plotOdePoint callback. It is a global because the run host's callbacks are
// captureless lambdas turned into function pointers.
std::vector<LorenzPoint> gLorenzPoints;
// Its address is the only child that forEachChild passes to the run.
int gGraphChild;

// Classical fourth-order Runge-Kutta with sigma 10, rho 28 and beta 8/3 over 20000 equal steps
// from 0 to tEnd, updating v in place. For tEnd 1 the step h is 5e-5.
void LorenzReference(double tEnd, double *v) {
    auto f = [](const double *u, double *d) {
        d[0] = 10 * (u[1] - u[0]);
        d[1] = u[0] * (28 - u[2]) - u[1];
        d[2] = u[0] * u[1] - 8.0 / 3 * u[2];
    };
    const int steps = 20000;
    const double h = tEnd / steps;
    for (int k = 0; k < steps; ++k) {
        double k1[3], k2[3], k3[3], k4[3], w[3];
        f(v, k1);
        for (int i = 0; i < 3; ++i) w[i] = v[i] + h / 2 * k1[i];
        f(w, k2);
        for (int i = 0; i < 3; ++i) w[i] = v[i] + h / 2 * k2[i];
        f(w, k3);
        for (int i = 0; i < 3; ++i) w[i] = v[i] + h * k3[i];
        f(w, k4);
        for (int i = 0; i < 3; ++i) v[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    }
}

TEST_F(LorenzExampleTest, ExampleLoadsCompilesAndRuns) {
    const std::string file = ReadExample("lorenz.vr");
    ASSERT_FALSE(file.empty());
    gIdentifier[0] = 0;
    NewProblem(kSingleOde, 2);
    ASSERT_EQ(Parse(file), kParseLoaded);

    gRunHost = RunHost{};
    // Only compilation, the child walk, the child kind and point plotting are set. Everything else
    // stays as RunHost{} leaves it.
    gRunHost.compileProblem = CompileProblem;
    gRunHost.forEachChild = [](RunChildProc proc, int arg) { proc(&gGraphChild, arg); };
    gRunHost.childKind = [](void *) { return static_cast<int>(kRunChildGraph); };
    gRunHost.plotOdePoint = [](void *, const RunPoint *p) {
        // Points flagged first are not recorded, so each output time is recorded once.
        if (!p->first) gLorenzPoints.push_back({p->t, p->values[0], p->values[1], p->values[2]});
    };
    gLorenzPoints.clear();
    gRunState = RunState{};
    StartSolving();
    // The host is reset right after the run, so no later code calls these callbacks.
    gRunHost = RunHost{};
    EXPECT_TRUE(gRecorder.boxes.empty());

    // Output every 0.01 from 0 to "Last value" 50, the last point once.
    ASSERT_EQ(gLorenzPoints.size(), 5001u);
    EXPECT_EQ(gLorenzPoints.front().t, 0);
    EXPECT_EQ(gLorenzPoints.front().x, 1);
    EXPECT_DOUBLE_EQ(gLorenzPoints.back().t, 50);
    for (const LorenzPoint &p : gLorenzPoints) {
        ASSERT_LT(std::fabs(p.x), 30) << p.t;  // on the attractor
        ASSERT_GT(p.z, -1) << p.t;
        ASSERT_LT(p.z, 60) << p.t;
    }
    double v[3] = {1, 1, 1};
    LorenzReference(1, v);
    // With output every 0.01, index 100 is t = 1, the end of the reference solution.
    const LorenzPoint &at1 = gLorenzPoints[100];
    EXPECT_NEAR(at1.t, 1, 1e-12);
    EXPECT_NEAR(at1.x, v[0], 1e-6);
    EXPECT_NEAR(at1.y, v[1], 1e-6);
    EXPECT_NEAR(at1.z, v[2], 1e-6);
    ResetSolverMethod(1);
}

}  // namespace

// The other examples are the writer's own text too, and the boundary-value
// example meets its conditions: the Bratu problem's lower solution starts
// with the slope 0.549353 (reference value of the problem's literature).
TEST_F(LorenzExampleTest, EveryExampleIsTheWritersText) {
    // Each example must parse, rebuild byte for byte and open two windows. With VR_WRITE_EXAMPLES
    // set, the rebuilt text is written over the file instead, and the comparison is skipped.
    for (const char *name : {"logistic.vr", "mackey_glass.vr", "bratu.vr"}) {
        SCOPED_TRACE(name);
        const std::string file = ReadExample(name);
        ASSERT_FALSE(file.empty());
        gIdentifier[0] = 0;
        NewProblem(kSingleOde, 2);
        // On failure gProblemErrorLine is printed, since the parse stores the line there.
        ASSERT_EQ(Parse(file), kParseLoaded) << "line " << gProblemErrorLine;
        const std::string built = Build();
        if (std::getenv("VR_WRITE_EXAMPLES")) {
            FILE *out = std::fopen((std::string(VR_SOURCE_DIR) + "/examples/" + name).c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(built.data(), 1, built.size(), out);
            std::fclose(out);
            continue;
        }
        EXPECT_EQ(built, file);
        EXPECT_EQ(host.children.size(), 2u);
    }
}

TEST_F(LorenzExampleTest, TheBoundaryValueExampleFindsTheBratuSlope) {
    const std::string file = ReadExample("bratu.vr");
    gIdentifier[0] = 0;
    NewProblem(kSingleOde, 2);
    ASSERT_EQ(Parse(file), kParseLoaded);
    gRunHost = RunHost{};
    gRunHost.compileProblem = CompileProblem;
    gRunState = RunState{};
    // Solving with only the compile hook set. The run leaves the start it found in gInitialValues
    // and the end state in gVariables.
    StartSolving();
    gRunHost = RunHost{};
    EXPECT_TRUE(gRecorder.boxes.empty());
    EXPECT_NEAR(gInitialValues[0], 0, 1e-10);
    // The start value 0 is given, and the found slope must match 0.5493528 to within 1e-6.
    EXPECT_NEAR(gInitialValues[1], 0.5493528, 1e-6);
    EXPECT_NEAR(gVariables[0], 0, 1e-8);  // y(1)
}
