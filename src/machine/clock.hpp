// The time base: the note player's tick, and the time of day.
#pragma once

#include <cstdint>
#include <string>

namespace plix {

// The timer clock that the tone generator and the tick are counted in.
inline constexpr std::uint32_t kTimerHz = 1193182;
// One tick of the note player is this many timer periods.
inline constexpr std::uint32_t kTimerPeriodsPerTick = 2048;

// Hundredths of a second in a day.
inline constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

// The latest tick a run may be told about (a key script's tick): 2^53, about
// 490 000 years of game time. Every tick arithmetic of the machine is exact
// far beyond it, and a clock that starts there never reaches 2^64.
inline constexpr std::uint64_t kLatestScriptTick = std::uint64_t{1} << 53;

// Hundredths of a second that `ticks` ticks (kTimerPeriodsPerTick / kTimerHz s each)
// make, rounded down; exact for every tick count.
std::int64_t ticksToHundredths(std::uint64_t ticks);

// "HH:MM:SS" of a time of day in hundredths since midnight, rounded to the
// nearest second (50 hundredths and more round up, carrying into minutes and
// hours, and 23:59:59.50 reads 00:00:00).
std::string formatTimeOfDay(std::int64_t hundredths);

}  // namespace plix
