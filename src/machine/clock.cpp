#include "machine/clock.hpp"

#include <cstdio>

namespace plix {

std::int64_t ticksToHundredths(std::uint64_t ticks) {
    // 1 tick = 2048 / 1193182 s, so T ticks = T x 204800 / 1193182 hundredths.
    return static_cast<std::int64_t>(ticks * 204800ULL / 1193182ULL);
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
