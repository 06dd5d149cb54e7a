/*
 * Draws a graph's graphics elements, namely segments, circles, ellipses, arrows, text, parametric
 * curves, data-file curves, fractals, axes and value tables, through the pick-plot calls, and
 * sends the bytes of special elements straight to a recording plotter. Each drawing routine takes
 * its element from gDrawnElement and its window from gCurrentGraph. DrawGraphicsElements and
 * DrawCurrentGraphicsElement run a pass inside GuardedPass, which clears the window's capture and
 * memory context, sets up the projection, compiles the element code and runs the pass under a
 * fault guard, then restores everything whichever way the pass ended. State that a fault could
 * leave behind, such as the open data file, the hidden caret and the token buffer, is kept at file
 * scope so that this cleanup can reach it.
 */
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics_host.h"
#include "builtin_tables.h"
#include "compile_problem.h"
#include "display_list.h"
#include "eval_errors.h"
#include "fpu_faults.h"
#include "graph_commands.h"
#include "graph_cursor.h"
#include "graph_drawing.h"
#include "graph_elements.h"
#include "graph_pipeline.h"
#include "interpreter.h"
#include "plotter.h"
#include "pointdata.h"
#include "problem_settings.h"
#include "quiet_compare.h"
#include "settings.h"
#include "text_layout.h"
#include "workspace.h"

// The element the drawing routines read; GuardedPass resets it to null after every pass.
GraphicsElement *gDrawnElement;
// Set for the length of a pass; DrawGraphicsElements refuses to start another while it is set.
int gElementsBeingDrawn;
int gElementDialogOpen;
int gElementActionInProgress;
ElementDcHooks gElementDcHooks;

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr size_t kDataLineLimit = 20479;
constexpr size_t kDataNameLimit = 4096;
// Esc is looked for every so many points: pumping messages per point
// would make long curves crawl.
constexpr int kAbortPollPoints = 256;

// Starts a pass at 1 (ResetUserAbort), so the first check pumps, and then counts down from
// kAbortPollPoints.
int gAbortCountdown;
// Sticky: once Esc was seen, every check returns 1 until the next ResetUserAbort.
int gAborted;

int CheckUserAbort() {
    if (gAborted) return 1;
    if (--gAbortCountdown > 0) return 0;
    gAbortCountdown = kAbortPollPoints;
    if (gDisplayReplayHooks.pumpCheckEscape && gDisplayReplayHooks.pumpCheckEscape()) gAborted = 1;
    return gAborted;
}

void ResetUserAbort() {
    gAborted = 0;
    gAbortCountdown = 1;  // the first check pumps
}

// Feeds the strokes of laid-out text into the pick plot, and lets a long text stop at Esc like any
// curve.
class PickTextSink : public TextStrokeSink {
public:
    void Point(double x, double y) override { PickPlotPoint(x, y); }
    void LineTo(double x, double y) override { PickPlotLineTo(x, y); }
    bool Aborted() override { return CheckUserAbort() != 0; }
};

bool RecordsPlotter() {
    const GraphWindowState *g = gCurrentGraph;
    return g && g->plotter.recording;
}

// ---- Data curves. The open file lives here, not in a frame, so that the
// end of a guarded pass closes it whichever way the pass ended.

struct DataCurve {
    // x, y is the point being handled, px, py the previous point read, and the min and max fields
    // form the clip box given in the element's text.
    double x, y, px, py;
    double xmin, ymin, xmax, ymax;
    // clip is set when the text names a box. penUpPending means the next point starts a new
    // stroke. previousOutside means the previous point lay outside the box.
    int clip, penUpPending, previousOutside;
};
DataCurve gData;
FILE *gDataFile;
PointReader gDataReader;
int gDataReaderOpen;
char gDataName[kDataNameLimit];

void CloseDataFile() {
    if (gDataReaderOpen) ClosePointReader(&gDataReader);
    gDataReaderOpen = 0;
    if (gDataFile) std::fclose(gDataFile);
    gDataFile = nullptr;
}

FILE *OpenDataFile(const char *name) {
    // Text point files are opened in text mode and every other kind in binary mode.
    const char *mode = GetDataFileKind(name) == kPointText ? "r" : "rb";
    if (FILE *f = std::fopen(name, mode)) return f;
    const char *folder = gGraphicsHost.elementDataFolder ? gGraphicsHost.elementDataFolder() : nullptr;
    if (!folder || !*folder) return nullptr;
    // The file name and extension alone: a file named by a path that has
    // moved beside the problem is found there.
    const char *file = name;
    // Keeps what follows the last separator. For example, "C:\old\run.dat" becomes "run.dat",
    // looked for in the problem's folder.
    for (const char *c = name; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') file = c + 1;
    char path[kDataNameLimit + 512];
    const size_t n = std::strlen(folder);
    // No separator is added when the folder already ends in one.
    const char *sep = folder[n - 1] == '\\' || folder[n - 1] == '/' ? "" : "\\";
    // A path that would be cut short is refused rather than opened under a wrong name.
    if (std::snprintf(path, sizeof path, "%s%s%s", folder, sep, file) >= static_cast<int>(sizeof path))
        return nullptr;
    return std::fopen(path, mode);
}

// Quietly: a box typed with a NaN holds no point.
bool InClipBox(double x, double y) {
    return QuietGreaterEqual(x, gData.xmin) && QuietLessEqual(x, gData.xmax) && QuietGreaterEqual(y, gData.ymin) &&
           QuietLessEqual(y, gData.ymax);
}

void EmitDataPoint() {
    gData.px = gData.x;
    gData.py = gData.y;
    // After a break or a return from outside the box, the point starts a new stroke instead of
    // joining the last one.
    if (gData.penUpPending || gData.previousOutside) {
        PickPlotPoint(gData.x, gData.y);
        gData.penUpPending = gData.previousOutside = 0;
    } else {
        PickPlotLineTo(gData.x, gData.y);
    }
}

}  // namespace


