#include "game/arena/round_setup.hpp"

#include "game/arena/wall.hpp"
#include "machine/text.hpp"

namespace plix {

namespace {

void placeRacers(GameState& state, Machine& machine) {
    const int wallHeight = state.wallHeight;
    const int width = state.arenaWidth;
    const int depth = state.arenaDepth;

    // The player racer heads away from the viewer from the middle column,
    // nearer the front the lower the walls.
    RacerRecord& player = state.racers[kPlayerRacer];
    player.state = kRunning;
    player.columnStep = 0;
    player.rowStep = -1;
    player.column = static_cast<std::int16_t>(width / 8);
    player.row = static_cast<std::int16_t>(depth / 2 - (wallHeight + 4) / 2);
    player.screenX = static_cast<std::int16_t>(width / 2 + wallHeight + 4);
    player.wallTopY = static_cast<std::int16_t>(state.baseLine + depth - 2 * wallHeight - 4);

    // All four computer racers share one start cell 32 rows behind the player.
    for (int k = 1; k <= 4; ++k) {
        RacerRecord& racer = state.racers[k];
        racer.screenX = static_cast<std::int16_t>(player.screenX + 64);
        racer.columnStep = randomSign(machine.random);
        racer.rowStep = 0;
        racer.wallTopY = static_cast<std::int16_t>(player.wallTopY - 64);
        racer.state = kRunning;
        racer.column = player.column;
        racer.row = static_cast<std::int16_t>(player.row - 32);
    }
    // Racers 1 and 2 leave across the screen, 3 and 4 in depth, each pair in
    // opposite directions.
    state.racers[2].columnStep = static_cast<std::int16_t>(-state.racers[1].columnStep);
    state.racers[3].rowStep = randomSign(machine.random);
    state.racers[4].rowStep = static_cast<std::int16_t>(-state.racers[3].rowStep);
    state.racers[3].columnStep = 0;
    state.racers[4].columnStep = 0;
}

// Minutes x 100 + seconds of the time of day, read twice as the original does.
std::int16_t clockSeed(Machine& machine) {
    const std::string first = machine.timeOfDay();
    const std::string second = machine.timeOfDay();
    const std::string digits = join(substring(first, 4, 2), substring(second, 7, 2));
    return toWholeNumber(numberValue(digits));
}

}  // namespace

void setUpRound(GameState& state, Machine& machine) {
    state.baseLine = static_cast<std::int16_t>(120 - 24 * state.round);
    placeRacers(state, machine);

    const float r = machine.random.draw();
    state.toneIndex = toWholeNumber(roundDown(r * realFromWhole(state.wallHeight) + 1.0f));

    const std::int16_t seed = clockSeed(machine);
    machine.random.reseed(seed);
    machine.trace({.kind = TraceKind::Round,
                   .round = state.round,
                   .level = state.level.digit(),
                   .wall = state.wallHeight,
                   .seed = seed});
    machine.roundCheckpoint({state.round, state.level.digit(), state.wallHeight, seed});

    drawArena(state, machine.screen);

    const RacerRecord& player = state.racers[kPlayerRacer];
    const RacerRecord& computer = state.racers[1];
    state.grid.mark(player.row, player.column);
    state.grid.mark(computer.row, computer.column);

    state.slowWallFlag = state.level.allowsSlowWalls() ? 1 : 0;
    state.colourSum = 2;
    state.targetRacer = 0;
    state.drawColour = 0;
    state.playerWallColour = 2;
    state.phaseFlag = 0;
    state.currentRacer = 1;
    // The computers' start anchor gets a wall column of the background colour.
    drawWallColumn(state, machine.screen, 1, state.drawColour);
}

void drawArena(const GameState& state, Screen& screen) {
    const int h = state.wallHeight;
    const int w = state.arenaWidth;
    const int d = state.arenaDepth;
    const int b = state.baseLine;

    // Back wall.
    screen.fillBox(d, b - h, d + w, b, 2);

    // Left wall solid, right wall striped 3 and 0, a column of each in turn,
    // from the back corners forward. While the arena is wider than deep the
    // left wall (x 0 to D) and the right wall (x W to D + W) share no pixel,
    // so the one wall whole and then the other sets the same pixels.
    static constexpr int kSolid[] = {2};
    static constexpr int kStripes[] = {3, 0};
    if (d < w) {
        screen.drawLines(d, b, d, b - h, d + 1, -1, 1, kSolid);
        screen.drawLines(d + w, b, d + w, b - h, d + 1, -1, 1, kStripes);
    } else {
        for (int i = 0; i <= d; ++i) {
            screen.drawLine(d - i, b + i, d - i, b + i - h, kSolid[0]);
            screen.drawLine(d + w - i, b + i, d + w - i, b + i - h, kStripes[i % 2]);
        }
    }
    // Front wall, the stripes carrying on from the right wall's last one.
    const int lastStripe = kStripes[d % 2];
    const int frontStripes[] = {3 - lastStripe, lastStripe};
    screen.drawLines(0, b + d + 1 - h, 0, b + d, w + 1, 1, 0, frontStripes);

    // Floor: one colour-1 diagonal through the feet of each grid column's
    // cells, the three diagonals between them in colour 0: from x = D on the
    // floor's back edge, lines 0, 1 and 2 of every four in colour 0 and line 3
    // in colour 1, ending with a colour-0 line past the last colour-1 one.
    // The game takes them four at a time, the colour-1 line first; they are
    // diagonals through side-by-side columns of the same rows, on the screen
    // in every round, so no two share a pixel and one pass in order of x sets
    // the same pixels.
    static constexpr int kFloor[] = {0, 0, 0, 1};
    const int inset = (h / 4) * 4 + 1;
    const int limit = w - inset - 2;
    const int floorBottom = b + d - 1 - inset;
    const int colourOneLines = limit >= 5 ? (limit - 5) / 4 + 1 : 0;
    screen.drawLines(d, b + 1, inset + 2, floorBottom, 4 * colourOneLines + 1, 1, 0, kFloor);

    // Top outline: front edge, right edge, back edge, left edge.
    screen.drawLine(0, b + d - h, w, b + d - h, kDefaultColour);
    screen.continueLine(d + w, b - h, kDefaultColour);
    screen.continueLine(d, b - h, kDefaultColour);
    screen.continueLine(0, b + d - h, kDefaultColour);
}

}  // namespace plix
