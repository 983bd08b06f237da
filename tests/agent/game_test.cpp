// The step interface as a program uses it: a match played to its end, the
// views and events along the way, the keys and waits of the decisions, and
// the run's outputs, whose recording replays headless to the same trace and
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <variant>

#include "agent/agent.hpp"
#include "hosts/headless/headless.hpp"
#include "media/replay_file.hpp"
#include "random_policy.hpp"
#include "support/memory_sink.hpp"
#include "support/parsed_replay.hpp"

namespace plix::agent {
namespace {

using plix::testing::MemorySink;
using testing::RandomPolicy;

constexpr std::uint64_t kNoon = 12 * 60 * 60 * 100;

// Steps `game` with `policy` until its episode ends; the steps made.
int playToTheEnd(Game& game, RandomPolicy& policy, int most = 200000) {
    int steps = 0;
    while (!game.done() && steps < most) {
        game.step(policy.next());
        ++steps;
    }
    return steps;
}

TEST(AGame, StandsAtTheFirstStepOfRoundOneAfterAReset) {
    Game game;
    game.reset(1, kNoon);
    EXPECT_FALSE(game.done());
    EXPECT_EQ(game.place(), Place::Step);
    EXPECT_EQ(game.round(), 1);
    EXPECT_EQ(game.level(), 1);
    EXPECT_EQ(game.wallHeight(), 22);
    EXPECT_EQ(game.playerScore(), 0);
    EXPECT_EQ(game.computerScore(), 0);
    EXPECT_TRUE(game.events().roundStarted);
    // Round 1: the player's racer and one computer racer.
    EXPECT_TRUE(game.racer(0).in);
    EXPECT_TRUE(game.racer(1).in);
    EXPECT_FALSE(game.racer(2).in);
    EXPECT_THROW(game.racer(5), std::out_of_range);
    const RacerView player = game.racer(0);
    EXPECT_EQ(player.rowStep, -1);
    EXPECT_EQ(player.columnStep, 0);
    // The grid has its rim and the player's start cell.
    const auto grid = game.grid();
    EXPECT_TRUE(
        std::all_of(grid.begin(), grid.begin() + kGridColumns, [](auto c) { return c == 1; }));
    EXPECT_EQ(grid[static_cast<std::size_t>(player.row * kGridColumns + player.column)], 1);
    const auto screen = game.screen();
    EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](auto p) { return p < 4; }));
    EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](auto p) { return p != 0; }));
}

// A random player on Beginners plays matches to their ends: every score is
// an event of the step it came in, the racers out are among those in, and
// the last step tells the match's end.
TEST(AGame, PlaysMatchesToTheirEndsWithEveryScoreAnEvent) {
    for (const int level : {1, 2, 3}) {
        Game game;
        RandomPolicy policy(static_cast<std::uint64_t>(level) * 77);
        game.reset(level, kNoon + static_cast<std::uint64_t>(level) * 1234);
        int won = 0, lost = 0, matchOvers = 0;
        std::uint64_t frames = 0;
        std::uint64_t lastRead = game.readCall();
        while (!game.done()) {
            const int player = game.playerScore(), computer = game.computerScore();
            const Events& events = game.step(policy.next());
            EXPECT_GT(game.readCall(), lastRead);
            lastRead = game.readCall();
            EXPECT_EQ(events.roundWon, game.playerScore() > player);
            EXPECT_EQ(events.roundLost, game.computerScore() > computer);
            if (events.roundLost) {
                EXPECT_NE(events.racersOut & 1, 0);
            }
            won += events.roundWon;
            lost += events.roundLost;
            matchOvers += events.matchOver;
            frames += events.frames;
            if (!game.done()) {
                EXPECT_EQ(game.place(), Place::Step);
            }
        }
        EXPECT_EQ(matchOvers, 1) << "level " << level;
        EXPECT_TRUE(game.events().matchOver);
        EXPECT_FALSE(game.ended());
        EXPECT_EQ(won, game.playerScore());
        EXPECT_EQ(lost, game.computerScore());
        EXPECT_GE(lost, 3);
        EXPECT_GT(frames, 10u);
        EXPECT_THROW(game.step(Action::none()), std::logic_error);
        // A reset starts the program anew.
        game.reset(level, kNoon);
        EXPECT_EQ(game.computerScore(), 0);
        EXPECT_EQ(game.round(), 1);
    }
}

TEST(AGame, RefusesWhatCannotBeDone) {
    Game game;
    EXPECT_THROW(game.step(Action::none()), std::logic_error);
    Snapshot snapshot;
    EXPECT_THROW(game.save(snapshot), std::logic_error);
    EXPECT_THROW(game.restore(snapshot), std::logic_error);
    EXPECT_THROW(game.reset(0, kNoon), std::invalid_argument);
    EXPECT_THROW(game.reset(4, kNoon), std::invalid_argument);
    Game everyRead(GameOptions{.everyRead = true});
    EXPECT_NO_THROW(everyRead.reset(0, kNoon));
    EXPECT_EQ(everyRead.place(), Place::Title);
    // A snapshot of one game is not another's.
    game.reset(1, kNoon);
    everyRead.save(snapshot);
    EXPECT_THROW(game.restore(snapshot), std::logic_error);
}

