// A millisecond clock for the per-point path: a run looks at the time at
// every point, and each look at the system's clock is a call into the
// system. The processor's time-stamp counter is read instead, and the time
// told from it at the rate measured between two looks at the system's clock
// at least kCalibrationMs apart; the system's clock is asked again only when
// the counter says kResyncMs have passed (and before a rate is known, when
// kCyclesApart cycles have). What it tells never goes back.
// Portable: the counter and the system's clock are given by the caller.
#pragma once
#include <cstdint>

class CoarseClock {
public:
    // 2^20 cycles: a third of a millisecond at 3 GHz, one at 1 GHz.
    static constexpr uint64_t kCyclesApart = 1ull << 20;
    static constexpr uint32_t kCalibrationMs = 100;
    static constexpr uint32_t kResyncMs = 100;
    // A counter that stands still cannot hold the clock for long.
    static constexpr uint32_t kMostLooks = 1u << 16;

    template <class SystemTicks>
    uint32_t Now(uint64_t cycles, SystemTicks systemTicks) {
        const uint64_t since = cycles - lastCycles_;
        if (lastCycles_ && cycles >= lastCycles_ && ++looks_ < kMostLooks) {
            if (since < kCyclesApart) return told_;
            if (cyclesPerMs_ && since < cyclesPerMs_ * kResyncMs)
                return Tell(lastTick_ + static_cast<uint32_t>(since / cyclesPerMs_));
        }
        const uint32_t tick = systemTicks();
        looks_ = 0;
        lastCycles_ = cycles ? cycles : 1;
        lastTick_ = tick;
        if (!baseCycles_ || cycles < baseCycles_) {
            baseCycles_ = lastCycles_;
            baseTick_ = tick;
        } else if (tick - baseTick_ >= kCalibrationMs) {
            cyclesPerMs_ = (cycles - baseCycles_) / (tick - baseTick_);
            baseCycles_ = lastCycles_;
            baseTick_ = tick;
        }
        return Tell(tick);
    }

private:
    uint32_t Tell(uint32_t tick) {
        if (static_cast<int32_t>(tick - told_) > 0 || !toldAny_) told_ = tick;
        toldAny_ = true;
        return told_;
    }

    uint64_t lastCycles_ = 0;  // when the system's clock was last asked
    uint32_t lastTick_ = 0;    // what it said then
    uint64_t baseCycles_ = 0;  // the start of the current rate measurement
    uint32_t baseTick_ = 0;
    uint64_t cyclesPerMs_ = 0;  // 0: not measured yet
    uint32_t told_ = 0;
    uint32_t looks_ = 0;  // since the system's clock was asked
    bool toldAny_ = false;
};
