#include "engine/platform/Clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace sm {
namespace {

TEST(Clock, TicksCountFromTheFirstDayOfYearOne) {
    struct Case {
        int year, month, day, hour, minute, second;
        int64_t ticks;
    };
    const Case kCases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1, 1, 2, 0, 0, 1, 864'000'000'000 + kTicksPerSecond},
        {1970, 1, 1, 0, 0, 0, 621'355'968'000'000'000},
        {2000, 1, 1, 0, 0, 0, 630'822'816'000'000'000},
        {2024, 2, 29, 12, 34, 56, 638'448'068'960'000'000},
        {9999, 12, 31, 23, 59, 59, 3'155'378'975'990'000'000},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(TicksAt(c.year, c.month, c.day, c.hour, c.minute, c.second), c.ticks)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(Clock, SystemClockReadsLocalTime) {
    SystemClock clock;
    const time_t before = time(nullptr);
    const int64_t ticks = clock.NowTicks();
    const time_t after = time(nullptr);
    // Independent of the calendar arithmetic: Unix time shifted by the zone's offset.
    std::tm local{};
    localtime_r(&before, &local);
    const int64_t unixEpoch = 621'355'968'000'000'000;
    const int64_t low = (before + local.tm_gmtoff) * kTicksPerSecond + unixEpoch;
    const int64_t high = (after + local.tm_gmtoff + 1) * kTicksPerSecond + unixEpoch;
    EXPECT_GE(ticks, low);
    EXPECT_LT(ticks, high);
    EXPECT_GE(clock.NowTicks(), ticks);
}

TEST(Clock, SteppingClockAdvancesAtEveryReadAndRepeatsFromItsSeed) {
    SteppingClock a(638'000'000'000'000'000);
    SteppingClock b(638'000'000'000'000'000);
    EXPECT_EQ(a.NowTicks(), 638'000'000'000'000'000);
    EXPECT_EQ(a.NowTicks(), 638'000'000'000'010'007);
    EXPECT_EQ(a.NowTicks(), 638'000'000'000'020'014);
    for (int i = 0; i < 3; ++i) {
        b.NowTicks();
    }
    EXPECT_EQ(a.NowTicks(), b.NowTicks());

    SteppingClock custom(5, 1);
    EXPECT_EQ(custom.NowTicks(), 5);
    EXPECT_EQ(custom.NowTicks(), 6);
}

} // namespace
} // namespace sm