// Rotates by direction in degrees about the origin, then moves by the element's position. For
// example, direction 90 and element at (5, 5) take (1, 0) to about (0, 1), then to (5, 6).
void PlaceElementPoint(double *x, double *y) {
    const GraphicsElement *e = gDrawnElement;
    if (!e) return;
    if (e->direction != 0) {
        const double a = e->direction * kDegree, c = std::cos(a), s = std::sin(a);
        const double rx = *x * c - *y * s, ry = *x * s + *y * c;
        *x = rx;
        *y = ry;
    }
    *x += e->x;
    *y += e->y;
}

// Returns a / b * c, the offset along one axis where a line meets an edge. A numerator near zero
// gives 0, and a denominator near zero gives 1e38 instead of dividing by it.
double ClipCut(double a, double b, double c) {
    if (std::fabs(a) < 1e-38) return 0;
    if (std::fabs(b) < 1e-38) return 1e38;
    return a / b * c;
}

// Exponent by squaring in 64 bits; any result or squared base past 0x7FFFFFFF returns 0. For
// example, (3, 4): the base squares to 9, then 81, and only the last bit multiplies, giving 81. An
// exponent of 0 or less returns 1.
int32_t IntPower(int32_t base, int32_t exponent) {
    if (exponent <= 0) return 1;
    const bool negative = base < 0 && (exponent & 1);
    if (base == 0 || base == 1) return base;
    int64_t result = 1, b = base < 0 ? -static_cast<int64_t>(base) : base;
    const int64_t limit = 0x7FFFFFFF;
    while (exponent > 0) {
        if (exponent & 1) {
            result *= b;
            if (result > limit) return 0;
        }
        exponent >>= 1;
        if (exponent) {
            b *= b;
            if (b > limit) return 0;
        }
    }
    // An odd power of a negative base keeps its sign.
    return static_cast<int32_t>(negative ? -result : result);
}

void DataClipMove() {
    if (InClipBox(gData.x, gData.y)) {
        // A point inside the box always starts a new stroke here; outside it, nothing is drawn and
        // the point is only kept in px, py.
        gData.penUpPending = 1;
        gData.previousOutside = 0;
        EmitDataPoint();
    } else {
        gData.px = gData.x;
        gData.py = gData.y;
    }
}

// Clips the line from the previous point px, py to the current point against the box, axis by
// axis, and draws what remains. The unclipped point read is put back in x, y when it returns.
void DataClipLineTo() {
    const double readX = gData.x, readY = gData.y;
    double px = gData.px, py = gData.py, cx = gData.x, cy = gData.y;
    bool rejected = false, clipped = false;
    // When the start was outside, it is first moved onto the box edge. For example, (-2, 0) to (2,
    // 4) with xmin 0 gives py = 4 + ClipCut(-2, 4, 4) = 2, so the line starts at (0, 2).
    if (gData.previousOutside) {
        if (px < gData.xmin) {
            if (cx < gData.xmin) rejected = true;
            else { py = cy + ClipCut(gData.xmin - cx, cx - px, cy - py); px = gData.xmin; }
        } else if (px > gData.xmax) {
            if (cx > gData.xmax) rejected = true;
            else { py = cy + ClipCut(gData.xmax - cx, cx - px, cy - py); px = gData.xmax; }
        }
        if (py < gData.ymin) {
            if (cy < gData.ymin) rejected = true;
            else { px = cx + ClipCut(gData.ymin - cy, cy - py, cx - px); py = gData.ymin; }
        } else if (py > gData.ymax) {
            if (cy > gData.ymax) rejected = true;
            else { px = cx + ClipCut(gData.ymax - cy, cy - py, cx - px); py = gData.ymax; }
        }
        // The clipped start becomes a fresh stroke, then the current point is put back so that the
        // end can be clipped.
        if (!rejected) {
            gData.x = px;
            gData.y = py;
            DataClipMove();
            gData.x = cx;
            gData.y = cy;
        }
    }
    if (!rejected) {
        // The end is cut the same way toward px, py, so that the drawn piece stops on the edge.
        if (cx < gData.xmin) {
            cy = py + ClipCut(gData.xmin - px, px - cx, py - cy); cx = gData.xmin; clipped = true;
        } else if (cx > gData.xmax) {
            cy = py + ClipCut(gData.xmax - px, px - cx, py - cy); cx = gData.xmax; clipped = true;
        }
        if (cy < gData.ymin) {
            cx = px + ClipCut(gData.ymin - py, py - cy, px - cx); cy = gData.ymin; clipped = true;
        } else if (cy > gData.ymax) {
            cx = px + ClipCut(gData.ymax - py, py - cy, px - cx); cy = gData.ymax; clipped = true;
        }
        gData.x = cx;
        gData.y = cy;
        if (gData.previousOutside)
            DataClipMove();
        else
            EmitDataPoint();
    }
    // When the line left the box or missed it, the next line must start from the real point read,
    // outside, not from the clipped end.
    if (rejected || clipped) {
        gData.px = readX;
        gData.py = readY;
        gData.previousOutside = 1;
    }
    gData.x = readX;
    gData.y = readY;
}

