// Draw wall column: how nearer walls hide farther ones.
#include "game/arena/wall.hpp"

#include <gtest/gtest.h>

#include "game/game_fixture.hpp"
#include "machine/pacing.hpp"

namespace plix {
namespace {

class WallColumn : public testing::GameFixture {
  protected:
    void placeColumn(int x, int top, int wallHeight, int slowWall) {
        state.wallHeight = static_cast<std::int16_t>(wallHeight);
        state.slowWallFlag = static_cast<std::int16_t>(slowWall);
        state.racers[1].screenX = static_cast<std::int16_t>(x);
        state.racers[1].wallTopY = static_cast<std::int16_t>(top);
    }
    std::vector<int> column(int x, int from, int to) {
        std::vector<int> colours;
        for (int y = from; y <= to; ++y) colours.push_back(machine.screen.pixel(x, y));
        return colours;
    }
};

TEST_F(WallColumn, OnEmptyFloorItIsAWholeBodyUnderATopPixel) {
    machine.screen.drawLine(50, 0, 50, 199, 1);  // a floor line under the column
    placeColumn(50, 100, 6, 1);
    drawWallColumn(state, machine.screen, 1, 0);
    EXPECT_EQ(column(50, 99, 107), (std::vector<int>{1, 3, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(WallColumn, ANearerTopEdgeCutsTheBodyJustAboveIt) {
    struct Case {
        int edgeBelowTop;           // m: where the nearer wall's top edge stands
        std::vector<int> expected;  // rows top-1 .. top+H+1
    } cases[] = {
        // m = 1: the first body pixel is already colour 3: only the top is set.
        {1, {0, 3, 3, 1, 1, 1, 1, 1, 0}},
        {2, {0, 3, 2, 3, 1, 1, 1, 1, 0}},
        {6, {0, 3, 2, 2, 2, 2, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        machine.screen.clear();
        const int top = 100;
        machine.screen.drawLine(60, top + c.edgeBelowTop, 60, top + 6, 1);  // nearer wall body
        machine.screen.setPixel(60, top + c.edgeBelowTop, 3);               // its top edge
        placeColumn(60, top, 6, 1);
        drawWallColumn(state, machine.screen, 1, 2);
        EXPECT_EQ(column(60, top - 1, top + 7), c.expected) << "m = " << c.edgeBelowTop;
    }
}

TEST_F(WallColumn, CutColumnDelayReadsOnlyAtNormalWallSpeed) {
    // A column cut at its first body pixel: H + 2 reads at normal wall speed,
    // one read at fast wall speed.
    const int wallHeight = 14;
    std::uint64_t cost[2];
    for (int slowWall : {0, 1}) {
        machine.screen.clear();
        machine.screen.setPixel(70, 101, 3);
        placeColumn(70, 100, wallHeight, slowWall);
        const std::uint64_t before = machine.screen.machineNanos();
        drawWallColumn(state, machine.screen, 1, 2);
        cost[slowWall] = machine.screen.machineNanos() - before;
    }
    const std::uint64_t perRead = pacing::kScreenCallNanos + pacing::kReadPixelNanos;
    EXPECT_EQ(cost[1] - cost[0], (wallHeight + 1) * perRead);
}

TEST_F(WallColumn, ANewWallBehindAnOlderOneStaysHiddenAndInFrontCovers) {
    // Older wall on a near cell; a far column at the same x stops above its top.
    placeColumn(80, 120, 14, 0);
    drawWallColumn(state, machine.screen, 1, 2);
    placeColumn(80, 110, 14, 0);  // farther: its top stands 10 rows higher
    drawWallColumn(state, machine.screen, 1, 1);
    EXPECT_EQ(machine.screen.pixel(80, 119), 1);
    EXPECT_EQ(machine.screen.pixel(80, 120), 3);  // the older top edge is whole
    EXPECT_EQ(machine.screen.pixel(80, 121), 2);
    // A nearer column is drawn over the older one.
    placeColumn(80, 126, 14, 0);
    drawWallColumn(state, machine.screen, 1, 0);
    EXPECT_EQ(machine.screen.pixel(80, 126), 3);
    EXPECT_EQ(machine.screen.pixel(80, 130), 0);
    EXPECT_EQ(machine.screen.pixel(80, 134), 0);
}

}  // namespace
}  // namespace plix
