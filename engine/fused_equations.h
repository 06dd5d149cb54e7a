// A derived form of the compiled right-hand side, for speed: all equations
// in one sequence of fused instructions with the top of the value stack in
// a register, operands taken straight from the cells and constants. The
// P-code stays the reference: the form does the same operations in the same
// order on the same values, rounds every result to a double as the stack
// slots do (x87 too), and raises the same errors. An equation it cannot
// cover (jumps, MathLink calls, code it does not recognise) runs through
// RunPcode in its place.
#pragma once
#include "compiler.h"
#include "eval_errors.h"
#include "fpu_faults.h"

// Builds the form of code[0..count-1]. 0 when memory ran short (the
// equations then run through RunPcode).
int BuildFusedEquations(PcodeProgram *const *code, int count);
void FreeFusedEquations();

// out[i] = RunPcode(code[i]) for i = 0 .. count-1 in order, through the form
// when it is current for code and count. mayRebuild 0: a stale form is not
// rebuilt (the caller may be nested inside an evaluation of the form) and
// the P-code runs. A null code only hands the loop's labels to the form's
// builder. Returns 1.
//
// With variables: the same as if the variables (gVariables) held
// variables[0 .. count-1], which are read in their place and left as they
// are. Only a form whose equations read nothing but cells and constants
// can (no built-in, plug-in or P-code of its own could look at the
// variables); 0 (out undefined, nothing else changed) when the form cannot
// do it, and the caller copies. variables must not overlap out.
int EvaluateEquations(PcodeProgram *const *code, int count, double *out, int mayRebuild,
                      const double *variables = nullptr);

// For tests: whether equation index of the current form runs fused (1) or
// through RunPcode (0); -1 when there is no form or no such equation.
int FusedEquationCovered(int index);

// For tests: whether equation index of the current form belongs to a run
// of equations of one shape evaluated a column at a time (1) or not (0).
int FusedEquationInColumns(int index);

// The equations as machine code (32-bit x87 only), where every one reads
// only cells and constants through + - * / and negation and the platform
// gives runnable memory: out[i] for the variables y[0 .. count-1] and the
// time t, with the interpreter's bits, the variables and the time cells
// untouched. RunMachineEquations returns 0, with out as it was, when there
// is no such code current for code and count, or when an exception the
// control word unmasks would trap in it: the caller then evaluates the
// equations its own way, which traps where the interpreter does. y must not
// overlap out. Inline: it runs for every stage of every step.
#if defined(__i386__)
#define VR_MACHINE_CALL __attribute__((regparm(2)))  // y in eax, out in edx
#else
#define VR_MACHINE_CALL
#endif
struct MachineEquations {
    void(VR_MACHINE_CALL *run)(const double *y, double *out);  // null: none
    unsigned generation;
    PcodeProgram *const *source;
    const PcodeProgram *firstCode;
    int count;
};
extern MachineEquations gMachineEquations;
extern double gMachineTime;  // what the code reads as the time

// With some exceptions unmasked (control, the control word).
int RunMachineEquationsTrapping(const double *y, double *out, unsigned control);
// While a run holds the unit masked (gFpuHold): only the status word is read.
int RunMachineEquationsHeld(const double *y, double *out);

inline int RunMachineEquations(PcodeProgram *const *code, int count, const double *y, double *out, double t) {
    const MachineEquations &m = gMachineEquations;
    if (!m.run || m.generation != gPcodeGeneration || m.source != code || m.count != count ||
        m.firstCode != code[0])
        return 0;
    gMachineTime = t;
#if defined(__i386__) || defined(__x86_64__)
    unsigned short control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    if ((control & 0x3F) != 0x3F) {
        if (!gFpuHold.active) return RunMachineEquationsTrapping(y, out, control);
        HoldFpuMasked(control);
    }
    if (gFpuHold.masked) return RunMachineEquationsHeld(y, out);
#endif
    m.run(y, out);
    gEvalError = 0;
    return 1;
}

// For tests: whether the current form has machine code.
int MachineEquationsBuilt();