void DrawDataCurve() {
    GraphicsElement *e = gDrawnElement;
    if (!e || !e->text1) return;
    // The name and the box are read from a copy: the element's text stays
    // whole even when a fault ends the drawing.
    const size_t length = std::strlen(e->text1);
    // A name too long for gDataName draws nothing.
    if (length >= kDataNameLimit) return;
    std::memcpy(gDataName, e->text1, length + 1);
    gData = DataCurve{};
    // Tries each blank in turn until four numbers follow it, so names with blanks survive. For
    // example, "my data.txt 10 0 0 5" fails at the first blank, then gives x from 0 to 10 and y
    // from 0 to 5 (the x pair swapped), and cuts the name at "my data.txt".
    for (char *p = gDataName; (p = std::strchr(p, ' ')) != nullptr; ++p) {
        double b[4];
        if (std::sscanf(p, "%lg %lg %lg %lg", &b[0], &b[1], &b[2], &b[3]) == 4) {
            gData.clip = 1;
            const bool swapX = QuietGreater(b[0], b[2]), swapY = QuietGreater(b[1], b[3]);
            gData.xmin = b[swapX ? 2 : 0];
            gData.xmax = b[swapX ? 0 : 2];
            gData.ymin = b[swapY ? 3 : 1];
            gData.ymax = b[swapY ? 1 : 3];
            *p = 0;
            break;
        }
    }
    // Closes any file a faulted earlier pass left open.
    CloseDataFile();
    gDataFile = OpenDataFile(gDataName);
    if (!gDataFile) return;
    const int kind = GetDataFileKind(gDataName);
    if (!OpenPointReader(&gDataReader, gDataFile, kind, "%lg %lg", kDataLineLimit, 0)) {
        CloseDataFile();
        return;
    }
    gDataReaderOpen = 1;
    gData.penUpPending = 1;
    double x, y;
    for (;;) {
        if (CheckUserAbort()) break;
        const PointItem item = ReadPointItem(&gDataReader, &x, &y);
        if (item == kItemEnd) break;
        // A point with a coordinate that is no number ("5 nan") breaks the
        // line, as a NaN in place of an x does: drawn, it would go to the
        // edge of the window.
        if (item == kItemBreak || std::isnan(x) || std::isnan(y)) {
            gData.penUpPending = 1;
            continue;
        }
        // radius scales x and size scales y; 0 and 1 both leave the value as read.
        if (e->radius != 0 && e->radius != 1) x *= e->radius;
        if (e->size != 0 && e->size != 1) y *= e->size;
        PlaceElementPoint(&x, &y);
        gData.x = x;
        gData.y = y;
        // steps 0 draws each point alone, with no lines between them.
        if (gData.penUpPending || e->steps == 0) {
            if (gData.clip) {
                DataClipMove();
            } else {
                PickPlotPoint(x, y);
                gData.penUpPending = 0;
            }
        } else if (gData.clip) {
            DataClipLineTo();
        } else {
            PickPlotLineTo(x, y);
            gData.penUpPending = 0;
        }
    }
    CloseDataFile();
}

namespace {

int EscapeDigits(const char *&p, int base, int limit) {
    int value = 0;
    for (int i = 0; i < limit; ++i) {
        const int c = std::tolower(static_cast<unsigned char>(*p));
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            break;
        if (d >= base) break;
        value = value * base + d;
        ++p;
    }
    // Only the low byte is kept. For example, octal 777 is 511, which gives 255, and decimal 300
    // gives 44. With no digit at all, the value is 0 and p does not move.
    return value & 0xFF;
}

// One byte of the text at p; p is left after what it used.
int NextSpecialByte(const char *&p) {
    if (*p != '\\') return static_cast<unsigned char>(*p++);
    ++p;
    const char c = *p;
    // p stays on the terminator, so the caller's loop ends.
    if (!c) return -1;  // a lone backslash at the end writes nothing
    static const char kLetters[] = "abefnrtvz";
    static const int kBytes[] = {7, 8, 27, 12, 10, 13, 9, 11, 0};
    if (const char *l = std::strchr(kLetters, c)) {
        ++p;
        return kBytes[l - kLetters];
    }
    // Octal takes up to three digits after 'o', hex up to two after 'x', and decimal up to three
    // digits starting at the digit itself. Any other character after the backslash stands for
    // itself, so a doubled backslash gives one.
    if (c == 'o') return EscapeDigits(++p, 8, 3);
    if (c == 'x') return EscapeDigits(++p, 16, 2);
    if (c >= '0' && c <= '9') return EscapeDigits(p, 10, 3);
    ++p;
    return static_cast<unsigned char>(c);
}

}  // namespace

// Stops once size bytes are written and adds no terminator; the count returned is the length. A
// null text gives 0.
int DecodeSpecialText(const char *text, char *out, int size) {
    int n = 0;
    for (const char *p = text; p && *p && n < size;) {
        const int b = NextSpecialByte(p);
        if (b >= 0) out[n++] = static_cast<char>(b);
    }
    return n;
}

