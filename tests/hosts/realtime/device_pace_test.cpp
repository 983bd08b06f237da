// A sound device's pace against the steady clock, with the clock's readings
// given: how far its samples run ahead, and which devices are found to keep
// no real time.
#include "hosts/realtime/device_pace.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace plix::realtime {
namespace {

constexpr std::uint64_t kMs = 1'000'000;
constexpr int kRate = 48000;

// Samples in `ms` milliseconds at 48 kHz.
constexpr std::uint64_t samplesIn(std::uint64_t ms) {
    return ms * 48;
}

TEST(DeviceLead, SamplesTakenAgainstTheTimeSinceTheFirstFill) {
    const struct {
        std::uint64_t taken;
        std::uint64_t firstFill;
        std::uint64_t now;
        std::int64_t lead;
    } cases[] = {
        {0, 0, 0, 0},
        {512, 0, 0, 10'666'666},  // one buffer, 10.7 ms, taken at once
        {samplesIn(1000), 0, 1000 * kMs, 0},
        {samplesIn(1000) + 1024, 7 * kMs, 1007 * kMs, 21'333'333},  // two buffers held
        {samplesIn(500), 100 * kMs, 1100 * kMs, -500'000'000},      // half the pace
        {512, 50 * kMs, 10 * kMs, 10'666'666},  // a reading from before the fill
        // A year of samples: no product leaves 64 bits.
        {48000ULL * 31'536'000, 0, 31'536'000'000'000'000ULL, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(leadNanos(c.taken, kRate, c.firstFill, c.now), c.lead)
            << c.taken << " samples, first fill " << c.firstFill << ", now " << c.now;
    }
}

TEST(DevicePaceJudge, FindsDevicesWithoutAClockAndStuckOnes) {
    const std::optional<std::uint64_t> none;
    const struct {
        const char* what;
        std::optional<std::uint64_t> firstFill;
        std::uint64_t taken;
        std::uint64_t now;
        DevicePace pace;
    } cases[] = {
        {"not asked yet", none, 0, 2999 * kMs, DevicePace::Undecided},
        {"never asked in three seconds", none, 0, 3005 * kMs, DevicePace::FarFromRealTime},
        {"a device at real time, early", 5 * kMs, samplesIn(95) + 1024, 100 * kMs,
         DevicePace::Undecided},
        {"a device at real time", 5 * kMs, samplesIn(400) + 1024, 405 * kMs, DevicePace::RealTime},
        // ALSA's null device: seconds of sound taken within milliseconds.
        {"no clock of its own", 5 * kMs, samplesIn(1760), 9 * kMs, DevicePace::FarFromRealTime},
        {"just within the lead", 5 * kMs, samplesIn(350), 105 * kMs, DevicePace::Undecided},
        {"just past the lead", 5 * kMs, samplesIn(350) + 1, 105 * kMs, DevicePace::FarFromRealTime},
        // A sound server whose sink wakes late: behind, but it keeps time after.
        {"a slow start", 5 * kMs, 512, 405 * kMs, DevicePace::RealTime},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(judgeDevicePace(0, c.firstFill, c.taken, kRate, c.now), c.pace) << c.what;
    }
}

}  // namespace
}  // namespace plix::realtime
