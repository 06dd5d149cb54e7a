/*
 * Writes a graph window as Encapsulated PostScript in EPS units, where the page's printer pixels
 * and 0.1 mm sizes become 1/pixels of a point. BeginEpsJob snapshots the current window's record
 * and turns the live one into a recording plotter whose format strings emit the prologue's g, l, p
 * and w procedure calls. The header comes next, then the frame and the vector replay of the
 * display list (or a hex bitmap), then the trailer. EndEpsJob copies the snapshot back, which also
 * removes the borrowed driver strings. ExpandPostParameters builds the command line of the program
 * run on the finished file.
 */
#include "eps_output.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display_list.h"
#include "eps_color_procedure.h"
#include "graph_pipeline.h"
#include "plotter.h"
#include "quiet_compare.h"

// Rounds on magnitudes by adding half the divisor, then reapplies the sign. For example, 5*1/2
// gives (5+1)/2 = 3, and -5*1/2 gives -3.
int32_t EpsMulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return 0;
    // |a|, |b| stay within 32 bits, so the product fits in 64.
    int64_t p = a * b;
    bool negative = (p < 0) != (c < 0);
    // Negating as unsigned gives the magnitude even of the most negative 64-bit value.
    uint64_t up = p < 0 ? 0 - static_cast<uint64_t>(p) : static_cast<uint64_t>(p);
    uint64_t uc = c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
    uint64_t q = (up + uc / 2) / uc;
    // An overflowing quotient returns 0, the same as c == 0, so callers cannot tell it from a true
    // zero.
    if (q > static_cast<uint64_t>(INT32_MAX)) return 0;
    return negative ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
}

namespace {

// Printer pixels become 0.1 mm through the page size, and 0.1 mm becomes points times pixels
// through 72/254. For example, v = totalX = 4960 with pageWidth 2100 gives 2100, then 595 at
// pixels 1 or 5953 at pixels 10.
int32_t ToEpsX(const EpsPageSetup &s, int32_t v) {
    return EpsMulDiv(EpsMulDiv(v, s.pageWidth, s.totalX), static_cast<int64_t>(s.pixels) * 72, 254);
}
int32_t ToEpsY(const EpsPageSetup &s, int32_t v) {
    return EpsMulDiv(EpsMulDiv(v, s.pageHeight, s.totalY), static_cast<int64_t>(s.pixels) * 72, 254);
}

const char *OrEmpty(const char *s) { return s ? s : ""; }

// The EPS commands; the record is restored from a copy after the job, so
// these are never freed.
char gEpsMoveto[] = "%d %d g\n";
char gEpsLineto[] = "%d %d l\n";
char gEpsPoint[] = "%d %d p\n";
char gEpsColor[] = "%ld c\n";
char gEpsWidth[] = "%d w\n";

}  // namespace

EpsLayout ComputeEpsLayout(const EpsPageSetup &s) {
    EpsLayout l;
    l.left = ToEpsX(s, s.left);
    l.width = ToEpsX(s, s.width);
    l.top = ToEpsY(s, s.top);
    l.height = ToEpsY(s, s.height);
    // The whole page height in EPS units, which the header uses to turn top-down offsets into
    // PostScript's bottom-up ones.
    l.pageHeight = ToEpsY(s, s.totalY);
    l.a = EpsMulDiv(s.line, s.frame, 2);
    return l;
}

void InstallEpsPlotterDriver(GraphWindowState *state, int32_t line) {
    PlotterDriver &p = state->plotter;
    p.prologCount = p.epilogCount = p.typesCount = 0;
    p.prolog = p.epilog = p.types = nullptr;
    p.onString = p.offString = p.charString = nullptr;
    p.speedFormat = p.penFormat = p.ejectString = p.clearString = nullptr;
    // The only driver entries left are these five formats.
    p.movetoFormat = gEpsMoveto;
    p.linetoFormat = gEpsLineto;
    p.pointFormat = gEpsPoint;
    p.colorFormat = gEpsColor;
    p.widthFormat = gEpsWidth;
    p.width = line;
}

