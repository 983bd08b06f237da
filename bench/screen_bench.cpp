// The screen's hot operations, each timed beside a bare loop that makes the
// same memory accesses on a plain 320 x 200 byte array: Read pixel down wall
// columns, the vertical Draw line of a wall body, draw wall column with its
// occlusion scan on a drawn arena, and the exclusive-or Put block of the
// title image along its bounce. The two are timed turn about in every
// iteration, so both see the same machine; the counter ratio_to_bare is the
// screen's time over the bare loop's.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/arena/round_setup.hpp"
#include "game/arena/wall.hpp"
#include "game/game_state.hpp"
#include "game/level.hpp"
#include "machine/screen.hpp"

namespace plix {
namespace {

using BareScreen = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// Wall columns per timed batch: enough that the clock's own cost vanishes.
constexpr int kColumnsPerBatch = 2048;

struct WallColumn {
    int x;
    int top;
};

// A fixed, well-spread sequence of numbers, the same in every run.
class Sequence {
  public:
    explicit Sequence(std::uint32_t seed) : state_(seed) {}
    int below(int limit) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(limit));
    }

  private:
    std::uint32_t state_;
};

// Columns of height `height` anywhere on the screen.
std::vector<WallColumn> screenColumns(int height) {
    Sequence sequence(12345);
    std::vector<WallColumn> columns(kColumnsPerBatch);
    for (WallColumn& column : columns) {
        column.x = sequence.below(kScreenWidth);
        column.top = sequence.below(kScreenHeight - height);
    }
    return columns;
}

// Columns standing on cells of the round-1 arena, at their screen anchors.
std::vector<WallColumn> arenaColumns(const GameState& state) {
    Sequence sequence(54321);
    std::vector<WallColumn> columns(kColumnsPerBatch);
    for (WallColumn& column : columns) {
        const int cellColumn = 1 + sequence.below(53);
        const int cellRow = 1 + sequence.below(49);
        column.x = state.arenaDepth + 4 * cellColumn - 2 * cellRow;
        column.top = state.baseLine - state.wallHeight + 2 * cellRow;
    }
    return columns;
}

// Times `onScreen` and `bare` turn about and reports the screen's time per
// iteration, both per-pixel times and their ratio.
template <typename ScreenWork, typename BareWork>
void compare(benchmark::State& state, double pixelsPerBatch, ScreenWork onScreen, BareWork bare) {
    using Clock = std::chrono::steady_clock;
    Clock::duration screenTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        onScreen();
        benchmark::ClobberMemory();
        const Clock::time_point middle = Clock::now();
        bare();
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        screenTime += middle - start;
        bareTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    const double pixels = pixelsPerBatch * static_cast<double>(state.iterations());
    const double screenNanos = std::chrono::duration<double, std::nano>(screenTime).count();
    const double bareNanos = std::chrono::duration<double, std::nano>(bareTime).count();
    state.counters["ratio_to_bare"] = screenNanos / bareNanos;
    state.counters["screen_ns_per_pixel"] = screenNanos / pixels;
    state.counters["bare_ns_per_pixel"] = bareNanos / pixels;
}

// A cleared graphics screen and a cleared bare byte array beside it.
struct BlankScreens {
    std::unique_ptr<Screen> screen;
    std::unique_ptr<BareScreen> bare;
};

BlankScreens blankScreens() {
    BlankScreens blank{std::make_unique<Screen>(), std::make_unique<BareScreen>()};
    blank.screen->selectGraphicsMode(1);
    blank.bare->fill(0);
    return blank;
}

void BM_ReadPixel(benchmark::State& state) {
    const int height = static_cast<int>(state.range(0));
    const std::vector<WallColumn> columns = screenColumns(height);
    const BlankScreens blank = blankScreens();
    Screen* const screen = blank.screen.get();
    std::uint8_t* const bytes = blank.bare->data();
    benchmark::DoNotOptimize(bytes);
    compare(
        state, static_cast<double>(kColumnsPerBatch) * height,
        [&] {
            int sum = 0;
            for (const WallColumn& column : columns) {
                for (int y = column.top + 1; y <= column.top + height; ++y) {
                    sum += screen->readPixel(column.x, y);
                }
            }
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            int sum = 0;
            for (const WallColumn& column : columns) {
                for (int y = column.top + 1; y <= column.top + height; ++y) {
                    sum += bytes[y * kScreenWidth + column.x];
                }
            }
            benchmark::DoNotOptimize(sum);
        });
}
BENCHMARK(BM_ReadPixel)->ArgName("H")->Arg(22)->Arg(14)->Arg(6)->UseManualTime();