void WriteSpecialText() {
    const GraphWindowState *g = gCurrentGraph;
    const GraphicsElement *e = gDrawnElement;
    if (!g || !e || !e->text1 || !g->plotter.stream) return;
    // The stream is flushed before and after the raw bytes, and each byte checks for Esc.
    std::fflush(g->plotter.stream);
    for (const char *p = e->text1; *p && !CheckUserAbort();) {
        const int b = NextSpecialByte(p);
        if (b >= 0) std::fputc(b, g->plotter.stream);
    }
    std::fflush(g->plotter.stream);
}

void DrawFractal(int order) {
    GraphicsElement *e = gDrawnElement;
    const double *factor = static_cast<const double *>(e->code1);
    const double *angle = static_cast<const double *>(e->code2);
    const int k = e->steps;
    // Needs both tables and a positive k; a k of 0 or less would divide by zero below.
    if (!factor || !angle || k <= 0) return;
    double x = e->x, y = e->y;
    PickPlotPoint(x, y);
    const double theta0 = e->direction * kDegree;
    // Every stroke is one sequence of order digits in base k, with the most significant digit
    // first. If k^order overflows, IntPower gives 0 and only the start point is drawn.
    const int32_t count = IntPower(k, order);
    for (int32_t i = 0; i < count; ++i) {
        if (CheckUserAbort()) break;
        int s = 1;
        int32_t u = i, m = count;
        double length = e->size, theta = theta0;
        // Each digit picks an angle and a factor. A negative factor mirrors the turns of the
        // deeper levels. For example, k 2, order 2, i 3 gives m 2, d 1, then m 1, d 1.
        for (int level = 1; level <= order; ++level) {
            m /= k;
            const int32_t d = u / m;
            u %= m;
            theta += s > 0 ? angle[d] : -angle[d];
            length *= std::fabs(factor[d]);
            if (QuietLess(factor[d], 0)) s = -s;  // a length typed as "nan" turns nothing
        }
        x += length * std::cos(theta);
        y += length * std::sin(theta);
        PickPlotLineTo(x, y);
    }
}

namespace {

void DrawCurve(GraphicsElement *e) {
    if (!e->code1 || !e->code2 || (e->kind == kElement3Curve && !e->code3)) return;
    const PcodeProgram *cx = static_cast<const PcodeProgram *>(e->code1);
    const PcodeProgram *cy = static_cast<const PcodeProgram *>(e->code2);
    const PcodeProgram *cz = static_cast<const PcodeProgram *>(e->code3);
    // steps has been forced to at least 1 by DrawGraphicsElement, so the division is defined.
    const double dt = (e->end - e->begin) / e->steps;
    gElementT = e->begin;
    for (int i = 0; i <= e->steps; ++i) {
        if (CheckUserAbort()) break;
        // Accumulated rounding can overshoot the end; the last sample is pinned to it.
        if ((dt > 0 && gElementT > e->end) || (dt < 0 && gElementT < e->end)) gElementT = e->end;
        double X, Y;
        if (e->kind == kElement2Curve) {
            Y = RunPcode(cy);
            X = RunPcode(cx);
        } else {
            const double x3 = RunPcode(cx), y3 = RunPcode(cy), z3 = RunPcode(cz);
            X = projx(x3, y3, z3);
            Y = projy(x3, y3, z3);
        }
        // A line of 0 or more is solid. A negative line dashes: odd samples draw and even ones
        // move. For example, with 4 steps the moves come at 0 and 2, the lines at 1 and 3, and
        // sample 4 is skipped because a move there would start nothing.
        if (i > 0 && (e->line >= 0 || (i & 1)))
            PickPlotLineTo(X, Y);
        else if (i != e->steps)
            PickPlotPoint(X, Y);
        gElementT += dt;
    }
    if (gMask87) CheckFpuStatus();
}

// Runs from begin to end in degrees, with radius as the x semi-axis and size as the y semi-axis,
// then rotates and moves the point with PlaceElementPoint. It uses the same dash rule as
// DrawCurve.
void DrawEllipse(GraphicsElement *e) {
    double a = e->begin;
    const double da = (e->end - e->begin) / e->steps;
    for (int i = 0; i <= e->steps; ++i) {
        if (CheckUserAbort()) break;
        double x = e->radius * std::cos(a * kDegree), y = e->size * std::sin(a * kDegree);
        PlaceElementPoint(&x, &y);
        if (i > 0 && (e->line >= 0 || (i & 1)))
            PickPlotLineTo(x, y);
        else if (i != e->steps)
            PickPlotPoint(x, y);
        a += da;
    }
}

// The active child's caret is out of the way while an element draws; a
// fault that ends the drawing early leaves it to the pass to show it again.
bool gCaretHidden;

void HideActiveCaret() {
    // Hidden once only, so a pass that draws many elements makes a single call.
    if (gCaretHidden || !gCursorHost.setCaretVisible) return;
    gCaretHidden = true;
    gCursorHost.setCaretVisible(0);
}

void ShowActiveCaret() {
    if (!gCaretHidden) return;
    gCaretHidden = false;
    if (gCursorHost.setCaretVisible) gCursorHost.setCaretVisible(1);
}

}  // namespace

