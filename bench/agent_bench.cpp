// The step interface's speed: decisions a second of a program playing
// Beginners through it with the grid view and a policy that turns at random
// (fixed seed), episodes restarting; one game, a batch stepped by one call,
// batches on 1, 2, 4, 8 and all cores (one pinned thread a core); the cost
// of a snapshot and of a restore; and the resident memory each added game
// takes.
//
//   cmake --preset bench && cmake --build --preset bench --target plix_agent_bench
//   build/bench/bench/plix_agent_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true   (one command line)
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "agent/agent.hpp"

namespace plix::agent {
namespace {

constexpr std::uint64_t kNoon = 12 * 60 * 60 * 100;

// Looks at the grid cell ahead of the player's racer and turns at random,
// one decision in eight: a policy that costs next to nothing, so that the
// figure is the interface's and the game's.
class GridPolicy {
  public:
    explicit GridPolicy(std::uint64_t seed) : state_(seed | 1) {}
    Action next(const Game& game) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        const RacerView player = game.racer(0);
        const int row = player.row + player.rowStep;
        const int column = player.column + player.columnStep;
        blocked_ += game.grid()[static_cast<std::size_t>(row * kGridColumns + column)];
        const std::uint64_t draw = state_ >> 40;
        if (draw % 8 != 0) return Action::none();
        return draw & 8 ? Action::turnLeft() : Action::turnRight();
    }
    std::uint64_t blocked() const { return blocked_; }

  private:
    std::uint64_t state_;
    std::uint64_t blocked_ = 0;
};

// The processors this process may run on (taskset chooses them), in order.
std::vector<int> allowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &set)) cores.push_back(core);
    }
    return cores;
}

// Pins the calling thread to the `index`-th allowed processor.
void pinToCore(std::size_t index) {
    static const std::vector<int> cores = allowedCores();
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cores[index % cores.size()], &set);
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

// One game, reset whenever its episode ends.
void BM_AgentOneGame(benchmark::State& state) {
    Game game;
    GridPolicy policy(1);
    std::uint64_t episodes = 1;
    game.reset(1, kNoon);
    for (auto _ : state) {
        game.step(policy.next(game));
        if (game.done()) game.reset(1, kNoon + 977 * episodes++);
    }
    benchmark::DoNotOptimize(policy.blocked());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["episodes"] = static_cast<double>(episodes);
}
BENCHMARK(BM_AgentOneGame);

// A batch of `games` stepped by one call each iteration (an iteration is
// that many decisions).
void stepBatches(benchmark::State& state, std::size_t games) {
    Batch batch(games, 1, 1 + static_cast<std::uint64_t>(state.thread_index()));
    std::vector<GridPolicy> policies;
    for (std::size_t i = 0; i < games; ++i) policies.emplace_back(i + 1);
    std::vector<Action> actions(games);
    for (auto _ : state) {
        for (std::size_t i = 0; i < games; ++i) actions[i] = policies[i].next(batch.game(i));
        batch.step(actions);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * games));
}

void BM_AgentBatch(benchmark::State& state) {
    stepBatches(state, static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_AgentBatch)->Arg(8)->Arg(64);

// A batch of N games and one game beside it, stepped turn about in short
// stretches within one run, so that the machine's drift falls on both
// alike: decisions a second of each, and the batch's per one game's.
void BM_AgentBatchBesideOneGame(benchmark::State& state) {
    const auto games = static_cast<std::size_t>(state.range(0));
    Batch batch(games, 1, 7);
    std::vector<GridPolicy> policies;
    for (std::size_t i = 0; i < games; ++i) policies.emplace_back(i + 1);
    std::vector<Action> actions(games);
    Game game;
    GridPolicy policy(1);
    std::uint64_t episodes = 1;
    game.reset(1, kNoon);
    // About 20 us of each in turn.
    const std::size_t batchSteps = std::max<std::size_t>(1, 64 / games);
    const std::size_t gameSteps = batchSteps * games;
    double batchSeconds = 0, gameSeconds = 0;
    std::uint64_t batchDecisions = 0, gameDecisions = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (std::size_t n = 0; n < gameSteps; ++n) {
            game.step(policy.next(game));
            if (game.done()) game.reset(1, kNoon + 977 * episodes++);
        }
        const auto middle = Clock::now();
        for (std::size_t n = 0; n < batchSteps; ++n) {
            for (std::size_t i = 0; i < games; ++i) actions[i] = policies[i].next(batch.game(i));
            batch.step(actions);
        }
        const auto end = Clock::now();
        gameSeconds += std::chrono::duration<double>(middle - start).count();
        batchSeconds += std::chrono::duration<double>(end - middle).count();
        gameDecisions += gameSteps;
        batchDecisions += batchSteps * games;
    }
    const double oneRate = static_cast<double>(gameDecisions) / gameSeconds;
    const double batchRate = static_cast<double>(batchDecisions) / batchSeconds;
    state.counters["one_game_per_s"] = oneRate;
    state.counters["batch_per_s"] = batchRate;
    state.counters["batch_to_one"] = batchRate / oneRate;
}
BENCHMARK(BM_AgentBatchBesideOneGame)->Arg(4)->Arg(8)->Arg(16)->Arg(64)->Arg(256);

