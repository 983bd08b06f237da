#include "hosts/realtime/steady_note_player.hpp"

#include <algorithm>

#include "machine/clock.hpp"

namespace plix::realtime {

namespace {

// Nanoseconds in kTimerPeriodsPerTick seconds: one tick is this many
// nanoseconds over kTimerHz.
constexpr std::uint64_t kTickNanosTimesTimerHz =
    std::uint64_t{kTimerPeriodsPerTick} * 1'000'000'000ULL;

}  // namespace

// Both conversions split the dividend so that no product leaves 64 bits:
// the remainder times the multiplier stays below 2.5 x 10^18.
std::uint64_t ticksAtNanos(std::uint64_t nanos) {
    const std::uint64_t whole = nanos / kTickNanosTimesTimerHz;
    const std::uint64_t rest = nanos % kTickNanosTimesTimerHz;
    return whole * kTimerHz + rest * kTimerHz / kTickNanosTimesTimerHz;
}

std::uint64_t nanosAtTick(std::uint64_t tick) {
    const std::uint64_t whole = tick / kTimerHz;
    const std::uint64_t rest = tick % kTimerHz;
    return whole * kTickNanosTimesTimerHz +
           (rest * kTickNanosTimesTimerHz + kTimerHz - 1) / kTimerHz;
}

void SteadyNotePlayer::resumeFrom(std::uint64_t nanos, std::uint64_t ticks) {
    originNanos_ = nanos;
    originTicks_ = ticks;
    ticks_ = ticks;
}

void SteadyNotePlayer::runUntil(std::uint64_t nanos) {
    if (nanos < originNanos_) return;
    const std::uint64_t due = originTicks_ + ticksAtNanos(nanos - originNanos_);
    if (due <= ticks_) return;
    queue_.advance(due - ticks_);
    ticks_ = due;
}

std::uint64_t SteadyNotePlayer::nextStartNanos(std::uint64_t nanos) const {
    const std::uint32_t remaining = queue_.ticksUntilNextStart();
    if (remaining == 0) return nanos;
    return std::max(nanos, originNanos_ + nanosAtTick(ticks_ + remaining - originTicks_));
}

}  // namespace plix::realtime
