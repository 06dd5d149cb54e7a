/*
 * Holds the loaded solver library's entry points and the code-library hooks.
 */
#include "solver_dll_entry.h"

SolverDllEntry gSolverDll;
CodeLibraryHooks gCodeLibraryHooks;

double ITERATIONORDER() { return gSolverDll.IterOrderDLL ? gSolverDll.IterOrderDLL() : 0; }
