#include "machine/clock.hpp"

#include <cstdio>

namespace plix {

std::int64_t ticksToHundredths(std::uint64_t ticks) {
    // T ticks are T x kTimerPeriodsPerTick x 100 / kTimerHz hundredths. The
    // product leaves 64 bits past about 9 x 10^13 ticks, so whole multiples of
    // kTimerHz ticks (kTimerPeriodsPerTick x 100 hundredths each) are taken
    // first and only the rest is multiplied.
    constexpr std::uint64_t kHundredthsPerTimerHzTicks = std::uint64_t{kTimerPeriodsPerTick} * 100;
    const std::uint64_t whole = ticks / kTimerHz;
    const std::uint64_t rest = ticks % kTimerHz;
    return static_cast<std::int64_t>(whole * kHundredthsPerTimerHzTicks +
                                     rest * kHundredthsPerTimerHzTicks / kTimerHz);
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
