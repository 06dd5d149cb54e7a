// The x87 unit's own registers, read and reset with its own instructions;
// nothing here knows of evaluations or messages, so that every part that
// abandons a computation can leave the unit clean.
#pragma once

unsigned ReadFpuControlWord();
unsigned ReadFpuStatusWord();

// Leaves the x87 unit clean after a computation was abandoned half way: an
// empty register stack (a jump out of an expression leaves its operands
// there, and eight of them make the next push fault) and no pending
// exception; the control word stays as it was.
void ResetFpuUnit();

// The unit's environment (control, status and tag words) kept across work
// that must not trap, such as a message box: the window system beneath it is
// not written for the exceptions a problem's options unmask.
struct FpuEnvironment {
    unsigned char bytes[28];
};
// Stores the environment and masks every exception until it is put back.
void MaskFpuExceptions(FpuEnvironment *saved);
// Puts back what MaskFpuExceptions stored, flags pending before it included.
void RestoreFpuEnvironment(const FpuEnvironment *saved);

// Reads one double with "%lg" from text, every exception masked meanwhile:
// a number beyond the range of a double ("1e999") reads as an infinity,
// where the conversion would trap under a control word that unmasks
// overflow. 1 when a value was converted.
int ScanDoubleMasked(const char *text, double *out);

// The one reader of a number typed or read where only a finite one will
// do: a NaN or an infinity would trap in the first compare of it under the
// options' control word, or draw nowhere. Reads as ScanDoubleMasked does;
// kFiniteNumber with the value in *out (and, when asked, the characters
// read in *used), kNoNumber when text does not begin with a number,
// kNotFinite for a NaN or an infinity (*out is then left alone).
enum FiniteScan { kNotFinite = -1, kNoNumber = 0, kFiniteNumber = 1 };
int ScanFiniteDouble(const char *text, double *out, int *used = nullptr);