// The trace of a run, made through the interface.
std::string traceOf(std::uint64_t seed, std::uint64_t policySeed, GameOptions options = {}) {
    MemorySink trace;
    Game game(options);
    game.reset(1, seed, RunOutputs{.trace = &trace});
    RandomPolicy policy(policySeed);
    playToTheEnd(game, policy);
    game.endRun();
    return trace.text();
}

TEST(AGame, RunsArePureFunctionsOfTheSeedTheLevelAndTheActions) {
    const std::string first = traceOf(kNoon, 5);
    EXPECT_EQ(traceOf(kNoon, 5), first);
    // The seed is the time of day at program start, modulo a day.
    EXPECT_EQ(traceOf(kNoon + 8'640'000, 5), first);
    EXPECT_NE(traceOf(kNoon + 100, 5), first);
    EXPECT_NE(traceOf(kNoon, 6), first);
    EXPECT_NE(first.find("\"ev\":\"round\""), std::string::npos);
}

// In a step the player's racer reads on after a key it acts on: that read
// is the interface's (no key) by default, a decision of its own with
// everyRead; a key it does not act on makes no further read.
TEST(AGame, AnswersTheFollowUpReadsOfAStepItself) {
    Game game;
    game.reset(2, kNoon);
    const std::uint64_t first = game.readCall();
    game.step(Action::press(Key::character('x')));
    EXPECT_EQ(game.readCall(), first + 1);
    game.step(Action::turnLeft());
    EXPECT_EQ(game.readCall(), first + 3);
    EXPECT_EQ(game.place(), Place::Step);
    EXPECT_EQ(game.racer(0).columnStep, -1);

    Game everyRead(GameOptions{.everyRead = true});
    everyRead.reset(2, kNoon);
    ASSERT_EQ(everyRead.place(), Place::Step);
    everyRead.step(Action::turnRight());
    EXPECT_EQ(everyRead.place(), Place::FollowUp);
    // A key found by a follow-up read is dropped, and the step reads on.
    everyRead.step(Action::turnLeft());
    EXPECT_EQ(everyRead.place(), Place::FollowUp);
    everyRead.step(Action::none());
    EXPECT_EQ(everyRead.place(), Place::Step);
    EXPECT_EQ(everyRead.racer(0).columnStep, 1);
}

// Steps straight on until the round is decided and the game waits.
void runIntoTheWait(Game& game) {
    for (int steps = 0; steps < 100000 && !game.done(); ++steps) {
        if (game.place() == Place::RoundEnd || game.place() == Place::MatchEnd) return;
        game.step(Action::none());
    }
    FAIL() << "no wait reached";
}

// With everyRead the waits are decisions: no key lets a tick pass, a key
// with a tick comes when the clock gets there, and a key without one at once.
TEST(AGame, LetsTheClockRunInAWaitAsAKeyScriptWould) {
    Game game(GameOptions{.everyRead = true});
    game.reset(3, kNoon);
    runIntoTheWait(game);
    ASSERT_EQ(game.place(), Place::RoundEnd);
    EXPECT_TRUE(game.events().roundLost);
    std::uint64_t tick = game.tick();
    game.step(Action::none());
    EXPECT_EQ(game.tick(), tick + 1);
    game.step(Action::at(tick, Action::none()));  // a tick gone by: still one tick on
    EXPECT_EQ(game.tick(), tick + 2);
    tick = game.tick();
    const std::uint64_t read = game.readCall();
    game.step(Action::at(tick + 500, Action::press(Key::character(32))));
    // The read found nothing; the key came with the clock at that tick and
    // is in the buffer for the next read.
    EXPECT_EQ(game.tick(), tick + 500);
    EXPECT_EQ(game.readCall(), read + 1);
    EXPECT_EQ(game.place(), Place::RoundEnd);
    game.step(Action::none());
    // Space went on to the next round (the wait's emptying read between).
    for (int steps = 0; steps < 4 && game.place() != Place::Step; ++steps) {
        game.step(Action::none());
    }
    EXPECT_EQ(game.place(), Place::Step);
    EXPECT_EQ(game.round(), 1);
    EXPECT_EQ(game.tick(), tick + 500);
}

// Ctrl+Break comes after the decision's read: with sound the next music
// entry takes it and the program ends with *Break*; without sound no entry
// is queued, and the next Read key takes it.
TEST(AGame, TakesCtrlBreakAsThePcDoes) {
    MemorySink trace;
    Game game;
    game.reset(1, kNoon, RunOutputs{.trace = &trace});
    game.step(Action::none());
    const Events& events = game.step(Action::ctrlBreak());
    EXPECT_TRUE(events.programEnded);
    EXPECT_TRUE(game.ended());
    EXPECT_TRUE(game.done());
    EXPECT_NE(trace.text().find("\"ev\":\"fatal\",\"tick\":"), std::string::npos);
    EXPECT_NE(trace.text().find("*Break*"), std::string::npos);

    Game quiet(GameOptions{.sound = false});
    quiet.reset(1, kNoon);
    const std::uint64_t read = quiet.readCall();
    quiet.step(Action::ctrlBreak());
    EXPECT_FALSE(quiet.done());
    EXPECT_EQ(quiet.readCall(), read + 1);
    // That read takes the break (code 3), and a key pressed for it waits
    // in the buffer for the read after.
    quiet.step(Action::turnLeft());
    EXPECT_EQ(quiet.racer(0).columnStep, 0);
    quiet.step(Action::none());
    EXPECT_EQ(quiet.racer(0).columnStep, -1);
}

