// The x87 control word of computations and the floating-point faults that
// end an evaluation. Both trees run on the x87 unit, so the control and
// status words are read and written with the FPU's own instructions: the
// options hold raw control-word bits, not a runtime library's encoding.
#pragma once

#include "x87_unit.h"

// The options "Control 87" (gControl87: exception-mask bits of the x87
// control word, bit 0 invalid, 2 zero-divide, 3 overflow, ..., set = masked;
// default 0x32 traps invalid, zero-divide and overflow) and "Mask 87"
// (gMask87: mask all six and test the status word after each point) are the
// settings' (settings.h).
constexpr int kDefaultControl87 = 0x32;
constexpr int kDefaultMask87 = 0;

// Clears pending exception flags, then loads the control word from the
// options: "Control 87" with the precision bits 0x300 under the mask 0x33F,
// and all six exceptions masked when "Mask 87" is set. Clearing first keeps
// a flag left by earlier masked work from trapping at once.
void ApplyFpuOptions();

// Reads and clears the status word; invalid, zero-divide, overflow or
// underflow (first in that order) aborts the evaluation with its message.
void CheckFpuStatus();

// The floating-point signal: subcode is the signal's floating-point subcode
// in the numbering where the message is 10146 + subcode (126 integer
// overflow ... 135 stack fault). Shows the message and jumps to the recovery
// point; does not return.
[[noreturn]] void OnFloatingPointSignal(int signal, int subcode);

// Subcode of OnFloatingPointSignal for a hardware exception code; 0 when the
// code is not an arithmetic fault.
int FloatingPointSubcode(unsigned long exceptionCode);

// Filter of the guards around the calculator and graph drawing: arithmetic
// exception codes set gLastStringId to their message and return 1 (handle);
// any other code returns 0 (continue search).
int MapExceptionCode(unsigned long exceptionCode);

// Body of that guard: reinitialises the FPU, reloads the control word from
// the options, runs the evaluation's abort hooks (value stack, plotter
// output) and shows the message of gLastStringId.
void RecoverFromFpException();

// Makes hardware floating-point faults of the calling thread reach
// OnFloatingPointSignal while an evaluation recovery point is set (the run
// engine before a run, the calculator). An unmasked x87 exception is raised
// by the floating-point instruction after the faulting one, so a guarded
// caller ends its block with an fwait (FpuWait). The host tree runs with the
// exceptions masked and tests the status word instead: there it does nothing.
void InstallFloatingPointHandler();
void RemoveFloatingPointHandler();

// Raises a pending unmasked x87 exception now.
inline void FpuWait() { __asm__ volatile("fwait" : : : "memory"); }

// ---- A run holds the unit masked between evaluations. Loading a control
// word that changes the masks is slow (the processor serialises on it), and
// equations made into machine code would otherwise need two loads for each
// of their evaluations. So during a run the first such evaluation masks the
// unit and it stays masked; each evaluation then only reads the status word.
// An unmasked exception flagged meanwhile is answered as its trap would
// have been: flagged by the equations, their evaluation is done again the
// interpreter's way under the run's own word, which traps where it always
// did; flagged by other work in between (the integrator's own arithmetic),
// it ends the evaluation with the trap's message. Evaluations that could
// have effects (built-ins, plug-ins, the fused form, P-code in general) get
// the word back first; pure expressions of the windows run masked and are
// evaluated again under the word when they flag an exception.
struct FpuHold {
    int active;            // a run allows the hold
    int masked;            // the unit runs masked in place of word (2: for a pure expression)
    unsigned short word;   // the control word the hold stands in for
    unsigned deferred;     // flags to raise once the interpreter's evaluation is over
    unsigned loads;        // control-word loads made by the hold during the run, for tests
};
extern FpuHold gFpuHold;
// 0: no run holds the unit; each evaluation masks and unmasks it itself
// (the comparison of tests and benches). 1 by default.
extern int gFpuHoldAllowed;

void BeginFpuHold();  // start of a run
void EndFpuHold();    // end of a run, also after a fault: the word is given back
// The unit with control is masked now (a machine-code evaluation asks).
void HoldFpuMasked(unsigned control);
// Unmasked flags raised while the unit was held masked; 0 when it is not.
inline unsigned HeldFpuFlags() {
    if (!gFpuHold.masked) return 0;
    unsigned short status;
    __asm__ volatile("fnstsw %0" : "=m"(status) : : "memory");
    return status & ~static_cast<unsigned>(gFpuHold.word) & 0x3F;
}
// Gives the run's word back; flags raised meanwhile fault as their trap
// would have (does not return then).
void ReleaseFpuHold();
// Gives the word back and forgets the flags: the caller evaluates again.
void ReleaseFpuHoldForRetry();
// The fault that the first of flags would have trapped with; does not
// return.
[[noreturn]] void RaiseFpuFlags(unsigned flags);
