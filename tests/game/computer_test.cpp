// The computer driver: its countdown, its heading choice and its crash point.
#include "game/arena/computer.hpp"

#include <gtest/gtest.h>

#include "game/game_fixture.hpp"

namespace plix {
namespace {

class Driver : public testing::GameFixture {
  protected:
    // The wall height must be 14 to agree with the anchor that place works out. The rim has to be
    // set again whenever a test replaces the grid.
    Driver() {
        state.wallHeight = 14;
        state.grid.setRim();
        state.colourSum = 2;
    }
    // A racer standing on (row, column) heading (columnStep, rowStep), anchored
    // where the projection puts it for round 1.
    RacerRecord& place(int racer, int column, int row, int columnStep, int rowStep) {
        RacerRecord& record = state.racers[racer];
        // One column moves the anchor 4 pixels right, and one row moves it 2 left and 2 down:
        // column 20, row 20 gives x = 100 + 80 - 40 = 140 and top = 96 - 14 + 40 = 122. The 14 is
        // fixed and does not follow a later change of state.wallHeight.
        record = RacerRecord{2,
                             static_cast<std::int16_t>(columnStep),
                             static_cast<std::int16_t>(rowStep),
                             static_cast<std::int16_t>(column),
                             static_cast<std::int16_t>(row),
                             static_cast<std::int16_t>(100 + 4 * column - 2 * row),
                             static_cast<std::int16_t>(96 - 14 + 2 * row),
                             0};
        // The racer's own cell counts as occupied. Note the order: mark takes the row first, place
        // the column.
        state.grid.mark(row, column);
        return record;
    }
    // Runs one step of the racer and returns true when that step crashes.
    bool drive(int racer, int target) {
        state.currentRacer = static_cast<std::int16_t>(racer);
        state.targetRacer = static_cast<std::int16_t>(target);
        state.drawColour = 2;
        return driveRacer(state, machine);
    }
    // A random state whose next draw is `r` (a multiple of 2^-24).
    void nextDrawIs(double r) {
        const auto wanted = static_cast<std::uint32_t>(r * 16777216.0);
        // Invert s' = (s x 214013 + 1744579) mod 2^24; 214013 is odd, so it has an inverse.
        std::uint32_t inverse = 1;
        // Each pass doubles the number of correct low bits. An odd number starts with one, so five
        // passes fill 32 bits and the rest change nothing.
        for (int i = 0; i < 24; ++i) inverse = inverse * (2 - 214013u * inverse);
        // The subtraction may wrap below zero; that does no harm, because 2^32 is a multiple of
        // 2^24 and the mask keeps only the low 24 bits.
        machine.random.state = ((wanted - 1744579u) * inverse) & 0xFFFFFFu;
    }
};

TEST_F(Driver, CountsDownOnFreeStraightStepsAndChoosesAtZero) {
    place(0, 27, 45, 0, -1);
    RacerRecord& racer = place(1, 10, 10, 1, 0);
    state.toneIndex = 5;
    // Four free steps take the countdown from 5 to 1 with the heading unchanged.
    for (int expected : {4, 3, 2, 1}) {
        ASSERT_FALSE(drive(1, 0));
        EXPECT_EQ(state.toneIndex, expected);
        EXPECT_EQ(racer.columnStep, 1);
    }
    ASSERT_FALSE(drive(1, 0));
    // The fifth call reached 0 with the way free: the racer turned toward the
    // player racer (a larger row) and the countdown was redrawn.
    EXPECT_EQ(racer.columnStep, 0);
    EXPECT_EQ(racer.rowStep, 1);
    EXPECT_GE(state.toneIndex, 4);
    // All five calls moved the racer one column, from 10 to 15: the turn comes after the move and
    // takes effect from the next step.
    EXPECT_EQ(racer.column, 15);
}

TEST_F(Driver, ABlockedCellAheadChoosesAtOnceWithoutCountingDown) {
    place(0, 27, 45, 0, -1);
    RacerRecord& racer = place(1, 10, 10, 1, 0);
    state.grid.mark(10, 12);  // the cell after the next one
    // Far from zero, so that only the blocked cell can cause the new choice. The step itself, to
    // column 11, is free, which is why drive still returns false.
    state.toneIndex = 30;
    nextDrawIs(0.0);
    ASSERT_FALSE(drive(1, 0));
    EXPECT_EQ(state.toneIndex, 4);  // redrawn from r = 0: 0 x 44 + 4
    EXPECT_EQ(racer.rowStep, 1);
}

TEST_F(Driver, HeadingChoiceTriesTheTargetSideThenTheOtherThenKeepsGoing) {
    struct Case {
        const char* what;
        // The target's row 5 is smaller than the racer's 20, so row - 1 is the side tried first.
        int blockUp, blockDown;  // block the side cells (row - 1) and (row + 1)
        int expectedColumnStep, expectedRowStep;
    } cases[] = {
        {"target side free", 0, 0, 0, -1},
        {"target side blocked", 1, 0, 0, 1},
        {"both sides blocked", 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // A fresh grid for each case, as cells blocked by the case before would otherwise stay
        // occupied.
        state.grid = Grid{};
        state.grid.setRim();
        place(0, 30, 5, 0, -1);  // the target stands in a smaller row
        RacerRecord& racer = place(1, 20, 20, 1, 0);
        if (c.blockUp) state.grid.mark(19, 20);
        if (c.blockDown) state.grid.mark(21, 20);
        chooseHeading(state, machine, 1, 0);
        EXPECT_EQ(racer.columnStep, c.expectedColumnStep) << c.what;
        EXPECT_EQ(racer.rowStep, c.expectedRowStep) << c.what;
    }
}

// The racer heads along its column and can only turn to a column beside it, but the target is in
// the same column, so neither side is nearer.
TEST_F(Driver, LevelWithTheTargetTheFirstSideIsARandomSign) {
    // The tone draw comes first, the sign draw second.
    int seen[2] = {0, 0};
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        state.grid = Grid{};
        state.grid.setRim();
        place(0, 20, 40, 0, -1);  // same column as the racer
        RacerRecord& racer = place(1, 20, 20, 0, 1);
        machine.random.state = seed;
        // A copy of the generator foretells the draws without using up the real one's. The first
        // is thrown away as the tone's; the second gives the sign, -1 below one half.
        Random expected = machine.random;
        expected.draw();
        const int sign = expected.draw() < 0.5f ? -1 : 1;
        chooseHeading(state, machine, 1, 0);
        EXPECT_EQ(racer.rowStep, 0);
        EXPECT_EQ(racer.columnStep, sign) << seed;
        // Equal states show that the choice took the same two draws; one more or one less would
        // put later random choices out of step.
        EXPECT_EQ(machine.random.state, expected.state);
        ++seen[sign > 0];
    }
    // Both signs must have come up among the 39 seeds, or only one side would have been tested.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

TEST_F(Driver, ADeadEndKeepsTheSavedHeadingAndCrashesNext) {
    place(0, 27, 45, 0, -1);
    RacerRecord& racer = place(1, 20, 20, 0, -1);
    // The cell ahead and both side cells are taken, so no heading is free.
    state.grid.mark(19, 20);
    state.grid.mark(20, 19);
    state.grid.mark(20, 21);
    chooseHeading(state, machine, 1, 0);
    EXPECT_EQ(racer.columnStep, 0);
    EXPECT_EQ(racer.rowStep, -1);
    EXPECT_TRUE(drive(1, 0));
    EXPECT_EQ(racer.row, 19);  // it keeps the cell it ran into
    EXPECT_EQ(
        host.events.back().event,
        (TraceEvent{.kind = TraceKind::Crash, .tick = 0, .racer = 1, .column = 20, .row = 19}));
}

// The highest value follows the wall height: 14 gives just under 44 + 4 = 48, cut to 47, and a
// wall 8 lower gives 39. A wall 8 higher would reach 55 but is held at 50.
TEST_F(Driver, CountdownRangesAfterTheCap) {
    struct Case {
        int wallHeight;
        int lowest, highest;
    } cases[] = {{22, 4, 50}, {14, 4, 47}, {6, 4, 39}};
    // The largest draw a 24-bit state can give, one step of 2^-24 below 1.
    const double largest = 1.0 - 1.0 / 16777216.0;
    for (const Case& c : cases) {
        state.wallHeight = static_cast<std::int16_t>(c.wallHeight);
        place(0, 27, 45, 0, -1);
        place(1, 20, 20, 1, 0);
        nextDrawIs(0.0);
        chooseHeading(state, machine, 1, 0);
        EXPECT_EQ(state.toneIndex, c.lowest);
        // The first choice may have turned the racer, so it is put back on its old heading before
        // the second.
        place(1, 20, 20, 1, 0);
        nextDrawIs(largest);
        chooseHeading(state, machine, 1, 0);
        EXPECT_EQ(state.toneIndex, c.highest) << c.wallHeight;
    }
}

TEST_F(Driver, WallColoursOfOneCell) {
    // Colours alternate between drawColour and colourSum - drawColour: 1 with a sum of 3 gives 1,
    // 2, 1, 2, and 1 with a sum of 2 gives 1 throughout. A step along a row draws four pixel
    // columns, a step to another row two, and toward smaller rows the other colour comes first.
    struct Case {
        int columnStep, rowStep, drawColour, colourSum;
        std::vector<int> colours;  // of the columns drawn, at their tops + 1
    } cases[] = {
        {1, 0, 2, 2, {2, 0, 2, 0}},
        {0, -1, 2, 2, {0, 2}},
        {1, 0, 1, 3, {1, 2, 1, 2}},
        {0, 1, 1, 2, {1, 1}},
    };
    for (const Case& c : cases) {
        machine.screen.clear();
        state.grid = Grid{};
        state.grid.setRim();
        state.slowWallFlag = 0;
        // High enough that the countdown does not run out in this one step.
        state.toneIndex = 20;
        place(0, 27, 45, 0, -1);
        RacerRecord& racer = place(1, 20, 20, c.columnStep, c.rowStep);
        // The anchor is saved before the drive because racer refers to the live record, which the
        // step may change.
        const int x = racer.screenX;
        const int top = racer.wallTopY;
        state.currentRacer = 1;
        // Set here by hand, since drive would always use a drawColour of 2.
        state.drawColour = static_cast<std::int16_t>(c.drawColour);
        state.colourSum = static_cast<std::int16_t>(c.colourSum);
        ASSERT_FALSE(driveRacer(state, machine));
        std::vector<int> colours;
        const int count = static_cast<int>(c.colours.size());
        for (int i = 1; i <= count; ++i) {
            const int step = c.columnStep != 0 ? i * c.columnStep : 0;
            // A row step moves x and the top in opposite senses. Heading (0, -1) from x = 140 and
            // top = 122, the columns stand at (141, 121) and (142, 120).
            const int columnX = c.columnStep != 0 ? x + step : x - i * c.rowStep;
            const int columnTop = c.columnStep != 0 ? top : top + i * c.rowStep;
            // The top edge has colour 3 whatever the wall's own colours are; those are read five
            // pixels further down.
            EXPECT_EQ(machine.screen.pixel(columnX, columnTop), 3);
            colours.push_back(machine.screen.pixel(columnX, columnTop + 5));
        }
        EXPECT_EQ(colours, c.colours);
    }
}

}  // namespace
}  // namespace plix
