/*
 * Turns calendar fields into a tick count by way of whole days and seconds, and gives the two
 * clocks their readings: one from the system's time, the other from a counter that needs no system
 * call.
 */
#include "engine/platform/Clock.h"

#include <chrono>
#include <ctime>

namespace sm {

int64_t TicksAt(int year, int month, int day, int hour, int minute, int second) {
    using namespace std::chrono;
    constexpr sys_days kFirstDay =
        year_month_day{std::chrono::year{1}, January, std::chrono::day{1}};
    const sys_days date =
        year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                       std::chrono::day{static_cast<unsigned>(day)}};
    // Day 2 of year 1 at 00:00:01 gives 1 * 86,400 + 1 = 86,401 seconds.
    const int64_t seconds =
        (date - kFirstDay).count() * int64_t{86'400} + hour * 3'600 + minute * 60 + second;
    return seconds * kTicksPerSecond;
}

int64_t SystemClock::NowTicks() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) {
        gmtime_r(&now.tv_sec, &local); // no usable time zone: universal time beats a wrong date
    }
    // tm counts years from 1900 and months from 0.
    return TicksAt(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec) +
           now.tv_nsec / 100;
}

int64_t SteppingClock::NowTicks() {
    const uint64_t now = next_;
    next_ += step_;
    return static_cast<int64_t>(now);
}

} // namespace sm
