/*
 * Allocates, fills and frees the per-problem arrays whose sizes follow from gProblemKind and
 * gDimension, together with the value stack, the P-code buffer, the shooting work and the
 * calculator's results. NewProblemWorkspace drives a rebuild in a fixed order: it resets the
 * solver method, runs the registered release hooks, frees the old arrays through
 * FreeProblemArrays, then allocates the new ones as one batch under gOutOfMemory. The fixed column
 * rows point at the state cells defined here. Whenever the P-code buffer is replaced or freed, the
 * code pointers into it are cleared.
 */
#include "workspace.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "eval_errors.h"
#include "memory.h"
#include "messages.h"
#include "platform.h"
#include "quiet_compare.h"
#include "solver_method.h"
#include "string_ids.h"

int gProblemKind = kSingleOde;
unsigned gDimension = 2;
unsigned gStackLength = 1000;
unsigned gPcodeLength = 10000;

ColumnEntry *gColumnTable;
int gColumnCount;
int gColumnTableSize;
ParameterEntry *gParameters;
int gParameterCount;

double gTime, gInitialTime, gTrajectoryValue, gFamilyX, gFamilyY;
double *gVariables, *gSavedVariables, *gWorkVectorA, *gWorkVectorB, *gInitialValues;
double *gBridgeVariables, *gBridgeInitialValues;

unsigned char **gEquationCode, **gInitialFunctionCode, **gBoundaryCode;
unsigned char *gStatusLineCode[2];
ColumnEntry *gNameTable;
char **gEquationTexts, **gInitialFunctionTexts, **gBoundaryTexts;
int gTextArrayCount;

DelayedValueName *gDelayedNames;
int gDelayedNameCount;

char *gStatusFirstExpression, *gStatusSecondExpression, *gStatusFormat, *gDiscontinuities;

unsigned char *gPcodeBuffer;
char *gProblemTextBuffer, *gEditorTextBuffer;
size_t gProblemTextLength;
int gWorkspaceReady;

SolverWorkspace gSolverWork;

double *gCalculatorResults;
int gCalculatorResultCount;
int gCalculatorResultCapacity;

namespace {

// 1 when the variables are numbered x[1]..x[n] (a system or map of more than
// one variable), 0 when x[0]..x[n-1] (a single ODE, where x' and x'' are the
// derivatives, or a single variable).
int FirstVariableIndex() { return gProblemKind != kSingleOde && gDimension > 1 ? 1 : 0; }

// Part of a batch: once an allocation of the batch has failed the rest is
// skipped, so the user hears of it once.
void CopyTextOfBatch(char *&slot, const char *text) {
    if (!gOutOfMemory) SetNonEmptyStringCopy(slot, text);
}

// A nameId of 0 leaves the entry's name as it was (the map's trajectory row gets none); the
// address and bounds are set in every case.
void SetColumn(int i, int nameId, double *address, int low, int high) {
    ColumnEntry &e = gColumnTable[i];
    if (nameId) CopyTextOfBatch(e.name, LoadTextResource(nameId));
    e.address = address;
    e.low = low;
    e.high = high;
}

void FillFixedColumns() {
    const bool map = gProblemKind == kMap;
    const int f = FirstVariableIndex();
    const int n = static_cast<int>(gDimension);
    // The variables row spans f..n-1+f: for a system with n = 3 that is x[1]..x[3] (low 1, high
    // 3), and for a single ODE with n = 2 it is 0..1.
    SetColumn(kColumnVariables, IDS_COLUMN_X, gVariables, f, n - 1 + f);
    SetColumn(kColumnTime, map ? IDS_COLUMN_N : IDS_COLUMN_T, &gTime, 0, 0);
    // gInitialValues has n + 2 cells, so this row spans f..f+n+1; for n = 2 and f = 0 that is
    // components 0..3, at address offsets 0..3.
    SetColumn(kColumnInitial, IDS_COLUMN_X0, gInitialValues, f, f + n + 1);
    SetColumn(kColumnInitialTime, map ? IDS_COLUMN_N0 : IDS_COLUMN_T0, &gInitialTime, 0, 0);
    SetColumn(kColumnTrajectory, map ? 0 : IDS_COLUMN_TP, &gTrajectoryValue, 0, 0);
    SetColumn(kColumnFamilyX, IDS_COLUMN_NX, &gFamilyX, 0, 0);
    SetColumn(kColumnFamilyY, IDS_COLUMN_NY, &gFamilyY, 0, 0);
}

void SetStatusLineDefaults() {
    const bool map = gProblemKind == kMap;
    CopyTextOfBatch(gStatusFirstExpression, LoadTextResource(map ? IDS_COLUMN_N : IDS_COLUMN_T));
    char second[32];
    // The variables' column name, with "[1]" appended when numbering starts at 1; snprintf
    // truncates to the 32 bytes rather than overrunning them.
    std::snprintf(second, sizeof second, FirstVariableIndex() ? "%s[1]" : "%s",
                  LoadTextResource(IDS_COLUMN_X));
    CopyTextOfBatch(gStatusSecondExpression, second);
    CopyTextOfBatch(gStatusFormat, LoadTextResource(map ? IDS_STATUS_FORMAT_MAP : IDS_STATUS_FORMAT));
}

// Frees count owned texts, last first, then the array.
void FreeTextArray(char **&texts, int count) {
    // A null array frees no entries, but the array pointer is still nulled below.
    if (texts)
        for (int i = count - 1; i >= 0; --i) FreeAndNull(texts[i]);
    FreeAndNull(texts);
}

constexpr int kMaxReleaseHooks = 4;
WorkspaceReleaseHook gReleaseHooks[kMaxReleaseHooks];
int gReleaseHookCount;

void RunReleaseHooks() {
    // Hooks run in the order they were registered.
    for (int i = 0; i < gReleaseHookCount; ++i) gReleaseHooks[i]();
}

}  // namespace

