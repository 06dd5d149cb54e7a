// The problem workspace: every per-problem array whose size follows from the
// problem's kind and dimension. Compiled expressions read the state cells
// here by address, so everything compiled becomes invalid when the
// workspace is rebuilt.
#pragma once
#include <cstddef>

#include "value_stack.h"

// The problem's kind and sizes (the [Type] section of a problem file).
enum ProblemKind { kSingleOde = 0, kOdeSystem = 1, kMap = 2 };

extern int gProblemKind;        // ProblemKind, initially a single ODE
extern unsigned gDimension;     // n: "Dimension/Order", initially 2
extern unsigned gStackLength;   // "Stack length": doubles of the value stack, initially 1000
extern unsigned gPcodeLength;   // "P-code length": bytes of the P-code buffer, initially 10000

// The lengths the engine works with: a stack of L doubles holds L - 1
// values, and a buffer of fewer bytes holds no useful code; beyond the
// upper limits an allocation cannot succeed in a 32-bit program anyway.
// Files and dialogs refuse lengths outside these.
constexpr unsigned kMinStackLength = 2, kMaxStackLength = 1u << 22;   // doubles
constexpr unsigned kMinPcodeLength = 16, kMaxPcodeLength = 1u << 24;  // bytes
constexpr bool StackLengthValid(long long v) { return v >= kMinStackLength && v <= kMaxStackLength; }
constexpr bool PcodeLengthValid(long long v) { return v >= kMinPcodeLength && v <= kMaxPcodeLength; }

// One named quantity: scalar when low and high are both 0, else components
// low..high, component k at address + (k - low). A null or empty name never
// matches a name in an expression.
struct ColumnEntry {
    char *name;  // owned
    double *address;
    int low;
    int high;
};

struct ParameterEntry {
    char *name;  // owned
    double value;
};

// Individual variable names for delayed values name(t). The names are
// borrowed from the column table while compiling.
struct DelayedValueName {
    const char *name;
    int spare;
};

// Fixed entries of the column table (ORDER: the table's first seven rows).
enum ColumnIndex {
    kColumnVariables = 0,   // "x"
    kColumnTime = 1,        // "t", for a map "n"
    kColumnInitial = 2,     // "x0"
    kColumnInitialTime = 3, // "t0", for a map "n0"
    kColumnTrajectory = 4,  // "tp", none for a map
    kColumnFamilyX = 5,     // "nx"
    kColumnFamilyY = 6,     // "ny"
    kFixedColumnCount = 7,  // then n variable names, then n + 2 initial-value names
};

extern ColumnEntry *gColumnTable;  // 2n + 9 entries
// The names the compiler binds: normally the column table (gColumnCount
// entries); switched for graphics elements while their expressions compile.
// Null: the column table itself.
extern ColumnEntry *gNameTable;
// How many names gNameTable holds: the column table's, but the 16 element
// names while graphics elements compile and draw.
extern int gColumnCount;
// Entries of gColumnTable itself (2n + 9, 0 when there is none).
extern int gColumnTableSize;
extern ParameterEntry *gParameters;
extern int gParameterCount;

// State cells and vectors.
extern double gTime;               // the independent variable
extern double gInitialTime;        // its initial value
extern double gTrajectoryValue;    // "tp": set by the run engine per trajectory
extern double gFamilyX, gFamilyY;  // "nx", "ny": set per trajectory of a family
extern double *gVariables;         // n
extern double *gSavedVariables;    // n: save copy of the variables
extern double *gWorkVectorA;       // n: working vectors of the run engine
extern double *gWorkVectorB;       // n
extern double *gInitialValues;     // n + 2
// n each: where the evaluation bridges keep the cells they overwrite.
extern double *gBridgeVariables;
extern double *gBridgeInitialValues;

// Pointers into the P-code buffer, n each.
extern unsigned char **gEquationCode;
extern unsigned char **gInitialFunctionCode;
extern unsigned char **gBoundaryCode;
// The status line's two expressions, set by CompileProblem; null when not
// compiled.
extern unsigned char *gStatusLineCode[2];

// Owned texts, gTextArrayCount each (the n at allocation).
extern char **gEquationTexts;
extern char **gInitialFunctionTexts;
extern char **gBoundaryTexts;
extern int gTextArrayCount;

extern DelayedValueName *gDelayedNames;  // n entries
extern int gDelayedNameCount;

// Status line and discontinuities (owned texts).
extern char *gStatusFirstExpression;
extern char *gStatusSecondExpression;
extern char *gStatusFormat;
extern char *gDiscontinuities;

extern unsigned char *gPcodeBuffer;  // gPcodeLength bytes shared by all compiled code

// The problem file's text buffer and the editors' buffer; owned here so that
// the workspace's release frees them.
extern char *gProblemTextBuffer;
extern char *gEditorTextBuffer;
// Length of the text in gProblemTextBuffer after a build or a conversion.
extern size_t gProblemTextLength;

// The last NewProblemWorkspace succeeded; tested before a run.
extern int gWorkspaceReady;


// Rebuilds the workspace for the current kind and dimension; 1 on success,
// 0 when an allocation failed (reported once).
int NewProblemWorkspace();
int AllocColumnTable();
// The stack and the buffer of their current lengths, the old block freed
// first: after a failure (also an earlier one of the same batch, with
// gOutOfMemory still set) the slot is empty, never a block of another
// length. 1 when the block is there.
int AllocValueStack();
int AllocPcodeBuffer();
// A change of "Stack length" or "P-code length" alone: each changed (or
// missing) block is allocated anew at its length, as a batch of its own (a
// failure before does not keep the old block), and only when every one of
// them is there do the old blocks go and the lengths change; code compiled
// into the old buffer is then forgotten. Lengths outside the limits above,
// or an allocation that fails (reported), change nothing: the old lengths,
// blocks and compiled code stay, and 0 is returned. 1 when both blocks are
// there.
int SetWorkspaceLengths(unsigned stackLength, unsigned pcodeLength);
void FreeProblemArrays();
void FreeProblemWorkspace();

// Run by NewProblemWorkspace and FreeProblemWorkspace before the arrays go:
// forms derived from the compiled code (the fused equations) read them and
// register their release here, so the workspace needs not know them.
typedef void (*WorkspaceReleaseHook)();
void AddWorkspaceReleaseHook(WorkspaceReleaseHook hook);

// Work of the boundary-value shooting: five n-vectors of doubles, four of
// ints and two n x n matrices held as vectors of row pointers. The first
// int vector is also gRunState.shootingIndex while it is allocated.
struct SolverWorkspace {
    double *vectors[5];
    int *indices[4];
    double **matrices[2];
    int rows;  // n at allocation
};
extern SolverWorkspace gSolverWork;

int AllocSolverWorkspace();  // 1 on success
void FreeSolverWorkspace();

// The calculator's results.
extern double *gCalculatorResults;
extern int gCalculatorResultCount;
extern int gCalculatorResultCapacity;

// Room for ten more results. On failure the user is told and the results
// held so far stay as they were; returns 0.
int GrowCalculatorResults();
void ClearCalculatorResults();

// Calculator result k for the expression language: k is rounded; k > 0 is
// the k-th result, k <= 0 counts back from the last (0 the last). No such
// result raises evaluation error 7.
double GetCalculatorOutput(double k);

// Empties the value stack; run on every evaluation abort.
void ResetValueStack();