void DrawGraphicsElement(int32_t colour) {
    GraphicsElement *e = gDrawnElement;
    if (!e) return;
    GraphWindowState *g = gCurrentGraph;
    if (!g) return;
    HideActiveCaret();
    // A negative line means a dashed element; the pen takes its magnitude.
    const int32_t width = e->line < 0 ? -e->line : e->line;
    SetPen(colour, width);
    // A recording plotter gets a line type for non-zero lines, and it is reset to -1 at the end.
    const bool lineType = RecordsPlotter() && e->line != 0;
    if (lineType) PlotterSetLineType(width);
    // These kinds use steps for something other than a count of pieces (a font, dots, a branching
    // count), so only the other kinds are forced to at least 1, and that is written back into the
    // element.
    switch (e->kind) {
    case kElementText:
    case kElementData:
    case kElementFractal:
    case kElementAxes:
    case kElementInitialValues:
    case kElementParameters: break;
    default:
        if (e->steps < 1) e->steps = 1;
        break;
    }
    switch (e->kind) {
    case kElementSegment: {
        // Solid segments are a single piece. Dashed ones alternate line and move. For example,
        // size 10 with 4 steps draws to 2.5, moves to 5, draws to 7.5 and moves to 10.
        if (e->line >= 0) e->steps = 1;
        const double theta = e->direction * kDegree, piece = e->size / e->steps;
        PickPlotPoint(e->x, e->y);
        for (int i = 1; i <= e->steps; ++i) {
            if (CheckUserAbort()) break;
            const double r = i * piece;
            const double px = e->x + r * std::cos(theta), py = e->y + r * std::sin(theta);
            if (i & 1)
                PickPlotLineTo(px, py);
            else
                PickPlotPoint(px, py);
        }
        break;
    }
    case kElementCircle:
        // A circle is an ellipse whose y semi-axis is copied from radius into the element.
        e->size = e->radius;
        DrawEllipse(e);
        break;
    case kElementEllipse: DrawEllipse(e); break;
    case kElementArrow: {
        // begin is the head's half angle in degrees; 0 means 15, and that value is stored in the
        // element.
        if (e->begin == 0) e->begin = 15;
        const double a1 = (e->direction + e->begin + 180) * kDegree;
        const double a2 = (e->direction - e->begin + 180) * kDegree;
        PickPlotSegment(e->x + e->size * std::cos(a1), e->y + e->size * std::sin(a1), e->x, e->y);
        PickPlotLineTo(e->x + e->size * std::cos(a2), e->y + e->size * std::sin(a2));
        break;
    }
    case kElementText: {
        PickTextSink sink;
        DrawElementText(*e, sink);
        break;
    }
    case kElement2Curve:
    case kElement3Curve: DrawCurve(e); break;
    case kElementSpecial:
        if (RecordsPlotter()) WriteSpecialText();
        break;
    case kElementData: DrawDataCurve(); break;
    case kElementFractal: {
        const int first = static_cast<int>(e->begin), last = static_cast<int>(e->end);
        // The order is begin plus the window's fractalOrder, clamped to begin..end. For example,
        // begin 2, end 5 and fractalOrder 4 give 6, which is clamped to 5.
        int n = first + g->fractalOrder;
        if (n < first) n = first;
        if (n > last) n = last;
        DrawFractal(n);
        break;
    }
    case kElementAxes: DrawAxesElement(); break;
    case kElementInitialValues: DrawInitialValuesTable(); break;
    case kElementParameters: DrawParametersTable(); break;
    default: break;
    }
    if (lineType) PlotterSetLineType(-1);
    ShowActiveCaret();
}

// ---- Axes and tables

