// Round setup and the round outcome's scores and streaks.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/arena/round_outcome.hpp"
#include "game/game_fixture.hpp"

namespace plix {
namespace {

class Round : public testing::GameFixture {};

TEST_F(Round, StartCellsAnchorsAndHeadings) {
    struct Case {
        char levelKey;
        int round;
        int playerRow, playerX, playerTop, computerRow, computerX;
    } cases[] = {
        {'1', 1, 37, 134, 148, 5, 198},
        {'2', 2, 41, 126, 140, 9, 190},
        {'3', 4, 45, 118, 108, 13, 182},
    };
    for (const Case& c : cases) {
        state.grid = Grid{};
        setUpRound(c.levelKey, c.round);
        const RacerRecord& player = state.racers[0];
        EXPECT_EQ(player.row, c.playerRow);
        EXPECT_EQ(player.column, 27);
        EXPECT_EQ(player.screenX, c.playerX);
        EXPECT_EQ(player.wallTopY, c.playerTop);
        EXPECT_EQ(player.columnStep, 0);
        EXPECT_EQ(player.rowStep, -1);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(state.racers[k].row, c.computerRow);
            EXPECT_EQ(state.racers[k].column, 27);
            EXPECT_EQ(state.racers[k].screenX, c.computerX);
        }
        EXPECT_EQ(state.racers[2].columnStep, -state.racers[1].columnStep);
        EXPECT_EQ(state.racers[1].rowStep, 0);
        EXPECT_EQ(state.racers[3].columnStep, 0);
        EXPECT_EQ(state.racers[4].rowStep, -state.racers[3].rowStep);
        EXPECT_NE(state.racers[3].rowStep, 0);
        // The grid holds the rim and exactly the two start cells.
        int interior = 0;
        for (int row = 1; row < kLastRow; ++row)
            for (int column = 1; column < kLastColumn; ++column)
                interior += state.grid.occupied(row, column);
        EXPECT_EQ(interior, 2);
        EXPECT_TRUE(state.grid.occupied(c.playerRow, 27));
        EXPECT_TRUE(state.grid.occupied(c.computerRow, 27));
        EXPECT_GE(state.toneIndex, 1);
        EXPECT_LE(state.toneIndex, state.wallHeight);
    }
}

TEST_F(Round, TheFirstRoundFromTheLoadStateAlwaysOpensAlike) {
    // Draws from state 5: 0.1678, 0.1781, 0.5438, ... the first two signs are
    // -1, so racer 1 goes left and racer 2 right.
    setUpRound('1', 1);
    EXPECT_EQ(state.racers[1].columnStep, -1);
    EXPECT_EQ(state.racers[2].columnStep, 1);
    // Reseeded from the still clock at 12:00:00: seed 0.
    EXPECT_EQ(machine.random.state & 0xFFFF00u, 0u);
    EXPECT_EQ(
        host.events.front().event,
        (TraceEvent{
            .kind = TraceKind::Round, .tick = 0, .round = 1, .level = 49, .wall = 22, .seed = 0}));
}

TEST_F(Round, ArenaOfRoundOneAtWallHeight22) {
    setUpRound('1', 1);
    const Screen& screen = machine.screen;
    EXPECT_EQ(screen.pixel(100, 74), 3);  // back wall's top outline
    EXPECT_EQ(screen.pixel(200, 80), 2);  // back wall body
    EXPECT_EQ(screen.pixel(316, 96), 3);  // right wall stripe at i = 0
    EXPECT_EQ(screen.pixel(0, 196), 0);   // front wall, even x
    EXPECT_EQ(screen.pixel(1, 196), 3);   // front wall, odd x
    EXPECT_EQ(screen.pixel(1, 197), 0);   // below the arena
    // Floor, between the walls (101 <= x + y - B <= 293) from the row below
    // the back wall to the row above the front wall's top edge: colour 1
    // where x + y - B is a multiple of 4, else 0. Column x = 198 holds the
    // computers' first wall column.
    for (int y = 97; y <= 173; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int diagonal = x + y - 96;
            if (diagonal < 101 || diagonal > 293 || x == 198) continue;
            ASSERT_EQ(screen.pixel(x, y), diagonal % 4 == 0 ? 1 : 0) << x << "," << y;
        }
    }
}

