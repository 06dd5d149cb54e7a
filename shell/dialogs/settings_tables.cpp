// Description tables of the settings dialogs and the hooks they name.
#include "settings_tables.h"

#include <cstdio>

#include "display_list.h"
#include "fpu_faults.h"
#include "mathlink.h"
#include "graph_state.h"
#include "messages.h"
#include "platform.h"
#include "problem_settings.h"
#include "problem_windows.h"
#include "resource_ids.h"
#include "settings.h"
#include "solver_method.h"
#include "string_ids.h"
#include "text_window_state.h"
#include "workspace.h"

// Scratch ints that table items edit when a value must be compared with the live setting at apply
// time. Begin hooks fill them and apply hooks compare them. Different tables give the same slots
// different meanings, so a slot's value only means something to the table whose hooks filled it.
int32_t gDialogScratch[4];
// Targets of the paste-mode radio groups; InitCopyFormatChoice picks gPasteFormat from the formats
// available.
int32_t gPasteFormat, gPasteRasterOp, gPasteResize, gPastePriority;

namespace {

// The graph and text tables bind to these work copies, not to a live window.
GraphWindowState &G = gGraphWorkCopy;
TextWindowState &T = gTextWorkCopy;
int32_t *const S = gDialogScratch;

// An item bound to one problem setting: its target and type come from the
// setting's entry, the table keeps the control, page and hooks.
void BindSetting(DialogItem &item, ProblemSettingId id) {
    item.type = ItemTypeOfValue(kProblemSettings[id].kind);
    item.target = kProblemSettings[id].cell;
    // Setting items carry no target size.
    item.targetSize = 0;
}

DialogItem MakeSetting(int page, int control, ProblemSettingId id, DialogHook init = nullptr,
                       DialogHook apply = nullptr) {
    // kItemEnd is only a placeholder; BindSetting replaces the type and target from the setting's
    // entry.
    DialogItem item = {uint8_t(page), kItemEnd, control, nullptr, 0, init, apply};
    BindSetting(item, id);
    return item;
}

// Adds every string id from first to last inclusive, in either direction: first 5 and last 3 add
// 5, 4, 3; equal ids add one string.
void FillCombo(DialogSession &s, int id, int firstString, int lastString) {
    s.controls->ClearCombo(id);
    const int step = firstString <= lastString ? 1 : -1;
    for (int k = firstString;; k += step) {
        s.controls->AddComboString(id, LoadTextResource(k));
        if (k == lastString) break;
    }
}

// ---- Dialog 110

void BeginProblemTypeEdit(DialogSession &, DialogItem &) {
    // Copies the four values into the slots edited by the kind radios, the dimension and the two
    // length items.
    S[0] = gProblemKind;
    S[1] = static_cast<int32_t>(gDimension);
    S[2] = static_cast<int32_t>(gStackLength);
    S[3] = static_cast<int32_t>(gPcodeLength);
}

void ApplyProblemType(DialogSession &, DialogItem &) {
    const int kind = S[0];
    // A dimension of 0 is taken as 1.
    const unsigned dimension = S[1] ? static_cast<unsigned>(S[1]) : 1;
    const unsigned stack = static_cast<unsigned>(S[2]), pcode = static_cast<unsigned>(S[3]);
    // The lengths are stored together with their reallocation, so that a
    // length never describes a buffer of another size.
    if ((kind != gProblemKind || dimension != gDimension) && ShellQuerySaveProblem()) {
        gStackLength = stack;
        gPcodeLength = pcode;
        ResetSolverMethod(1);
        FreeProblemArrays();
        gProblemKind = kind;
        gDimension = dimension;
        NewProblemWorkspace();
    } else if (stack != gStackLength || pcode != gPcodeLength) {
        // Lengths the items accepted; a failed allocation (reported) keeps
        // the old ones with their blocks and the problem.
        SetWorkspaceLengths(stack, pcode);
    }
    // Method and backward choices are disabled for maps.
    PlatformSetChoiceState(kChoiceMethod, gProblemKind != kMap);
    PlatformSetChoiceState(kChoiceBackward, gProblemKind != kMap);
}

// ---- Dialog 130

void InitDefinitionsNames(DialogSession &s, DialogItem &) {
    // Listed in column-table order: kIds[k] binds to gColumnTable[k].name.
    static const int kIds[kFixedColumnCount] = {IDC_DEF_VARIABLES_NAME, IDC_DEF_TIME_NAME, IDC_DEF_INITIAL_NAME, IDC_DEF_INITIAL_TIME_NAME, IDC_DEF_TRAJECTORY_NAME, IDC_DEF_PHASE_X_NAME, IDC_DEF_PHASE_Y_NAME};
    // The column table is used only when it holds 2 × dimension + 9 columns (15 for dimension 3);
    // otherwise the name items get a null target.
    const bool ready = gColumnTable && gColumnCount == 2 * static_cast<int>(gDimension) + 9;
    for (int k = 0; k < kFixedColumnCount; ++k)
        if (DialogItem *item = FindItem(s, kIds[k])) item->target = ready ? &gColumnTable[k].name : nullptr;
    const bool map = gProblemKind == kMap;
    // The time and trajectory labels change with the problem kind.
    s.controls->SetText(IDC_DEF_TIME_LABEL, LoadTextResource(map ? IDS_MAP_INDEX : IDS_INDEPENDENT_VARIABLE));
    s.controls->SetText(IDC_DEF_TRAJECTORY_LABEL, LoadTextResource(map ? IDS_BIFURCATION_PARAMETER : IDS_LAST_POINCARE_TIME));
}

void InitDelayItem(DialogSession &s, DialogItem &item) {
    const bool map = gProblemKind == kMap;
    s.controls->SetText(IDC_DEF_DELAY_LABEL, LoadTextResource(map ? IDS_POWER_LABEL : IDS_DELAY_LABEL));
    // For maps, the item is rebound to the map power setting, and the discontinuity controls are
    // hidden, listed in s.keptHidden and disabled.
    if (map) {
        BindSetting(item, kSettingMapPower);
        for (int id : {IDC_DEF_DISCONTINUITIES_LABEL, IDC_DEF_DISCONTINUITIES}) {
            s.controls->Show(id, false);
            s.keptHidden.push_back(id);
        }
        s.controls->Enable(IDC_DEF_DISCONTINUITIES, false);
    } else {
        BindSetting(item, kSettingDelay);
    }
}

// ---- Dialogs 140 and 150

void FillCodeLibraryCombo(DialogSession &s, DialogItem &item) {
    // Slot 0 holds the library index; combo entry 0 is the built-in method and the section's keys
    // follow from 1 on.
    S[0] = gCodeLibraryIndex;
    s.controls->ClearCombo(item.control);
    s.controls->AddComboString(item.control, LoadTextResource(IDS_BUILTIN_METHOD));
    for (const std::string &key : ShellSectionKeys(IDS_SECTION_CODE_LIBRARIES))
        s.controls->AddComboString(item.control, key);
}

void ApplyCodeLibraryChoice(DialogSession &s, DialogItem &item) {
    // Selects only on a change, passing the key shown at that combo index.
    if (S[0] != gCodeLibraryIndex)
        ShellSelectCodeLibrary(S[0], s.controls->ComboString(item.control, S[0]));
}

// One string per value of the setting; their ids run down from idle.
constexpr int kLastPriorityString = IDS_PRIORITY_IDLE - (kProblemSettings[kSettingRunPriority].choices - 1);
// Ties the string range to the setting's choice count: with 6 choices, the last id is
// IDS_PRIORITY_IDLE - 5.
static_assert(kLastPriorityString == IDS_PRIORITY_TIME_CRITICAL, "a priority string per run priority");

void FillPriorityCombo(DialogSession &s, DialogItem &item) {
    FillCombo(s, item.control, IDS_PRIORITY_IDLE, kLastPriorityString);
}

// Holds the count at the start, so the solver is reset only when the count changed.
uint32_t gOldRetardedPoints;
void BeginSavedPointsEdit(DialogSession &, DialogItem &) { gOldRetardedPoints = gRetardedPoints; }
void ApplySavedPoints(DialogSession &, DialogItem &) {
    if (gRetardedPoints != gOldRetardedPoints) ResetSolverMethod(0);
}

void ApplyBackwardFlag(DialogSession &, DialogItem &) {
    // The second argument is whether the problem is not a map.
    ShellSetBackwardButton(gBackward != 0, gProblemKind != kMap);
}

// ---- Dialogs 170 and 180

void FillAspectCombo(DialogSession &s, DialogItem &item) {
    FillCombo(s, item.control, IDS_ASPECT_ARBITRARY, IDS_ASPECT_ADJUST_HEIGHT);
}

void FillBitmapModeCombo(DialogSession &s, DialogItem &item) {
    FillCombo(s, item.control, IDS_BITMAP_NONE, IDS_BITMAP_STRETCH);
}

void BeginBitmapModeEdit(DialogSession &s, DialogItem &item) {
    FillBitmapModeCombo(s, item);
    // Slot 1 holds the mode; ApplyBitmapMode calls the shell only when it changed.
    S[1] = G.bitmapMode;
}

void ApplyBitmapMode(DialogSession &, DialogItem &) {
    if (S[1] != G.bitmapMode) ShellSetBackingBitmapMode(S[1]);
}

int32_t gOldLinkedIndex;
void FillLinkedWindowCombo(DialogSession &s, DialogItem &item) {
    s.controls->ClearCombo(item.control);
    s.controls->AddComboString(item.control, LoadTextResource(IDS_THIS_WINDOW));
    for (const std::string &title : ShellOtherGraphTitles()) s.controls->AddComboString(item.control, title);
    // Index 0 is this window; other graph windows follow in title order.
    S[2] = gOldLinkedIndex = ShellLinkedGraphIndex();
}

void ApplyLinkedWindow(DialogSession &, DialogItem &) {
    if (S[2] != gOldLinkedIndex) ShellLinkGraph(S[2]);
}

// When the column table is ready, the combo gets the initial-time name, then n + 2 entries. Each
// entry uses its own column name, or the initial-value name with index i + low, or that name alone
// when the index is 0. For name "x" with low 0, i = 0 gives "x" and i = 1 gives "x[1]".
void FillAxisVariableCombo(DialogSession &s, DialogItem &item) {
    const int id = item.control;
    s.controls->ClearCombo(id);
    const int n = static_cast<int>(gDimension);
    const bool ready = gColumnTable && gColumnCount == 2 * n + 9;
    if (ready) {
        s.controls->AddComboString(id, gColumnTable[kColumnInitialTime].name ? gColumnTable[kColumnInitialTime].name : "");
        const ColumnEntry &x0 = gColumnTable[kColumnInitial];
        for (int i = 0; i < n + 2; ++i) {
            const char *own = gColumnTable[kFixedColumnCount + n + i].name;
            char text[128];
            // Names longer than 127 characters are cut at the buffer size.
            if (own && *own) std::snprintf(text, sizeof text, "%s", own);
            else if (i + x0.low) std::snprintf(text, sizeof text, "%s[%d]", x0.name ? x0.name : "", i + x0.low);
            else std::snprintf(text, sizeof text, "%s", x0.name ? x0.name : "");
            s.controls->AddComboString(id, text);
        }
    }
    int32_t *selection = static_cast<int32_t *>(item.target);
    // A selection outside 0..n + 2 is reset to 0, even when the combo was left empty.
    if (selection && (*selection > n + 2 || *selection < 0)) *selection = 0;
}

int32_t gOldCapture;
// Slot 0 holds the capture value and gOldCapture its starting value.
void BeginCaptureEdit(DialogSession &, DialogItem &) { S[0] = gOldCapture = G.capture; }
void ApplyCapture(DialogSession &, DialogItem &) {
    const int32_t now = S[0];
    if (now == gOldCapture) return;
    // The display list is freed only when the new value is negative or below the block count, the
    // old value was nonzero and a list exists.
    if ((now < 0 || now < G.displayBlockCount) && gOldCapture != 0 && G.displayFirst) FreeDisplayList(&G);
    G.capture = now;
}

void ApplyWindowTitle(DialogSession &, DialogItem &item) {
    // The target is a char*; a null title changes nothing.
    const char *title = item.target ? *static_cast<char **>(item.target) : nullptr;
    if (title) ShellSetActiveChildTitle(title);
}

// ---- Dialog 400

void BeginButtonSizeEdit(DialogSession &, DialogItem &) { S[0] = gBigButtons; }
// Slot 0 holds the index of the size radio; toolbars are rebuilt only on a change.
void ApplyButtonSize(DialogSession &, DialogItem &) {
    if (S[0] == gBigButtons) return;
    gBigButtons = S[0];
    ShellRebuildToolbars();
}
void BeginDisabledButtonsEdit(DialogSession &, DialogItem &) { S[1] = gDisabledButtons; }
// Applied without comparing.
void ApplyDisabledButtons(DialogSession &, DialogItem &) { gDisabledButtons = S[1]; }
void BeginBoldStatusEdit(DialogSession &, DialogItem &) { S[2] = gBoldStatusLine; }
void ApplyBoldStatus(DialogSession &, DialogItem &) {
    if (S[2] == gBoldStatusLine) return;
    gBoldStatusLine = S[2];
    ShellSetStatusFont();
}
int gOldTransparency;
void BeginTransparencyEdit(DialogSession &, DialogItem &) { gOldTransparency = gTransparency; }
// Clamped to 0..100 (150 becomes 100); the shell is told only when the value differs from the
// start.
void ApplyTransparency(DialogSession &, DialogItem &) {
    if (gTransparency < 0) gTransparency = 0;
    if (gTransparency > 100) gTransparency = 100;
    if (gTransparency != gOldTransparency) ShellApplyTransparency();
}
void ApplyFilenameLength(DialogSession &, DialogItem &) { ShellBuildRecentFilesMenu(); }
void ApplyFpuMask(DialogSession &, DialogItem &) { ApplyFpuOptions(); }

// ---- Dialog 500

void EnablePasteGroups(DialogSession &s, int format) {
    // Formats 0 and 1, the two bitmap radios, enable the raster-operation and priority groups;
    // format 2 disables them. The id loops need each group's ids to be contiguous.
    const bool bitmap = format == 0 || format == 1;
    for (int id = IDC_MODE_ROP_GROUP; id <= IDC_MODE_ERASE; ++id) s.controls->Enable(id, bitmap);
    for (int id = IDC_MODE_PRIORITY_GROUP; id <= IDC_MODE_WHITE; ++id) s.controls->Enable(id, bitmap);
}

void InitCopyFormatChoice(DialogSession &s, DialogItem &) {
    // Bit k of the mask matches radio IDC_MODE_DDB + k. The first available format is chosen: mask
    // 6 gives 1, and a mask without bits 0 and 1 gives 2.
    const int formats = ShellAvailablePictureFormats();
    gPasteFormat = (formats & 1) ? 0 : (formats & 2) ? 1 : 2;
    for (int k = 0; k < 3; ++k) s.controls->Enable(IDC_MODE_DDB + k, (formats >> k) & 1);
    EnablePasteGroups(s, gPasteFormat);
}

// ---- Dialog 830

void FillElementKindCombo(DialogSession &s, DialogItem &item) {
    // The same names the element dialog's kind combo lists.
    s.controls->ClearCombo(item.control);
    for (const char *name : kElementKindNames) s.controls->AddComboString(item.control, name);
}

}  // namespace