void AddWorkspaceReleaseHook(WorkspaceReleaseHook hook) {
    // A hook already registered is not added again, and once four are held any further one is not
    // kept.
    for (int i = 0; i < gReleaseHookCount; ++i)
        if (gReleaseHooks[i] == hook) return;
    if (gReleaseHookCount < kMaxReleaseHooks) gReleaseHooks[gReleaseHookCount++] = hook;
}

namespace {

// The value stack becomes `block` of `length` slots, empty.
void AdoptValueStack(double *block, unsigned length) {
    gValueStack.base = gValueStack.top = block;
    // limit is the last slot, so L slots span base..base+L-1; with no block all three pointers are
    // null.
    gValueStack.limit = block ? block + (length - 1) : nullptr;
    // The hook that resets the stack is registered only when a block exists.
    if (block) AddEvalAbortHook(ResetValueStack);
}

}  // namespace

int AllocValueStack() {
    FreeAndNull(gValueStack.base);
    double *block = nullptr;
    AllocArray(block, gStackLength);
    AdoptValueStack(block, gStackLength);
    return block != nullptr;
}

void ResetValueStack() {
    // Down to the level of the recovery point the abort jumps to; below it
    // an outer evaluation may still hold operands.
    const uintptr_t mark = reinterpret_cast<uintptr_t>(EvalRecoveryStackTop());
    // A recovery mark outside the block, null included, empties the stack down to base.
    const bool inStack = mark >= reinterpret_cast<uintptr_t>(gValueStack.base) &&
                         mark <= reinterpret_cast<uintptr_t>(gValueStack.limit);
    gValueStack.top = inStack ? reinterpret_cast<double *>(mark) : gValueStack.base;
}

int AllocPcodeBuffer() {
    FreeAndNull(gPcodeBuffer);
    AllocArray(gPcodeBuffer, gPcodeLength);
    return gPcodeBuffer != nullptr;
}

int SetWorkspaceLengths(unsigned stackLength, unsigned pcodeLength) {
    // The lengths are checked before anything is touched, so a refusal leaves gOutOfMemory and
    // both blocks as they were.
    if (!StackLengthValid(stackLength) || !PcodeLengthValid(pcodeLength)) return 0;
    // A missing block is allocated anew even when its length is unchanged.
    const bool newStack = stackLength != gStackLength || !gValueStack.base;
    const bool newBuffer = pcodeLength != gPcodeLength || !gPcodeBuffer;
    // The new blocks beside the old ones: a failure leaves the problem as
    // it was, with everything compiled into the old buffer.
    gOutOfMemory = 0;
    double *stack = nullptr;
    unsigned char *buffer = nullptr;
    if (newStack) AllocArray(stack, stackLength);
    if (newBuffer) AllocArray(buffer, pcodeLength);
    if (gOutOfMemory) {
        FreeAndNull(stack);
        FreeAndNull(buffer);
        // Told once; nothing of the workspace is missing.
        gOutOfMemory = 0;
        return 0;
    }
    if (newStack) {
        FreeAndNull(gValueStack.base);
        AdoptValueStack(stack, stackLength);
        gStackLength = stackLength;
    }
    if (newBuffer) {
        FreeAndNull(gPcodeBuffer);
        gPcodeBuffer = buffer;
        gPcodeLength = pcodeLength;
        // Each code array may be null after a failed build, so each one is tested for every slot.
        for (int i = 0; i < gTextArrayCount; ++i) {
            if (gEquationCode) gEquationCode[i] = nullptr;
            if (gInitialFunctionCode) gInitialFunctionCode[i] = nullptr;
            if (gBoundaryCode) gBoundaryCode[i] = nullptr;
        }
        gStatusLineCode[0] = gStatusLineCode[1] = nullptr;
    }
    return 1;
}

