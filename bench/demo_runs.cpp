#include "bench/demo_runs.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "game/program.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/key_script.hpp"
#include "machine/fatal.hpp"
#include "machine/machine.hpp"

namespace plix::bench {
namespace {

// True for a music string of "N" and digits: the frame tone, once a round
// runs (the countdown's tones look the same).
bool isToneString(std::string_view music) {
    return music.size() > 1 && music[0] == 'N' &&
           std::all_of(music.begin() + 1, music.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Counts a run's Plays and frame tones; a counter for one demo stops the
// run at the next start-up.
class DemoCounter final : public TraceSink {
  public:
    explicit DemoCounter(bool firstDemoOnly) : firstDemoOnly_(firstDemoOnly) {}

    void trace(const TraceEvent& event) override {
        if (event.kind == TraceKind::Start) {
            ++startUps;
            if (firstDemoOnly_ && startUps == 2) throw RunStop{};
            inRounds_ = false;
        } else if (event.kind == TraceKind::Round) {
            if (!inRounds_ && startUps == 1) length.playsBeforeFirstRound = length.plays;
            inRounds_ = true;
        } else if (event.kind == TraceKind::Play) {
            ++length.plays;
            if (inRounds_ && isToneString(event.music)) ++length.frames;
        }
    }

    DemoLength length;
    int startUps = 0;

  private:
    bool firstDemoOnly_;
    bool inRounds_ = false;
};

// A hash of the pixel memory, eight pixels a step so that checking it adds
// little to the run it checks.
std::uint64_t hashPixels(const Screen& screen) {
    const auto pixels = screen.pixels();
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t at = 0; at < pixels.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, pixels.data() + at, sizeof word);
        hash = (hash ^ word) * 0x100000001b3u;
        hash ^= hash >> 29;
    }
    return hash;
}

// Runs `config` with `counter` watching its trace.
void countRun(const HeadlessConfig& config, DemoCounter& counter) {
    HeadlessHost host(config, KeyScript{});
    Machine machine(host, &counter);
    host.start(machine);
    runProgram(machine);
}

}  // namespace

HeadlessConfig demoConfig() {
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    return config;
}

DemoLength measureDemo() {
    DemoCounter counter(true);
    countRun(demoConfig(), counter);
    return counter.length;
}

CyclingLength measureCycling(std::uint64_t plays) {
    HeadlessConfig config = demoConfig();
    config.stopAfterPlays = plays;
    DemoCounter counter(false);
    countRun(config, counter);
    return CyclingLength{counter.length.frames, counter.startUps};
}

RunEnd runDemo(const HeadlessConfig& config, bool& clean) {
    HeadlessHost host(config, KeyScript{});
    Machine machine(host);
    machine.notes.setOneThread();
    host.start(machine);
    const RunResult result = runProgram(machine);
    clean = result.outcome != RunOutcome::Fatal;
    const RunEnd end{hashPixels(machine.screen), machine.machineNanos()};
    host.finishSound();
    return end;
}

}  // namespace plix::bench