void BM_VerticalDrawLine(benchmark::State& state) {
    const int height = static_cast<int>(state.range(0));
    const std::vector<WallColumn> columns = screenColumns(height);
    const BlankScreens blank = blankScreens();
    Screen* const screen = blank.screen.get();
    std::uint8_t* const bytes = blank.bare->data();
    benchmark::DoNotOptimize(bytes);
    compare(
        state, static_cast<double>(kColumnsPerBatch) * height,
        [&] {
            int colour = 0;
            for (const WallColumn& column : columns) {
                screen->drawLine(column.x, column.top + 1, column.x, column.top + height, colour);
                colour = (colour + 1) & 3;
            }
        },
        [&] {
            std::uint8_t colour = 0;
            for (const WallColumn& column : columns) {
                for (int y = column.top + 1; y <= column.top + height; ++y) {
                    bytes[y * kScreenWidth + column.x] = colour;
                }
                colour = (colour + 1) & 3;
            }
        });
}
BENCHMARK(BM_VerticalDrawLine)->ArgName("H")->Arg(22)->Arg(14)->Arg(6)->UseManualTime();

// The occlusion scan, the cut-column delay, the body line and the top pixel,
// written out on the byte array.
void bareWallColumn(std::uint8_t* bytes, int x, int top, int height, bool slowWalls,
                    std::uint8_t colour, int& reads) {
    const int bottom = top + height;
    const int first = top + 1;
    int cutRow = first;
    while (cutRow <= bottom && bytes[cutRow * kScreenWidth + x] != 3) ++cutRow;
    reads += cutRow - first + (cutRow <= bottom ? 1 : 0);
    if (cutRow <= bottom && slowWalls) {
        for (int y = cutRow - 1; y <= bottom; ++y) reads += bytes[y * kScreenWidth + x] & 1;
    }
    for (int y = first; y < cutRow; ++y) bytes[y * kScreenWidth + x] = colour;
    bytes[top * kScreenWidth + x] = 3;
}

// At each level's wall height and its start-of-round wall speed.
void BM_DrawWallColumn(benchmark::State& state) {
    const Level level(static_cast<std::int16_t>(state.range(0)));
    const int height = level.wallHeight();
    const bool slowWalls = level.allowsSlowWalls();
    auto game = std::make_unique<GameState>();
    game->round = 1;
    game->level = level;
    game->wallHeight = static_cast<std::int16_t>(height);
    game->arenaWidth = 216;
    game->arenaDepth = 100;
    game->baseLine = 96;
    game->slowWallFlag = slowWalls ? 1 : 0;
    auto screen = std::make_unique<Screen>();
    screen->selectGraphicsMode(1);
    drawArena(*game, *screen);
    auto bare = std::make_unique<BareScreen>();
    std::copy(screen->pixels().begin(), screen->pixels().end(), bare->begin());
    std::uint8_t* const bytes = bare->data();
    benchmark::DoNotOptimize(bytes);
    const std::vector<WallColumn> columns = arenaColumns(*game);

    // The first pass raises the walls that later passes are hidden behind;
    // both pictures take it untimed, so they start alike.
    const auto onScreen = [&] {
        int colour = 0;
        for (const WallColumn& column : columns) {
            game->racers[0].screenX = static_cast<std::int16_t>(column.x);
            game->racers[0].wallTopY = static_cast<std::int16_t>(column.top);
            drawWallColumn(*game, *screen, 0, colour);
            colour = 2 - colour;
        }
    };
    int reads = 0;
    const auto onBare = [&] {
        std::uint8_t colour = 0;
        for (const WallColumn& column : columns) {
            bareWallColumn(bytes, column.x, column.top, height, slowWalls, colour, reads);
            colour = static_cast<std::uint8_t>(2 - colour);
        }
        benchmark::DoNotOptimize(reads);
    };
    onScreen();
    onBare();
    compare(state, static_cast<double>(kColumnsPerBatch) * (height + 1), onScreen, onBare);
    if (!std::equal(screen->pixels().begin(), screen->pixels().end(), bare->begin())) {
        state.SkipWithError("the bare loop drew a different picture");
    }
}
BENCHMARK(BM_DrawWallColumn)
    ->ArgName("level")
    ->Apply([](benchmark::internal::Benchmark* bench) {
        for (const LevelRow& level : kLevelTable) bench->Arg(level.key);
    })
    ->UseManualTime();

