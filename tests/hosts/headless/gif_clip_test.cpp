// Clips of real rounds: the screens of a recorded run, sampled every 2
// hundredths of game time as a clip samples them, make GIFs that giflib
// plays back picture for picture, and 20 seconds from a round's setup fit in
// 500 kB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_replay_runner.hpp"
#include "machine/clock.hpp"
#include "media/gif.hpp"
#include "replay/replay_steps.hpp"
#include "support/gif_frames.hpp"
#include "support/level_up_recording.hpp"
#include "support/memory_sink.hpp"
#include "support/parsed_replay.hpp"

namespace plix {
namespace {

using testing::MemorySink;

constexpr std::int64_t kSamplePeriod = 2;  // hundredths

using testing::levelUpRecording;

// A clip from a round's setup, `length` hundredths of game time long: the
// screen offered to its writer at every 2-hundredths mark a step passes (a
// step that passes several offers its screen for all of them).
struct Clip {
    Clip(std::int64_t from, std::int64_t length)
        : start(from), end(from + length), nextMark(from) {}

    void atStep(std::int64_t now, const Screen& screen, std::uint64_t image) {
        int marks = 0;
        while (nextMark <= now && nextMark < end) {
            ++marks;
            nextMark += kSamplePeriod;
        }
        if (marks == 0) return;
        const int hundredths = marks * static_cast<int>(kSamplePeriod);
        writer.sample(screen, hundredths);
        testing::addRun(expected, {image, static_cast<std::uint64_t>(hundredths)});
        sampled += hundredths;
    }
    bool done() const { return nextMark >= end; }

    std::int64_t start, end, nextMark;
    MemorySink sink;
    GifWriter writer{sink, 1};
    std::vector<testing::ShownRun> expected;
    std::int64_t sampled = 0;
};

// A clip from each of the first `count` rounds' setups (the first level's
// rounds and the later ones', with more racers), all made in one run of the
// recording, which stops when they are.
class ClipStage final : public ReplayStage {
  public:
    ClipStage(std::size_t count, std::int64_t length) : count_(count), length_(length) {}

    StageCue atStep(const ReplayStep& step, const Screen& screen) override {
        const std::int64_t now = ticksToHundredths(step.tick);
        if (step.roundStarted && clips.size() < count_) {
            clips.push_back(std::make_unique<Clip>(now, length_));
        }
        std::uint64_t image = 0;
        for (const auto& clip : clips) {
            if (clip->done() || clip->nextMark > now) continue;
            if (image == 0) image = testing::screenImage(screen, 1);
            clip->atStep(now, screen, image);
        }
        const bool allDone = clips.size() == count_ && clips.back()->done();
        return {allDone, nullptr};
    }

    std::vector<std::unique_ptr<Clip>> clips;

  private:
    std::size_t count_;
    std::int64_t length_;
};

TEST(GifClip, TwentySecondsOfARoundAtScaleOneFitIn500kB) {
    const Replay replay = testing::parsedReplay(levelUpRecording());
    HeadlessReplayRunner runner(viewerClock(RunConfig{}, replay), replay);
    ClipStage stage(8, 2000);
    runner.run(stage);

    std::vector<std::size_t> sizes;
    for (const auto& clip : stage.clips) {
        SCOPED_TRACE("the clip from " + std::to_string(clip->start) + " hundredths");
        clip->writer.finish();
        EXPECT_EQ(clip->sampled, 2000);
        const testing::DecodedGif gif = testing::decodeGif(clip->sink.bytes);
        ASSERT_EQ(gif.error, "");
        EXPECT_EQ(gif.runs(), clip->expected);
        EXPECT_LE(clip->sink.bytes.size(), 500'000u);
        sizes.push_back(clip->sink.bytes.size());
    }
    ASSERT_EQ(sizes.size(), 8u);
    std::sort(sizes.begin(), sizes.end());
    std::cout << "20-second clips at scale 1 from each of " << sizes.size()
              << " round setups: median " << sizes[sizes.size() / 2] << " bytes, largest "
              << sizes.back() << " bytes\n";
}

}  // namespace
}  // namespace plix