// A batch of 8 games on each of state.threads() threads, thread t pinned to
// the t-th processor the process may use: items_per_second is the rate of
// all of them together.
void BM_AgentBatchOnCores(benchmark::State& state) {
    pinToCore(static_cast<std::size_t>(state.thread_index()));
    stepBatches(state, 8);
}
BENCHMARK(BM_AgentBatchOnCores)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->Threads(static_cast<int>(allowedCores().size()))
    ->UseRealTime();

// A snapshot saved, and one restored, at a decision in the middle of a round.
Game& gameInARound() {
    static Game game;
    static bool ready = false;
    if (!ready) {
        game.reset(1, kNoon);
        for (int i = 0; i < 30; ++i) game.step(Action::none());
        ready = true;
    }
    return game;
}

void BM_AgentSnapshotSave(benchmark::State& state) {
    Game& game = gameInARound();
    Snapshot snapshot;
    for (auto _ : state) {
        game.save(snapshot);
        benchmark::ClobberMemory();
    }
    state.counters["snapshot_bytes"] = static_cast<double>(snapshot.bytes());
}
BENCHMARK(BM_AgentSnapshotSave);

void BM_AgentSnapshotRestore(benchmark::State& state) {
    Game& game = gameInARound();
    Snapshot snapshot;
    game.save(snapshot);
    for (auto _ : state) {
        game.restore(snapshot);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AgentSnapshotRestore);

// A restore and one step on from it: what a search from one position pays.
void BM_AgentRestoreAndStep(benchmark::State& state) {
    Game& game = gameInARound();
    Snapshot snapshot;
    game.save(snapshot);
    for (auto _ : state) {
        game.restore(snapshot);
        game.step(Action::turnLeft());
    }
}
BENCHMARK(BM_AgentRestoreAndStep);

std::int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The resident memory 256 more games take once each has played an episode
// and more, stack and all: bytes a game. The games are kept to the end of
// the program, so that each measurement's games take fresh memory, none
// that earlier games gave back.
void BM_AgentMemoryPerGame(benchmark::State& state) {
    constexpr int kGames = 256;
    static std::vector<std::unique_ptr<Game>> games;
    double perGame = 0;
    for (auto _ : state) {
        const std::int64_t before = residentBytes();
        for (int i = 0; i < kGames; ++i) {
            games.push_back(std::make_unique<Game>());
            Game& game = *games.back();
            GridPolicy policy(static_cast<std::uint64_t>(i) + 1);
            game.reset(1, kNoon + static_cast<std::uint64_t>(i));
            for (int steps = 0; steps < 3000; ++steps) {
                game.step(policy.next(game));
                if (game.done()) game.reset(1, kNoon + static_cast<std::uint64_t>(steps));
            }
        }
        perGame = static_cast<double>(residentBytes() - before) / kGames;
    }
    state.counters["bytes_per_game"] = perGame;
}
BENCHMARK(BM_AgentMemoryPerGame)->Iterations(1);

}  // namespace
}  // namespace plix::agent