// ---- Tables (page ranges are control-id bounds: a page is every control
// whose id lies between them)

const DialogItem kProblemTypeTable[] = {
    MakeRadio(0, IDC_TYPE_SINGLE_ODE, &S[0], BeginProblemTypeEdit),
    MakeRadio(0, IDC_TYPE_ODE_SYSTEM, &S[0]),
    MakeRadio(0, IDC_TYPE_MAP, &S[0]),
    MakeUnsigned(0, IDC_TYPE_DIMENSION, &S[1]),
    MakeLength(1, kItemStackLength, IDC_TYPE_STACK, &S[2]),
    MakeLength(1, kItemPcodeLength, IDC_TYPE_PCODE, &S[3]),
    MakeSetting(1, IDC_TYPE_HEAVISIDE, kSettingHeavisideZero, nullptr, ApplyProblemType),
    MakeEnd(1),
};
// An item's first argument is its page index here: page 0 spans 21001..21006 and page 1 spans
// 21101..21109. The begin hook sits on the first item and the apply hook on the last.
const DialogPage kProblemTypePages[] = {{IDC_PAGE_FIRST, 21001, 21006, 2000}, {IDC_TYPE_ADVANCED_PAGE, 21101, 21109, 2001}};

// The name items start with a null target; InitDefinitionsNames, on the first item, binds them to
// the column table.
const DialogItem kDefinitionsTable[] = {
    MakeString(0, IDC_DEF_VARIABLES_NAME, nullptr, InitDefinitionsNames),
    MakeString(0, IDC_DEF_TIME_NAME, nullptr),
    MakeString(0, IDC_DEF_INITIAL_NAME, nullptr),
    MakeString(0, IDC_DEF_INITIAL_TIME_NAME, nullptr),
    MakeString(1, IDC_DEF_TRAJECTORY_NAME, nullptr),
    MakeRows(0, kItemNameRows, IDC_DEF_VARIABLE_ROWS),
    MakeRows(0, kItemNameRows, IDC_DEF_INITIAL_ROWS),
    MakeRows(1, kItemParameterRows, IDC_DEF_PARAMETER_ROWS),
    MakeRows(2, kItemEquationRows, IDC_DEF_EQUATION_ROWS),
    MakeSetting(2, IDC_DEF_DELAY, kSettingDelay, InitDelayItem),
    MakeString(2, IDC_DEF_DISCONTINUITIES, &gDiscontinuities),
    MakeFiniteDouble(3, IDC_DEF_INITIAL_TIME, &gInitialTime),
    MakeRows(3, kItemInitialValueRows, IDC_DEF_INITIAL_VALUE_ROWS),
    MakeRows(3, kItemInitialFunctionRows, IDC_DEF_INITIAL_FUNCTION_ROWS),
    MakeSetting(1, IDC_DEF_PHASE_X_MIN, kSettingPhaseXMin),
    MakeString(1, IDC_DEF_PHASE_X_NAME, nullptr),
    MakeSetting(1, IDC_DEF_PHASE_X_MAX, kSettingPhaseXMax),
    MakeSetting(1, IDC_DEF_PHASE_Y_MIN, kSettingPhaseYMin),
    MakeString(1, IDC_DEF_PHASE_Y_NAME, nullptr),
    MakeSetting(1, IDC_DEF_PHASE_Y_MAX, kSettingPhaseYMax),
    MakeSetting(4, IDC_DEF_BOUNDARY_POINT, kSettingBoundaryPoint),
    MakeSetting(4, IDC_DEF_ITERATIONS, kSettingShootingIterations),
    MakeSetting(4, IDC_DEF_BOUNDARY_ERROR, kSettingShootingError),
    MakeRows(4, kItemBoundaryRows, IDC_DEF_BOUNDARY_ROWS),
    MakeEnd(1),
};
// Five pages, matching the page count that FindSettingsDialog passes for this table.
const DialogPage kDefinitionsPages[] = {{IDC_PAGE_FIRST, 22001, 22017, 2011}, {IDC_DEF_PARAMETERS_PAGE, 22101, 22122, 2012},
                                        {IDC_DEF_EQUATIONS_PAGE, 22201, 22210, 2013}, {IDC_DEF_INITIAL_PAGE, 22301, 22310, 2014},
                                        {IDC_DEF_BOUNDARY_PAGE, 22401, 22411, 2015}};

