// The silent note player's clock: ticks from steady time, exact over any
// length of run, and the note queue run on it.
#include "hosts/realtime/steady_note_player.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace plix::realtime {
namespace {

TEST(SteadyTicks, WholeTicksOfElapsedTime) {
    struct Case {
        std::uint64_t nanos;
        std::uint64_t ticks;
    };
    const Case cases[] = {
        {0, 0},
        {1'716'418, 0},  // a tick is 1 716 418.8 ns
        {1'716'419, 1},
        {1'000'000'000, 582},            // 582.608 ticks a second
        {2'048'000'000'000, 1'193'182},  // 2048 s: exactly one tick per timer period
        {86'400'000'000'000, 50'337'365},
        // A year of running: no product overflows.
        {31'536'000'000'000'000ULL, 18'373'138'453ULL},
    };
    for (const Case& c : cases) EXPECT_EQ(ticksAtNanos(c.nanos), c.ticks) << c.nanos;
}

TEST(SteadyTicks, EachTickBeginsAtItsFirstNanosecond) {
    for (const std::uint64_t tick : {1ULL, 2ULL, 7ULL, 582ULL, 583ULL, 1'193'181ULL, 1'193'182ULL,
                                     1'193'183ULL, 50'337'365ULL, 18'373'138'453ULL}) {
        const std::uint64_t begins = nanosAtTick(tick);
        EXPECT_EQ(ticksAtNanos(begins), tick) << tick;
        EXPECT_EQ(ticksAtNanos(begins - 1), tick - 1) << tick;
    }
    EXPECT_EQ(nanosAtTick(0), 0u);
}

class SteadyNotePlayerTest : public testing::Test {
  protected:
    NoteQueue queue;
    SteadyNotePlayer player{queue};
};

TEST_F(SteadyNotePlayerTest, PlaysEntriesBackToBackOnSteadyTime) {
    queue.append({6, 1076});
    queue.append({2, 0});
    EXPECT_EQ(player.nextStartNanos(0), nanosAtTick(6));
    player.runUntil(nanosAtTick(6) - 1);
    EXPECT_EQ(player.ticks(), 5u);
    EXPECT_EQ(queue.soundingPeriod(), 1076);
    player.runUntil(nanosAtTick(6));
    EXPECT_EQ(queue.waiting(), 0);
    EXPECT_EQ(queue.soundingPeriod(), 0);  // the silence started on tick 6
    EXPECT_EQ(player.nextStartNanos(nanosAtTick(6)), nanosAtTick(8));
    player.runUntil(nanosAtTick(8));
    EXPECT_TRUE(queue.idle());
    // Idle: nothing to wait for.
    EXPECT_EQ(player.nextStartNanos(nanosAtTick(9)), nanosAtTick(9));
}

TEST_F(SteadyNotePlayerTest, TimeNeverRunsBackward) {
    player.runUntil(1'000'000'000);
    queue.append({8, 0});
    player.runUntil(500'000'000);  // an earlier reading changes nothing
    EXPECT_EQ(player.ticks(), 582u);
    EXPECT_EQ(queue.ticksUntilNextStart(), 8u);
    // An entry queued at tick 582 ends eight ticks later, not earlier.
    EXPECT_EQ(player.nextStartNanos(1'000'000'000), nanosAtTick(590));
}

TEST_F(SteadyNotePlayerTest, TakesOverWhereAnotherClockLeftTheQueue) {
    // A device played 10 000 ticks in its first 0.4 s, far ahead of real time.
    const std::uint64_t handover = 400'000'000;
    player.resumeFrom(handover, 10'000);
    queue.append({6, 1076});
    queue.append({2, 0});
    EXPECT_EQ(player.ticks(), 10'000u);
    player.runUntil(handover - 1);  // before the handover: nothing
    EXPECT_EQ(player.ticks(), 10'000u);
    EXPECT_EQ(player.nextStartNanos(handover), handover + nanosAtTick(6));
    player.runUntil(handover + nanosAtTick(6) - 1);
    EXPECT_EQ(player.ticks(), 10'005u);
    EXPECT_EQ(queue.soundingPeriod(), 1076);
    player.runUntil(handover + nanosAtTick(6));
    EXPECT_EQ(queue.soundingPeriod(), 0);
    // Steady time then counts on from the handover, a tick every 1.72 ms.
    player.runUntil(handover + 1'000'000'000);
    EXPECT_EQ(player.ticks(), 10'582u);
    EXPECT_TRUE(queue.idle());
}

}  // namespace
}  // namespace plix::realtime
