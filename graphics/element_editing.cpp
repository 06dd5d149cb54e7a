/*
 * Lets the user edit the current graphics element of the current graph with keys and clicks. Edits
 * go into the global work copy gElementWorkCopy, which is loaded from the current element,
 * changed, and written back with its next link kept. The cursor is a world point that follows the
 * handle of the active mouse mode. MoveElementCursor steps either the cursor or an element value,
 * re-places the cursor on the handle, and calls ApplyElementCursor to erase, update and redraw the
 * element. AdjustMouseMode limits the mode to one the element's kind has a handle for, and
 * InstallGraphicsElements connects these routines to the host's hooks.
 */
#include <cmath>

#include "compile_problem.h"
#include "graph_cursor.h"
#include "graph_drawing.h"
#include "graph_elements.h"
#include "graph_pipeline.h"
#include "graphics_host.h"
#include "settings.h"
#include "text_layout.h"

namespace {

// Radians per degree; element angles are kept in degrees.
constexpr double kDegree = 0.017453292519943295;

// Without a graph or element, the work copy keeps what it held.
void WorkCopyFromCurrent() {
    const GraphWindowState *g = gCurrentGraph;
    if (g && g->currentElement) gElementWorkCopy = *g->currentElement;
}

// The saved next link is restored so the element list stays linked whatever the copy holds.
void CurrentFromWorkCopy() {
    GraphWindowState *g = gCurrentGraph;
    if (!g || !g->currentElement) return;
    GraphicsElement *next = g->currentElement->next;
    *g->currentElement = gElementWorkCopy;
    g->currentElement->next = next;
}

// What mouse editing changes in the work copy. Everything else of the
// element stays the element's own: a redraw compiles it, and a text
// corrected there replaces (and frees) the one a copy would still hold.
struct ElementGeometry {
    double x, y, size, radius, begin, end, direction;
};

ElementGeometry GeometryOf(const GraphicsElement &e) {
    return {e.x, e.y, e.size, e.radius, e.begin, e.end, e.direction};
}

void SetGeometry(GraphicsElement &e, const ElementGeometry &g) {
    e.x = g.x;
    e.y = g.y;
    e.size = g.size;
    e.radius = g.radius;
    e.begin = g.begin;
    e.end = g.end;
    e.direction = g.direction;
}

// Values under a millionth of the step become zero, so rounding after repeated steps shows 0: with
// step 0.1, 1e-8 becomes 0 while 1e-6 stays.
double SnapToZero(double v, double step) { return std::fabs(v) * 1000000.0 <= std::fabs(step) ? 0.0 : v; }

// The cursor hooks: keys and clicks of the element modes.
void CaretPoint(int dx, int dy, int32_t *x, int32_t *y) {
    // A nonzero step here still applies the edit, since MoveElementCursor applies whenever it
    // moved; the device position comes back through x and y.
    int32_t mx = dx, my = dy;
    MoveElementCursor(&mx, &my, 0);
    *x = mx;
    *y = my;
}

// Gives the angle the angular modes edit, in degrees; any other mode gives 0.
double ModeValue(int mode) {
    switch (mode) {
    case kModeFirst: return gElementWorkCopy.begin;
    case kModeLast: return gElementWorkCopy.end;
    case kModeRotate: return gElementWorkCopy.direction;
    default: return 0;
    }
}

// A zero step with apply on makes MoveElementCursor snap the clicked point and apply it to the
// element.
void ClickAt(int, double x, double y) {
    gElementCursorX = x;
    gElementCursorY = y;
    int32_t dx = 0, dy = 0;
    MoveElementCursor(&dx, &dy, 1);
}

}  // namespace

// Gives degrees, since 57.29... is 180/pi; the zero vector gives 0. Example: dy 1, dx 1 gives 45.
double PointToAngle(double dy, double dx) {
    if (dy == 0 && dx == 0) return 0;
    return std::atan2(dy, dx) * 57.295779513082321;
}