// Range items are on page 0 and solver items on page 1; the library combo edits slot 0 through its
// fill and apply hooks.
const DialogItem kMethodTable[] = {
    MakeSetting(0, IDC_RANGE_FIRST, kSettingFirstValue),
    MakeSetting(0, IDC_RANGE_LAST, kSettingLastValue),
    MakeSetting(0, IDC_RANGE_INFINITY, kSettingInfinityLimit),
    MakeSetting(0, IDC_RANGE_INTERPOLATE, kSettingInterpolate),
    MakeSetting(0, IDC_RANGE_STEP, kSettingOutputStep),
    MakeSetting(0, IDC_RANGE_BACKWARD, kSettingBackward, nullptr, ApplyBackwardFlag),
    MakeSetting(0, IDC_RANGE_PAUSE, kSettingPauseSetting),
    MakeSetting(0, IDC_RANGE_RETARDED, kSettingRetardedPoints, BeginSavedPointsEdit, ApplySavedPoints),
    MakeCombo(1, IDC_METHOD_LIBRARY, &S[0], FillCodeLibraryCombo, ApplyCodeLibraryChoice),
    MakeSetting(1, IDC_METHOD_TOLERANCE, kSettingTolerance),
    MakeSetting(1, IDC_METHOD_H, kSettingInitialStep),
    MakeSetting(1, IDC_METHOD_H_MAX, kSettingMaxStep),
    MakeRows(1, kItemSolverParamRows, IDC_METHOD_PARAM_ROWS),
    MakeSetting(0, IDC_RANGE_REAL_TIME, kSettingRealTime),
    MakeSetting(0, IDC_RANGE_AUTO_START, kSettingAutoStart),
    MakeSetting(0, IDC_RANGE_PRIORITY, kSettingRunPriority, FillPriorityCombo),
    MakeSetting(0, IDC_RANGE_PROCESSOR, kSettingPreferredProcessor),
    MakeEnd(1),
};
const DialogPage kMethodPages[] = {{IDC_PAGE_FIRST, 23001, 23024, 2021}, {IDC_METHOD_PAGE, 23101, 23114, 2023}};