int AllocColumnTable() {
    const int n = static_cast<int>(gDimension);
    // Seven fixed rows, n variable names and n + 2 initial-value names: for n = 2 that makes 13
    // entries.
    gColumnCount = 2 * n + 9;
    AllocArray(gColumnTable, gColumnCount);
    AllocArray(gParameters, gParameterCount);
    AllocArray(gDelayedNames, n);
    // The count stays 0 when the array is missing, so later loops over it touch nothing.
    gDelayedNameCount = gDelayedNames ? n : 0;
    AllocArray(gEquationTexts, n);
    AllocArray(gInitialFunctionTexts, n);
    AllocArray(gBoundaryTexts, n);
    // The three text arrays share one count, taken from the last of them; FreeTextArray later uses
    // it for each of the three.
    gTextArrayCount = gBoundaryTexts ? n : 0;
    if (gColumnTable) FillFixedColumns();
    else gColumnCount = 0;
    // gColumnTableSize keeps the table's own size, while gColumnCount may later be switched to
    // another name table's count.
    gColumnTableSize = gColumnCount;
    if (!gParameters) gParameterCount = 0;
    SetStatusLineDefaults();
    AllocValueStack();
    // The result reflects only the P-code buffer; NewProblemWorkspace tests the stack and
    // gOutOfMemory itself.
    return AllocPcodeBuffer();
}

void FreeProblemArrays() {
    // Owned names are freed through the recorded counts, before their arrays go.
    if (gParameters)
        for (int i = gParameterCount - 1; i >= 0; --i) FreeAndNull(gParameters[i].name);
    if (gColumnTable)
        for (int i = gColumnTableSize - 1; i >= 0; --i) FreeAndNull(gColumnTable[i].name);
    // The arrays were allocated for the dimension of their time, which may
    // differ from the one just chosen.
    FreeTextArray(gEquationTexts, gTextArrayCount);
    FreeTextArray(gInitialFunctionTexts, gTextArrayCount);
    FreeTextArray(gBoundaryTexts, gTextArrayCount);
    gTextArrayCount = 0;
    FreeAndNull(gParameters);
    // gNameTable may alias the column table, so it is cleared to keep it from pointing at freed
    // memory.
    if (gNameTable == gColumnTable) gNameTable = nullptr;
    FreeAndNull(gColumnTable);
    FreeAndNull(gDelayedNames);
    gDelayedNameCount = 0;
    FreeAndNull(gValueStack.base);
    // FreeAndNull clears only base, so top and limit are cleared here as well.
    gValueStack.top = gValueStack.limit = nullptr;
    FreeAndNull(gPcodeBuffer);
    // Code compiled into the buffer is gone with it.
    gStatusLineCode[0] = gStatusLineCode[1] = nullptr;
    FreeAndNull(gStatusFirstExpression);
    FreeAndNull(gStatusSecondExpression);
    FreeAndNull(gStatusFormat);
    FreeAndNull(gDiscontinuities);
    gColumnCount = 0;
    gColumnTableSize = 0;
    gParameterCount = 0;
}

int NewProblemWorkspace() {
    // The method holds storage for the old problem, so it is reset and the trajectory forgotten
    // before anything is freed.
    ResetSolverMethod(1);
    // Starts a batch: a failure in it stays visible to every step that follows.
    gOutOfMemory = 0;
    RunReleaseHooks();
    FreeProblemArrays();
    const unsigned n = gDimension;
    AllocArray(gVariables, n);
    AllocArray(gSavedVariables, n);
    AllocArray(gWorkVectorA, n);
    AllocArray(gWorkVectorB, n);
    AllocArray(gBridgeVariables, n);
    AllocArray(gBridgeInitialValues, n);
    // n + 2 cells, matching the bounds of the initial-value row.
    AllocArray(gInitialValues, n + 2);
    AllocArray(gEquationCode, n);
    AllocArray(gInitialFunctionCode, n);
    AllocArray(gBoundaryCode, n);
    AllocColumnTable();
    // Passes false for a map and true for both ODE kinds.
    PlatformSetChoiceState(kChoiceMethod, gProblemKind != kMap);
    // Ready means evaluable: a length of 0 allocates nothing without a
    // failure, and a run or the calculator would store through null.
    gWorkspaceReady = !gOutOfMemory && gValueStack.base && gPcodeBuffer;
    return gWorkspaceReady;
}

