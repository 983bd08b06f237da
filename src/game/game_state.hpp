// Everything the game knows, in one plain struct: the game-wide values, the
// occupancy grid, the racer table and the sound table. Start-up resets it to
// all zeros and empty strings by assigning a fresh GameState.
#pragma once

#include <cstdint>
#include <string>

#include "game/arena/grid.hpp"
#include "game/arena/racer.hpp"
#include "game/level.hpp"
#include "game/sound_table.hpp"

namespace plix {

struct GameState {
    // Scores and streaks.
    std::int16_t playerScore = 0;    // rounds won since start-up
    std::int16_t computerScore = 0;  // rounds lost since start-up
    std::int16_t winStreak = 0;
    std::int16_t lossStreak = 0;

    // Level and match.
    Level level;                  // the level digit (level.hpp)
    std::int16_t wallHeight = 0;  // the level's wall height, set at level entry
    std::int16_t demoFlag = 0;
    std::int16_t round = 0;  // 1..4, also the number of computer racers
    std::int16_t roundMaximum = 0;
    std::int16_t crashCount = 0;  // computer racers crashed in this round
    std::int16_t arenaWidth = 0;  // 216
    std::int16_t arenaDepth = 0;  // 100

    // Play.
    std::int16_t slowWallFlag = 0;  // 1 = normal wall speed, 0 = fast
    std::int16_t toneIndex = 0;     // frame tone and the computer driver's countdown
    std::int16_t baseLine = 0;      // B = 120 - 24 x round
    std::int16_t currentRacer = 0;
    std::int16_t drawColour = 0;
    std::int16_t colourSum = 0;
    std::int16_t targetRacer = 0;
    std::int16_t playerWallColour = 0;
    std::int16_t phaseFlag = 0;  // 1 between the player racer's two half-steps

    // Title and attract countdown.
    std::string keySuffix;  // two NUL characters
    std::int16_t attractCounter = 0;
    std::int16_t titleX = 0;
    std::int16_t titleY = 0;
    std::int16_t titleStepX = 0;
    std::int16_t titleStepY = 0;
    std::string optionFiller;

    SoundTable soundTable;
    Grid grid;
    RacerTable racers{};
};

}  // namespace plix
