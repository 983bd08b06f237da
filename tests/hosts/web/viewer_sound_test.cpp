#include "hosts/web/viewer_sound.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace plix::web {
namespace {

constexpr std::uint64_t kMs = 1'000'000;
constexpr std::uint64_t kLead = ViewerSound::kLeadSamples;

// The samples the page was handed, and how often its output was told to drop.
struct PageOutput {
    std::vector<std::int16_t> handed;
    int drops = 0;
    ViewerSound sound{[this](std::span<const std::int16_t> samples) {
                          handed.insert(handed.end(), samples.begin(), samples.end());
                      },
                      [this] { ++drops; }};
};

std::vector<std::int16_t> tone(std::size_t count, std::int16_t first) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(first + i % 100);
    return samples;
}

// A run that renders ten seconds at once (a recorded wait passed in one
// step) still reaches the page only as fast as it plays, kLeadSamples ahead,
// in order and whole.
TEST(ViewerSound, HandsOnNoFurtherAheadThanTheLeadWhateverTheRunRendered) {
    PageOutput page;
    page.sound.topUp(5000 * kMs);
    std::vector<std::int16_t> rendered = tone(480'000, 1);
    page.sound.takeSamples(rendered);
    EXPECT_EQ(page.handed.size(), kLead);
    for (const std::uint64_t ms : {1, 10, 250, 1000, 9000}) {
        page.sound.topUp((5000 + ms) * kMs);
        EXPECT_EQ(page.handed.size(), ms * 48 + kLead) << ms << " ms on";
    }
    page.sound.topUp(20'000 * kMs);
    EXPECT_EQ(page.handed, rendered);
}

// A seek drops what is kept and what the page holds, and the sound starts
// again from the next samples at the moment they come; a hold hands nothing
// on, and the sound goes on from where it held.
TEST(ViewerSound, ADropStartsAfreshAndAHoldGoesOnWhereItHeld) {
    PageOutput page;
    page.sound.topUp(0);
    page.sound.takeSamples(tone(48'000, 1));
    page.sound.topUp(100 * kMs);
    EXPECT_EQ(page.handed.size(), 2 * kLead);
    page.sound.drop();
    EXPECT_EQ(page.drops, 1);
    page.sound.topUp(3000 * kMs);
    EXPECT_EQ(page.handed.size(), 2 * kLead) << "nothing kept after a drop";
    page.sound.takeSamples(tone(48'000, 500));
    EXPECT_EQ(page.handed.size(), 3 * kLead) << "the lead at once, from the new samples";
    EXPECT_EQ(page.handed[2 * kLead], 500);

    page.sound.hold(true, 3050 * kMs);
    EXPECT_EQ(page.drops, 2);
    page.sound.topUp(9000 * kMs);
    EXPECT_EQ(page.handed.size(), 3 * kLead) << "held";
    page.sound.hold(false, 9000 * kMs);
    page.sound.topUp(9000 * kMs);
    EXPECT_EQ(page.handed.size(), 4 * kLead) << "on from where it held, one lead ahead";
    page.sound.topUp(9050 * kMs);
    EXPECT_EQ(page.handed.size(), 4 * kLead + 50 * 48);
}

// A run that renders too little: the output played silence meanwhile, and
// the next samples go on from now, not from where the last ones ended.
TEST(ViewerSound, AfterRunningDryTheSoundGoesOnFromNow) {
    PageOutput page;
    page.sound.topUp(0);
    page.sound.takeSamples(tone(1000, 1));
    EXPECT_EQ(page.handed.size(), 1000u);
    page.sound.topUp(1000 * kMs);
    page.sound.takeSamples(tone(48'000, 1));
    EXPECT_EQ(page.handed.size(), 1000 + kLead);
}

}  // namespace
}  // namespace plix::web