void FreeProblemWorkspace() {
    // Same order as the rebuild: the method first, then the hooks, while the arrays still exist.
    ResetSolverMethod(1);
    RunReleaseHooks();
    FreeProblemArrays();
    FreeAndNull(gVariables);
    FreeAndNull(gSavedVariables);
    FreeAndNull(gWorkVectorA);
    FreeAndNull(gWorkVectorB);
    FreeAndNull(gBridgeVariables);
    FreeAndNull(gBridgeInitialValues);
    FreeAndNull(gInitialValues);
    FreeAndNull(gEquationCode);
    FreeAndNull(gInitialFunctionCode);
    FreeAndNull(gBoundaryCode);
    FreeAndNull(gValueStack.base);
    FreeAndNull(gPcodeBuffer);
    FreeAndNull(gProblemTextBuffer);
    FreeAndNull(gEditorTextBuffer);
    gWorkspaceReady = 0;
}

int AllocSolverWorkspace() {
    gOutOfMemory = 0;
    // The old blocks go first, freed with the row count of their own allocation, before rows takes
    // the new n.
    FreeSolverWorkspace();
    const int n = static_cast<int>(gDimension);
    for (double *&v : gSolverWork.vectors) AllocArray(v, n);
    for (int *&v : gSolverWork.indices) AllocArray(v, n);
    for (double **&m : gSolverWork.matrices) {
        AllocArray(m, n);
        if (m)
            for (int r = 0; r < n; ++r) AllocArray(m[r], n);
    }
    // rows records the n of this allocation, so the free loops over the rows that exist even after
    // gDimension changes.
    gSolverWork.rows = n;
    // shootingIndex aliases the first int vector, and is null when that allocation failed.
    gRunState.shootingIndex = gSolverWork.indices[0];
    return !gOutOfMemory;
}

void FreeSolverWorkspace() {
    for (double **&m : gSolverWork.matrices) {
        if (m)
            for (int r = gSolverWork.rows - 1; r >= 0; --r) FreeAndNull(m[r]);
        FreeAndNull(m);
    }
    for (int *&v : gSolverWork.indices) FreeAndNull(v);
    for (double *&v : gSolverWork.vectors) FreeAndNull(v);
    gSolverWork.rows = 0;
    gRunState.shootingIndex = nullptr;
}

int GrowCalculatorResults() {
    // A new block first: a failed reallocation would lose the results.
    const int capacity = gCalculatorResultCapacity + 10;
    // Zeroed, so the ten new slots read 0; the capacity runs 10, 20, 30 and so on.
    double *grown = static_cast<double *>(AllocZeroed(capacity * sizeof(double)));
    if (!grown) return 0;
    if (gCalculatorResults)
        std::memcpy(grown, gCalculatorResults, gCalculatorResultCount * sizeof(double));
    FreeAndNull(gCalculatorResults);
    gCalculatorResults = grown;
    gCalculatorResultCapacity = capacity;
    return 1;
}

void ClearCalculatorResults() {
    FreeAndNull(gCalculatorResults);
    gCalculatorResultCount = 0;
    gCalculatorResultCapacity = 0;
}

double GetCalculatorOutput(double k) {
    // Rounds half up: 2.4 gives 2, 2.5 gives 3, and -0.5 gives 0.
    const double r = std::floor(k + 0.5);
    // Compared as doubles first, and quietly: a NaN or huge k must not
    // reach the int.
    const double index = QuietGreater(r, 0) ? r - 1 : gCalculatorResultCount - 1 + r;
    if (!(QuietGreaterEqual(index, 0) && QuietLess(index, gCalculatorResultCount)))
        RaiseEvalError(kEvalNoCalculatorResult);
    // The cast is reached only after the range test, so index is a whole number in 0..count-1.
    return gCalculatorResults[static_cast<int>(index)];
}
