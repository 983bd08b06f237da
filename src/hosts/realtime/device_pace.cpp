/*
 * Turns the count of samples taken into a lead over steady time and judges the device by it;
 * nothing is kept between calls, so each verdict rests on its arguments alone.
 */
#include "hosts/realtime/device_pace.hpp"

namespace plix::realtime {

std::int64_t leadNanos(std::uint64_t taken, int rate, std::uint64_t firstFillNanos,
                       std::uint64_t nanos) {
    // Split so that no product leaves 64 bits over any run length.
    const auto perSecond = static_cast<std::uint64_t>(rate);
    // 66150 samples at 44100 a second give 1 s, plus 0.5 s for the 22050 left over; `rate` must
    // not be zero.
    const std::uint64_t takenNanos =
        taken / perSecond * 1'000'000'000ULL + taken % perSecond * 1'000'000'000ULL / perSecond;
    const std::uint64_t elapsed = nanos > firstFillNanos ? nanos - firstFillNanos : 0;
    return static_cast<std::int64_t>(takenNanos) - static_cast<std::int64_t>(elapsed);
}

DevicePace judgeDevicePace(std::uint64_t openedNanos, std::optional<std::uint64_t> firstFillNanos,
                           std::uint64_t taken, int rate, std::uint64_t nanos) {
    using Rule = DevicePaceRule;
    if (!firstFillNanos) {
        return nanos >= openedNanos + Rule::kFirstFillByNanos ? DevicePace::FarFromRealTime
                                                              : DevicePace::Undecided;
    }
    // Tested before the time limit, so too large a lead outweighs any time since the first fill.
    if (leadNanos(taken, rate, *firstFillNanos, nanos) > Rule::kFarNanos) {
        return DevicePace::FarFromRealTime;
    }
    return nanos >= *firstFillNanos + Rule::kJudgedAfterNanos ? DevicePace::RealTime
                                                              : DevicePace::Undecided;
}

}  // namespace plix::realtime
