// The same work natively and as WebAssembly: the whole demo (start-up to its
// final message) and the long restarting demo, each timed inside the process
// on the steady clock, so that neither node's start-up nor the module's
// compilation counts. One program, built by the bench preset for the machine
// and by the web presets for node and for a browser page
// (bench/web_vs_native.py runs it side by side).
//
//   plix_run_bench [--demo-runs N] [--long-plays N]
//
// Prints "demo_ms X" (a whole demo, the mean of N runs in a row after a
// warm-up of a few seconds) and "long_ms Y" (one run of that many Plays). Every run must end
// with the plain implementation's screen and machine time; a run that does
// not stops the program with one line and exit status 1.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/demo_runs.hpp"

namespace plix::bench {
namespace {

struct BenchOptions {
    std::uint64_t demoRuns = 500;
    std::uint64_t longPlays = kLongCyclingPlays;
};

// Demo runs made before the timed ones, for at least this long: a
// WebAssembly engine first runs code compiled in haste and compiles the hot
// functions again, optimised, as they run, which on the one core the
// benchmark runs on takes node about a second.
constexpr double kWarmUpMillis = 2500;

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "plix_run_bench: %s (use --demo-runs N and --long-plays N)\n",
                 problem.c_str());
    std::exit(2);
}

std::uint64_t count(std::string_view option, const char* text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*text < '1' || *text > '9' || *end != '\0') {
        usage(std::string(option) + " takes a whole number from 1, not '" + text + "'");
    }
    return value;
}

BenchOptions parse(int argc, char** argv) {
    BenchOptions options;
    for (int at = 1; at < argc; ++at) {
        const std::string_view option = argv[at];
        if (at + 1 == argc) usage("no value after '" + std::string(option) + "'");
        if (option == "--demo-runs") {
            options.demoRuns = count(option, argv[++at]);
        } else if (option == "--long-plays") {
            options.longPlays = count(option, argv[++at]);
        } else {
            usage("unknown option '" + std::string(option) + "'");
        }
    }
    return options;
}

// Runs `config`, stopping the program if the run fails or ends other than
// at `expected` (when given).
void checkedRun(const HeadlessConfig& config, const RunEnd* expected, const char* what) {
    bool clean = false;
    const RunEnd end = runDemo(config, clean);
    if (!clean || (expected != nullptr && end != *expected)) {
        std::fprintf(stderr,
                     "plix_run_bench: the %s ended %s with screen hash %llu and machine time "
                     "%llu ns\n",
                     what, clean ? "differently" : "in a fatal stop",
                     static_cast<unsigned long long>(end.screenHash),
                     static_cast<unsigned long long>(end.machineNanos));
        std::exit(1);
    }
}

double millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

int run(const BenchOptions& options) {
    HeadlessConfig demo = demoConfig();
    demo.stopAfterPlays = measureDemo().plays;
    const auto warmUpStart = std::chrono::steady_clock::now();
    while (millisSince(warmUpStart) < kWarmUpMillis) checkedRun(demo, &kDemoRunEnd, "demo");
    const auto demoStart = std::chrono::steady_clock::now();
    for (std::uint64_t at = 0; at < options.demoRuns; ++at) checkedRun(demo, &kDemoRunEnd, "demo");
    const double demoMillis = millisSince(demoStart) / static_cast<double>(options.demoRuns);

    HeadlessConfig cycling = demoConfig();
    cycling.stopAfterPlays = options.longPlays;
    const auto longStart = std::chrono::steady_clock::now();
    checkedRun(cycling, options.longPlays == kLongCyclingPlays ? &kLongCyclingRunEnd : nullptr,
               "long run");
    const double longMillis = millisSince(longStart);

    std::printf("demo_ms %.6f\nlong_ms %.3f\n", demoMillis, longMillis);
    return 0;
}

}  // namespace
}  // namespace plix::bench

int main(int argc, char** argv) {
    return plix::bench::run(plix::bench::parse(argc, argv));
}
