/*
 * Keeps the record each graph window owns and the singly linked list of graphics elements it
 * carries. InitGraphState fills a zeroed record with defaults drawn from the current problem
 * settings. FreeGraphState releases what the record owns: strings, the display list, an open
 * plotter stream, whatever the registered release hooks own, and finally the elements. The element
 * functions work on gCurrentGraph. AddGraphicsElement inserts after currentElement, copying either
 * that element or the defaults that SetElementDefaults writes into gElementDialogCopy from
 * gNewElementKind and the cursor position.
 */
#include "graph_state.h"

#include <cstdio>
#include <cstring>

#include "heap.h"
#include "memory.h"
#include "messages.h"
#include "problem_settings.h"
#include "record_walk.h"
#include "settings.h"
#include "string_ids.h"
#include "workspace.h"

GraphicsElement gElementWorkCopy;
double gElementT;
GraphicsElement gElementDialogCopy;
int gNewElementKind;
double gElementCursorX, gElementCursorY;
GraphWindowState *gCurrentGraph;
GraphWindowState gGraphWorkCopy;

const char *const kElementKindNames[kElementKindCount] = {
    "Segment", "Circle", "Ellipse", "Arrow", "Text", "2-curve", "3-curve",
    "Special", "Data", "Fractal", "Axes", "Initial values", "Parameters"};

namespace {

// Once an allocation has failed, later copies are skipped, so gOutOfMemory stays set and
// InitGraphState can report the failure once, at its end.
void CopyText(char *&slot, const char *text) {
    if (!gOutOfMemory) SetNonEmptyStringCopy(slot, text);
}

// "x", "x[1]" and the like for the axis texts of a new window.
void SetAxisTexts(GraphWindowState *s) {
    // LoadTextResource shares one buffer: copy before loading the next.
    char x[16], first[32], second[32];
    std::snprintf(x, sizeof x, "%s", LoadTextResource(IDS_COLUMN_X));
    // One variable: the step (n for a map, t otherwise) against x. A single ODE of higher
    // dimension: x against x[1]. Any other problem: x[1] against x[2].
    if (gDimension <= 1) {
        std::snprintf(first, sizeof first, "%s",
                      LoadTextResource(gProblemKind == kMap ? IDS_COLUMN_N : IDS_COLUMN_T));
        std::snprintf(second, sizeof second, "%s", x);
    } else if (gProblemKind == kSingleOde) {
        std::snprintf(first, sizeof first, "%s", x);
        std::snprintf(second, sizeof second, "%s[1]", x);
    } else {
        std::snprintf(first, sizeof first, "%s[1]", x);
        std::snprintf(second, sizeof second, "%s[2]", x);
    }
    CopyText(s->axisText[0], first);
    CopyText(s->axisText[1], second);
}

// Room for four distinct hooks; a fifth distinct hook is dropped without notice.
constexpr int kMaxReleaseHooks = 4;
GraphStateReleaseHook gReleaseHooks[kMaxReleaseHooks];
int gReleaseHookCount;

}  // namespace

void AddGraphStateReleaseHook(GraphStateReleaseHook hook) {
    // Registration is idempotent, because ParsePlotterDriver registers on every parse; a hook
    // therefore runs once per FreeGraphState.
    for (int i = 0; i < gReleaseHookCount; ++i)
        if (gReleaseHooks[i] == hook) return;
    if (gReleaseHookCount < kMaxReleaseHooks) gReleaseHooks[gReleaseHookCount++] = hook;
}

int InitGraphState(GraphWindowState *s) {
    // Cleared first, so the result reflects only the allocations made by this call.
    gOutOfMemory = 0;
    // With more than one variable, the axes show variables 1 and 2; otherwise 0 and 1.
    s->selectX = gDimension > 1 ? 1 : 0;
    s->selectY = s->selectX + 1;
    s->stepX = s->stepY = 0.01;
    s->angularStep = 15.0;
    s->zoomFactor = 10.0;
    s->xMin = s->yMin = -1;
    s->xMax = s->yMax = 1;
    // Maps default to separate points, other problems to joined lines.
    s->continuousLine = gProblemKind != kMap;
    s->frequency = 1;
    s->cellLength = 24;
    s->markLength = 12;
    s->crossingError = 1e-5;
    s->backgroundColor = 0xFFFFFF;
    s->plotter.frame = 1;
    s->plotter.pen = 1;
    SetDefaultViewPoint(s->viewPoint);
    s->aspectMode = gAspectRatio;
    s->capture = gOutputMetafile;
    s->displayPenWidth = -1;
    s->bitmapMode = gOutputBitmap;
    // -1 means no current element; the first AddGraphicsElement raises it to 0.
    s->currentElementIndex = -1;
    SetAxisTexts(s);
    // The axes location text is set only when gAxes asks for axes.
    if (gAxes) CopyText(s->axesLocation, "-1E10 0 1E10 0     0 -1E10 0 1E10");
    return !gOutOfMemory;
}

int gMetafileRecording;

void FreeDisplayList(GraphWindowState *state) {
    if (!state) return;
    // A walk that dispatched the message which frees the list stops at its
    // next record.
    EndListWalksOf(state);
    // While a metafile is being recorded, the blocks stay allocated and linked for the replay;
    // only the cursors and counters below are reset.
    if (!gMetafileRecording) {
        for (DisplayBlock *b = state->displayFirst; b;) {
            DisplayBlock *next = b->next;
            HeapRelease(b);
            b = next;
        }
        state->displayFirst = nullptr;
    }
    state->displayCurrent = nullptr;
    state->displayWrite = nullptr;
    state->displayBlockCount = 0;
    // Width -1 makes the next pen record be written, because no pen has been recorded yet.
    state->displayPenWidth = -1;
    state->displayPenColor = 0;
}

