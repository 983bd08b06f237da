// How a sound device keeps time against the steady clock: whether it takes
// its samples at the pace of real time, and how far ahead of the speaker the
// samples it takes are.
//
// A device that plays at real time takes, by any moment, the samples of the
// time since it first asked plus what it holds in its buffers; that surplus
// (its lead) is about how long a sample written now waits before it is
// heard. A device with no clock of its own (ALSA's null device) takes
// samples as fast as they are made (found at once), and one that is stuck
// never asks (found after a few seconds). A device that starts late or runs
// slow keeps the note player with it; its lead only falls behind.
#pragma once

#include <cstdint>
#include <optional>

namespace plix::realtime {

// How far the `taken` samples (at `rate` a second) run ahead of steady time
// since the device first asked for samples at `firstFillNanos`, at `nanos`.
// Negative when the device takes them more slowly than real time.
std::int64_t leadNanos(std::uint64_t taken, int rate, std::uint64_t firstFillNanos,
                       std::uint64_t nanos);

enum class DevicePace { Undecided, RealTime, FarFromRealTime };

// The rule: far from real time as soon as the lead is more than kFarNanos,
// or when the device has not asked for samples kFirstFillByNanos after
// opening; keeping real time when neither has happened kJudgedAfterNanos
// after its first fill.
struct DevicePaceRule {
    static constexpr std::uint64_t kJudgedAfterNanos = 400'000'000;
    // Generous: a sound server may wake a suspended sink (a wireless one
    // above all) slowly, and the game only waits at its start meanwhile.
    static constexpr std::uint64_t kFirstFillByNanos = 3'000'000'000;
    static constexpr std::int64_t kFarNanos = 250'000'000;
};

// The verdict at `nanos` on a device opened at `openedNanos` that first
// asked for samples at `firstFillNanos` (none yet: nullopt) and has taken
// `taken` samples at `rate` a second since.
DevicePace judgeDevicePace(std::uint64_t openedNanos, std::optional<std::uint64_t> firstFillNanos,
                           std::uint64_t taken, int rate, std::uint64_t nanos);

}  // namespace plix::realtime
