/*
 * Each function calls the matching entry of gProblemWindowHost when it is set and otherwise takes
 * a default: nothing for the notifications, no library key, only setting gCodeLibraryIndex when
 * selecting a library, and the loaded solver library's own list for parameter names and values.
 */
#include "problem_windows.h"

#include "problem_settings.h"
#include "solver_dll.h"

ProblemWindowHost gProblemWindowHost;

void HostGraphSectionRead(WindowId w) {
    if (gProblemWindowHost.graphSectionRead) gProblemWindowHost.graphSectionRead(w);
}

void HostBeginProblemText() {
    if (gProblemWindowHost.beginProblemText) gProblemWindowHost.beginProblemText();
}

void HostEndProblemText() {
    if (gProblemWindowHost.endProblemText) gProblemWindowHost.endProblemText();
}

void HostResetMouseMode() {
    if (gProblemWindowHost.resetMouseMode) gProblemWindowHost.resetMouseMode();
}

const char *HostCodeLibraryKey(int index) {
    return gProblemWindowHost.codeLibraryKey ? gProblemWindowHost.codeLibraryKey(index) : nullptr;
}

void HostSelectCodeLibrary(int index) {
    if (gProblemWindowHost.selectCodeLibrary) gProblemWindowHost.selectCodeLibrary(index);
    else gCodeLibraryIndex = index;
}

const char *HostLibraryParamName(int i) {
    if (gProblemWindowHost.libraryParamName) return gProblemWindowHost.libraryParamName(i);
    const SolverParamEntry *e = GetSolverDllParam(i);
    return e ? e->name : nullptr;
}

// Returns a pointer into the parameter's entry, so the caller can store a value in place; null
// when GetSolverDllParam gives no entry for i.
double *HostLibraryParamValue(int i) {
    if (gProblemWindowHost.libraryParamValue) return gProblemWindowHost.libraryParamValue(i);
    SolverParamEntry *e = GetSolverDllParam(i);
    return e ? &e->value : nullptr;
}
