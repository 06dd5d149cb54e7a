#include <cmath>

#include <gtest/gtest.h>

#include "root_finder.h"

namespace {

int gCalls;
double TwoLess(double t) { return ++gCalls, t * t - 2; }
double Cosine(double t) { return ++gCalls, std::cos(t); }
double MinusTwo(double t) { return ++gCalls, t - 2; }
double MinusOne(double t) { return ++gCalls, t - 1; }
double PlusOne(double t) { return ++gCalls, t * t + 1; }
double NanAtOne(double t) { return ++gCalls, t == 1 ? std::nan("") : t - 1.5; }
double Tiny(double t) { return ++gCalls, 1e-200 * (1 + t); }
double TinyCrossing(double t) { return ++gCalls, 1e-200 * (t - std::sqrt(2.0)); }
double NanInside(double t) { return ++gCalls, t < 1.25 ? -1.0 : (t > 1.75 ? 1.0 : std::nan("")); }

const double kSqrt2 = std::sqrt(2.0);
const double kHalfPi = 1.5707963267948966;

TEST(RootFinderTest, FindsRootsWithinTheTolerance) {
    struct Case {
        RealFunction f;
        double a, b, tolerance, root;
    } cases[] = {
        {TwoLess, 1, 2, 1e-10, kSqrt2},
        {TwoLess, 2, 1, 1e-10, kSqrt2},  // either order
        {Cosine, 1, 2, 1e-10, kHalfPi},
        {TwoLess, 1, 2, 0, kSqrt2},  // stops by the relative term
        {TinyCrossing, 1, 2, 1e-10, kSqrt2},  // f(a) f(b) underflows to -0
    };
    for (const Case &c : cases) {
        gCalls = 0;
        double out = 0;
        EXPECT_EQ(FindCrossing(c.f, c.a, c.b, c.tolerance, &out), kCrossingFound);
        // The bracket stops at 2 eps |b| + tolerance / 2 on either side.
        EXPECT_NEAR(out, c.root, 2 * (4.5e-16 * c.root + 0.5 * c.tolerance));
        EXPECT_LE(gCalls, 102);
    }
    gCalls = 0;
    double out = 0;
    EXPECT_EQ(FindCrossing(TwoLess, 1, 2, 1e-3, &out), kCrossingFound);
    EXPECT_NEAR(out, kSqrt2, 1e-3);
    EXPECT_LT(gCalls, 10);
}

// Section crossings of sin(omega t), upwards at 2 pi k / omega, searched
// between output points 0.05 apart: found to the asked tolerance, not to a
// relative 2.4e-7 (about 2.5e-6 at t = 10.47).
double gOmega;
double SineOfOmegaT(double t) { return ++gCalls, std::sin(gOmega * t); }

TEST(RootFinderTest, SectionCrossingsToTheAskedTolerance) {
    for (double omega : {1.2, 0.7, 3.0}) {
        gOmega = omega;
        for (int k = 1; k <= 19; ++k) {
            const double root = 2 * 3.14159265358979323846 * k / omega;
            const double a = std::floor(root / 0.05) * 0.05, b = a + 0.05;
            for (double tolerance : {1e-13, 0.0}) {
                gCalls = 0;
                double out = 0;
                ASSERT_EQ(FindCrossing(SineOfOmegaT, a, b, tolerance, &out), kCrossingFound);
                // omega t is rounded to a relative 1.1e-16, so the root is
                // known to about that besides the tolerance.
                EXPECT_NEAR(out, root, 1e-15 * root + tolerance) << omega << " " << k;
                EXPECT_LE(gCalls, 102);
            }
        }
    }
}

TEST(RootFinderTest, RootExactlyAtAnEnd) {
    gCalls = 0;
    double out = 0;
    EXPECT_EQ(FindCrossing(MinusTwo, 1, 2, 1e-10, &out), kCrossingFound);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(gCalls, 2);  // returned at the first test
    EXPECT_EQ(FindCrossing(MinusOne, 1, 2, 1e-10, &out), kCrossingFound);
    EXPECT_EQ(out, 1);
}

TEST(RootFinderTest, FailuresLeaveTheOutputUntouched) {
    struct Case {
        RealFunction f;
        double a, b;
        int result;
    } cases[] = {
        {PlusOne, -1, 1, kCrossingNotBracketed},
        {NanAtOne, 1, 2, kCrossingNotBracketed},
        {NanAtOne, 2, 1, kCrossingNotBracketed},
        {Tiny, 1, 2, kCrossingNotBracketed},  // f(a) f(b) underflows to +0
        {NanInside, 1, 2, kCrossingUndefined},
    };
    for (const Case &c : cases) {
        double out = 42;
        EXPECT_EQ(FindCrossing(c.f, c.a, c.b, 1e-10, &out), c.result);
        EXPECT_EQ(out, 42);
    }
}

}  // namespace
