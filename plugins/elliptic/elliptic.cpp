#include "elliptic.h"

#include <math.h>

#include "error_report.h"

namespace {

const double kHalfPi = 1.5707963267948966;

// An inner integral that reported invalid arguments gave +infinity; the whole
// result must then be +infinity too (not -infinity or NaN after the sign of
// sin phi or a subtraction), or the host would go on with it.
bool Failed(double value) { return value == HUGE_VAL; }

// Number of descending Landen levels; the arithmetic-geometric mean has
// converged long before for any parameter of interest.
const int kLandenLevels = 13;

} // namespace

// s R_F(c^2, q, 1) with q = (1 - s sqrt m)(1 + s sqrt m): F for m >= 0 at
// the angle whose sine and cosine are s and c.
static double FirstKind(double s, double c, double m)
{
    double k = sqrt(m);
    double rf = CarlsonRF(c * c, (1.0 - s * k) * (1.0 + s * k), 1.0);
    return Failed(rf) ? rf : s * rf;
}

// The formulas see phi only through its sine and cosine, which is right on
// [-pi/2, pi/2] alone. Beyond it the integrals are quasi-periodic: F(phi +
// k pi) = F(phi) + 2k K(m), and E and Pi likewise with their complete
// integrals. Splits phi into k and the rest in [-pi/2, pi/2]; amplitudes
// already there, infinities and NaN (which the formulas refuse) come back as
// they are, with k = 0.
static double ReduceAmplitude(double phi, double *k)
{
    *k = 0.0;
    if (!(fabs(phi) > kHalfPi) || isinf(phi))
        return phi;
    // pi in two parts: the first has 33 significant bits, so k times it is
    // exact for |k| < 2^20 and the rest keeps its digits.
    static const double kPiHigh = 3.14159265346825122833, kPiLow = 1.21542010130123844986e-10;
    *k = floor(phi / (2.0 * kHalfPi) + 0.5);
    return (phi - *k * kPiHigh) - *k * kPiLow;
}

// For m < 0 the imaginary-modulus transformation to m' = -m / (1 - m) in
// [0, 1): F(phi, m) = (K(m') - F(pi/2 - phi, m')) / sqrt(1 - m), for phi in
// [-pi/2, pi/2], taken at |phi| so that F stays odd.
static double FirstKindReduced(double phi, double m)
{
    double s = sin(phi), c = cos(phi);
    if (m >= 0.0)
        return FirstKind(s, c, m);
    double d = 1.0 - m;
    double mt = -m / d;
    double complete = EllipticK(mt);
    double rest = FirstKind(fabs(c), fabs(s), mt);  // F(pi/2 - |phi|, m')
    if (Failed(complete) || Failed(rest))
        return HUGE_VAL;
    return copysign((complete - rest) / sqrt(d), s);
}

// The value at the reduced amplitude plus k times the integral over a
// period of pi, twice the complete one; complete() is asked only when a
// period is added, so that an amplitude within the first quarter period
// never reports what only the complete integral refuses.
template <class Complete>
static double AddPeriods(double value, double k, Complete complete)
{
    if (k == 0.0 || Failed(value))
        return value;
    double c = complete();
    return Failed(c) ? c : value + 2.0 * k * c;
}

double VR_MATH_CALL EllipticF(double phi, double m)
{
    if (isnan(m))
        return ReportInvalidArguments();
    double k;
    double value = FirstKindReduced(ReduceAmplitude(phi, &k), m);
    return AddPeriods(value, k, [m] { return EllipticK(m); });
}

// E(phi, m) = s (R_F(c^2, q, 1) - m s^2 R_D(c^2, q, 1) / 3) for phi in
// [-pi/2, pi/2].
static double SecondKindReduced(double phi, double m)
{
    double s = sin(phi), c = cos(phi);
    // At m = 1 the integrand is |cos t| and E = sin phi. The formula would
    // take R_F and R_D near their common logarithmic singularity, and R_D
    // refuses arguments that close to zero although the difference is finite.
    if (m == 1.0 && !isnan(s))
        return s;
    double k = sqrt(m);
    double q = (1.0 - s * k) * (1.0 + s * k);
    double rf = CarlsonRF(c * c, q, 1.0);
    double rd = CarlsonRD(c * c, q, 1.0);
    if (Failed(rf) || Failed(rd))
        return HUGE_VAL;
    return s * (rf - m * s * s * rd / 3.0);
}

double VR_MATH_CALL EllipticE(double phi, double m)
{
    if (!(m >= 0.0))
        return ReportInvalidArguments();
    double k;
    double value = SecondKindReduced(ReduceAmplitude(phi, &k), m);
    return AddPeriods(value, k, [m] { return EllipticE1(m); });
}

double VR_MATH_CALL EllipticE1(double m) { return EllipticE(kHalfPi, m); }

double VR_MATH_CALL EllipticK(double m) { return EllipticF(kHalfPi, m); }

// Pi(n; phi, m) = s (R_F(c^2, q, 1) + n s^2 R_J(c^2, q, 1, 1 - n s^2) / 3)
// with q = 1 - m s^2, for phi in [-pi/2, pi/2]; past the pole (n s^2 > 1)
// the principal value.
static double ThirdKindReduced(double n, double phi, double m)
{
    double s = sin(phi), c = cos(phi);
    double s2 = s * s;
    double q = 1.0 - m * s2;
    double rf = CarlsonRF(c * c, q, 1.0);
    double rj = CarlsonRJ(c * c, q, 1.0, 1.0 - n * s2);
    if (Failed(rf) || Failed(rj))
        return HUGE_VAL;
    return s * (rf + n * s2 * rj / 3.0);
}