namespace {

// 12 pixels of the current graph in world units.
double PixelsY(double n) {
    const GraphWindowState *g = gCurrentGraph;
    // For example, a y range of 10 over a clientMaxY of 500 gives 12 * 10 / 500 = 0.24. A client
    // size of 0 or less gives 0.
    return g->clientMaxY > 0 ? n * (g->yMax - g->yMin) / g->clientMaxY : 0;
}
double PixelsX(double n) {
    const GraphWindowState *g = gCurrentGraph;
    return g->clientMaxX > 0 ? n * (g->xMax - g->xMin) / g->clientMaxX : 0;
}

// Finds the first decimal place at which a tenth of the range, cut off there, is positive. For
// example, 7 gives 0 at i 0, then 0.7; 250 gives 25. A range of 0, a negative range or a NaN gives
// 0 after 20 tries.
double AutoTick(double range) {
    double v = 0;
    for (int i = 0; i <= 19; ++i) {
        const double p = std::pow(10.0, i);
        v = std::floor(0.1 * range * p) / p;
        if (v > 0) break;
    }
    return v;
}

// The temporary Text element of the axes and tables; gDrawnElement points
// at it while a text is drawn.
GraphicsElement gTextElement;

// Draws through gTextElement with its size and radius scaled. gDrawnElement is pointed at it only
// for the call, and size, radius and text are put back afterwards.
void DrawTextAt(const char *text, double x, double y, double scale) {
    GraphicsElement *owner = gDrawnElement;
    GraphicsElement &t = gTextElement;
    const double size = t.size, radius = t.radius;
    t.text1 = const_cast<char *>(text);
    t.x = x;
    t.y = y;
    t.size = size * scale;
    t.radius = radius * scale;
    gDrawnElement = &t;
    PickTextSink sink;
    DrawElementText(t, sink);
    gDrawnElement = owner;
    t.size = size;
    t.radius = radius;
    t.text1 = nullptr;
}

double MeasureText(const char *text) {
    // A copy, so measuring never disturbs the temporary element.
    GraphicsElement t = gTextElement;
    t.text1 = const_cast<char *>(text);
    return MeasureElementText(t);
}

void BeginTemporaryText(GraphicsElement *e, int font) {
    // A size or radius of 0 becomes 12 pixels, written into the element itself, so it persists.
    if (e->size == 0) e->size = PixelsY(12);
    if (e->radius == 0) e->radius = PixelsX(12);
    gTextElement = GraphicsElement{};
    gTextElement.kind = kElementText;
    gTextElement.size = e->size;
    gTextElement.radius = e->radius;
    gTextElement.color = e->color;
    gTextElement.line = e->line;
    gTextElement.steps = font;
    gTextElement.x = e->x;
    gTextElement.y = e->y;
}

// The ticks, labels and minor marks of one axis: along runs over the
// axis from lo to hi through origin, the marks rise from across.
void DrawAxisTicks(bool vertical, double lo, double hi, double origin, double across, double tick, double mark,
                   int n, double size, double radius) {
    auto segment = [vertical](double a1, double c1, double a2, double c2) {
        if (vertical)
            PickPlotSegment(c1, a1, c2, a2);
        else
            PickPlotSegment(a1, c1, a2, c2);
    };
    // Tick counts are bounded: a tick far below a pixel would loop for ever.
    const double first = std::floor((lo - origin) / tick), last = std::ceil((hi - origin) / tick);
    if (std::fabs(last - first) > 100000) return;
    const double from = std::fmin(first, last), to = std::fmax(first, last);
    char label[64];
    for (double i = from; i <= to && !CheckUserAbort(); ++i) {
        const double v = i * tick + origin;
        // Index 0 is the origin, where the other axis already crosses, so it gets no mark.
        if (i != 0) segment(v, across, v, across + mark);
        // Labels only strictly inside the range and never at the origin, at three quarters of the
        // text size.
        if (((lo < v && v < hi) || (hi < v && v < lo)) && v != origin) {
            std::snprintf(label, sizeof label, "%*lg", 2, v);
            const double w = MeasureText(label);
            if (vertical)
                DrawTextAt(label, across - (w + 0.25) * 0.75 * radius, v - 0.4 * 0.75 * size, 0.75);
            else
                DrawTextAt(label, v - 0.5 * w * 0.75 * radius, across - 1.25 * 0.75 * size, 0.75);
        }
        // n minor marks of half height divide each interval except the one after the last tick.
        if (i != to && n > 1)
            for (int j = 1; j < n; ++j) {
                const double m = v + j * tick / n;
                segment(m, across, m, across + 0.5 * mark);
            }
    }
}

}  // namespace

void DrawAxesElement() {
    GraphicsElement *e = gDrawnElement;
    const GraphWindowState *g = gCurrentGraph;
    const double xMin = g->xMin, xMax = g->xMax, yMin = g->yMin, yMax = g->yMax;
    const double autoX = AutoTick(xMax - xMin), autoY = AutoTick(yMax - yMin);
    // begin and end give the tick spacing; 0 means the automatic one.
    const double tickX = e->begin != 0 ? e->begin : autoX;
    const double tickY = e->end != 0 ? e->end : autoY;
    // A zero or NaN tick returns here, before any division by it.
    if (!(tickX > 0 || tickX < 0) || !(tickY > 0 || tickY < 0)) return;  // an empty range
    double x0 = e->x, y0 = e->y;
    // Position 0 means automatic. If 0 lies inside the range, the axis crosses there; otherwise it
    // goes to the next tick multiple above the minimum. The nudge skips a minimum that sits
    // exactly on a tick: xMin 2 with tick 1 gives 3.
    if (x0 == 0 && !(xMin < 0 && 0 < xMax)) x0 = std::ceil(xMin / tickX + 1e-6) * tickX;
    if (y0 == 0 && !(yMin < 0 && 0 < yMax)) y0 = std::ceil(yMin / tickY + 1e-6) * tickY;
    int n = 0;
    if (e->direction != 0) {
        n = static_cast<int>(e->direction);
    } else {
        // The pixels per tick interval choose the minor count: 51 or more gives 10, 26 or more 5,
        // 11 or more 2, and fewer gives none. For example, 60 pixels gives 10.
        const double mx = std::floor(g->clientMaxX * tickX / (xMax - xMin));
        const double my = std::floor(g->clientMaxY * tickY / (yMax - yMin));
        const double m = std::fmin(mx, my);
        n = m >= 51 ? 10 : m >= 26 ? 5 : m >= 11 ? 2 : 0;
    }
    // Mark heights come from the automatic tick of the other axis, even when a spacing was typed.
    const double markX = 0.2 * autoX, markY = 0.2 * autoY;
    BeginTemporaryText(e, 4);
    const double size = e->size, radius = e->radius;

    PickPlotSegment(xMin, y0, xMax, y0);
    const char *caption = e->text1 && *e->text1 ? e->text1 : g->axisText[0];
    if (caption && *caption) {
        const double w = MeasureText(caption);
        DrawTextAt(caption, xMax - (w + 0.1) * radius, y0 + 0.75 * size, 1);
    }
    // Font 4 serves the captions; tick labels use the element's own steps as their font.
    gTextElement.steps = e->steps;
    DrawAxisTicks(false, xMin, xMax, x0, y0, tickX, markY, n, size, radius);
    PickPlotSegment(x0, yMin, x0, yMax);
    caption = e->text2 && *e->text2 ? e->text2 : g->axisText[1];
    if (caption && *caption) {
        gTextElement.steps = 4;
        DrawTextAt(caption, x0 + 0.5 * radius, yMax - 1.2 * size, 1);
        gTextElement.steps = e->steps;
    }
    DrawAxisTicks(true, yMin, yMax, y0, x0, tickY, markX, n, size, radius);
}

