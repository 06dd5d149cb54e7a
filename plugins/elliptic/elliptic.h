// The Elliptic plug-in: elliptic integrals and Jacobi elliptic functions for
// the expression language, on Carlson's symmetric integrals (duplication) and
// the descending Landen transformation. Parameter convention: m = k^2.
//
// Invalid arguments show one error box each (ShowEllipticErrorBox) and give
// +infinity, which makes the host end its evaluation without a message.
#pragma once
#include "carlson.h"
#include "math_plugin.h"

extern "C" const MathFunctionEntry *VR_MATH_CALL GetParamDLL(int32_t index);

// Number of entries GetParamDLL hands out (indexes 0 to count - 1).
constexpr int kEllipticFunctionCount = 17;


// sn, cn and dn of u for the complementary parameter mc = 1 - m; any mc.
void JacobiSnCnDn(double u, double mc, double *sn, double *cn, double *dn);

// The functions of the table. The incomplete integrals take any amplitude.
double VR_MATH_CALL EllipticE(double phi, double m);
double VR_MATH_CALL EllipticE1(double m);
double VR_MATH_CALL EllipticF(double phi, double m);
double VR_MATH_CALL EllipticK(double m);
double VR_MATH_CALL EllipticPi(double n, double phi, double m);
double VR_MATH_CALL JacobiCD(double u, double m);
double VR_MATH_CALL JacobiCN(double u, double m);
double VR_MATH_CALL JacobiCS(double u, double m);
double VR_MATH_CALL JacobiDC(double u, double m);
double VR_MATH_CALL JacobiDN(double u, double m);
double VR_MATH_CALL JacobiDS(double u, double m);
double VR_MATH_CALL JacobiNC(double u, double m);
double VR_MATH_CALL JacobiND(double u, double m);
double VR_MATH_CALL JacobiNS(double u, double m);
double VR_MATH_CALL JacobiSC(double u, double m);
double VR_MATH_CALL JacobiSD(double u, double m);
double VR_MATH_CALL JacobiSN(double u, double m);