int WriteEpsHeader(std::FILE *out, const EpsPageSetup &s, const EpsHeaderInfo &info) {
    const EpsLayout l = ComputeEpsLayout(s);
    // Guarded so a pixels of 0 cannot divide by zero.
    const double pixels = s.pixels > 0 ? s.pixels : 1;
    // The print area on the page, in points: left, bottom, right, top.
    const double area[4] = {
        (l.left - l.a) / pixels,
        (l.pageHeight + 1 - l.top - l.height - l.a) / pixels,
        (l.left + l.width + l.a - 1) / pixels,
        (l.pageHeight - l.top + l.a) / pixels,
    };
    // Rotated, a point (x, y) of the page lands at (side - y, x), where side
    // is the page's height in points: the box turns with the body, and the
    // body stays on the page whichever way the page lies (a landscape
    // page's height is its smaller side).
    const int32_t side = EpsMulDiv(s.pageHeight, 72, 254);
    // For example, side 842 and area {50, 100, 545, 700} rotate to {142, 50, 742, 545}.
    const double box[4] = {
        s.rotate ? side - area[3] : area[0],
        s.rotate ? area[0] : area[1],
        s.rotate ? side - area[1] : area[2],
        s.rotate ? area[2] : area[3],
    };
    std::fprintf(out, "%s\n", "%!PS-Adobe-2.0 EPSF-2.0");
    std::fprintf(out, "%%%%Creator: %s %s\n", OrEmpty(info.product), OrEmpty(info.version));
    std::fprintf(out, "%%%%For: %.31s\n", OrEmpty(info.identifier));
    std::fprintf(out, "%%%%Title: %.254s\n", OrEmpty(info.title));
    std::fprintf(out, "%%%%Pages: 1\n%%%%DocumentFonts: (atend)\n%%%%DocumentNeededFonts: (atend)\n");
    std::fprintf(out, "%%%%CreationDate: %d-%02d-%d\n", info.month, info.day, info.year);
    // Floor and ceiling make the integer box enclose the hi-res one.
    std::fprintf(out, "%%%%BoundingBox: %lg %lg %lg %lg\n", std::floor(box[0]), std::floor(box[1]),
                 std::ceil(box[2]), std::ceil(box[3]));
    std::fprintf(out, "%%%%HiResBoundingBox: %lg %lg %lg %lg\n", box[0], box[1], box[2], box[3]);
    std::fprintf(out, "%%%%EndComments\nsave\n");
    // The rotation and the shift down by side match the box's (side - y, x) mapping.
    if (s.rotate) std::fprintf(out, "90 rotate\n0 -%d translate\n", side);
    // From here on, one unit is 1/pixels point, the same unit the layout and plotter use.
    if (s.pixels > 1) std::fprintf(out, "1 %d div dup scale\n", s.pixels);
    // Moves the origin to the print area's lower-left corner, so the body draws from 0.
    std::fprintf(out, "%d %d translate\n", l.left, l.pageHeight - l.top - l.height + 1);
    // The p procedure strokes a zero-length line, which the round caps show as a dot one pen wide.
    // The l procedure strokes at once and moves back to its end, so the next l continues from
    // there.
    std::fprintf(out,
                 "1 setlinecap\n1 setlinewidth\n0 0 0 setrgbcolor\n/g { moveto } bind def\n"
                 "/p { moveto currentpoint l } bind def\n"
                 "/l { lineto currentpoint stroke moveto } bind def\n/w { setlinewidth } bind def\n");
    for (const char *procLine : EpsColorProcedure) std::fprintf(out, "%s\n", procLine);
    std::fprintf(out, "%s\n%%%%Page: 1 1\n", EPS_END_PROLOG);
    return 1;
}

// Frame widths of 0 or less draw nothing. The rectangle's corners are 0 and width-1, height-1 of
// the print area, and the header's box already grows by a for the stroke.
void WriteEpsFrame(const EpsPageSetup &s, int32_t axesColor) {
    if (s.frame <= 0) return;
    const EpsLayout l = ComputeEpsLayout(s);
    PlotterSetColor(axesColor);
    PlotterSetWidth(s.frame);
    PlotterPoint(0, 0);
    PlotterLineTo(l.width - 1, 0);
    PlotterLineTo(l.width - 1, l.height - 1);
    PlotterLineTo(0, l.height - 1);
    PlotterLineTo(0, 0);
}

