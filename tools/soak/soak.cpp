// The key-storm soak: plays the game run after run, in process and with no
// waiting, under a storm of random keys, until it has played the frames
// asked for, and checks the game after every Play of a round (see
// soak_host.hpp). Exit status 0 when every check held, 1 at the first that
// did not (with what and where), 2 for a bad command line.
//
//   plix_soak [--frames N] [--seed S|random] [--progress N]
//
// The same seed plays the same runs, so a failure can be replayed; the seed
// is 1 unless one is given, and `--seed random` draws one (printed first).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "game/game_state.hpp"
#include "game/program.hpp"
#include "machine/clock.hpp"
#include "machine/fatal.hpp"
#include "machine/machine.hpp"
#include "soak/key_storm.hpp"
#include "soak/soak_host.hpp"

namespace plix::soak {
namespace {

struct SoakOptions {
    std::uint64_t frames = 1'000'000;
    std::uint64_t seed = 1;
    std::uint64_t progressEvery = 0;  // frames between progress lines; 0 = none
};

std::optional<std::uint64_t> wholeNumber(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::optional<SoakOptions> parseOptions(int argc, char** argv) {
    SoakOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 == argc) return std::nullopt;
        if (name == "--seed" && std::string_view(argv[i + 1]) == "random") {
            options.seed = std::random_device{}() % 1'000'000'000;
            std::printf("soak seed %llu, drawn at random\n",
                        static_cast<unsigned long long>(options.seed));
            ++i;
            continue;
        }
        const std::optional<std::uint64_t> value = wholeNumber(argv[++i]);
        if (!value) return std::nullopt;
        if (name == "--frames" && *value > 0) {
            options.frames = *value;
        } else if (name == "--seed") {
            options.seed = *value;
        } else if (name == "--progress") {
            options.progressEvery = *value;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

struct RunCounts {
    std::uint64_t ended = 0;
    std::uint64_t broken = 0;
    std::uint64_t stopped = 0;
};

// One run, from program start to its end; throws SoakFailure.
void playRun(KeyStorm& storm, SoakTotals& totals, RunCounts& counts) {
    const std::int64_t startTime = storm.below(kHundredthsPerDay);
    SoakHost host(storm, totals, startTime);
    // On the heap, so that a write beyond the machine or the state is a
    // heap overflow the address sanitizer sees.
    auto machine = std::make_unique<Machine>(host, &host);
    auto state = std::make_unique<GameState>();
    host.attach(*machine, *state);
    const RunResult result = runProgram(*machine, *state);
    switch (result.outcome) {
        case RunOutcome::Ended:
            ++counts.ended;
            break;
        case RunOutcome::Fatal:
            if (result.fatal.message != kBreakMessage || !host.breakPressed()) {
                throw SoakFailure{"the program stopped with \"" + result.fatal.message + "\" in " +
                                  result.fatal.location};
            }
            ++counts.broken;
            break;
        case RunOutcome::Stopped:
            ++counts.stopped;
            break;
    }
    // Whichever way a program ends, nothing plays on after it.
    if (result.outcome != RunOutcome::Stopped && !machine->notes.idle()) {
        throw SoakFailure{"the sound plays on after the program ended"};
    }
}

void printSummary(const SoakOptions& options, const SoakTotals& totals, const RunCounts& counts,
                  std::uint64_t runs, double seconds) {
    std::printf("soak passed: %llu frames in %llu runs, seed %llu, %.1f s (%.0f frames/s)\n",
                static_cast<unsigned long long>(totals.frames),
                static_cast<unsigned long long>(runs),
                static_cast<unsigned long long>(options.seed), seconds,
                static_cast<double>(totals.frames) / seconds);
    std::printf("  runs ended by Esc %llu, by the break key %llu, stopped %llu; start-ups %llu\n",
                static_cast<unsigned long long>(counts.ended),
                static_cast<unsigned long long>(counts.broken),
                static_cast<unsigned long long>(counts.stopped),
                static_cast<unsigned long long>(totals.startUps));
    for (int mode = 0; mode < 2; ++mode) {
        std::printf("  %s rounds: level 1 %llu, level 2 %llu, level 3 %llu\n",
                    mode == 0 ? "normal" : "demo  ",
                    static_cast<unsigned long long>(totals.rounds[mode][0]),
                    static_cast<unsigned long long>(totals.rounds[mode][1]),
                    static_cast<unsigned long long>(totals.rounds[mode][2]));
    }
    std::printf("  match ends: three losses %llu, beaten the computer %llu\n",
                static_cast<unsigned long long>(totals.threeLossEnds),
                static_cast<unsigned long long>(totals.congratulations));
    std::printf("  keys typed %llu, break key %llu, key cues %llu, crash cues %llu\n",
                static_cast<unsigned long long>(totals.keysPressed),
                static_cast<unsigned long long>(totals.breaks),
                static_cast<unsigned long long>(totals.keyCues),
                static_cast<unsigned long long>(totals.crashCues));
    std::printf("  heap at frame tones: at most %zu bytes while warming up, at most %zu in all\n",
                totals.memory.baseline(), totals.memory.highest());
}

int soak(const SoakOptions& options) {
    KeyStorm storm(options.seed);
    SoakTotals totals(options.frames, std::min<std::uint64_t>(options.frames / 20, 100'000));
    RunCounts counts;
    std::uint64_t runs = 0;
    std::uint64_t nextProgress = options.progressEvery;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    try {
        while (totals.frames < options.frames) {
            ++runs;
            playRun(storm, totals, counts);
            if (options.progressEvery != 0 && totals.frames >= nextProgress) {
                std::printf("  %llu frames, %llu runs, %.0f s\n",
                            static_cast<unsigned long long>(totals.frames),
                            static_cast<unsigned long long>(runs), elapsed());
                std::fflush(stdout);
                while (nextProgress <= totals.frames) nextProgress += options.progressEvery;
            }
        }
    } catch (const SoakFailure& failure) {
        std::fprintf(stderr, "soak failed in run %llu (seed %llu): %s\n",
                     static_cast<unsigned long long>(runs),
                     static_cast<unsigned long long>(options.seed), failure.what.c_str());
        return 1;
    }
    printSummary(options, totals, counts, runs, elapsed());
    return 0;
}

}  // namespace
}  // namespace plix::soak

int main(int argc, char** argv) {
    const std::optional<plix::soak::SoakOptions> options = plix::soak::parseOptions(argc, argv);
    if (!options) {
        std::fputs("usage: plix_soak [--frames N] [--seed S|random] [--progress N]\n", stderr);
        return 2;
    }
    try {
        return plix::soak::soak(*options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soak failed: %s\n", error.what());
        return 1;
    }
}
