// The game's key table against what the game does with each key.
#include <gtest/gtest.h>

#include <set>

#include "game/arena/player.hpp"
#include "game/game_fixture.hpp"
#include "game/program.hpp"

namespace plix {
namespace {

class GameKeys : public testing::GameFixture {
  protected:
    RacerRecord& player() { return state.racers[kPlayerRacer]; }
    // A player step of a fresh round at `levelKey` with `key` waiting.
    void stepWith(char levelKey, Key key) {
        state = GameState{};
        state.keySuffix = std::string(2, '\0');
        setUpRound(levelKey, 1);
        player().columnStep = 0;
        player().rowStep = -1;
        player().row = 25;
        player().column = 10;
        state.slowWallFlag = levelKey == '3' ? 0 : 1;
        machine.pressKey(key);
        state.playerWallColour = 2;
        ASSERT_FALSE(playerStep(state, machine));
    }
};

TEST_F(GameKeys, EachKeyDoesWhatItsUseSays) {
    std::set<GameKeyUse> seen;
    for (const GameKey& key : gameKeys()) {
        seen.insert(key.use);
        switch (key.use) {
            case GameKeyUse::Level:
            case GameKeyUse::QuietLevel: {
                const auto choice = Level::chosenBy(key.key.code);
                ASSERT_TRUE(choice) << int{key.key.code};
                EXPECT_EQ(choice->withSound, key.use == GameKeyUse::Level) << int{key.key.code};
                break;
            }
            case GameKeyUse::TurnLeft:
            case GameKeyUse::TurnRight:
                stepWith('3', key.key);
                // Heading up the screen, a left turn heads left, a right one right.
                EXPECT_EQ(player().columnStep, key.use == GameKeyUse::TurnLeft ? -1 : 1);
                break;
            case GameKeyUse::FastWall:
                stepWith('1', key.key);
                EXPECT_EQ(state.slowWallFlag, 0);
                break;
            case GameKeyUse::NormalWall:
                stepWith('1', key.key);
                EXPECT_EQ(state.slowWallFlag, 1);
                stepWith('3', key.key);
                EXPECT_EQ(state.slowWallFlag, 0);  // not on the last level
                break;
            case GameKeyUse::Next:
                EXPECT_EQ(keyName(key.key), "Space");
                break;
            case GameKeyUse::End:
                EXPECT_EQ(keyName(key.key), "Esc");
                break;
        }
    }
    EXPECT_EQ(seen.size(), 8u);
    // Every key of the level table is among them: digit and letter in both cases.
    for (const LevelRow& row : kLevelTable) {
        for (const char c : {row.key, row.soundlessKey, row.soundlessKeyLower}) {
            bool listed = false;
            for (const GameKey& key : gameKeys()) listed |= key.key == Key::character(c);
            EXPECT_TRUE(listed) << c;
        }
    }
}

// A key the table does not list does nothing in a round.
TEST_F(GameKeys, AnUnlistedKeyLeavesTheRacerAsItWas) {
    for (const Key key :
         {Key::extended(scan::kF8), Key::extended(scan::kLeft), Key::character('d')}) {
        stepWith('1', key);
        EXPECT_EQ(player().columnStep, 0);
        EXPECT_EQ(player().rowStep, -1);
        EXPECT_EQ(state.slowWallFlag, 1);
    }
}

}  // namespace
}  // namespace plix
