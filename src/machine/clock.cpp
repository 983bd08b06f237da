#include "machine/clock.hpp"

#include <cstdio>

namespace plix {

std::int64_t ticksToHundredths(std::uint64_t ticks) {
    // T ticks are T x kTimerPeriodsPerTick x 100 / kTimerHz hundredths.
    return static_cast<std::int64_t>(ticks * (std::uint64_t{kTimerPeriodsPerTick} * 100) /
                                     kTimerHz);
}

std::string formatTimeOfDay(std::int64_t hundredths) {
    std::int64_t t = hundredths % kHundredthsPerDay;
    if (t < 0) t += kHundredthsPerDay;
    std::int64_t seconds = (t + 50) / 100;
    seconds %= 24 * 60 * 60;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

}  // namespace plix