// The title's bounce in the attract countdown: x runs 0..255, y 0..36.
std::vector<WallColumn> titlePositions() {
    std::vector<WallColumn> positions(kColumnsPerBatch / 8);
    int x = 120, y = 0, stepX = 1, stepY = 1;
    for (WallColumn& position : positions) {
        y += stepY;
        if (y > 36 || y < 0) stepY = -stepY, y += 2 * stepY;
        x += stepX;
        if (x > 255 || x < 0) stepX = -stepX, x += 2 * stepX;
        position = {x, y};
    }
    return positions;
}

// The title as the countdown puts it: its image copied from the screen, and
// a bare byte array holding the same picture.
struct TitleScreens {
    static constexpr int kWidth = 64, kHeight = 8, kRowBytes = 16;
    std::unique_ptr<Screen> screen;
    std::array<std::uint8_t, 144> image{};
    std::unique_ptr<BareScreen> bare;
};

TitleScreens titleScreens() {
    TitleScreens title{std::make_unique<Screen>(), {}, std::make_unique<BareScreen>()};
    title.screen->selectGraphicsMode(1);
    title.screen->placeCursor(1, 16);
    title.screen->writeText("PLIX-3D ", TextEnding::LineEnd);
    title.screen->copyBlock(120, 0, 183, 7, title.image);
    std::copy(title.screen->pixels().begin(), title.screen->pixels().end(), title.bare->begin());
    return title;
}

// The title image exclusive-or'ed into the bare byte array at `at`.
void bareXorPut(std::uint8_t* bytes, const TitleScreens& title, const WallColumn& at) {
    for (int row = 0; row < TitleScreens::kHeight; ++row) {
        const std::uint8_t* source = title.image.data() + 4 + row * TitleScreens::kRowBytes;
        std::uint8_t* target = bytes + (at.top + row) * kScreenWidth + at.x;
        for (int column = 0; column < TitleScreens::kWidth; ++column) {
            const int shift = 6 - 2 * (column % 4);
            target[column] ^= static_cast<std::uint8_t>(source[column / 4] >> shift & 3);
        }
    }
}

void checkSamePicture(benchmark::State& state, const TitleScreens& title) {
    if (!std::equal(title.screen->pixels().begin(), title.screen->pixels().end(),
                    title.bare->begin())) {
        state.SkipWithError("the bare loop put a different picture");
    }
}

void BM_XorPutTitleBlock(benchmark::State& state) {
    const TitleScreens title = titleScreens();
    Screen* const screen = title.screen.get();
    std::uint8_t* const bytes = title.bare->data();
    benchmark::DoNotOptimize(bytes);
    const std::vector<WallColumn> positions = titlePositions();
    compare(
        state, static_cast<double>(positions.size()) * TitleScreens::kWidth * TitleScreens::kHeight,
        [&] {
            for (const WallColumn& at : positions) screen->putBlock(at.x, at.top, title.image);
        },
        [&] {
            for (const WallColumn& at : positions) bareXorPut(bytes, title, at);
        });
    checkSamePicture(state, title);
}
BENCHMARK(BM_XorPutTitleBlock)->UseManualTime();

// The countdown's title step: the title erased at its place and drawn at
// the next, as one move of the screen, beside the bare loop that makes both
// exclusive-or puts.
void BM_XorMoveTitleBlock(benchmark::State& state) {
    const TitleScreens title = titleScreens();
    Screen* const screen = title.screen.get();
    std::uint8_t* const bytes = title.bare->data();
    benchmark::DoNotOptimize(bytes);
    const std::vector<WallColumn> positions = titlePositions();
    WallColumn screenPlace{120, 0};
    WallColumn barePlace{120, 0};
    // The title starts drawn; the first move's first put erases it.
    screen->putBlock(120, 0, title.image);
    bareXorPut(bytes, title, barePlace);
    compare(
        state,
        static_cast<double>(positions.size()) * 2 * TitleScreens::kWidth * TitleScreens::kHeight,
        [&] {
            for (const WallColumn& at : positions) {
                screen->moveXorBlock(screenPlace.x, screenPlace.top, at.x, at.top, title.image);
                screenPlace = at;
            }
        },
        [&] {
            for (const WallColumn& at : positions) {
                bareXorPut(bytes, title, barePlace);
                bareXorPut(bytes, title, at);
                barePlace = at;
            }
        });
    checkSamePicture(state, title);
}
// A fixed count: the moves take a small part of the bare loop's time, and
// timing them up to the usual minimum would run the bare loop for minutes.
BENCHMARK(BM_XorMoveTitleBlock)->UseManualTime()->Iterations(2000);

}  // namespace
}  // namespace plix