namespace {

// State carried from one ReplayRecord call to the next during a single walk.
struct VectorReplay {
    double minDistance;
    int32_t penX, penY;  // where the plotter pen stands
    double lastX, lastY; // last written line end, world units
    int haveMove;        // a move or a written dot came before
    // Decimation needs at least one line since the last move, so the first line after a move is
    // always written.
    int linesSinceMove;
    GraphWindowState *g;
    int (*cancelled)(void *context);
    void *context;
    RecordWalk walk;
};

// A nonzero return stops the walk, and WriteEpsVectors reports that as stopped.
int ReplayRecord(const DisplayRecord &r, void *context) {
    auto *v = static_cast<VectorReplay *>(context);
    GraphWindowState *g = v->g;
    switch (r.opcode) {
    case kDisplayPen:
        PlotterSetColor(r.color);
        PlotterSetWidth(r.width);
        break;
    case kDisplayPoint:
        // MapToDevice leaves its result in g->plotter.pointX and pointY.
        MapToDevice(r.x, r.y);
        PlotterPoint(g->plotter.pointX, g->plotter.pointY);
        v->penX = g->plotter.pointX;
        v->penY = g->plotter.pointY;
        v->lastX = r.x;
        v->lastY = r.y;
        v->haveMove = 1;
        v->linesSinceMove = 0;
        break;
    case kDisplayLine: {
        MapToDevice(r.x, r.y);
        const int32_t x = g->plotter.pointX, y = g->plotter.pointY;
        // A point of the list may be a NaN that an expression gave: the
        // decimation compares quietly.
        if (!v->haveMove) {
            // A line with no move before it starts with a dot at its end instead of a segment from
            // an unknown point.
            PlotterPoint(x, y);
            v->haveMove = 1;
        } else if (v->linesSinceMove > 0 && QuietLessEqual(std::fabs(r.x - v->lastX), v->minDistance) &&
                   QuietLessEqual(std::fabs(r.y - v->lastY), v->minDistance)) {
            break;  // decimated: the pen stays at the last written end
        } else {
            // Drawing from the last written end means dropped points leave no gap.
            ClipPlotterLine(v->penX, v->penY, x, y);
        }
        v->linesSinceMove++;
        v->penX = x;
        v->penY = y;
        v->lastX = r.x;
        v->lastY = r.y;
        break;
    }
    default:
        break;
    }
    // Pumping messages can destroy the window or its list, so the walk flags are checked before g
    // is touched again.
    const int escape = gDisplayReplayHooks.pumpCheckEscape && gDisplayReplayHooks.pumpCheckEscape();
    if (v->walk.gone || v->walk.listGone) return 1;
    // Whatever the dispatched messages made current, the job goes on here.
    gCurrentGraph = g;
    return escape || (v->cancelled && v->cancelled(v->context));
}

}  // namespace

int WriteEpsVectors(double minDistance, int (*cancelled)(void *context), void *context) {
    GraphWindowState *g = gCurrentGraph;
    // With no current graph, nothing is written and the body counts as done.
    if (!g) return kEpsBodyDone;
    PlotterSetColor(g->penColor);
    PlotterSetWidth(g->penWidth);
    VectorReplay v{minDistance, 0, 0, 0, 0, 0, 0, g, cancelled, context, {}};
    BeginRecordWalk(&v.walk, g);
    const int stopped = WalkDisplayList(g, ReplayRecord, &v);
    EndRecordWalk(&v.walk);
    // Returns before the plotter is touched again, since the window's record is gone.
    if (v.walk.gone) return kEpsBodyWindowGone;
    PlotterSelectPen();
    return stopped ? kEpsBodyStopped : kEpsBodyDone;
}

void WriteEpsTrailer(std::FILE *out) {
    // The showpage and restore pair with the save written in the header.
    std::fputs("showpage\nrestore\n%%Trailer\n%%DocumentFonts:\n%%DocumentNeededFonts:\n", out);
}

namespace {

// size counts the terminator, and out stays terminated after every append.
struct OutBuffer {
    char *out;
    int size, used;
    bool overflow;  // something did not fit
    // Appends all of s, or nothing when it does not fit.
    bool AppendWhole(const char *s, size_t n) {
        // For example, with size 10 and used 7, a 3-byte value does not fit and nothing is copied.
        // Append would copy 2 bytes and set overflow.
        if (used + static_cast<long long>(n) >= size) {
            overflow = true;
            return false;
        }
        std::memcpy(out + used, s, n);
        used += static_cast<int>(n);
        out[used] = 0;
        return true;
    }
    void Append(const char *s, size_t n) {
        size_t i = 0;
        for (; i < n && used + 1 < size; ++i) out[used++] = s[i];
        if (i < n) overflow = true;
        out[used] = 0;
    }
};

// The %@letters% form; letters between the at sign and the closing percent.
void AppendPathPieces(OutBuffer &b, const char *path, const char *letters, size_t count) {
    // The letters must come in d, p, n, e order, so an unknown, repeated or out-of-order letter
    // ends the list. For "C:\dir\f.eps", %@dp% gives "C:\dir" and %@ne% gives "f.eps". A last d
    // drops the colon, a last p drops the final separator, and e alone gives "eps".
    const size_t len = std::strlen(path);
    if (count == 0) {
        b.Append(path, len);
        return;
    }
    const size_t driveEnd = len >= 2 && path[1] == ':' ? 2 : 0;
    size_t dirEnd = driveEnd;
    for (size_t i = driveEnd; i < len; ++i)
        if (path[i] == '\\' || path[i] == '/') dirEnd = i + 1;
    size_t nameEnd = len;
    // The dot is searched for only after the directory part. With no dot, the extension is empty.
    for (size_t i = len; i > dirEnd; --i)
        if (path[i - 1] == '.') {
            nameEnd = i - 1;
            break;
        }
    static const char kOrder[] = "dpne";
    int next = 0;
    bool named = false;
    for (size_t k = 0; k < count; ++k) {
        const char *at = std::strchr(kOrder + next, letters[k]);
        if (!letters[k] || !at) break;  // out of order: the list ends
        next = static_cast<int>(at - kOrder) + 1;
        const bool last = k + 1 == count;
        switch (*at) {
        case 'd': b.Append(path, last && driveEnd ? 1 : driveEnd); break;
        case 'p': {
            size_t n = dirEnd - driveEnd;
            if (last && n > 0) --n;
            b.Append(path + driveEnd, n);
            break;
        }
        case 'n': b.Append(path + dirEnd, nameEnd - dirEnd); named = true; break;
        case 'e': {
            size_t from = nameEnd < len && !named ? nameEnd + 1 : nameEnd;
            b.Append(path + from, len - from);
            break;
        }
        }
    }
}

}  // namespace

