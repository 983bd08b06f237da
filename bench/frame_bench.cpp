// The demo's frame beside the least work a frame must do. The game's frame:
// the demo frame loop's steps (the computer racer, then the player racer
// driven by the computer) and the frame tone's Play, on a round of each
// level set up as the game sets it up, in queue pacing. The bare frame: the
// pixel reads whose values are used (each wall column's scan down to the
// first colour-3 pixel) and the pixel writes (its body and its top pixel),
// replayed on a plain 320 x 200 byte array from the same start; the slow
// walls' delay reads stand only for their time and are left out.
//
// The wall columns the bare frame replays are worked out from the racer
// records before each step, and the two pictures must end alike, so the
// replay is checked to make exactly the game's accesses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/arena/computer.hpp"
#include "game/arena/racer.hpp"
#include "game/arena/round_setup.hpp"
#include "game/game_state.hpp"
#include "game/level.hpp"
#include "game/sound_table.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/key_script.hpp"
#include "machine/machine.hpp"

namespace plix {
namespace {

using BareScreen = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

struct Column {
    int x;
    int top;
    std::uint8_t colour;
};

// A demo round of `level` set up on a fresh machine, as a match starts it.
struct Round {
    explicit Round(const Level& level) : host(config(), KeyScript{}), machine(host) {
        machine.notes.setOneThread();
        host.start(machine);
        machine.screen.selectGraphicsMode(1);
        state->round = 1;
        state->level = level;
        state->wallHeight = level.wallHeight();
        state->arenaWidth = 216;
        state->arenaDepth = 100;
        state->demoFlag = 1;
        buildSoundTable(state->soundTable);
        machine.play(state->soundTable[kMusicSetup]);
        setUpRound(*state, machine);
    }

    static HeadlessConfig config() {
        HeadlessConfig queue;
        queue.pacing = Pacing::Queue;
        return queue;
    }

    HeadlessHost host;
    Machine machine;
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
};

// The columns driveRacer draws for the racer about to step, given whether
// the step crashed: two across for a column move, then one or two along.
void addColumns(const RacerRecord& before, int drawColour, int colourSum, bool crashed,
                std::vector<Column>& columns) {
    int x = before.screenX;
    int top = before.wallTopY;
    int colour = drawColour;
    if (before.columnStep != 0) {
        x += before.columnStep;
        columns.push_back({x, top, static_cast<std::uint8_t>(colour)});
        colour = colourSum - colour;
        x += before.columnStep;
        columns.push_back({x, top, static_cast<std::uint8_t>(colour)});
    }
    for (int step = 0; step < (crashed ? 1 : 2); ++step) {
        colour = colourSum - colour;
        x += before.columnStep - before.rowStep;
        top += before.rowStep;
        columns.push_back({x, top, static_cast<std::uint8_t>(colour)});
    }
}

// One step of racer `racer` as the demo frame loop makes it; the columns it
// draws are added to `columns` when given.
bool step(GameState& state, Machine& machine, int racer, std::vector<Column>* columns) {
    const RacerRecord before = state.racers[racer];
    const int drawColour = state.drawColour;
    const int colourSum = state.colourSum;
    const bool crashed = driveRacer(state, machine);
    if (columns != nullptr) addColumns(before, drawColour, colourSum, crashed, *columns);
    return crashed;
}

// The demo frame loop's frames up to the first crash (or `maxFrames`);
// returns the frames played. `frameStarts` gets each frame's first column.
int playFrames(Round& round, int maxFrames, std::vector<Column>* columns,
               std::vector<std::size_t>* frameStarts) {
    GameState& state = *round.state;
    Machine& machine = round.machine;
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (frameStarts != nullptr) frameStarts->push_back(columns->size());
        for (int j = 1; j <= state.round; ++j) {
            state.currentRacer = static_cast<std::int16_t>(j);
            state.targetRacer = 0;
            state.drawColour = state.racers[j].state;
            if (state.drawColour == 0) continue;
            if (step(state, machine, j, columns)) return frame;
            state.targetRacer = static_cast<std::int16_t>(j);
            state.currentRacer = kPlayerRacer;
            state.colourSum = state.racers[kPlayerRacer].columnStep != 0 ? 3 : 2;
            state.drawColour = 1;
            const bool crashed = step(state, machine, kPlayerRacer, columns);
            if (crashed) return frame;
            state.colourSum = 2;
        }
        machine.play(state.soundTable[state.toneIndex]);
    }
    return maxFrames;
}

// The scan, body and top pixel of each column, on the byte array. A column
// beside the screen finds nothing and draws its body on the nearest edge
// column, as a line with both ends off the screen does; its top pixel is lost.
void bareFrame(std::uint8_t* bytes, const Column* first, const Column* last, int height) {
    for (const Column* column = first; column != last; ++column) {
        const int x = column->x;
        const int top = column->top;
        const int bottom = top + height;
        if (x < 0 || x >= kScreenWidth) {
            const int edge = x < 0 ? 0 : kScreenWidth - 1;
            for (int y = top + 1; y <= bottom; ++y) bytes[y * kScreenWidth + edge] = column->colour;
            continue;
        }
        int cutRow = top + 1;
        while (cutRow <= bottom && bytes[cutRow * kScreenWidth + x] != 3) ++cutRow;
        for (int y = top + 1; y < cutRow; ++y) bytes[y * kScreenWidth + x] = column->colour;
        bytes[top * kScreenWidth + x] = 3;
    }
}

constexpr int kMostFrames = 400;

void BM_DemoFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Level level(static_cast<std::int16_t>(state.range(0)));
    const int height = level.wallHeight();