int AdjustMouseMode(int m) {
    const GraphWindowState *g = gCurrentGraph;
    // Without an element only kModeMove is kept; every other request falls back to initial
    // conditions.
    if (!g || !g->currentElement) return m == kModeMove ? kModeMove : kModeInitialConditions;
    // Modes up to kModeMove skip the kind checks; negative or too large values become initial
    // conditions.
    if (m <= kModeMove || m >= kMouseModeCount) return m < 0 || m >= kMouseModeCount ? kModeInitialConditions : m;
    // The work copy is refreshed so the kind checked is the current element's.
    WorkCopyFromCurrent();
    const int k = gElementWorkCopy.kind;
    // Special has no handle in any mode, Rotate included: it is a text for
    // the plotter, not a figure.
    if (k == kElementSpecial) return kModeMove;
    const bool noPoint = k == kElementArrow || k == kElement2Curve || k == kElement3Curve || k == kElementAxes ||
                         k == kElementInitialValues || k == kElementParameters;
    const bool noValues = k == kElementSegment || k == kElementText || k == kElementData || k == kElementFractal ||
                          k == kElementAxes || k == kElementInitialValues || k == kElementParameters;
    // Example: an arrow in kModeLast gets kModeFirst, a segment in kModeThird gets kModePoint, and
    // axes in kModeRotate get kModeOrigin.
    switch (m) {
    case kModePoint: return noPoint ? kModeOrigin : m;
    case kModeThird:
        if (k == kElementSegment || k == kElementCircle || k == kElementFractal) return kModePoint;
        return noPoint ? kModeOrigin : m;
    case kModeFirst: return noValues ? kModeOrigin : m;
    case kModeLast:
        if (noValues) return kModeOrigin;
        return k == kElementArrow ? kModeFirst : m;
    case kModeRotate:
        return k == kElementAxes || k == kElementInitialValues || k == kElementParameters ? kModeOrigin : m;
    default: return m;
    }
}

// Puts the cursor on the handle the current mode edits, using the work copy's geometry rotated by
// its direction; with apply set it then writes that position back.
void PlaceElementCursor(int apply) {
    GraphicsElement &e = gElementWorkCopy;
    const int mode = gMouseMode;
    if (mode >= kModeOrigin && mode < kMouseModeCount && gCurrentGraph && gCurrentGraph->currentElement) {
        const double theta = e.direction * kDegree, c = std::cos(theta), s = std::sin(theta);
        const bool arc = e.kind == kElementCircle || e.kind == kElementEllipse;
        const bool textual = e.kind == kElementText || e.kind == kElementData;
        if (mode == kModeOrigin || mode == kModeRotate || ((mode == kModeFirst || mode == kModeLast) && !arc)) {
            gElementCursorX = e.x;
            gElementCursorY = e.y;
        } else if (mode == kModePoint) {
            // -1 marks kinds with no point handle, and the cursor then stays put; for text the
            // length is its measured width scaled by radius.
            double length = -1;
            if (e.kind == kElementSegment || e.kind == kElementFractal) length = e.size;
            else if (arc) length = e.radius;
            else if (textual) length = MeasureElementText(e) * e.radius;
            if (length != -1) {
                gElementCursorX = e.x + length * c;
                gElementCursorY = e.y + length * s;
            }
        } else if (mode == kModeThird) {
            if (e.kind == kElementEllipse) {
                // The ellipse's second-axis handle lies size units along the perpendicular of the
                // direction.
                gElementCursorX = e.x - e.size * s;
                gElementCursorY = e.y + e.size * c;
            } else if (textual) {
                const double w = MeasureElementText(e);
                // The text handle is width times radius along the direction plus size across it.
                gElementCursorX = e.x + c * w * e.radius - s * e.size;
                gElementCursorY = e.y + s * w * e.radius + c * e.size;
            }
        } else {
            // A circle has no second axis, so size is set to radius in the work copy first.
            if (e.kind == kElementCircle) e.size = e.radius;
            // Example: radius 2, size 1, begin 90, direction 0 puts the cursor at (x, y+1).
            const double a = (mode == kModeFirst ? e.begin : e.end) * kDegree;
            const double px = e.radius * std::cos(a), py = e.size * std::sin(a);
            gElementCursorX = e.x + px * c - py * s;
            gElementCursorY = e.y + px * s + py * c;
        }
        if (apply) ApplyElementCursor(0);
    }
    // Status is updated even when no handle was placed.
    UpdateCursorStatus();
}

