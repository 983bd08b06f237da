// Player control: keys, half-steps and the wall-speed timing.
#include "game/arena/player.hpp"

#include <gtest/gtest.h>

#include "game/game_fixture.hpp"
#include "machine/pacing.hpp"

namespace plix {
namespace {

class Player : public testing::GameFixture {
  protected:
    RacerRecord& player() { return state.racers[kPlayerRacer]; }
    // One call of the frame loop's player slot.
    bool slot() {
        state.playerWallColour = 2;
        return state.phaseFlag == 1 ? playerSecondHalfStep(state, machine)
                                    : playerStep(state, machine);
    }
};

TEST_F(Player, TurnsAreQuarterTurnsAtTheStartOfAStep) {
    struct Case {
        int columnStep, rowStep;
        std::uint8_t scan;
        int newColumnStep, newRowStep;
    } turns[] = {
        {0, -1, scan::kIns, -1, 0}, {-1, 0, scan::kIns, 0, 1},  {0, 1, scan::kIns, 1, 0},
        {1, 0, scan::kIns, 0, -1},  {0, -1, scan::kDel, 1, 0},  {1, 0, scan::kDel, 0, 1},
        {0, 1, scan::kDel, -1, 0},  {-1, 0, scan::kDel, 0, -1},
    };
    for (const Case& turn : turns) {
        state = GameState{};
        state.keySuffix = std::string(2, '\0');
        setUpRound('3', 1);  // fast walls: a whole cell per step
        player().columnStep = static_cast<std::int16_t>(turn.columnStep);
        player().rowStep = static_cast<std::int16_t>(turn.rowStep);
        player().row = 25;  // in the open, away from both start cells
        player().column = 10;
        machine.pressKey(Key::extended(turn.scan));
        ASSERT_FALSE(slot());
        EXPECT_EQ(player().columnStep, turn.newColumnStep);
        EXPECT_EQ(player().rowStep, turn.newRowStep);
        // The step moved in the new heading.
        EXPECT_TRUE(state.grid.occupied(25 + turn.newRowStep, 10 + turn.newColumnStep));
        // Its cue, and nothing else, was queued.
        const std::string cue = turn.scan == scan::kIns ? "N50N50N50" : "N62N62N62";
        EXPECT_EQ(playedStrings(), std::vector<std::string>{cue});
    }
}

TEST_F(Player, KeysWaitingBehindTheOneActedOnAreLost) {
    setUpRound('3', 1);
    machine.pressKey(Key::extended(scan::kIns));
    machine.pressKey(Key::extended(scan::kIns));
    machine.pressKey(Key::character('x'));
    ASSERT_FALSE(slot());
    EXPECT_EQ(player().columnStep, -1);
    EXPECT_EQ(machine.keyboard.waiting(), 0u);
    ASSERT_FALSE(slot());
    EXPECT_EQ(player().columnStep, -1);  // no second turn
}

TEST_F(Player, OrdinaryKeysAreTakenAndIgnored) {
    setUpRound('2', 1);
    for (char key : {'a', ' ', '\x1b', '\r'}) machine.pressKey(Key::character(key));
    for (int i = 0; i < 8; ++i) ASSERT_FALSE(slot());
    EXPECT_EQ(machine.keyboard.waiting(), 0u);
    EXPECT_EQ(player().columnStep, 0);
    EXPECT_EQ(player().row, 41 - 4);
}

TEST_F(Player, F9WorksBelowTheLastLevelOnly) {
    const struct Case {
        char levelKey;
        bool works;
    } cases[] = {{'1', true}, {'2', true}, {'3', false}};
    for (const Case& c : cases) {
        state = GameState{};
        state.keySuffix = std::string(2, '\0');
        setUpRound(c.levelKey, 1);
        state.slowWallFlag = 0;
        machine.pressKey(Key::extended(scan::kF9));
        ASSERT_FALSE(slot());
        const auto played = playedStrings();
        if (c.works) {
            EXPECT_EQ(state.slowWallFlag, 1) << c.levelKey;
            ASSERT_EQ(played.size(), 1u);
            EXPECT_EQ(played[0], "N68N68N68");
        } else {
            EXPECT_EQ(state.slowWallFlag, 0);
            EXPECT_TRUE(played.empty());
        }
        // The step began at fast wall speed, so it completed its cell.
        EXPECT_EQ(state.phaseFlag, 0);
    }
}

TEST_F(Player, F10AtNormalSpeedStillEndsAfterHalfACellWithoutTheDelay) {
    // The round's first half-step with no key, at normal wall speed: a row
    // move, so it makes the half-step delay of H pixel reads.
    setUpRound('2', 1);
    std::uint64_t before = machine.screen.machineNanos();
    ASSERT_FALSE(slot());
    ASSERT_EQ(state.phaseFlag, 1);
    const std::uint64_t costWithDelay = machine.screen.machineNanos() - before;

    state = GameState{};
    state.keySuffix = std::string(2, '\0');
    setUpRound('2', 1);
    const int startRow = player().row;
    before = machine.screen.machineNanos();
    machine.pressKey(Key::extended(scan::kF10));
    ASSERT_FALSE(slot());
    EXPECT_EQ(state.slowWallFlag, 0);
    EXPECT_EQ(state.phaseFlag, 1);  // the cell is half done
    EXPECT_EQ(player().row, startRow);
    // No half-step delay: the same half-step drew the same wall column, and
    // its pixel reads came to exactly the H reads of the delay fewer.
    const std::uint64_t costWithoutDelay = machine.screen.machineNanos() - before;
    const std::uint64_t perRead = pacing::kScreenCallNanos + pacing::kReadPixelNanos;
    EXPECT_EQ(costWithDelay - costWithoutDelay,
              static_cast<std::uint64_t>(state.wallHeight) * perRead);
    ASSERT_FALSE(slot());  // the second half completes the cell
    EXPECT_EQ(player().row, startRow - 1);
    EXPECT_EQ(state.phaseFlag, 0);
    EXPECT_TRUE(state.grid.occupied(startRow - 1, 27));
    ASSERT_FALSE(slot());  // from now on a whole cell per call
    EXPECT_EQ(player().row, startRow - 2);
    const auto played = playedStrings();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], "N56N56N56");
}