// The arena as Draw line, Continue line and Fill box draw it one call at a
// time, in the game's order.
void drawArenaByCalls(const GameState& state, Screen& screen) {
    const int h = state.wallHeight;
    const int w = state.arenaWidth;
    const int d = state.arenaDepth;
    const int b = state.baseLine;
    screen.fillBox(d, b - h, d + w, b, 2);
    int stripe = 0;
    for (int i = 0; i <= d; ++i) {
        stripe = 3 - stripe;
        screen.drawLine(d - i, b + i, d - i, b + i - h, 2);
        screen.drawLine(d + w - i, b + i, d + w - i, b + i - h, stripe);
    }
    for (int i = 0; i <= w; ++i) {
        stripe = 3 - stripe;
        screen.drawLine(i, b + d + 1 - h, i, b + d, stripe);
    }
    const int inset = (h / 4) * 4 + 1;
    const int limit = w - inset - 2;
    const int floorBottom = b + d - 1 - inset;
    int i = 5;
    for (; i <= limit; i += 4) {
        screen.drawLine(i + d - 2, b + 1, i + inset, floorBottom, 1);
        screen.drawLine(i + d - 5, b + 1, i + inset - 3, floorBottom, 0);
        screen.drawLine(i + d - 4, b + 1, i + inset - 2, floorBottom, 0);
        screen.drawLine(i + d - 3, b + 1, i + inset - 1, floorBottom, 0);
    }
    screen.drawLine(i + d - 5, b + 1, i + inset - 3, floorBottom, 0);
    screen.drawLine(0, b + d - h, w, b + d - h, kDefaultColour);
    screen.continueLine(d + w, b - h, kDefaultColour);
    screen.continueLine(d, b - h, kDefaultColour);
    screen.continueLine(0, b + d - h, kDefaultColour);
}

// Every round at every wall height, drawn over the round before it as a
// match does, and arenas of other shapes: the same pixels, machine time,
// write count and last point as the calls one at a time.
TEST_F(Round, ArenaIsItsLinesAndBoxOneAtATime) {
    struct Shape {
        int width, depth;
    };
    for (const Shape shape : {Shape{216, 100}, Shape{90, 100}, Shape{100, 100}, Shape{160, 41}}) {
        for (const int wallHeight : {22, 14, 6, 3}) {
            Screen one = machine.screen;
            Screen calls = machine.screen;
            for (int round = 1; round <= 4; ++round) {
                SCOPED_TRACE(::testing::Message() << "arena " << shape.width << " x " << shape.depth
                                                  << ", H = " << wallHeight << ", round " << round);
                state.arenaWidth = static_cast<std::int16_t>(shape.width);
                state.arenaDepth = static_cast<std::int16_t>(shape.depth);
                state.wallHeight = static_cast<std::int16_t>(wallHeight);
                state.baseLine = static_cast<std::int16_t>(120 - 24 * round);
                one.setPixel(150, 150, 3);  // a wall column left from the round before
                calls.setPixel(150, 150, 3);
                drawArena(state, one);
                drawArenaByCalls(state, calls);
                ASSERT_TRUE(
                    std::equal(one.pixels().begin(), one.pixels().end(), calls.pixels().begin()));
                EXPECT_EQ(one.machineNanos(), calls.machineNanos());
                EXPECT_EQ(one.writeCount(), calls.writeCount());
                EXPECT_EQ(one.lastPointX(), calls.lastPointX());
                EXPECT_EQ(one.lastPointY(), calls.lastPointY());
            }
        }
    }
}

TEST_F(Round, ScoresAndStreaks) {
    setUpRound('2', 2);
    state.winStreak = 1;
    state.lossStreak = 2;
    EXPECT_EQ(computerRacerCrashed(state, machine, 1), CrashResult::RoundGoesOn);
    EXPECT_EQ(state.racers[1].state, 0);
    EXPECT_EQ(state.playerScore, 0);
    EXPECT_EQ(computerRacerCrashed(state, machine, 2), CrashResult::RoundWon);
    EXPECT_EQ(state.winStreak, 2);
    EXPECT_EQ(state.lossStreak, 0);
    EXPECT_EQ(state.playerScore, 1);
    const auto played = playedStrings();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0], "N40N74N40N74");
    EXPECT_EQ(played[1], "N40N74N40N74");
    EXPECT_EQ(played[2], "N40N74N40N74N40N74N40N74N40N74N40N74");

    playerRacerCrashed(state, machine);
    EXPECT_EQ(state.winStreak, 0);
    EXPECT_EQ(state.lossStreak, 1);
    EXPECT_EQ(state.computerScore, 1);
    EXPECT_EQ(playedStrings().back(), "L1N15L64");

    // In demo mode the driven player racer's crash is the player racer's.
    EXPECT_EQ(computerRacerCrashed(state, machine, 0), CrashResult::RoundLost);
    EXPECT_EQ(state.computerScore, 2);
}

}  // namespace
}  // namespace plix
