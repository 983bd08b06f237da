#include "game/arena/computer.hpp"

#include "game/arena/crash.hpp"
#include "game/arena/wall.hpp"

namespace plix {

namespace {

int signOf(int value) {
    return (value > 0) - (value < 0);
}

// The draw colour of the next wall column: colour sum minus the last one, so
// that a computer racer's wall alternates 2 and 0 and the demo player's 1 and 2.
void alternateColour(GameState& state) {
    state.drawColour = static_cast<std::int16_t>(state.colourSum - state.drawColour);
}

// One wall column one pixel further along the racer's heading.
void stepAndDraw(GameState& state, Machine& machine, int racer) {
    RacerRecord& record = state.racers[racer];
    alternateColour(state);
    record.screenX = static_cast<std::int16_t>(record.screenX - record.rowStep + record.columnStep);
    record.wallTopY = static_cast<std::int16_t>(record.wallTopY + record.rowStep);
    drawWallColumn(state, machine.screen, racer, state.drawColour);
}

}  // namespace

bool driveRacer(GameState& state, Machine& machine) {
    const int racer = state.currentRacer;
    RacerRecord& record = state.racers[racer];
    Screen& screen = machine.screen;

    if (record.columnStep != 0) {
        // Two columns on the way and the first of the cell's step: three
        // side by side along the row, in the draw colour, the other one of
        // the pair and the draw colour again.
        const int first = state.drawColour;
        screen.drawWallColumns(record.screenX + record.columnStep, record.wallTopY,
                               state.wallHeight, 3, record.columnStep, 0, first,
                               state.colourSum - first, state.slowWallFlag == 1);
        record.screenX = static_cast<std::int16_t>(record.screenX + 3 * record.columnStep);
    } else {
        // A row move draws two columns where a column move draws four; at
        // normal wall speed it reads pixels to take about as long.
        if (state.slowWallFlag == 1) {
            // Read pixel (x of the player racer, j \ 2) for j = 3 to 2 x
            // height: the values go unused, so only their time is taken.
            screen.chargePixelReads(2 * state.wallHeight - 2);
        }
        stepAndDraw(state, machine, racer);
    }

    record.column = static_cast<std::int16_t>(record.column + record.columnStep);
    record.row = static_cast<std::int16_t>(record.row + record.rowStep);
    if (state.grid.occupied(record.row, record.column)) {
        traceCrash(machine, racer, record.column, record.row);
        return true;
    }
    stepAndDraw(state, machine, racer);
    state.grid.mark(record.row, record.column);

    // Keep going while the way ahead is free and the countdown runs.
    if (!state.grid.occupied(record.row + record.rowStep, record.column + record.columnStep)) {
        state.toneIndex = static_cast<std::int16_t>(state.toneIndex - 1);
        if (state.toneIndex != 0) return false;
    }
    chooseHeading(state, machine, racer, state.targetRacer);
    return false;
}

void chooseHeading(GameState& state, Machine& machine, int racer, int target) {
    RacerRecord& record = state.racers[racer];
    const RacerRecord& goal = state.racers[target];
    const Grid& grid = state.grid;

    const float r = machine.random.draw();
    const float span = r * realFromWhole(static_cast<std::int16_t>(state.wallHeight + 30));
    std::int16_t tone = toWholeNumber(roundDown(span + 4.0f));
    state.toneIndex = tone > kLastToneEntry ? std::int16_t{kLastToneEntry} : tone;

    const std::int16_t savedColumnStep = record.columnStep;
    const std::int16_t savedRowStep = record.rowStep;
    if (savedColumnStep != 0) {
        record.columnStep = 0;
        record.rowStep = static_cast<std::int16_t>(signOf(goal.row - record.row));
        if (record.rowStep == 0) record.rowStep = randomSign(machine.random);
        if (grid.occupied(record.row + record.rowStep, record.column)) {
            record.rowStep = static_cast<std::int16_t>(-record.rowStep);
            if (grid.occupied(record.row + record.rowStep, record.column)) {
                record.columnStep = savedColumnStep;
                record.rowStep = savedRowStep;
            }
        }
    } else {
        record.rowStep = 0;
        record.columnStep = static_cast<std::int16_t>(signOf(goal.column - record.column));
        if (record.columnStep == 0) record.columnStep = randomSign(machine.random);
        if (grid.occupied(record.row, record.column + record.columnStep)) {
            record.columnStep = static_cast<std::int16_t>(-record.columnStep);
            if (grid.occupied(record.row, record.column + record.columnStep)) {
                record.columnStep = savedColumnStep;
                record.rowStep = savedRowStep;
            }
        }
    }
}

}  // namespace plix