// The map range table has no pages; FindSettingsDialog passes null pages for it.
const DialogItem kIterationRangeTable[] = {
    MakeSetting(0, IDC_RANGE_FIRST, kSettingFirstValue),
    MakeSetting(0, IDC_RANGE_LAST, kSettingLastValue),
    MakeSetting(0, IDC_RANGE_INFINITY, kSettingInfinityLimit),
    MakeSetting(0, IDC_RANGE_BIFURCATION, kSettingBifurcationDiagram),
    MakeSetting(0, IDC_RANGE_BEGIN, kSettingScanBegin),
    MakeSetting(0, IDC_RANGE_STEP, kSettingOutputStep),
    MakeSetting(0, IDC_RANGE_END, kSettingScanEnd),
    MakeSetting(0, IDC_RANGE_PAUSE, kSettingPauseSetting),
    MakeSetting(0, IDC_RANGE_RETARDED, kSettingRetardedPoints, BeginSavedPointsEdit, ApplySavedPoints),
    MakeSetting(0, IDC_RANGE_REAL_TIME, kSettingRealTime),
    MakeSetting(0, IDC_RANGE_AUTO_START, kSettingAutoStart),
    MakeSetting(0, IDC_RANGE_PRIORITY, kSettingRunPriority, FillPriorityCombo),
    MakeSetting(0, IDC_RANGE_PROCESSOR, kSettingPreferredProcessor),
    MakeEnd(1),
};

