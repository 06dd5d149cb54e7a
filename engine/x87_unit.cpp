/*
 * Reads and resets the x87 unit through its own instructions: the control and status words, a
 * clean register stack after an abandoned computation, and a saved environment with every
 * exception masked around work that must not trap. Both scanners bracket sscanf with
 * MaskFpuExceptions and RestoreFpuEnvironment, so an overflowing conversion yields a value instead
 * of a trap, and they test the result only afterwards.
 */
#include "x87_unit.h"

#include <cmath>
#include <cstdio>

unsigned ReadFpuControlWord() {
    unsigned short w;
    // fnstcw stores the 16-bit word to memory; it is widened on return.
    __asm__ volatile("fnstcw %0" : "=m"(w) : : "memory");
    return w;
}

unsigned ReadFpuStatusWord() {
    unsigned short w;
    __asm__ volatile("fnstsw %0" : "=m"(w) : : "memory");
    return w;
}

void ResetFpuUnit() {
    // fninit loads the default control word, so the current one is read first and loaded back
    // after it.
    const unsigned short word = static_cast<unsigned short>(ReadFpuControlWord());
    __asm__ volatile("fninit\n\tfldcw %0" : : "m"(word) : "memory");
}

void MaskFpuExceptions(FpuEnvironment *saved) {
    __asm__ volatile("fnstenv %0" : "=m"(*saved) : : "memory");
    // fnstenv masks every exception itself, but not every emulator does.
    const unsigned short masked = static_cast<unsigned short>(ReadFpuControlWord() | 0x3F);
    __asm__ volatile("fldcw %0" : : "m"(masked) : "memory");
}

void RestoreFpuEnvironment(const FpuEnvironment *saved) {
    __asm__ volatile("fldenv %0" : : "m"(*saved) : "memory");
}

int ScanDoubleMasked(const char *text, double *out) {
    FpuEnvironment saved;
    MaskFpuExceptions(&saved);
    double v = 0;
    const int got = std::sscanf(text, "%lg", &v);
    RestoreFpuEnvironment(&saved);
    // *out is written only when a number was converted.
    if (got == 1) *out = v;
    return got == 1;
}

int ScanFiniteDouble(const char *text, double *out, int *used) {
    FpuEnvironment saved;
    MaskFpuExceptions(&saved);
    double v = 0;
    int n = 0;
    // Null text yields kNoNumber without scanning.
    const int got = text ? std::sscanf(text, "%lg%n", &v, &n) : 0;
    RestoreFpuEnvironment(&saved);
    if (got != 1) return kNoNumber;
    // std::isfinite looks at the bits: no compare, so no trap.
    if (!std::isfinite(v)) return kNotFinite;
    *out = v;
    if (used) *used = n;
    return kFiniteNumber;
}
