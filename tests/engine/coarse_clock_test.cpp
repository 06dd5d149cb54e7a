#include "coarse_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A processor whose counter runs at `rate` cycles a millisecond and a
// system clock that counts its asks; looks come every `stepCycles`.
struct FakeMachine {
    uint64_t rate;
    uint64_t cycles = 1000;
    uint32_t tickBase = 0xFFFFF000u;  // the system's clock wraps during the run
    int asks = 0;
    uint32_t Tick() const { return tickBase + static_cast<uint32_t>(cycles / rate); }
};

TEST(CoarseClockTest, TellsTheTimeFromTheCounterAndAsksTheSystemRarely) {
    struct Case {
        uint64_t rate;        // cycles per millisecond
        uint64_t stepCycles;  // between looks
    };
    const Case cases[] = {
        {3000000, 30000},     // 3 GHz, a look every 10 microseconds
        {3000000, 3000000},   // a look every millisecond
        {1000000, 2500000},   // 1 GHz, a look every 2.5 ms
        {2400000, 48000000},  // a look every 20 ms
    };
    for (const Case &c : cases) {
        FakeMachine m{c.rate};
        CoarseClock clock;
        uint32_t previous = 0;
        const uint64_t runMs = 2000;
        const uint64_t looks = runMs * c.rate / c.stepCycles;
        for (uint64_t i = 0; i < looks; ++i) {
            m.cycles += c.stepCycles;
            const uint32_t told = clock.Now(m.cycles, [&] {
                ++m.asks;
                return m.Tick();
            });
            // Never back, and close to the truth: within the counter's
            // granularity and a millisecond's rounding.
            if (i > 0) {
                EXPECT_GE(static_cast<int32_t>(told - previous), 0) << c.rate << " " << i;
            }
            const int32_t error = static_cast<int32_t>(told - m.Tick());
            const int32_t slack = static_cast<int32_t>(CoarseClock::kCyclesApart / c.rate) + 2;
            EXPECT_LE(error, 3) << c.rate << " " << i;
            EXPECT_GE(error, -slack) << c.rate << " " << i;
            previous = told;
        }
        // Once the rate is known, one ask per kResyncMs (a few more while
        // it is measured), however often the clock is looked at.
        EXPECT_LE(m.asks, static_cast<int>(runMs / CoarseClock::kResyncMs) + 400) << c.rate;
        EXPECT_LE(m.asks, static_cast<int>(looks)) << c.rate;
    }
}

TEST(CoarseClockTest, ACounterThatStandsStillOrGoesBackAsksTheSystem) {
    CoarseClock clock;
    uint32_t tick = 100;
    int asks = 0;
    auto ticks = [&] {
        ++asks;
        return tick;
    };
    clock.Now(5000, ticks);
    // The counter stands still while the system's time goes on.
    tick = 200;
    uint32_t told = 0;
    for (uint32_t i = 0; i < CoarseClock::kMostLooks + 1; ++i) told = clock.Now(5000, ticks);
    EXPECT_EQ(told, 200u);
    EXPECT_EQ(asks, 2);
    // A counter gone back (another processor's) asks again.
    tick = 300;
    EXPECT_EQ(clock.Now(10, ticks), 300u);
    EXPECT_EQ(asks, 3);
}

}  // namespace
