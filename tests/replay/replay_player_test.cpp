// The replay player on a machine driven call by call, as a window drives it:
// no virtual clock, the player's own keys coming in through the machine.
#include "replay/replay_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

#include "machine/fatal.hpp"
#include "support/fake_host.hpp"

namespace plix {
namespace {

using testing::FakeHost;

Replay parsed(const std::string& events) {
    auto result = parseReplay("plix3d-replay 1\nversion 1\nstart host=window\n" + events);
    EXPECT_TRUE(std::holds_alternative<Replay>(result));
    return std::get<Replay>(result);
}

struct Rig {
    explicit Rig(const std::string& events)
        : replay(parsed(events)), machine(host), player(replay, machine, nullptr, false) {
        machine.attachInput(&player);
        machine.attachObserver(&player);
    }
    FakeHost host;
    Replay replay;
    Machine machine;
    ReplayPlayer player;
};

TEST(ReplayPlayer, FeedsKeysTimeAndBreaksToTheirCallsAndIgnoresThePlayers) {
    Rig rig(
        "key 2 a 0 0\ntime 1 4323700 0\nbreak 0 read 3 0\nkey 4 Ins 0 0\n"
        "end stopped 0 0 0000000000000000 9 0 0\n");
    // What the player types meanwhile never reaches the game.
    rig.machine.pressKey(Key::character('z'));
    rig.machine.pressBreak();
    EXPECT_EQ(rig.machine.readKey(), "");
    EXPECT_EQ(rig.machine.readKey(), "a");
    EXPECT_EQ(rig.machine.timeOfDay(), "12:00:37");
    EXPECT_EQ(rig.machine.readKey(), "\x03");
    EXPECT_EQ(rig.machine.readKey(), std::string("\0R", 2));
    EXPECT_EQ(rig.machine.readKey(), "");
    EXPECT_FALSE(rig.player.divergence().has_value());
}

TEST(ReplayPlayer, ABreakTakenByAQueueEntryEndsTheProgramThere) {
    Rig rig("break 5 entry 1 9\nend fatal 0 0 0000000000000000 0 1 9\n");
    rig.machine.play("");  // queues nothing: no entry takes the break
    try {
        rig.machine.play("N1");
        ADD_FAILURE() << "the first queue entry did not take the break";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message, kBreakMessage);
    }
}

// A window stopped by its player is replayed up to the first look at or
// after that point, even where empty Plays (sound off) pass no hook.
TEST(ReplayPlayer, StopsAtTheFirstLookAtOrAfterTheRecordedStop) {
    Rig rig("key 1 a 0 0\nend stopped 0 0 0000000000000000 2 3 0\n");
    EXPECT_EQ(rig.machine.readKey(), "a");
    rig.machine.play("");
    EXPECT_EQ(rig.machine.readKey(), "");
    rig.machine.play("");
    rig.machine.play("");
    rig.machine.play("");
    EXPECT_THROW(rig.machine.readKey(), RunStop);
    EXPECT_FALSE(rig.player.note().has_value());
    // Past the recorded Plays, the screen is another moment's: the replay
    // says so instead of agreeing.
    rig.machine.runFinished(RunEnding::Stopped, 0, 0);
    EXPECT_FALSE(rig.player.divergence().has_value());
    ASSERT_TRUE(rig.player.note().has_value());
    EXPECT_EQ(*rig.player.note(),
              "the replay stopped at Read key call 2 and Play 4, not at the recorded stop (2 and "
              "3): the screen there was not compared");
}

// Reached with the recorded counts, a stop compares the screen too.
TEST(ReplayPlayer, AStopReachedExactlyComparesTheScreen) {
    Rig rig("key 1 a 0 0\nend stopped 0 0 0123456789abcdef 1 1 0\n");
    EXPECT_EQ(rig.machine.readKey(), "a");
    rig.machine.play("");
    EXPECT_THROW(rig.machine.readKey(), RunStop);
    rig.machine.runFinished(RunEnding::Stopped, 0, 0);
    ASSERT_TRUE(rig.player.divergence().has_value());
    EXPECT_NE(rig.player.divergence()->find("screen 0123456789abcdef"), std::string::npos)
        << *rig.player.divergence();
}

TEST(ReplayPlayer, EscFromThePlayerEndsTheReplay) {
    Rig rig("key 5 a 0 0\nend ended 0 0 0000000000000000 9 0 0\n");
    EXPECT_EQ(rig.machine.readKey(), "");
    rig.machine.pressKey(Key::character(27));
    EXPECT_THROW(rig.machine.readKey(), RunStop);
    EXPECT_EQ(rig.player.note(), "Esc ended the replay");
    EXPECT_TRUE(rig.player.escaped());
}

TEST(ReplayPlayer, MoreTimeOfDayCallsThanRecordedIsADifference) {
    Rig rig("time 1 0 0\nend ended 0 0 0000000000000000 0 0 0\n");
    EXPECT_EQ(rig.machine.timeOfDay(), "00:00:00");
    EXPECT_THROW(rig.machine.timeOfDay(), RunStop);
    ASSERT_TRUE(rig.player.divergence().has_value());
    EXPECT_NE(rig.player.divergence()->find("call 2"), std::string::npos);
}

// Checksums with leading zeros keep them, as the recording writes them.
TEST(ReplayPlayer, AnEndThatDiffersNamesBothScreensInAllSixteenDigits) {
    Rig rig("end ended 0 0 00000000000000ff 0 0 0\n");
    rig.machine.runFinished(RunEnding::Ended, 0, 0);
    ASSERT_TRUE(rig.player.divergence().has_value());
    const std::string& line = *rig.player.divergence();
    const std::string recorded =
        "the replay differs at the end checkpoint of line 4: recorded ended, scores 0:0, screen "
        "00000000000000ff, replayed ended, scores 0:0, screen ";
    EXPECT_EQ(line.substr(0, recorded.size()), recorded);
    const std::string replayed = line.substr(std::min(line.size(), recorded.size()));
    EXPECT_EQ(replayed.size(), 16U) << line;
    EXPECT_EQ(replayed.find_first_not_of("0123456789abcdef"), std::string::npos) << line;
}

}  // namespace
}  // namespace plix
