// The demo's whole runs in queue pacing, as `plix3d --headless --pacing queue`
// runs them with no outputs: the first demo from program start to its final
// message, and the restarting demo for a fixed number of Plays. Shared by
// the Google Benchmark runs and by plix_run_bench, which times the same work
// natively and as WebAssembly.
//
// A demo restarts for ever, so the run is cut where the first demo ends: a
// measuring run counts the Play calls before the second start-up and, among
// them, the frame tones (a Play of "N<number>" once a round has begun); the
// timed runs then stop right after that many Plays.
#pragma once

#include <cstdint>

#include "hosts/headless/headless.hpp"

namespace plix::bench {

struct DemoLength {
    std::uint64_t plays = 0;
    std::uint64_t frames = 0;
    // Plays up to the first round: start-up, title, countdown, match setup.
    std::uint64_t playsBeforeFirstRound = 0;
};

// What the restarting demo played in a fixed number of Plays.
struct CyclingLength {
    std::uint64_t frames = 0;
    int startUps = 0;
};

// What a run leaves behind that a faster path must not change: the final
// screen (as a hash) and the machine time the pacing model charged for it.
struct RunEnd {
    std::uint64_t screenHash = 0;
    std::uint64_t machineNanos = 0;
    friend bool operator==(const RunEnd&, const RunEnd&) = default;
};

// Each timed run must end as the plain implementation's run ends; these
// were taken from it.
inline constexpr RunEnd kDemoRunEnd{1788700990406318076u, 32556768000u};
inline constexpr RunEnd kCountdownRunEnd{3713487554753931757u, 12756372000u};
// Long demo cycling: the demo restarting over and over, as
// `plix3d --headless --pacing queue --stop-after-plays 400000` runs it.
inline constexpr std::uint64_t kLongCyclingPlays = 400'000;
inline constexpr RunEnd kLongCyclingRunEnd{9385803969279025860u, 20262414192000u};

// Queue pacing, no outputs, no keys.
HeadlessConfig demoConfig();
// The first demo's length, counted by a run of it.
DemoLength measureDemo();
// The restarting demo's frames and start-ups in `plays` Plays.
CyclingLength measureCycling(std::uint64_t plays);

// The headless run as runHeadless makes it with no outputs, keeping the
// machine so that its end can be checked; `clean` is false after a fatal
// stop.
RunEnd runDemo(const HeadlessConfig& config, bool& clean);

}  // namespace plix::bench
