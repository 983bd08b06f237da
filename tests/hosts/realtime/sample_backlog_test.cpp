/*
 * Feeds known samples to a backlog in pieces and drains it through takeFront, which adds to the
 * end of the caller's vector, so one comparison checks values, order and length together. A second
 * backlog is only filled, to check its size limit.
 */
#include "hosts/realtime/sample_backlog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace plix::realtime {
namespace {

// The backlog gives back exactly what it was given, in order, however it
// is cut: sound, a long silence (kept as its length), sound again.
TEST(SampleBacklog, GivesBackWhatItWasGivenInOrder) {
    std::vector<std::int16_t> given;
    for (int i = 0; i < 1000; ++i) given.push_back(static_cast<std::int16_t>(i % 7 == 0 ? 0 : i));
    given.insert(given.end(), 48000, 0);  // a second of silence
    for (int i = 0; i < 300; ++i) given.push_back(static_cast<std::int16_t>(-i - 1));
    given.insert(given.end(), 100, 0);  // a short pause stays sound
    given.push_back(5);
    // None of the larger cuts lines up with the runs: at 5273 the first piece holds all 1000
    // leading samples and 4273 zeros of the silence.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{97}, std::size_t{5273}}) {
        SampleBacklog backlog;
        for (std::size_t at = 0; at < given.size(); at += piece) {
            // The min shortens the last piece, as subspan must not reach past the end: at 5273 it
            // starts at 47457 with 1944 samples left.
            backlog.append(std::span(given).subspan(at, std::min(piece, given.size() - at)));
        }
        EXPECT_EQ(backlog.size(), given.size()) << piece;
        std::vector<std::int16_t> out;
        while (backlog.size() > 0) backlog.takeFront(4800, out);
        EXPECT_EQ(out, given) << "appended " << piece << " at a time";
    }
}

TEST(SampleBacklog, TakingWhileAppendingKeepsTheOrderAndAStuckDeviceLosesTheOldest) {
    SampleBacklog backlog;
    std::vector<std::int16_t> given, out;
    for (int round = 0; round < 50; ++round) {
        std::vector<std::int16_t> piece(2000, static_cast<std::int16_t>(round + 1));
        piece.insert(piece.end(), 300, 0);
        given.insert(given.end(), piece.begin(), piece.end());
        backlog.append(piece);
        // Asks for 1500 of the 2300 just added, so samples from several rounds queue up together.
        backlog.takeFront(1500, out);
    }
    while (backlog.size() > 0) backlog.takeFront(1000, out);
    EXPECT_EQ(out, given);

    SampleBacklog stuck;
    // Nonzero throughout, so none of the 576000 samples appended counts as silence.
    const std::vector<std::int16_t> second(48000, 9);
    for (int i = 0; i < 12; ++i) stuck.append(second);
    EXPECT_LE(stuck.size(), SampleBacklog::kMostSoundSamples);
    EXPECT_GE(stuck.size(), SampleBacklog::kMostSoundSamples - 48000);
}

}  // namespace
}  // namespace plix::realtime