const DialogItem kStatusLineTable[] = {
    MakeString(0, IDC_STATUS_FIRST, &gStatusFirstExpression),
    MakeString(0, IDC_STATUS_SECOND, &gStatusSecondExpression),
    MakeFormat(0, IDC_STATUS_FORMAT, &gStatusFormat),
    MakeSetting(0, IDC_STATUS_FREQUENCY, kSettingStatusFrequency),
    MakeEnd(1),
};

// Slots used here: 0 for capture, 1 for bitmap mode, 2 for the linked window.
const DialogItem kGraphFormatTable[] = {
    MakeString(0, IDC_GRAPH_TITLE, &G.title, nullptr, ApplyWindowTitle),
    MakeFiniteDouble(0, IDC_GRAPH_X_MIN, &G.xMin),
    MakeString(0, IDC_GRAPH_X_TEXT, &G.axisText[0]),
    MakeFiniteDouble(0, IDC_GRAPH_X_MAX, &G.xMax),
    MakeFiniteDouble(0, IDC_GRAPH_Y_MIN, &G.yMin),
    MakeString(0, IDC_GRAPH_Y_TEXT, &G.axisText[1]),
    MakeFiniteDouble(0, IDC_GRAPH_Y_MAX, &G.yMax),
    MakeCheck(1, IDC_GRAPH_CONTINUOUS, &G.continuousLine),
    MakeUnsigned(1, IDC_GRAPH_FREQUENCY, &G.frequency),
    MakeString(1, IDC_GRAPH_AXES_LOCATION, &G.axesLocation),
    MakeCombo(1, IDC_GRAPH_ASPECT, &G.aspectMode, FillAspectCombo),
    MakeCheck(0, IDC_GRAPH_POINCARE, &G.poincareSection),
    MakeString(0, IDC_GRAPH_CONDITION, &G.conditionText),
    MakeFiniteDouble(0, IDC_GRAPH_ERROR, &G.crossingError),
    MakeCheck(0, IDC_GRAPH_INCREASING, &G.increasing),
    MakeCheck(0, IDC_GRAPH_DECREASING, &G.decreasing),
    MakeCheck(0, IDC_GRAPH_AVERAGE, &G.average),
    MakeUnsigned(0, IDC_GRAPH_DIRECT, &G.directPower),
    MakeUnsigned(0, IDC_GRAPH_INVERSE, &G.inversePower),
    MakeUnsigned(0, IDC_GRAPH_HISTOGRAM, &G.histogramPeriod),
    MakeCombo(0, IDC_GRAPH_LINKED, &S[2], FillLinkedWindowCombo, ApplyLinkedWindow),
    MakeCombo(1, IDC_GRAPH_BITMAP, &S[1], BeginBitmapModeEdit, ApplyBitmapMode),
    MakeCheck(1, IDC_GRAPH_DIRECTION_FIELD, &G.directionField),
    MakeUnsigned(1, IDC_GRAPH_CELL, &G.cellLength),
    MakeUnsigned(1, IDC_GRAPH_MARK, &G.markLength),
    MakeInt(1, IDC_GRAPH_CAPTURE, &S[0], BeginCaptureEdit, ApplyCapture),
    MakeUnsigned(1, IDC_GRAPH_WIDTH, &G.fixedWidth),
    MakeUnsigned(1, IDC_GRAPH_HEIGHT, &G.fixedHeight),
    MakeCombo(2, IDC_GRAPH_SELECT_X, &G.selectX, FillAxisVariableCombo),
    MakeCombo(2, IDC_GRAPH_SELECT_Y, &G.selectY, FillAxisVariableCombo),
    MakeFiniteDouble(2, IDC_GRAPH_STEP_X, &G.stepX),
    MakeFiniteDouble(2, IDC_GRAPH_STEP_Y, &G.stepY),
    MakeFiniteDouble(2, IDC_GRAPH_ANGULAR_STEP, &G.angularStep),
    MakeFiniteDouble(2, IDC_GRAPH_ZOOM, &G.zoomFactor),
    MakeInt(2, IDC_GRAPH_FRACTAL_ORDER, &G.fractalOrder),
    MakeCheck(3, IDC_PLOTTER_ON, &G.plotterOutput),
    MakeCheck(3, IDC_PLOTTER_FRAME, &G.plotter.frame),
    MakeInt(3, IDC_PLOTTER_PEN, &G.plotter.pen),
    MakeInt(3, IDC_PLOTTER_WIDTH, &G.plotter.width),
    MakeInt(3, IDC_PLOTTER_SPEED, &G.plotter.speed),
    MakeInt(3, IDC_PLOTTER_LINE_TYPE, &G.plotter.lineType),
    MakeDeviceText(3, IDC_PLOTTER_DEVICE),
    MakeDriverCombo(3, IDC_PLOTTER_DRIVER),
    MakeEnd(1),
};
// Page 3 is the plotter page, which IDM_PLOTTER_SETTINGS opens on.
const DialogPage kGraphFormatPages[] = {{IDC_PAGE_FIRST, 25001, 25037, 2041}, {IDC_GRAPH_FORMAT_PAGE, 25101, 25126, 2043},
                                        {IDC_GRAPH_CURSOR_PAGE, 25201, 25216, 2044}, {IDC_GRAPH_PLOTTER_PAGE, 25701, 25715, 2063}};

