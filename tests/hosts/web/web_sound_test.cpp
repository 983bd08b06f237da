// The page's sound clock: samples and steady time convert without drift, and
// the note player keeps the same ticks whether it sounds or runs silently.
// Built natively by tools/web-check.sh, with the page's sound output as a stub.
#include "hosts/web/web_sound.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "hosts/web/web_page.hpp"

// Samples the stub page has received. The page's calls carry no context, so
// the count lives here, for this test program alone.
static std::uint64_t webSoundTestPushed = 0;

extern "C" void plix_page_audio_push(const std::int16_t*, int count) {
    webSoundTestPushed += static_cast<std::uint64_t>(count);
}

namespace plix::web {
namespace {

TEST(WebSound, SampleTimesRoundTripOverLongRuns) {
    for (const std::uint64_t sample :
         {0ULL, 1ULL, 47'999ULL, 48'000ULL, 48'001ULL, 123'456'789ULL, 4'147'200'000'000ULL}) {
        const std::uint64_t at = nanosAtSample(sample);
        EXPECT_EQ(samplesAtNanos(at), sample) << sample;
        if (at > 0) {
            EXPECT_EQ(samplesAtNanos(at - 1), sample - 1) << sample;
        }
    }
}

TEST(WebSound, SoundingAndSilentPlayersKeepTheSameTicks) {
    NoteQueue audibleQueue;
    NoteQueue silentQueue;
    for (NoteQueue* queue : {&audibleQueue, &silentQueue}) {
        for (int i = 0; i < 40; ++i)
            queue->append(NoteEntry{static_cast<std::uint16_t>(100 + i % 3), 1000});
    }
    WebSound audible(audibleQueue, 100, true);
    WebSound silent(silentQueue, 100, false);
    webSoundTestPushed = 0;
    // Uneven looks at the clock, as the page's timers give them.
    std::uint64_t nanos = 0;
    for (int step = 0; step < 200; ++step) {
        nanos += 1'000'000 + static_cast<std::uint64_t>(step % 7) * 3'333'333;
        audible.runUntil(nanos);
        silent.runUntil(nanos);
        // The synthesiser ticks at sample boundaries, the silent player at
        // nanosecond ones: they may part for at most the tick in between.
        const auto a = static_cast<std::int64_t>(audible.ticks());
        const auto s = static_cast<std::int64_t>(silent.ticks());
        EXPECT_LE(a - s, 1);
        EXPECT_LE(s - a, 1);
        EXPECT_LE(std::abs(audibleQueue.waiting() - silentQueue.waiting()), 1) << step;
    }
    EXPECT_EQ(webSoundTestPushed, samplesAtNanos(nanos));
    // By the look for the next entry, the sounding one has ended.
    const int waitingBefore = audibleQueue.waiting();
    const std::uint64_t look = audible.nextLookNanos(nanos);
    ASSERT_GT(look, nanos);
    audible.runUntil(look);
    EXPECT_EQ(audibleQueue.waiting(), waitingBefore - 1);
}

}  // namespace
}  // namespace plix::web
