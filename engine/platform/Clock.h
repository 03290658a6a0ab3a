#pragma once
// The current local date and time, in ticks of 100 ns counted from 0001-01-01 00:00 local
// time. Code reads it through the interface so headless runs and tests can supply their own.

#include <cstdint>

namespace sm {

inline constexpr int64_t kTicksPerSecond = 10'000'000;

/// Ticks at the start of the given second of the proleptic Gregorian calendar (month 1-12).
int64_t TicksAt(int year, int month, int day, int hour, int minute, int second);

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowTicks() = 0;
};

/// The machine's wall clock in its local time zone.
class SystemClock final : public Clock {
public:
    int64_t NowTicks() override;
};

/// Starts at a seed and moves on by a fixed step at every read: consecutive reads differ (code
/// that reseeds from the clock does not repeat itself) and two runs from one seed agree.
class SteppingClock final : public Clock {
public:
    static constexpr int64_t kDefaultStep = 10'007;

    explicit SteppingClock(int64_t start, int64_t step = kDefaultStep)
        : next_(static_cast<uint64_t>(start)), step_(static_cast<uint64_t>(step)) {}

    int64_t NowTicks() override;

private:
    // Unsigned so that a run seeded near the end of the range wraps instead of overflowing.
    uint64_t next_;
    uint64_t step_;
};

} // namespace sm
