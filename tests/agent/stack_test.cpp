// The game's own stack: a fiber resumes where it yielded and takes a saved
// stack back; an overflow stops at the guard page; and the game's deepest
// paths (a fatal stop unwinding, End program, a restart, with a trace, a
// recording and a screenshot written from the game's stack) leave more than
// half of its 64 kB unused.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>

#include "agent/agent.hpp"
#include "agent/fiber.hpp"
#include "random_policy.hpp"
#include "support/memory_sink.hpp"

namespace plix::agent {
namespace {

using plix::testing::MemorySink;
using testing::RandomPolicy;

constexpr std::uint64_t kNoon = 12 * 60 * 60 * 100;

struct Counting {
    Fiber* fiber = nullptr;
    int value = -1;
};

void countForEver(void* argument) {
    Counting& counting = *static_cast<Counting*>(argument);
    for (int i = 0;; ++i) {
        counting.value = i;
        counting.fiber->yield();
    }
}

TEST(AFiber, ResumesWhereItYieldedAndTakesASavedStackBack) {
    Fiber fiber(16 * 1024);
    Counting counting{&fiber};
    fiber.start(&countForEver, &counting);
    for (int i = 0; i < 3; ++i) fiber.resume();
    EXPECT_EQ(counting.value, 2);
    Fiber::Saved saved;
    fiber.save(saved);
    EXPECT_LT(saved.bytes.size(), 4096u);
    fiber.resume();
    fiber.resume();
    EXPECT_EQ(counting.value, 4);
    // The loop's count lives on the fiber's stack: back to where it was.
    fiber.restore(saved);
    fiber.resume();
    EXPECT_EQ(counting.value, 3);
    // A fresh start drops the run where it stood.
    fiber.start(&countForEver, &counting);
    fiber.resume();
    EXPECT_EQ(counting.value, 0);
}

volatile bool goDeeper = true;

[[gnu::noinline]] int deeper(int depth) {
    volatile char room[512];
    room[0] = static_cast<char>(depth);
    return goDeeper ? deeper(depth + 1) + room[0] : room[0];
}

void overflow(void*) {
    deeper(0);
}

TEST(AFiberDeathTest, StopsAtItsGuardPageWhenItsStackRunsOver) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Fiber fiber(16 * 1024);
            fiber.start(&overflow, nullptr);
            fiber.resume();
        },
        "");
}

// Runs a game into a wait (everyRead), pressing nothing.
void runIntoTheWait(Game& game) {
    for (int steps = 0; steps < 100000 && !game.done(); ++steps) {
        if (game.place() == Place::RoundEnd || game.place() == Place::MatchEnd) return;
        game.step(Action::none());
    }
}

TEST(TheGameStack, HoldsTheDeepestPathsWithHalfOfItToSpare) {
    MemorySink trace, record, screenshot;
    const RunOutputs outputs{
        .trace = &trace, .record = &record, .screenshot = &screenshot, .programVersion = "test"};
    Game game;
    RandomPolicy policy(8);
    // Matches to their ends, stopped there.
    for (const int level : {1, 2, 3}) {
        game.reset(level, kNoon, outputs);
        while (!game.done()) game.step(policy.next());
        game.endRun();
    }
    // A fatal stop: the break ending, unwound as an exception.
    game.reset(1, kNoon, outputs);
    game.step(Action::none());
    game.step(Action::ctrlBreak());
    EXPECT_TRUE(game.ended());

    Game everyRead(GameOptions{.everyRead = true});
    // A match's end, Space to restart, and Esc on the new title: End program.
    everyRead.reset(3, kNoon, outputs);
    while (everyRead.place() != Place::MatchEnd && !everyRead.done()) {
        runIntoTheWait(everyRead);
        if (everyRead.place() != Place::RoundEnd) continue;
        everyRead.step(Action::press(Key::character(32)));
        while (everyRead.place() == Place::RoundEnd) everyRead.step(Action::none());
    }
    everyRead.step(Action::press(Key::character(32)));
    while (everyRead.place() != Place::Title) everyRead.step(Action::none());
    everyRead.step(Action::press(Key::character(27)));
    EXPECT_TRUE(everyRead.ended());

    std::cout << "deepest use of the game's stack: " << game.stackDeepestUse() << " and "
              << everyRead.stackDeepestUse() << " bytes of " << game.stackBytes() << "\n";
    EXPECT_LE(game.stackDeepestUse(), game.stackBytes() / 2);
    EXPECT_LE(everyRead.stackDeepestUse(), everyRead.stackBytes() / 2);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(game.stackBytes(), 64u * 1024);
#endif
}

}  // namespace
}  // namespace plix::agent
