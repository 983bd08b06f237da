/*
 * Checks the text a recording's start line is built from, and that parsing a whole recording
 * yields either a Replay or one line of error text.
 */
#include "replay/run_recording.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace plix {
namespace {

TEST(RunRecording, AStartLineSaysTheHostAndItsPace) {
    EXPECT_EQ(recordingStart("headless", Pacing::Queue, 100),
              "host=headless pacing=queue speed=100");
    EXPECT_EQ(recordingStart("headless", Pacing::Machine, 250),
              "host=headless pacing=machine speed=250");
    // With no pacing given, the pacing word is left out altogether, not written empty.
    EXPECT_EQ(recordingStart("window", std::nullopt, 100), "host=window speed=100");
}

TEST(RunRecording, ARecordingThatCannotBeReplayedIsOneLineNamingItsFileAndLine) {
    // A fault on one line puts its number after the quoted name, here 4 for the key line; a fault
    // of the whole text has none. The last text is 67108865 bytes, one over 64 MiB.
    const struct {
        std::string text;
        std::string line;
    } cases[] = {
        {"", "'runs/a.replay': the recording ends before the first line 'plix3d-replay 1'"},
        {"plix3d-replay 1\nversion 1\nstart\nkey 1 Foo 0 0\n",
         "'runs/a.replay':4: 'Foo' is not a key name or CODE/SCAN"},
        {std::string((std::size_t{64} << 20) + 1, '#'),
         "'runs/a.replay': the recording is larger than the 64 MiB a recording may hold"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseRecording(c.text, "runs/a.replay");
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.line;
        EXPECT_EQ(std::get<std::string>(parsed), c.line);
    }
    const auto good = parseRecording("plix3d-replay 1\nversion 1\nstart host=x\n", "a");
    ASSERT_TRUE(std::holds_alternative<Replay>(good));
    EXPECT_EQ(std::get<Replay>(good).start, "host=x");
}

}  // namespace
}  // namespace plix