bool ExpandPostParameters(const char *tmpl, const char *epsPath, char *out, int size) {
    if (!out || size <= 0) return false;
    out[0] = 0;
    if (!tmpl) return true;
    OutBuffer b{out, size, 0, false};
    const char *path = epsPath ? epsPath : "";
    for (const char *s = tmpl; *s;) {
        if (*s != '%') {
            b.Append(s++, 1);
            continue;
        }
        if (s[1] == '%') {
            b.Append("%", 1);
            s += 2;
            continue;
        }
        const char *close = std::strchr(s + 1, '%');
        if (!close) {  // unmatched: the rest as it stands
            b.Append(s, std::strlen(s));
            break;
        }
        const std::string name(s + 1, close);
        // Environment variables are checked first, so a variable named like an @ form wins. Its
        // value goes in whole or not at all.
        if (const char *value = std::getenv(name.c_str())) {
            b.AppendWhole(value, std::strlen(value));
        } else if (name[0] == '@') {
            AppendPathPieces(b, path, name.c_str() + 1, name.size() - 1);
        } else {
            // An unknown name is copied with both of its percent signs.
            b.Append(s, close - s + 1);
        }
        s = close + 1;
    }
    // On false, out still holds a terminated prefix.
    return !b.overflow;
}

void WriteEpsBitmap(std::FILE *out, const EpsLayout &l, const EpsBitmapSource &b) {
    std::fprintf(out, "save\n0 %d translate %d %d scale\n", l.height, l.width, l.height);
    std::fprintf(out, "%d %d 8\n[%d 0 0 %d 0 %d]\n", b.width, b.height, b.width, b.height, b.height);
    std::fprintf(out, "{currentfile %d string readhexstring pop}\nfalse 3 colorimage", b.width);
    for (int32_t y = b.height - 1; y >= 0; --y) {
        std::fputc('\n', out);
        for (int32_t x = 0; x < b.width; ++x) {
            const uint32_t c = static_cast<uint32_t>(b.pixel(b.context, x, y));
            // The colour reference keeps red in its low byte. For example, 0x00336699 prints as
            // 996633.
            std::fprintf(out, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
        // On a cancel, the remaining rows are skipped, but the closing restore is still written.
        if (b.abortCheck && b.abortCheck(b.context)) break;
    }
    std::fprintf(out, "\nrestore\n");
}

void BeginEpsJob(GraphWindowState *saved, const EpsPageSetup &s, std::FILE *out) {
    GraphWindowState *g = gCurrentGraph;
    if (!g || !saved) return;
    // The snapshot also keeps the driver pointers that InstallEpsPlotterDriver overwrites.
    std::memcpy(saved, g, sizeof *g);  // byte for byte, so it comes back exactly
    const EpsLayout l = ComputeEpsLayout(s);
    g->capture = 0;
    g->bitmapMode = 0;
    g->memoryDc = 0;
    g->savedDcBitmap = 0;
    g->aspectMode = 0;
    InstallEpsPlotterDriver(g, s.line);
    // Direction-field marks keep their size relative to the picture.
    const int32_t clientWidth = g->clientMaxX + 1;
    // Scales the marks by the ratio of EPS width to client width. For example, 20 at a client
    // width of 400 and an EPS width of 4000 becomes 200. The guard keeps a zero width from turning
    // them into 0.
    if (clientWidth > 0) {
        g->cellLength = EpsMulDiv(g->cellLength, l.width, clientWidth);
        g->markLength = EpsMulDiv(g->markLength, l.width, clientWidth);
    }
    g->clientMaxX = l.width - 1;
    g->clientMaxY = l.height - 1;
    g->plotter.stream = out;
    g->plotter.jobDepth = 0;
    SetPlotterRange(0, 0, l.width, l.height);
    // Recording is turned on last, after the stream and range are in place.
    g->plotter.recording = 1;
}

void EndEpsJob(const GraphWindowState &saved) {
    // Without a current graph, nothing is restored.
    if (gCurrentGraph) std::memcpy(gCurrentGraph, &saved, sizeof saved);
}