namespace {

struct TableLines {
    GraphicsElement *owner;
    double step;
};

void TableLine(TableLines &t, const char *text) {
    DrawTextAt(text, gTextElement.x, gTextElement.y, 1);
    gTextElement.y -= t.step;
}

void ValueLine(TableLines &t, const char *name, double value) {
    char line[512];
    std::snprintf(line, sizeof line, "%s\\:2\\+10=\\+10\\\\%.15lg", name, value);
    TableLine(t, line);
}

void IndexedLine(TableLines &t, const char *name, int index, double value) {
    char line[512];
    std::snprintf(line, sizeof line, "%s[%d]\\:2\\+10=\\+10\\\\%.15lg", name, index, value);
    TableLine(t, line);
}

void RangeLine(TableLines &t, const char *name, int low, int high) {
    char line[512];
    std::snprintf(line, sizeof line, "\\:2\\\\%d\\+10<=\\+10\\0%s\\:2\\+10<=\\+10\\\\%d", low, name, high);
    TableLine(t, line);
}

TableLines BeginTable() {
    GraphicsElement *e = gDrawnElement;
    BeginTemporaryText(e, e->steps);
    // Line spacing is the text size plus direction; each line moves the text down by that much.
    TableLines t{e, e->size + e->direction};
    if (e->text1 && *e->text1) TableLine(t, e->text1);
    return t;
}

// The problem's own table: while elements draw, the compiler's count is that
// of the element names.
const char *ColumnName(int i) {
    // Out of range or unnamed gives "", so callers can test the first character instead of null.
    return gColumnTable && i < gColumnTableSize && gColumnTable[i].name ? gColumnTable[i].name : "";
}

// An empty or null name never matches, so unnamed columns cannot be picked by an empty token.
bool Same(const char *token, const char *name) { return name && *name && std::strcmp(token, name) == 0; }

// Splits the display text at "," ";" tab and blank into a static buffer
// (no frame of ours holds it when a fault ends the drawing).
char gTokens[8192];
// Splits in place by writing a terminator over the separator and leaves p after it; it returns
// null once only separators remain.
const char *NextToken(char *&p) {
    while (*p && std::strchr(",; \t", *p)) ++p;
    if (!*p) return nullptr;
    const char *start = p;
    while (*p && !std::strchr(",; \t", *p)) ++p;
    if (*p) *p++ = 0;
    return start;
}

char *BeginTokens(const char *text) {
    // Texts longer than 8190 characters are cut short.
    std::snprintf(gTokens, sizeof gTokens, "%.8190s", text);
    return gTokens;
}

}  // namespace

void DrawInitialValuesTable() {
    if (!gColumnTable || !gInitialValues) return;
    GraphicsElement *e = gDrawnElement;
    TableLines t = BeginTable();
    const int n = static_cast<int>(gDimension);
    const char *timeTitle = ColumnName(kColumnInitialTime);
    const char *vectorTitle = ColumnName(kColumnInitial);
    // The first index of the vector as the problem declares it. With title x and low 1, the token
    // "x[2]" means i 1, that is, gInitialValues[1].
    const int firstIndex = gColumnTable[kColumnInitial].low;
    if (e->text2 && *e->text2) {
        char *p = BeginTokens(e->text2);
        while (const char *token = NextToken(p)) {
            if (CheckUserAbort()) break;
            if (Same(token, timeTitle)) {
                ValueLine(t, timeTitle, gInitialTime);
                continue;
            }
            // A token is tried against each of the n + 2 columns by its own name first, then in
            // indexed form; the first match writes one line.
            for (int i = 0; i < n + 2; ++i) {
                const char *name = ColumnName(kFixedColumnCount + n + i);
                char indexed[300];
                std::snprintf(indexed, sizeof indexed, "%s[%d]", vectorTitle, i + firstIndex);
                if (Same(token, name)) {
                    ValueLine(t, name, gInitialValues[i]);
                    break;
                }
                if (Same(token, indexed)) {
                    IndexedLine(t, vectorTitle, i + firstIndex, gInitialValues[i]);
                    break;
                }
            }
        }
    } else {
        ValueLine(t, timeTitle, gInitialTime);
        // Without a list, the time comes first, then every value, under its name or indexed when
        // it has none.
        for (int i = 0; i < n + 2 && !CheckUserAbort(); ++i) {
            const char *name = ColumnName(kFixedColumnCount + n + i);
            if (*name)
                ValueLine(t, name, gInitialValues[i]);
            else
                IndexedLine(t, vectorTitle, i + firstIndex, gInitialValues[i]);
        }
    }
}