// Only origin and point modes take the cursor into the geometry; the other modes edited the work
// copy beforehand.
void ApplyElementCursor(int erase) {
    GraphWindowState *g = gCurrentGraph;
    if (!g || !g->currentElement) return;
    bool redraw = gDrawWhileEditing || erase;
    if (redraw) {
        // The element is erased where it stands, not where the edit goes.
        const ElementGeometry edited = GeometryOf(gElementWorkCopy);
        // The edited geometry is set aside while the work copy is the element as it stands.
        gElementWorkCopy = *g->currentElement;
        // A correction given up leaves nothing to draw, and no second ask.
        redraw = DrawCurrentGraphicsElement(1) != 0;
        // Drawing can remove the current element, leaving nothing to update.
        if (!g->currentElement) return;
        gElementWorkCopy = *g->currentElement;
        // Reloading picks up any change drawing made, then the edited geometry is laid over it.
        SetGeometry(gElementWorkCopy, edited);
    }
    GraphicsElement &e = gElementWorkCopy;
    if (gMouseMode == kModeOrigin) {
        e.x = gElementCursorX;
        e.y = gElementCursorY;
    } else if (gMouseMode == kModePoint) {
        // The distance and angle from anchor to cursor become the length or radius and the
        // direction.
        const double d = std::hypot(gElementCursorX - e.x, gElementCursorY - e.y);
        const double phi = PointToAngle(gElementCursorY - e.y, gElementCursorX - e.x);
        switch (e.kind) {
        case kElementSegment:
        case kElementFractal:
            e.size = d;
            e.direction = phi;
            break;
        case kElementCircle:
        case kElementEllipse:
            e.radius = d;
            e.direction = phi;
            break;
        case kElementText:
        case kElementData: {
            // For text the distance becomes a scale: a cursor 30 away from a text 10 wide gives
            // radius 3, matching the length PlaceElementCursor uses.
            const double w = MeasureElementText(e);
            // A text of no width has nothing to stretch.
            if (w > 0 && w < 1e6) e.radius = d / w;
            e.direction = phi;
            break;
        }
        default: break;
        }
    }
    CurrentFromWorkCopy();
    // The element is stored before the redraw, so the edited version is drawn.
    if (redraw) DrawCurrentGraphicsElement(0);
}

// Steps the cursor or an element value by dx and dy, then returns the cursor's device position in
// them.
void MoveElementCursor(int32_t *dx, int32_t *dy, int apply) {
    GraphWindowState *g = gCurrentGraph;
    if (!g) return;
    int32_t sx = *dx, sy = *dy;
    const bool moved = sx != 0 || sy != 0;
    WorkCopyFromCurrent();
    // A reversed axis flips the step, so a key still moves the way the screen shows.
    if (g->xMax < g->xMin) sx = -sx;
    if (g->yMax < g->yMin) sy = -sy;
    GraphicsElement &e = gElementWorkCopy;
    const bool element = g->currentElement != nullptr;
    switch (gMouseMode) {
    case kModeThird:
        // Size grows by the step, and a positive dy subtracts from it.
        if (element) e.size += sx * g->stepX - sy * g->stepY;
        break;
    case kModeFirst:
        // With an angular step of 5, one step right adds 5 degrees and a positive dy of 1 takes 5
        // away.
        if (element) e.begin += (sx - sy) * g->angularStep;
        break;
    case kModeLast:
        if (element) e.end += (sx - sy) * g->angularStep;
        break;
    case kModeRotate:
        if (element) e.direction += (sx - sy) * g->angularStep;
        break;
    default:
        // A positive dy lowers world y.
        gElementCursorX += sx * g->stepX;
        gElementCursorY -= sy * g->stepY;
        break;
    }
    // After a value edit the cursor is re-placed on the handle that moved.
    if (gMouseMode >= kModeThird && moved && element) PlaceElementCursor(0);
    gElementCursorX = SnapToZero(gElementCursorX, g->stepX);
    gElementCursorY = SnapToZero(gElementCursorY, g->stepY);
    gClickWorldX = gElementCursorX;
    gClickWorldY = gElementCursorY;
    // The mapped position is read back from deviceX and deviceY.
    MapToDevice(gElementCursorX, gElementCursorY);
    *dx = g->deviceX;
    *dy = g->deviceY;
    // Without a step or apply request the work copy is only written back.
    if (moved || apply)
        ApplyElementCursor(0);
    else
        CurrentFromWorkCopy();
}

void InstallGraphicsElements() {
    // The name cells are given addresses inside the work copy and gElementT, so they follow
    // whatever those hold.
    SetElementNameCells(&gElementWorkCopy.x, &gElementT);
    gCompileHooks.elements = CompileElementsOfCurrentGraph;
    gGraphicsHost.drawElements = DrawGraphicsElements;
    gElementEditHooks.caretPoint = CaretPoint;
    gElementEditHooks.modeValue = ModeValue;
    gElementEditHooks.clickAt = ClickAt;
}