void FreeGraphState(GraphWindowState *s) {
    if (!s) return;
    FreeAndNull(s->title);
    FreeAndNull(s->linkTitle);
    FreeAndNull(s->axisText[0]);
    FreeAndNull(s->axisText[1]);
    FreeAndNull(s->axesLocation);
    FreeAndNull(s->conditionText);
    FreeAndNull(s->histogramCounts);
    FreeDisplayList(s);
    FreeAndNull(s->plotter.device);
    FreeAndNull(s->plotter.driver);
    FreeAndNull(s->print.epsFile);
    FreeAndNull(s->print.postProgram);
    FreeAndNull(s->print.postArguments);
    // A stream left open by a failed start would otherwise stay open.
    if (s->plotter.stream) std::fclose(s->plotter.stream);
    s->plotter.stream = nullptr;
    // Hooks run before the elements are freed and after the record's own strings are gone; each
    // registered hook runs once.
    for (int i = 0; i < gReleaseHookCount; ++i) gReleaseHooks[i](s);
    // Freeing a record that still has elements sets gProblemChanged.
    FreeGraphicsElements(s);
}

void SetElementDefaults() {
    GraphicsElement &e = gElementDialogCopy;
    const int k = gNewElementKind;
    e = GraphicsElement();
    e.kind = k;
    e.x = gElementCursorX;
    e.y = gElementCursorY;
    const GraphWindowState *g = gCurrentGraph;
    // Converts a fixed pixel size into world units per pixel; a zero client size gives 0. Example:
    // yMin -1, yMax 1, clientMaxY 400 gives yUnit 0.005, so a text element's size is 16 × 0.005 =
    // 0.08.
    const double yUnit = g && g->clientMaxY ? (g->yMax - g->yMin) / g->clientMaxY : 0;
    const double xUnit = g && g->clientMaxX ? (g->xMax - g->xMin) / g->clientMaxX : 0;
    const double pixels = k == kElementAxes ? 12 : 16;
    if (k == kElementText || k == kElementAxes || k == kElementInitialValues ||
        k == kElementParameters) {
        e.size = pixels * yUnit;
        e.radius = pixels * xUnit;
    }
    // Circles and ellipses default to an end of 360; all other kinds to 0.
    e.end = k == kElementCircle || k == kElementEllipse ? 360 : 0;
    e.line = 1;
    // Default step counts per kind: 100 unless the kind is listed here.
    switch (k) {
    case kElementText: e.steps = 1; break;
    case kElementFractal: e.steps = 0; break;
    case kElementAxes: e.steps = 2; break;
    case kElementInitialValues:
    case kElementParameters: e.steps = 4; break;
    default: e.steps = 100; break;
    }
}

void FreeElementContents(GraphicsElement *e) {
    FreeAndNull(e->text1);
    FreeAndNull(e->text2);
    FreeAndNull(e->text3);
    FreeAndNull(e->code1);
    FreeAndNull(e->code2);
    FreeAndNull(e->code3);
}

// gCurrentGraph must be non-null; it is dereferenced without a check.
GraphicsElement *AddGraphicsElement(int flag) {
    GraphWindowState *g = gCurrentGraph;
    GraphicsElement source;
    if (flag && g->currentElement) {
        source = *g->currentElement;
    } else {
        SetElementDefaults();
        source = gElementDialogCopy;
        // The dialog copy's texts are not taken over on the default path, so the new element never
        // shares them with the dialog.
        source.text1 = source.text2 = source.text3 = nullptr;
    }
    GraphicsElement *e = static_cast<GraphicsElement *>(AllocZeroed(sizeof(GraphicsElement)));
    // On allocation failure the list, the count and the index are left as they were.
    if (!e) return nullptr;
    GraphicsElement *previous = g->currentElement;
    *e = source;
    // Compiled code is never copied, so each code block keeps a single owner; the new element's
    // texts are compiled anew.
    e->code1 = e->code2 = e->code3 = nullptr;
    e->text1 = e->text2 = e->text3 = nullptr;
    if (flag) {
        SetNonEmptyStringCopy(e->text1, source.text1);
        SetNonEmptyStringCopy(e->text2, source.text2);
        SetNonEmptyStringCopy(e->text3, source.text3);
    }
    // Inserted after the current element, or at the head when there is none. Example: with the
    // current index at 2, the new element sits at index 3 and becomes current.
    if (previous) {
        e->next = previous->next;
        previous->next = e;
    } else {
        e->next = g->elements;
        g->elements = e;
    }
    g->currentElement = e;
    ++g->elementCount;
    ++g->currentElementIndex;
    return e;
}

void FreeGraphicsElements(GraphWindowState *s) {
    if (!s) return;
    // Only a non-empty list marks the problem as changed.
    if (s->elements) gProblemChanged = 1;
    GraphicsElement *e = s->elements;
    while (e) {
        GraphicsElement *next = e->next;
        FreeElementContents(e);
        FreeAndNull(e);
        e = next;
    }
    s->elements = s->currentElement = nullptr;
    s->currentElementIndex = -1;
    s->elementCount = 0;
}