    // The columns, from a recording round; each timed round replays the same.
    std::vector<Column> columns;
    std::vector<std::size_t> frameStarts;
    int frames = 0;
    {
        Round recording(level);
        frames = playFrames(recording, kMostFrames, &columns, &frameStarts);
    }
    if (frames == 0) {
        state.SkipWithError("the round ended before its first frame tone");
        return;
    }
    frameStarts.push_back(columns.size());

    Clock::duration gameTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        auto round = std::make_unique<Round>(level);
        auto bare = std::make_unique<BareScreen>();
        std::copy(round->machine.screen.pixels().begin(), round->machine.screen.pixels().end(),
                  bare->begin());
        std::uint8_t* const bytes = bare->data();
        benchmark::DoNotOptimize(bytes);

        const Clock::time_point start = Clock::now();
        const int played = playFrames(*round, frames, nullptr, nullptr);
        benchmark::ClobberMemory();
        const Clock::time_point middle = Clock::now();
        for (int frame = 0; frame < frames; ++frame) {
            bareFrame(bytes, columns.data() + frameStarts[frame],
                      columns.data() + frameStarts[frame + 1], height);
        }
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        gameTime += middle - start;
        bareTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());

        // The frames that ended the recording's round are replayed too, up
        // to the crash; both pictures must then be the same.
        bareFrame(bytes, columns.data() + frameStarts[frames], columns.data() + columns.size(),
                  height);
        if (played == frames && frames < kMostFrames) {
            GameState& game = *round->state;
            for (int j = 1; j <= game.round; ++j) {
                if (game.racers[j].state == 0) continue;
                game.currentRacer = static_cast<std::int16_t>(j);
                game.targetRacer = 0;
                game.drawColour = game.racers[j].state;
                if (step(game, round->machine, j, nullptr)) break;
                game.targetRacer = static_cast<std::int16_t>(j);
                game.currentRacer = kPlayerRacer;
                game.colourSum = game.racers[kPlayerRacer].columnStep != 0 ? 3 : 2;
                game.drawColour = 1;
                if (step(game, round->machine, kPlayerRacer, nullptr)) break;
                game.colourSum = 2;
            }
        }
        if (played != frames || !std::equal(round->machine.screen.pixels().begin(),
                                            round->machine.screen.pixels().end(), bare->begin())) {
            state.SkipWithError("the bare frames drew a different picture");
            return;
        }
    }
    const double allFrames = static_cast<double>(frames) * static_cast<double>(state.iterations());
    const double gameNanos = std::chrono::duration<double, std::nano>(gameTime).count();
    const double bareNanos = std::chrono::duration<double, std::nano>(bareTime).count();
    state.counters["frames_per_round"] = frames;
    state.counters["ratio_to_bare"] = gameNanos / bareNanos;
    state.counters["game_ns_per_frame"] = gameNanos / allFrames;
    state.counters["bare_ns_per_frame"] = bareNanos / allFrames;
}
BENCHMARK(BM_DemoFrame)
    ->ArgName("level")
    ->Apply([](benchmark::internal::Benchmark* bench) {
        for (const LevelRow& row : kLevelTable) bench->Arg(row.key);
    })
    ->UseManualTime();

}  // namespace
}  // namespace plix