void DrawParametersTable() {
    GraphicsElement *e = gDrawnElement;
    TableLines t = BeginTable();
    const char *nx = ColumnName(kColumnFamilyX), *ny = ColumnName(kColumnFamilyY);
    const char *timeTitle = ColumnName(kColumnInitialTime);
    if (e->text2 && *e->text2) {
        char *p = BeginTokens(e->text2);
        while (const char *token = NextToken(p)) {
            if (CheckUserAbort()) break;
            if (Same(token, nx)) RangeLine(t, nx, gPhaseXMin, gPhaseXMax);
            else if (Same(token, ny)) RangeLine(t, ny, gPhaseYMin, gPhaseYMax);
            else if (Same(token, timeTitle)) ValueLine(t, timeTitle, gInitialTime);
            else
                for (int i = 0; i < gParameterCount; ++i)
                    if (Same(token, gParameters[i].name)) {
                        ValueLine(t, gParameters[i].name, gParameters[i].value);
                        break;
                    }
        }
    } else {
        for (int i = 0; i < gParameterCount && !CheckUserAbort(); ++i)
            if (gParameters[i].name && *gParameters[i].name) ValueLine(t, gParameters[i].name, gParameters[i].value);
        // A family range is listed only when its ends differ.
        if (gPhaseXMin != gPhaseXMax) RangeLine(t, nx, gPhaseXMin, gPhaseXMax);
        if (gPhaseYMin != gPhaseYMax) RangeLine(t, ny, gPhaseYMin, gPhaseYMax);
    }
}

// ---- Passes

namespace {

struct Pass {
    GraphicsElement *element;  // the one being drawn when a fault came
    int erase;
};

void DrawAllPass(void *context) {
    Pass *pass = static_cast<Pass *>(context);
    GraphWindowState *g = gCurrentGraph;
    int counter = 0;
    for (GraphicsElement *e = g->elements; e && !CheckUserAbort(); e = e->next, ++counter) {
        pass->element = e;
        // The work copy takes each element's fields but keeps its own next link.
        GraphicsElement *next = gElementWorkCopy.next;
        gElementWorkCopy = *e;
        gElementWorkCopy.next = next;
        gDrawnElement = e;
        // The element's position in the list, counted from 0.
        gDrawingElementIndex = counter;
        DrawGraphicsElement(e->color);
    }
}

void DrawCurrentPass(void *context) {
    Pass *pass = static_cast<Pass *>(context);
    GraphWindowState *g = gCurrentGraph;
    GraphicsElement *e = g->currentElement;
    GraphicsElement &w = gElementWorkCopy;
    // Only the kind, steps, texts and code come from the current element; the position, size and
    // colour are the work copy's own.
    w.kind = e->kind;
    w.steps = e->steps;
    w.text1 = e->text1;
    w.text2 = e->text2;
    w.text3 = e->text3;
    w.code1 = e->code1;
    w.code2 = e->code2;
    w.code3 = e->code3;
    gDrawnElement = &w;
    gDrawingElementIndex = g->currentElementIndex;
    // Erasing redraws in the window's background colour.
    DrawGraphicsElement(pass->erase ? g->backgroundColor : w.color);
}

// Steps 2-6 around a pass: the display list and the bitmap stay out, the
// view is set up, the code compiled; afterwards everything is put back
// whichever way the pass ended.
int GuardedPass(void (*work)(void *), int compileIndex, int erase) {
    GraphWindowState *g = gCurrentGraph;
    gElementsBeingDrawn = 1;
    gElementActionInProgress = 1;
    if (gDisplayReplayHooks.beginWait) gDisplayReplayHooks.beginWait();
    // Kept and cleared so that the pass records nothing in the display list or the bitmap; both
    // are put back after the pass.
    const int32_t capture = g->capture;
    const uint32_t memoryDc = g->memoryDc;
    g->capture = 0;
    g->memoryDc = 0;
    SetupProjection(g->viewPoint);
    gViewPoint = g->viewPoint;
    ResetUserAbort();
    // The index selects what is compiled, and -1 is used for a pass over every element. A failed
    // compile skips the pass but still runs the restoring steps below.
    const int compiled = CompileGraphicsElements(compileIndex, 1);
    if (compiled) {
        Pass pass{nullptr, erase};
        RunDrawingFaultGuarded(work, &pass);
    }
    // These steps undo what a pass interrupted by a fault could leave behind: the hidden caret, an
    // open data file, the compiled code and the pens.
    ShowActiveCaret();
    CloseDataFile();
    CompileGraphicsElements(compileIndex, 0);
    ReleasePens();
    gDrawnElement = nullptr;
    g->capture = capture;
    g->memoryDc = memoryDc;
    if (gDisplayReplayHooks.endWait) gDisplayReplayHooks.endWait();
    gElementsBeingDrawn = 0;
    gElementActionInProgress = 0;
    return compiled;
}

}  // namespace

void DrawGraphicsElements() {
    GraphWindowState *g = gCurrentGraph;
    // Refused while another pass, an element dialog or a mouse action is active, and for a window
    // with no elements.
    if (!g || gElementsBeingDrawn || gElementDialogOpen || gElementActionInProgress || !g->elements) return;
    GuardedPass(DrawAllPass, -1, 0);
}

int DrawCurrentGraphicsElement(int erase) {
    GraphWindowState *g = gCurrentGraph;
    // Returns 1 when there is nothing to draw, as it does for a compiled pass.
    if (!g || gElementActionInProgress || !g->currentElement) return 1;
    // Select and move modes draw nothing here.
    if (gMouseMode == kModeSelect || gMouseMode == kModeMove) return 1;
    const DcHandle outer = gDrawDc;
    // Without a current context, one is borrowed through the hooks for the pass, handed back, and
    // gDrawDc is restored.
    if (!outer && gElementDcHooks.take) gDrawDc = gElementDcHooks.take();
    const int compiled = GuardedPass(DrawCurrentPass, g->currentElementIndex, erase);
    if (!outer && gDrawDc && gElementDcHooks.give) gElementDcHooks.give(gDrawDc);
    gDrawDc = outer;
    return compiled;
}
