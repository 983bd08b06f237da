// The machine model: what each service call would have cost on the original
// machine, in nanoseconds of machine time.
//
// A modern CPU does the game's pixel work in microseconds, and the game has no
// clock of its own except the note queue, so the platform charges every call
// the time it took on the original machine and lets the game thread run only
// as fast as that time allows (the desktop sleeps, the headless machine pacing
// advances its virtual clock). These are the only tuning constants of that
// model; every cost in the program comes from here.
#pragma once

#include <cstdint>

namespace plix::pacing {

// Fixed cost of any screen call (statement overhead of the original program).
inline constexpr std::uint64_t kScreenCallNanos = 300'000;
// Read pixel: the dearest single-pixel operation, charged on top of the call.
inline constexpr std::uint64_t kReadPixelNanos = 100'000;
// Each pixel a drawing operation writes (lines, boxes, put block, text).
inline constexpr std::uint64_t kPixelWriteNanos = 2'000;
// Read key and Play: the keyboard poll and the music call themselves.
inline constexpr std::uint64_t kReadKeyNanos = 300'000;
inline constexpr std::uint64_t kPlayCallNanos = 300'000;
// The game thread catches up with the real or virtual clock at least this often.
inline constexpr std::uint64_t kCatchUpNanos = 1'000'000;

}  // namespace plix::pacing