// The companion item has no target or hooks.
const DialogItem kTextFormatTable[] = {
    MakeString(0, IDC_TEXT_TITLE, &T.title, nullptr, ApplyWindowTitle),
    MakeRows(0, kItemExpressionRows, IDC_TEXT_EXPRESSION_ROWS),
    {0, kItemCompanion, IDC_TEXT_FORMAT, nullptr, 0, nullptr, nullptr},
    MakeFormat(0, IDC_TEXT_SEPARATOR, &T.separator),
    MakeUnsigned(0, IDC_TEXT_FREQUENCY, &T.frequency),
    MakeCheck(0, IDC_TEXT_CAPTURE, &T.capture),
    MakeCheck(0, IDC_TEXT_POINCARE, &T.poincare),
    MakeString(0, IDC_TEXT_CONDITION, &T.condition),
    MakeFiniteDouble(0, IDC_TEXT_ERROR, &T.crossingError),
    MakeCheck(0, IDC_TEXT_INCREASING, &T.increasing),
    MakeCheck(0, IDC_TEXT_DECREASING, &T.decreasing),
    MakeCheck(0, IDC_TEXT_AVERAGE, &T.average),
    MakeUnsigned(0, IDC_TEXT_HISTOGRAM, &T.histogram),
    // "Lines" is unsigned in the record: a negative count is refused here.
    MakeUnsigned(0, IDC_TEXT_LINES, &T.lines),
    MakeString(0, IDC_TEXT_OUTPUT_FILE, &T.outputFile),
    MakeEnd(1),
};

// Slots used here: 0 for button size, 1 for disabled buttons, 2 for bold status. Each group's
// begin hook is on its first radio and its apply hook on its last.
const DialogItem kPreferencesTable[] = {
    MakeCheck(0, IDC_PREF_CHANGE_CURSOR, &gChangeCursor),
    MakeRadio(0, IDC_PREF_SMALL, &S[0], BeginButtonSizeEdit),
    MakeRadio(0, IDC_PREF_MEDIUM, &S[0]),
    MakeRadio(0, IDC_PREF_BIG, &S[0], nullptr, ApplyButtonSize),
    MakeRadio(0, IDC_PREF_HIDDEN, &S[1], BeginDisabledButtonsEdit),
    MakeRadio(0, IDC_PREF_NORMAL, &S[1]),
    MakeRadio(0, IDC_PREF_GRAYED, &S[1], nullptr, ApplyDisabledButtons),
    MakeRadio(0, IDC_PREF_HINTS_ALWAYS, &gShowHints),
    MakeRadio(0, IDC_PREF_HINTS_ENABLED, &gShowHints),
    MakeRadio(0, IDC_PREF_HINTS_NEVER, &gShowHints),
    MakeRadio(0, IDC_PREF_POPUP_ALWAYS, &gShowPopupHints),
    MakeRadio(0, IDC_PREF_POPUP_ENABLED, &gShowPopupHints),
    MakeRadio(0, IDC_PREF_POPUP_NEVER, &gShowPopupHints),
    MakeCheck(1, IDC_PREF_FIXED_FONT, &gFixedPoint),
    MakeCheck(1, IDC_PREF_ENTER_KEY, &gEnterKey),
    MakeCheck(1, IDC_PREF_BOLD_STATUS, &S[2], BeginBoldStatusEdit, ApplyBoldStatus),
    MakeCheck(1, IDC_PREF_BOLD_EDIT, &gBoldEditWindows),
    MakeCheck(1, IDC_PREF_BOLD_TEXT, &gBoldTextWindows),
    MakeInt(1, IDC_PREF_TIP, &gTip),
    MakeCheck(1, IDC_PREF_HIDE_BROWSERS, &gHideBrowsers),
    MakeInt(1, IDC_PREF_TRANSPARENCY, &gTransparency, BeginTransparencyEdit, ApplyTransparency),
    MakeCheck(2, IDC_PREF_PUT_BMP, &gPutBmp),
    MakeCheck(2, IDC_PREF_PUT_DIB, &gPutDib),
    MakeCheck(2, IDC_PREF_PUT_METAFILE, &gPutMetaFile),
    MakeCombo(2, IDC_PREF_ASPECT, &gAspectRatio, FillAspectCombo),
    MakeCombo(2, IDC_PREF_OUTPUT_BITMAP, &gOutputBitmap, FillBitmapModeCombo),
    MakeInt(2, IDC_PREF_OUTPUT_METAFILE, &gOutputMetafile),
    MakeCheck(2, IDC_PREF_AXES, &gAxes),
    MakeCheck(2, IDC_PREF_AXES_ELEMENT, &gAxesElement),
    MakeCheck(2, IDC_PREF_DRAW_WHILE_EDITING, &gDrawWhileEditing),
    MakeCharArray(3, IDC_PREF_IDENTIFIER, gIdentifier),
    MakeCharArray(3, IDC_PREF_EXTENSIONS, gVantorelExtensions),
    MakeCheck(3, IDC_PREF_SHOW_PATHS, &gShowExtensions),
    MakeInt(3, IDC_PREF_FILENAME_LENGTH, &gFilenameLength, nullptr, ApplyFilenameLength),
    MakeInt(3, IDC_PREF_POWER_DENOMINATOR, &gPowerDenominator),
    MakeCheck(3, IDC_PREF_DOUBLE_CLICK, &gDoubleClick),
    MakeCheck(3, IDC_PREF_CHECK_PREVIOUS, &gCheckPrevious),
    MakeCheck(3, IDC_PREF_SAVE_POSITION, &gSavePosition),
    MakeCheck(3, IDC_PREF_INFINITY_WARNING, &gInfinityWarning),
    MakeCheck(3, IDC_PREF_NO_MY_DOCS, &gNoMyDocs),
    MakeCheck(3, IDC_PREF_SCROLL_BARS, &gUseScrollBars),
    MakeCheck(3, IDC_PREF_MASK_87, &gMask87, nullptr, ApplyFpuMask),
    MakeCheck(3, IDC_PREF_IGNORE_AUTO_START, &gIgnoreAutoStart),
    MakeEnd(0),
};
const DialogPage kPreferencesPages[] = {{IDC_PAGE_FIRST, 27101, 27117, 2090}, {IDC_PREF_BOXES_PAGE, 27201, 27218, 2092},
                                        {IDC_PREF_GRAPHICS_PAGE, 27301, 27314, 2094}, {IDC_PREF_OTHER_PAGE, 27401, 27418, 2096}};

