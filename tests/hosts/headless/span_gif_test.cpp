// A replay's --gif over a span, end to end: giflib decodes what runHeadless
// wrote, the frames are played as a browser plays them, and the picture
// each 2-hundredths sample shows is set against the screens of a second,
// independent run of the recording (the viewer's, step by step).
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_replay_runner.hpp"
#include "machine/clock.hpp"
#include "replay/replay_steps.hpp"
#include "support/gif_frames.hpp"
#include "support/level_up_recording.hpp"
#include "support/memory_sink.hpp"
#include "support/parsed_replay.hpp"

namespace plix {
namespace {

using testing::MemorySink;

using testing::levelUpRecording;

// The tick of the span's k-th sample: the first at or after 2k hundredths
// from `start`, in exact fractions of the timer.
std::uint64_t sampleTick(std::uint64_t start, std::uint64_t k) {
    const std::uint64_t perTick = 100ULL * kTimerPeriodsPerTick;
    return start + (k * 2 * kTimerHz + perTick - 1) / perTick;
}

// The screens of a run at each of its steps: the picture the step saw, by tick.
class StepScreens final : public ReplayStage {
  public:
    StepScreens(std::uint64_t from, std::uint64_t to, int scale)
        : from_(from), to_(to), scale_(scale) {}
    StageCue atStep(const ReplayStep& step, const Screen& screen) override {
        if (step.tick >= from_ && step.tick <= to_) {
            last[step.tick] = testing::screenImage(screen, scale_);
        }
        return {step.tick > to_, nullptr};
    }
    // The last step's picture at each tick.
    std::map<std::uint64_t, std::uint64_t> last;

  private:
    std::uint64_t from_, to_;
    int scale_;
};

// Each 2-hundredths sample's picture, from the decoded frames' delays.
std::vector<std::uint64_t> samplePictures(const testing::DecodedGif& gif) {
    std::vector<std::uint64_t> pictures;
    for (const testing::DecodedFrame& frame : gif.frames) {
        for (int i = 0; i < frame.delay; i += 2) pictures.push_back(frame.image);
    }
    return pictures;
}

// The ticks of the first frame of each of the recording's rounds.
class RoundStarts final : public ReplayStage {
  public:
    StageCue atStep(const ReplayStep& step, const Screen&) override {
        if (step.roundStarted) ticks.push_back(step.tick);
        return {};
    }
    std::vector<std::uint64_t> ticks;
};

TEST(SpanGif, TwentySecondsFromARoundSetupFitIn500kB) {
    const Replay replay = testing::parsedReplay(levelUpRecording());
    HeadlessReplayRunner runner(viewerClock(RunConfig{}, replay), replay);
    RoundStarts rounds;
    runner.run(rounds);
    ASSERT_GE(rounds.ticks.size(), 2u);
    constexpr std::uint64_t kTwentySeconds = 20ULL * kTimerHz / kTimerPeriodsPerTick;
    MemorySink gifBytes;
    HeadlessConfig config = viewerClock(RunConfig{}, replay);
    config.gif = &gifBytes;
    config.from = SpanTime{.ticks = rounds.ticks[1]};
    config.to = SpanTime{.ticks = rounds.ticks[1] + kTwentySeconds};
    const RunReport report = runHeadless(config);
    EXPECT_TRUE(report.problems.empty());
    const testing::DecodedGif gif = testing::decodeGif(gifBytes.bytes);
    ASSERT_EQ(gif.error, "");
    std::uint64_t hundredths = 0;
    for (const testing::DecodedFrame& frame : gif.frames) {
        hundredths += static_cast<std::uint64_t>(frame.delay);
    }
    EXPECT_NEAR(static_cast<double>(hundredths), 2000.0, 2.0);  // the tick after 20 s
    EXPECT_LE(gifBytes.bytes.size(), 500'000u);
    std::cout << "20 s from the second round's first frame at scale 1: " << gifBytes.bytes.size()
              << " bytes, " << gif.frames.size() << " frames\n";
}

TEST(SpanGif, EverySampleShowsTheScreenOfAnIndependentRun) {
    const Replay replay = testing::parsedReplay(levelUpRecording());
    struct Case {
        std::uint64_t from, to;
        int scale;
    };
    for (const Case c : {Case{600, 1800, 1}, Case{2500, 3100, 2}}) {
        SCOPED_TRACE("ticks " + std::to_string(c.from) + " to " + std::to_string(c.to) +
                     ", scale " + std::to_string(c.scale));
        MemorySink gifBytes;
        HeadlessConfig config = viewerClock(RunConfig{}, replay);
        config.gif = &gifBytes;
        config.gifScale = c.scale;
        config.from = SpanTime{.ticks = c.from};
        config.to = SpanTime{.ticks = c.to};
        // The page's clips run so, with no key script read.
        const RunReport report = runHeadlessReplay(config);
        EXPECT_TRUE(report.problems.empty());

        const testing::DecodedGif gif = testing::decodeGif(gifBytes.bytes);
        ASSERT_EQ(gif.error, "");
        EXPECT_EQ(gif.width, 320 * c.scale);
        EXPECT_EQ(gif.height, 200 * c.scale);
        const std::vector<std::uint64_t> pictures = samplePictures(gif);

        HeadlessReplayRunner runner(viewerClock(RunConfig{}, replay), replay);
        StepScreens steps(c.from, c.to, c.scale);
        runner.run(steps);

        // Samples from the span's first tick to its last one inclusive.
        std::uint64_t samples = 0;
        while (sampleTick(c.from, samples) <= c.to) ++samples;
        ASSERT_EQ(pictures.size(), samples);
        // The screen is whole while the frame tone waits: the last sample
        // before each step of the other run shows that step's screen.
        int checked = 0;
        for (std::uint64_t k = 0; k < pictures.size(); ++k) {
            const std::uint64_t tick = sampleTick(c.from, k);
            const auto next = steps.last.upper_bound(tick);
            if (next == steps.last.end() || next == steps.last.begin()) continue;
            if (k + 1 < pictures.size() && sampleTick(c.from, k + 1) < next->first) continue;
            if (tick <= std::prev(next)->first) continue;
            ++checked;
            EXPECT_EQ(pictures[k], next->second)
                << "the sample at tick " << tick << " before the step at " << next->first;
        }
        EXPECT_GT(checked, 10);
    }
}

}  // namespace
}  // namespace plix
