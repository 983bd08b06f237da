#include "game/arena/player.hpp"

#include "game/arena/crash.hpp"
#include "game/arena/keys.hpp"
#include "game/arena/wall.hpp"
#include "machine/keyboard.hpp"
#include "machine/text.hpp"

namespace plix {

namespace {

// The part both half-steps begin with: a column move raises a wall column on
// the way, a row move at normal wall speed spends its time reading pixels.
void beginHalfStep(GameState& state, Machine& machine) {
    RacerRecord& player = state.racers[kPlayerRacer];
    if (player.columnStep != 0) {
        state.playerWallColour = 1;
        player.screenX = static_cast<std::int16_t>(player.screenX + player.columnStep);
        drawWallColumn(state, machine.screen, kPlayerRacer, state.playerWallColour);
    } else if (state.slowWallFlag == 1) {
        // Read pixel (x, 1) to (x, height): the values go unused, so only
        // their time is taken.
        machine.screen.chargePixelReads(state.wallHeight);
    }
    // 2 \ colour: a column move alternates 1 and 2, a row move stays at 1.
    state.playerWallColour = static_cast<std::int16_t>(2 / state.playerWallColour);
    player.screenX = static_cast<std::int16_t>(player.screenX - player.rowStep + player.columnStep);
    player.wallTopY = static_cast<std::int16_t>(player.wallTopY + player.rowStep);
}

void actOnKey(GameState& state, Machine& machine, int code) {
    RacerRecord& player = state.racers[kPlayerRacer];
    const std::int16_t columnStep = player.columnStep;
    const std::int16_t rowStep = player.rowStep;
    switch (code) {
        case steering::kTurnLeft:
            machine.play(state.soundTable[kLeftTurnCue]);
            player.columnStep = rowStep;
            player.rowStep = static_cast<std::int16_t>(-columnStep);
            break;
        case steering::kTurnRight:
            machine.play(state.soundTable[kRightTurnCue]);
            player.columnStep = static_cast<std::int16_t>(-rowStep);
            player.rowStep = columnStep;
            break;
        case steering::kFastWall:
            machine.play(state.soundTable[kFastWallCue]);
            state.slowWallFlag = 0;
            break;
        case steering::kNormalWall:  // where the level allows it
            if (state.level.allowsSlowWalls()) {
                machine.play(state.soundTable[kNormalWallCue]);
                state.slowWallFlag = 1;
            }
            break;
        default:
            break;
    }
}

}  // namespace

bool playerStep(GameState& state, Machine& machine) {
    // Copied before the key is read: a step in which the wall speed changes
    // still moves as far as the speed it began with.
    state.phaseFlag = state.slowWallFlag;
    const int code = firstCode(substring(join(machine.readKey(), state.keySuffix), 2, 2));
    if (code != 0) {
        // Keys already waiting behind the one acted on are lost.
        discardWaitingKeys(machine);
        actOnKey(state, machine, code);
    }
    beginHalfStep(state, machine);
    drawWallColumn(state, machine.screen, kPlayerRacer, state.playerWallColour);
    if (state.phaseFlag == 1) return false;
    state.playerWallColour = 2;
    return playerSecondHalfStep(state, machine);
}

bool playerSecondHalfStep(GameState& state, Machine& machine) {
    RacerRecord& player = state.racers[kPlayerRacer];
    beginHalfStep(state, machine);
    player.column = static_cast<std::int16_t>(player.column + player.columnStep);
    player.row = static_cast<std::int16_t>(player.row + player.rowStep);
    if (state.grid.occupied(player.row, player.column)) {
        traceCrash(machine, kPlayerRacer, player.column, player.row);
        return true;
    }
    drawWallColumn(state, machine.screen, kPlayerRacer, state.playerWallColour);
    state.phaseFlag = 0;
    state.grid.mark(player.row, player.column);
    return false;
}

}  // namespace plix