// Four radio groups, each bound to its own global; the format group's init hook sets which formats
// can be chosen.
const DialogItem kPasteModeTable[] = {
    MakeRadio(0, IDC_MODE_DDB, &gPasteFormat, InitCopyFormatChoice),
    MakeRadio(0, IDC_MODE_DIB, &gPasteFormat),
    MakeRadio(0, IDC_MODE_METAFILE, &gPasteFormat),
    MakeRadio(0, IDC_MODE_COPY, &gPasteRasterOp),
    MakeRadio(0, IDC_MODE_OR, &gPasteRasterOp),
    MakeRadio(0, IDC_MODE_AND, &gPasteRasterOp),
    MakeRadio(0, IDC_MODE_NOT, &gPasteRasterOp),
    MakeRadio(0, IDC_MODE_XOR, &gPasteRasterOp),
    MakeRadio(0, IDC_MODE_MERGE, &gPasteRasterOp),
    MakeRadio(0, IDC_MODE_ERASE, &gPasteRasterOp),
    MakeRadio(0, IDC_MODE_FIGURE, &gPasteResize),
    MakeRadio(0, IDC_MODE_WINDOW, &gPasteResize),
    MakeRadio(0, IDC_MODE_NONE, &gPasteResize),
    MakeRadio(0, IDC_MODE_PRIORITY_NONE, &gPastePriority),
    MakeRadio(0, IDC_MODE_BLACK, &gPastePriority),
    MakeRadio(0, IDC_MODE_WHITE, &gPastePriority),
    MakeEnd(0),
};

// Edits gNewElementKind.
const DialogItem kNewElementTable[] = {
    MakeCombo(0, IDC_NEW_ELEMENT_KIND, &gNewElementKind, FillElementKindCombo),
    MakeEnd(1),
};

// Dialog 820: the link settings of section "MathLink" and the problem's own
// initialization text.
namespace {
// Alias for the link settings the table binds.
MathLinkSettings &M = gMathLinkSettings;
}
// Page 1 is the local configuration, page 2 TCP and page 3 custom; each page binds the
// per-configuration arrays at its own index.
const DialogItem kMathematicaTable[] = {
    MakeCheck(0, IDC_ML_ON, &gMathLinkOn),
    MakeRadio(0, IDC_ML_LOCAL, &M.configuration),
    MakeRadio(0, IDC_ML_TCP, &M.configuration),
    MakeRadio(0, IDC_ML_CUSTOM, &M.configuration),
    MakeString(0, IDC_ML_INIT, &gMathematicaInit),
    MakeCharArray(1, IDC_ML_DLL0, M.library[kMathLinkLocal]),
    MakeCharArray(1, IDC_ML_MLL0, M.protocolModule[kMathLinkLocal]),
    MakeCharArray(1, IDC_ML_PRE0, M.before[kMathLinkLocal]),
    MakeCharArray(1, IDC_ML_EXE0, M.kernel),
    MakeCharArray(1, IDC_ML_PST0, M.after[kMathLinkLocal]),
    MakeCharArray(1, IDC_ML_INI0, M.initialization[kMathLinkLocal]),
    MakeCharArray(2, IDC_ML_DLL1, M.library[kMathLinkTcp]),
    MakeCharArray(2, IDC_ML_MLL1, M.protocolModule[kMathLinkTcp]),
    MakeRadio(2, IDC_ML_LISTEN, &M.mode),
    MakeRadio(2, IDC_ML_CONNECT, &M.mode),
    MakeRadio(2, IDC_ML_LAUNCH, &M.mode),
    MakeCharArray(2, IDC_ML_NAME, M.linkName),
    MakeCharArray(2, IDC_ML_HOST, M.linkHost),
    MakeCharArray(2, IDC_ML_PRE1, M.before[kMathLinkTcp]),
    MakeCharArray(2, IDC_ML_PST1, M.after[kMathLinkTcp]),
    MakeCharArray(2, IDC_ML_INI1, M.initialization[kMathLinkTcp]),
    MakeCharArray(3, IDC_ML_DLL2, M.library[kMathLinkCustom]),
    MakeCharArray(3, IDC_ML_MLL2, M.protocolModule[kMathLinkCustom]),
    MakeCharArray(3, IDC_ML_ARGS, M.arguments),
    MakeCharArray(3, IDC_ML_PRE2, M.before[kMathLinkCustom]),
    MakeCharArray(3, IDC_ML_PST2, M.after[kMathLinkCustom]),
    MakeCharArray(3, IDC_ML_INI2, M.initialization[kMathLinkCustom]),
    MakeEnd(1),
};
const DialogPage kMathematicaPages[] = {{IDC_PAGE_FIRST, 29521, 29528, 2650}, {IDC_ML_LOCAL_PAGE, 29531, 29542, 2651},
                                        {IDC_ML_TCP_PAGE, 29551, 29568, 2652}, {IDC_ML_CUSTOM_PAGE, 29571, 29582, 2653}};

