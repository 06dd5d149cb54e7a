// Order comparisons that a NaN answers with false without raising the
// invalid-operation flag. The operators < > <= >= compile to the signalling
// compare on the x87 (fcomi), which traps on a quiet NaN under a control
// word that unmasks invalid operations; these compile to the quiet one
// (fucomi). == and != are quiet already. Use them wherever a value of the
// expression language (which may be a NaN) is compared.
#pragma once

inline bool QuietLess(double a, double b) { return __builtin_isless(a, b); }
inline bool QuietGreater(double a, double b) { return __builtin_isgreater(a, b); }
inline bool QuietLessEqual(double a, double b) { return __builtin_islessequal(a, b); }
inline bool QuietGreaterEqual(double a, double b) { return __builtin_isgreaterequal(a, b); }
// The same for values kept in the x87's extended format.
inline bool QuietLess(long double a, long double b) { return __builtin_isless(a, b); }
inline bool QuietGreater(long double a, long double b) { return __builtin_isgreater(a, b); }
inline bool QuietLessEqual(long double a, long double b) { return __builtin_islessequal(a, b); }
inline bool QuietGreaterEqual(long double a, long double b) { return __builtin_isgreaterequal(a, b); }
