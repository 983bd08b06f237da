// The pacing of the game thread: machine time against the steady clock,
// scaled by the speed, with real waits and large lags not made up.
#include "hosts/realtime/pacer.hpp"

#include <gtest/gtest.h>

namespace plix::realtime {
namespace {

constexpr std::int64_t kMs = 1'000'000;

TEST(Pacer, SpeedScalesMachineTime) {
    EXPECT_EQ(Pacer(100).dueAt(30 * kMs), 30 * kMs);
    EXPECT_EQ(Pacer(200).dueAt(30 * kMs), 15 * kMs);
    EXPECT_EQ(Pacer(50).dueAt(30 * kMs), 60 * kMs);
    EXPECT_EQ(Pacer(1000).dueAt(30 * kMs), 3 * kMs);
}

TEST(Pacer, RealWaitIsNotMadeUpAfterwards) {
    Pacer pacer(100);
    // Machine time 10 ms; the game then waited for the note queue until 500 ms.
    pacer.waited(10 * kMs, 500 * kMs);
    EXPECT_EQ(pacer.dueAt(10 * kMs), 500 * kMs);
    // The next 30 ms of machine time are due 30 ms later, not at once.
    EXPECT_EQ(pacer.dueAt(40 * kMs), 530 * kMs);
    // A wait that ends while the game is still ahead changes nothing.
    pacer.waited(100 * kMs, 550 * kMs);
    EXPECT_EQ(pacer.dueAt(100 * kMs), 590 * kMs);
}

TEST(Pacer, SmallLagIsCaughtUpLargeLagForgiven) {
    Pacer pacer(100);
    // 20 ms behind (a slow present): the game runs without sleeping until it is back.
    pacer.caughtUp(100 * kMs, 120 * kMs);
    EXPECT_EQ(pacer.dueAt(100 * kMs), 100 * kMs);
    // A second behind (the window was dragged): all but the allowed lag is forgiven.
    pacer.caughtUp(200 * kMs, 1200 * kMs);
    EXPECT_EQ(pacer.dueAt(200 * kMs), 1200 * kMs - Pacer::kMaxLagNanos);
    // Ahead of the clock: nothing changes.
    pacer.caughtUp(2000 * kMs, 1300 * kMs);
    EXPECT_EQ(pacer.dueAt(200 * kMs), 1200 * kMs - Pacer::kMaxLagNanos);
}

}  // namespace
}  // namespace plix::realtime