struct Outputs {
    std::string trace, record, screenshot;
};

// A headless replay of `recording` in queue pacing.
Outputs replayHeadless(const std::string& recording) {
    const Replay replay = plix::testing::parsedReplay(recording);
    MemorySink trace, screenshot;
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    config.replay = &replay;
    config.trace = &trace;
    config.screenshot = &screenshot;
    const RunReport report = runHeadlessReplay(config);
    EXPECT_FALSE(report.replayDifference.has_value()) << *report.replayDifference;
    for (const std::string& note : report.notes) ADD_FAILURE() << note;
    return {trace.text(), recording, screenshot.text()};
}

// A stepped run is an ordinary run: recorded, traced and screenshotted, its
// recording replays headless to the same trace and screen, however it
// ended: at a match's end, stopped mid-round, by End program, by *Break*.
TEST(AGame, RecordsRunsThatReplayHeadlessToTheSameTraceAndScreen) {
    struct Case {
        const char* name;
        GameOptions options;
        int stepsBeforeTheEnd;  // -1: to the match's end
        Action last;
    };
    const Case cases[] = {
        {"a match to its end", {}, -1, Action::none()},
        {"stopped mid-round", {}, 40, Action::none()},
        {"stopped without sound", {.sound = false}, 300, Action::none()},
        {"*Break*", {}, 25, Action::ctrlBreak()},
        {"Esc in a wait", {.everyRead = true}, -1, Action::press(Key::character(27))},
    };
    for (const Case& c : cases) {
        MemorySink trace, record, screenshot;
        Game game(c.options);
        game.reset(1, kNoon + 4321,
                   RunOutputs{.trace = &trace,
                              .record = &record,
                              .screenshot = &screenshot,
                              .programVersion = "test"});
        RandomPolicy policy(11);
        if (c.options.everyRead) {
            runIntoTheWait(game);
            game.step(c.last);
        } else if (c.stepsBeforeTheEnd < 0) {
            playToTheEnd(game, policy);
        } else {
            for (int i = 0; i < c.stepsBeforeTheEnd && !game.done(); ++i) game.step(policy.next());
            if (c.last.kind != Action::Kind::NoKey) game.step(c.last);
        }
        game.endRun();
        ASSERT_TRUE(game.ended()) << c.name;
        EXPECT_FALSE(screenshot.bytes.empty()) << c.name;
        const Outputs replayed = replayHeadless(record.text());
        EXPECT_EQ(replayed.trace, trace.text()) << c.name << "\n" << record.text();
        EXPECT_EQ(replayed.screenshot, screenshot.text()) << c.name;
        EXPECT_NE(record.text().find("start host=agent pacing=queue speed=100"), std::string::npos);
    }
}

// A batch steps its games in one call and starts an ended episode anew at
// once; each game's runs follow from its own seeds and actions.
TEST(ABatch, StepsEveryGameAndStartsEndedEpisodesAnew) {
    constexpr std::size_t kGames = 5;
    Batch batch(kGames, 1, 99);
    std::vector<Action> actions(kGames);
    std::vector<RandomPolicy> policies;
    for (std::size_t i = 0; i < kGames; ++i) policies.emplace_back(i + 1);
    std::vector<int> ends(kGames);
    for (int round = 0; round < 3000; ++round) {
        for (std::size_t i = 0; i < kGames; ++i) actions[i] = policies[i].next(4);
        batch.step(actions);
        for (std::size_t i = 0; i < kGames; ++i) {
            if (batch.done()[i] != 0) {
                ++ends[i];
                EXPECT_TRUE(batch.events()[i].matchOver);
                EXPECT_EQ(batch.game(i).round(), 1);
                EXPECT_EQ(batch.game(i).computerScore(), 0);
            }
            EXPECT_EQ(batch.game(i).place(), Place::Step);
        }
    }
    for (std::size_t i = 0; i < kGames; ++i) {
        EXPECT_GT(ends[i], 0) << "game " << i;
        EXPECT_EQ(batch.episodes(i), static_cast<std::uint64_t>(ends[i]) + 1);
    }
    EXPECT_NE(Batch::episodeSeed(99, 0, 0), Batch::episodeSeed(99, 1, 0));
    EXPECT_NE(Batch::episodeSeed(99, 0, 0), Batch::episodeSeed(99, 0, 1));
    EXPECT_THROW(batch.step(std::span(actions).first(2)), std::invalid_argument);
}

}  // namespace
}  // namespace plix::agent
