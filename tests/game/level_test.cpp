// The level table and the level choice of the attract countdown.
#include "game/level.hpp"

#include <gtest/gtest.h>

#include "game/attract.hpp"
#include "game/game_fixture.hpp"
#include "game/title.hpp"

namespace plix {
namespace {

TEST(Level, EveryLevelOfTheTable) {
    const struct Case {
        char digitKey, letter, lowerLetter;
        int digit, wallHeight;
        bool slowWalls;
        int nextDigit;
    } cases[] = {
        {'1', 'A', 'a', 49, 22, true, 50},  // Beginners
        {'2', 'B', 'b', 50, 14, true, 51},  // Average
        {'3', 'C', 'c', 51, 6, false, 52},  // Suicidal: fast walls only
    };
    for (int index = 0; index < 3; ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.digitKey);
        const auto withSound = Level::chosenBy(c.digitKey);
        ASSERT_TRUE(withSound);
        EXPECT_TRUE(withSound->withSound);
        const Level level = withSound->level;
        for (char letter : {c.letter, c.lowerLetter}) {
            const auto soundless = Level::chosenBy(letter);
            ASSERT_TRUE(soundless) << letter;
            EXPECT_EQ(soundless->level, level);
            EXPECT_FALSE(soundless->withSound);
        }
        // The digit is what the round trace reports as the level.
        EXPECT_EQ(level.digit(), c.digit);
        EXPECT_TRUE(level.isLevel());
        EXPECT_FALSE(level.isBeyondLast());
        EXPECT_EQ(level.index(), index);
        EXPECT_EQ(level.wallHeight(), c.wallHeight);
        EXPECT_EQ(level.allowsSlowWalls(), c.slowWalls);
        EXPECT_EQ(level.next().digit(), c.nextDigit);
    }
    EXPECT_EQ(Level::first().digit(), 49);
    EXPECT_EQ(Level::demo().digit(), 50);
    // Level-up runs through the table and past its end.
    const Level beaten = Level::first().next().next().next();
    EXPECT_TRUE(beaten.isBeyondLast());
    EXPECT_FALSE(beaten.isLevel());
}

TEST(Level, NoOtherKeyChoosesALevel) {
    // No key or an extended key (0), Esc, the space bar, and the codes on
    // either side of the three runs of level keys.
    for (int code :
         std::initializer_list<int>{0, 27, ' ', '0', '4', '@', 'D', '`', 'd', 'Z', 255}) {
        EXPECT_FALSE(Level::chosenBy(code)) << code;
    }
    // The reset's 0 and the codes the countdown stores are no level.
    EXPECT_FALSE(Level().isLevel());
    EXPECT_FALSE(Level().isBeyondLast());
    EXPECT_FALSE(Level(std::int16_t{'A'}).isLevel());
}

class Countdown : public testing::GameFixture {
  protected:
    // The title screen, as start-up shows it before the countdown: it builds
    // the sound table and captures the title image the countdown bounces.
    Countdown() { showTitleScreen(state, machine); }
    bool soundTableEmpty() const {
        for (const std::string& entry : state.soundTable) {
            if (!entry.empty()) return false;
        }
        return true;
    }
};

TEST_F(Countdown, ALevelKeyEndsTheCountdownInThePassThatReadsIt) {
    const struct Case {
        char key;
        int digit, wallHeight;
        bool sound;
    } cases[] = {{'1', 49, 22, true}, {'b', 50, 14, false}, {'C', 51, 6, false}};
    for (const Case& c : cases) {
        state = GameState{};
        machine.screen.clear();
        showTitleScreen(state, machine);
        // Keys that choose nothing are read and ignored, one per pass.
        for (char ignored : {'D', '4', ' '}) machine.pressKey(Key::character(ignored));
        machine.pressKey(Key::extended(scan::kIns));
        machine.pressKey(Key::character(c.key));
        runAttractCountdown(state, machine);
        EXPECT_EQ(state.attractCounter, 5) << c.key;
        EXPECT_EQ(state.level.digit(), c.digit);
        EXPECT_EQ(state.wallHeight, c.wallHeight);
        EXPECT_EQ(state.demoFlag, 0);
        EXPECT_EQ(soundTableEmpty(), !c.sound);
    }
}

TEST_F(Countdown, WithoutAKeyTheCountdownRunsOutIntoTheDemoAtAverage) {
    runAttractCountdown(state, machine);
    EXPECT_EQ(state.attractCounter, 2500);
    EXPECT_EQ(state.demoFlag, 1);
    EXPECT_EQ(state.level, Level::demo());
    EXPECT_EQ(state.wallHeight, 14);
    EXPECT_FALSE(soundTableEmpty());
}

TEST_F(Countdown, EscEndsTheProgramInsteadOfChoosing) {
    machine.pressKey(Key::character(27));  // Esc
    machine.pressKey(Key::character('1'));
    EXPECT_THROW(runAttractCountdown(state, machine), ProgramEnd);
    EXPECT_EQ(state.attractCounter, 1);
}

}  // namespace
}  // namespace plix