// Fills the table, dialog, pages, page count, start page, a number used only by the pageless
// tables, and the target. Returns false for commands not listed here and for IDM_METHOD on maps.
bool FindSettingsDialog(int command, SettingsDialogChoice *out) {
    const bool map = gProblemKind == kMap;
    switch (command) {
    case IDM_TYPE: *out = {kProblemTypeTable, kDialogProblemType, kProblemTypePages, 2, 0, 0, kForProblem}; return true;
    case IDM_VARIABLES:
    case IDM_VARIABLES_KEY:
    case IDM_PARAMETERS:
    case IDM_EQUATIONS:
    case IDM_INITIAL_CONDITIONS:
    case IDM_BOUNDARY_CONDITIONS: {
        // IDM_VARIABLES and IDM_VARIABLES_KEY open page 0; the others open command -
        // IDM_VARIABLES_KEY, which needs their ids to follow it consecutively in page order
        // (IDM_EQUATIONS = KEY + 2 opens page 2).
        const int page = command <= IDM_VARIABLES_KEY ? 0 : command - IDM_VARIABLES_KEY;
        *out = {kDefinitionsTable, kDialogDefinitions, kDefinitionsPages, 5, page, 0, kForProblem};
        return true;
    }
    case IDM_RANGE:
    case IDM_RANGE_KEY:
        // Maps get the pageless iteration range table instead of the method table.
        if (map) *out = {kIterationRangeTable, kDialogIterationRange, nullptr, 0, 0, 2022, kForProblem};
        else *out = {kMethodTable, kDialogMethod, kMethodPages, 2, 0, 0, kForProblem};
        return true;
    case IDM_METHOD:
        if (map) return false;
        *out = {kMethodTable, kDialogMethod, kMethodPages, 2, 1, 0, kForProblem};
        return true;
    case IDM_STATUS_LINE: *out = {kStatusLineTable, kDialogStatusLine, nullptr, 0, 0, 2031, kForProblem}; return true;
    case IDM_NEW_GRAPH:
    case IDM_GRAPHICS_FORMAT:
    case IDM_PLOTTER_SETTINGS:
        *out = {kGraphFormatTable, map ? kDialogMapGraphFormat : kDialogGraphFormat, kGraphFormatPages, 4,
                command == IDM_PLOTTER_SETTINGS ? 3 : 0, 0, kForGraph};
        return true;
    case IDM_NEW_TEXT:
    case IDM_TEXT_FORMAT:
        *out = {kTextFormatTable, map ? kDialogMapTextFormat : kDialogTextFormat, nullptr, 0, 0,
                map ? 2072 : 2071, kForText};
        return true;
    case IDM_PREFERENCES: *out = {kPreferencesTable, kDialogPreferences, kPreferencesPages, 4, 0, 0, kForProblem}; return true;
    case IDM_MATHEMATICA: *out = {kMathematicaTable, kDialogMathematica, kMathematicaPages, 4, 0, 0, kForProblem}; return true;
    }
    return false;
}

// Entry 0, the built-in method, shows no parameters. The library already loaded shows its live
// values; any other library is peeked. A failed peek switches the combo back to the built-in
// entry. The rows go into s.rows at the item's position in s.items.
void ShowSolverParameterPage(DialogSession &s, int entry) {
    DialogControls &c = *s.controls;
    DialogItem *item = FindItem(s, IDC_METHOD_PARAM_ROWS);
    if (!item) return;
    const int index = static_cast<int>(item - &s.items[0]);
    RowListCopy rows;
    bool shown = false;
    const std::string key = entry > 0 ? c.ComboString(IDC_METHOD_LIBRARY, entry) : std::string();
    if (entry > 0 && entry == gCodeLibraryIndex) {
        // Reads until HostLibraryParamName returns null; a missing value shows as 0.
        for (int i = 0; const char *name = HostLibraryParamName(i); ++i) {
            const double *v = HostLibraryParamValue(i);
            rows.first.push_back(name);
            rows.values.push_back(v ? *v : 0);
        }
        shown = true;
    } else if (entry > 0) {
        shown = ShellPeekCodeLibraryParameters(key, &rows.first, &rows.values);
        if (!shown) {
            c.SetComboSelection(IDC_METHOD_LIBRARY, 0);
            entry = 0;
        }
    }
    // A library without parameters shows an empty, disabled page.
    shown = shown && !rows.values.empty();
    s.rows[index] = rows;
    for (int id = IDC_METHOD_PARAMS_TITLE; id <= IDC_METHOD_PARAM_ROWS; ++id) c.Enable(id, shown);
    if (shown) {
        const int count = static_cast<int>(rows.values.size());
        // The row range is 0..count - 1; the spin is enabled only for more than one row.
        c.SetRowRange(IDC_METHOD_PARAM_ROWS_SPIN, 0, count - 1, 0);
        c.Enable(IDC_METHOD_PARAM_ROWS_SPIN, count > 1);
        RefreshRowList(s, index, true);
    } else {
        for (int id = IDC_METHOD_PARAM_ROWS_LABEL; id <= IDC_METHOD_PARAM_ROWS; ++id) c.SetText(id, "");
    }
    // Help is enabled only when the help section has a non-empty value for the library's key.
    c.Enable(IDC_METHOD_LIBRARY_HELP,
             entry > 0 && !ShellSectionValue(IDS_SECTION_CODE_HELP, key).empty());
}

// Returns true when it handled the notification. Edits to the four name fields refresh every row
// list of the session.
bool SettingsDialogCommand(DialogSession &s, int control, int notification) {
    if ((control == IDC_DEF_VARIABLES_NAME || control == IDC_DEF_INITIAL_NAME || control == IDC_DEF_TIME_NAME || control == IDC_DEF_INITIAL_TIME_NAME) &&
        notification == kNotifyEditUpdate) {
        for (auto &entry : s.rows) RefreshRowList(s, entry.first, false);
        return true;
    }
    if (control >= IDC_MODE_DDB && control <= IDC_MODE_METAFILE && notification == kNotifyClicked) {
        // The clicked format radio gives format 0, 1 or 2.
        EnablePasteGroups(s, control - IDC_MODE_DDB);
        return true;
    }
    if (control == IDC_METHOD_LIBRARY && notification == kNotifySelectionChange) {
        ShowSolverParameterPage(s, s.controls->ComboSelection(IDC_METHOD_LIBRARY));
        return true;
    }
    return false;
}