TEST_F(Player, AtNormalSpeedAKeyIsReadOnlyAtCellBoundaries) {
    setUpRound('1', 1);
    ASSERT_FALSE(slot());  // first half of a cell
    machine.pressKey(Key::extended(scan::kIns));
    ASSERT_FALSE(slot());  // second half: the key waits
    EXPECT_EQ(player().columnStep, 0);
    EXPECT_EQ(machine.keyboard.waiting(), 1u);
    ASSERT_FALSE(slot());
    EXPECT_EQ(player().columnStep, -1);
}

TEST_F(Player, RunningIntoTheRimAlongARowLeavesThreeOfFourColumns) {
    setUpRound('3', 1);
    RacerRecord& p = player();
    // Stand next to the left rim heading left.
    p.column = 1;
    p.row = 30;
    p.columnStep = -1;
    p.rowStep = 0;
    p.screenX = static_cast<std::int16_t>(100 + 4 * 1 - 2 * 30);
    p.wallTopY = static_cast<std::int16_t>(state.baseLine - 6 + 2 * 30);
    const int x = p.screenX;
    EXPECT_TRUE(slot());
    EXPECT_EQ(p.column, 0);
    // Three columns drawn (x - 1 .. x - 3); the anchor of the rim cell, x - 4,
    // is where the racer stands but gets no column.
    EXPECT_EQ(p.screenX, x - 4);
    const TraceEvent& crash = host.events.back().event;
    EXPECT_EQ(crash.kind, TraceKind::Crash);
    EXPECT_EQ(crash.racer, 0);
    EXPECT_EQ(crash.column, 0);
    EXPECT_EQ(crash.row, 30);
}

}  // namespace
}  // namespace plix