// Quasi-periodic as F and E are: Pi(n; phi + k pi, m) = Pi(n; phi, m) +
// 2k Pi(n; pi/2, m), so that Pi(0; phi, m) is F(phi, m) for every phi. For
// n > 1 the poles of a period cancel in pairs and the principal values add
// the same way.
double VR_MATH_CALL EllipticPi(double n, double phi, double m)
{
    if (!(m >= 0.0))
        return ReportInvalidArguments();
    double k;
    double value = ThirdKindReduced(n, ReduceAmplitude(phi, &k), m);
    return AddPeriods(value, k, [n, m] { return ThirdKindReduced(n, kHalfPi, m); });
}

// Descending Landen transformation: the arithmetic-geometric mean of 1 and
// sqrt(mc) gives the amplitude; the stored levels then give dn and the
// quotient cn / sn back. For m > 1 the reciprocal-modulus transformation
// maps to the parameter 1 / m: sn(u | m) = sn(u sqrt m | 1/m) / sqrt m, and
// cn, dn trade places.
void JacobiSnCnDn(double u, double mc, double *sn, double *cn, double *dn)
{
    if (mc == 0.0) {
        *sn = tanh(u);
        *cn = *dn = 1.0 / cosh(u);
        return;
    }
    bool reciprocal = mc < 0.0;
    double d = 1.0;
    if (reciprocal) {
        d = 1.0 - mc;     // m
        mc = -mc / d;     // 1 - 1/m
        d = sqrt(d);
        u *= d;
    }
    double em[kLandenLevels], en[kLandenLevels];
    double a = 1.0, c = 1.0, dnv = 1.0;
    int levels = 0;
    while (levels < kLandenLevels) {
        em[levels] = a;
        mc = sqrt(mc);
        en[levels] = mc;
        ++levels;
        c = 0.5 * (a + mc);
        if (fabs(a - mc) <= 3e-16 * a)
            break;
        mc *= a;
        a = c;
    }
    u *= c;
    double snv = sin(u), cnv = cos(u);
    if (snv != 0.0) {
        a = cnv / snv;
        c *= a;
        for (int l = levels - 1; l >= 0; --l) {
            double b = em[l];
            a *= c;
            c *= dnv;
            dnv = (en[l] + a) / (b + a);
            a = c / b;
        }
        a = 1.0 / sqrt(c * c + 1.0);
        snv = snv >= 0.0 ? a : -a;
        cnv = c * snv;
    }
    if (reciprocal) {
        double t = cnv;
        cnv = dnv;
        dnv = t;
        snv /= d;
    }
    *sn = snv;
    *cn = cnv;
    *dn = dnv;
}

// The twelve Jacobi functions: quotients divide without a test, so a zero
// denominator raises the host's division-by-zero condition or gives infinity.
#define JACOBI_FUNCTION(name, value)                       \
    double VR_MATH_CALL name(double u, double m)           \
    {                                                      \
        double sn, cn, dn;                                 \
        JacobiSnCnDn(u, 1.0 - m, &sn, &cn, &dn);           \
        return value;                                      \
    }
JACOBI_FUNCTION(JacobiCD, cn / dn)
JACOBI_FUNCTION(JacobiCN, cn)
JACOBI_FUNCTION(JacobiCS, cn / sn)
JACOBI_FUNCTION(JacobiDC, dn / cn)
JACOBI_FUNCTION(JacobiDN, dn)
JACOBI_FUNCTION(JacobiDS, dn / sn)
JACOBI_FUNCTION(JacobiNC, 1.0 / cn)
JACOBI_FUNCTION(JacobiND, 1.0 / dn)
JACOBI_FUNCTION(JacobiNS, 1.0 / sn)
JACOBI_FUNCTION(JacobiSC, sn / cn)
JACOBI_FUNCTION(JacobiSD, sn / dn)
JACOBI_FUNCTION(JacobiSN, sn)
#undef JACOBI_FUNCTION

namespace {

#define ENTRY(name, count) {#name, count, reinterpret_cast<MathFunction>(name)}
// Order and names are what problem files and the host rely on.
const MathFunctionEntry kFunctions[kEllipticFunctionCount] = {
    ENTRY(EllipticE, 2),  ENTRY(EllipticE1, 1), ENTRY(EllipticF, 2), ENTRY(EllipticK, 1),
    ENTRY(EllipticPi, 3), ENTRY(JacobiCD, 2),   ENTRY(JacobiCN, 2),  ENTRY(JacobiCS, 2),
    ENTRY(JacobiDC, 2),   ENTRY(JacobiDN, 2),   ENTRY(JacobiDS, 2),  ENTRY(JacobiNC, 2),
    ENTRY(JacobiND, 2),   ENTRY(JacobiNS, 2),   ENTRY(JacobiSC, 2),  ENTRY(JacobiSD, 2),
    ENTRY(JacobiSN, 2),
};
#undef ENTRY

} // namespace

extern "C" const MathFunctionEntry *VR_MATH_CALL GetParamDLL(int32_t index)
{
    if (index < 0 || index >= kEllipticFunctionCount)
        return nullptr;
    return &kFunctions[index];
}
