// Snapshots: a game saved at random decisions, stepped on, restored and
// stepped with the same actions writes the same trace bytes and reaches the
// same state, across rounds, matches, the program's end and resets.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "agent/agent.hpp"
#include "machine/run_observer.hpp"
#include "random_policy.hpp"
#include "support/memory_sink.hpp"

namespace plix::agent {
namespace {

using plix::testing::MemorySink;
using testing::RandomPolicy;

constexpr std::uint64_t kNoon = 12 * 60 * 60 * 100;

// What a position shows, to compare two arrivals at it.
struct Position {
    std::uint64_t screen = 0;
    std::vector<std::int16_t> grid;
    std::uint64_t readCall = 0, tick = 0;
    int round = 0, playerScore = 0, computerScore = 0;
    Place place = Place::Title;
    bool done = false, ended = false;
    friend bool operator==(const Position&, const Position&) = default;
};

Position positionOf(const Game& game) {
    return {screenChecksum(game.screen()),
            {game.grid().begin(), game.grid().end()},
            game.readCall(),
            game.tick(),
            game.round(),
            game.playerScore(),
            game.computerScore(),
            game.place(),
            game.done(),
            game.ended()};
}

// Actions for a stretch: mostly the random player's, now and then a break
// or (everyRead) a key for the waits, so that stretches reach the program's
// end as well.
std::vector<Action> stretch(RandomPolicy& policy, int length, bool everyRead) {
    std::vector<Action> actions;
    for (int i = 0; i < length; ++i) {
        Action action = policy.next(6);
        if (everyRead && i % 7 == 3) action = Action::press(Key::character(32));
        actions.push_back(action);
    }
    if (length % 97 == 13) actions.back() = Action::ctrlBreak();
    return actions;
}

// Steps while the game takes steps; the steps made.
std::size_t play(Game& game, const std::vector<Action>& actions) {
    std::size_t made = 0;
    for (const Action& action : actions) {
        if (game.done()) break;
        game.step(action);
        ++made;
    }
    return made;
}

TEST(Snapshots, TakeTheRunBackToTheSameTraceAndState) {
    for (const bool everyRead : {false, true}) {
        SCOPED_TRACE(everyRead ? "everyRead" : "player's steps");
        MemorySink trace;
        Game game(GameOptions{.everyRead = everyRead});
        RandomPolicy policy(everyRead ? 3 : 4);
        RandomPolicy chooser(99);
        std::uint64_t seed = kNoon;
        game.reset(everyRead ? 2 : 1, seed, RunOutputs{.trace = &trace});
        Snapshot snapshot;
        int compared = 0, ends = 0;
        for (int trial = 0; trial < 120; ++trial) {
            if (game.done()) {
                ++ends;
                game.reset(everyRead ? 2 : 1, ++seed, RunOutputs{.trace = &trace});
            }
            // Walk on a random stretch, then save.
            const auto walk = stretch(policy, 1 + static_cast<int>(trial % 23), false);
            play(game, walk);
            if (game.done()) continue;
            game.save(snapshot);
            const Position saved = positionOf(game);
            const std::size_t from = trace.bytes.size();
            const auto actions = stretch(chooser, 1 + (trial * 37) % 400, everyRead);
            const std::size_t made = play(game, actions);
            const std::string first(trace.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                    trace.bytes.end());
            const Position reached = positionOf(game);

            game.restore(snapshot);
            EXPECT_EQ(positionOf(game), saved);
            const std::size_t again = trace.bytes.size();
            EXPECT_EQ(play(game, actions), made);
            const std::string second(trace.bytes.begin() + static_cast<std::ptrdiff_t>(again),
                                     trace.bytes.end());
            EXPECT_EQ(second, first) << "trial " << trial;
            EXPECT_EQ(positionOf(game), reached) << "trial " << trial;
            ++compared;
        }
        EXPECT_GE(compared, 100);
        EXPECT_GT(ends, 0);
    }
}

// A snapshot outlives what came after it: the program's end, other
// snapshots restored, a reset; and a run being recorded is not taken back.
TEST(Snapshots, OutliveTheProgramsEndAndResetsButNotARecording) {
    Game game;
    game.reset(1, kNoon);
    for (int i = 0; i < 20; ++i) game.step(Action::none());
    Snapshot early;
    game.save(early);
    const Position atEarly = positionOf(game);
    game.step(Action::turnLeft());
    Snapshot later;
    game.save(later);
    const Position atLater = positionOf(game);
    game.step(Action::ctrlBreak());
    ASSERT_TRUE(game.ended());

    game.restore(early);
    EXPECT_EQ(positionOf(game), atEarly);
    game.restore(later);
    EXPECT_EQ(positionOf(game), atLater);
    game.restore(early);
    game.step(Action::turnLeft());
    EXPECT_EQ(positionOf(game), atLater);

    game.reset(2, kNoon + 5);
    game.restore(early);
    EXPECT_EQ(positionOf(game), atEarly);
    game.step(Action::turnLeft());
    EXPECT_EQ(positionOf(game), atLater);

    MemorySink record;
    game.reset(1, kNoon, RunOutputs{.record = &record});
    Snapshot recorded;
    game.save(recorded);
    game.step(Action::none());
    EXPECT_THROW(game.restore(recorded), std::logic_error);
    game.endRun();  // while the sink is there
}

}  // namespace
}  // namespace plix::agent
