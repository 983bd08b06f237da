// Plays the game headless with a simple steering policy and writes the keys
// it pressed as a key script, for recording whole-run test cases that win,
// lose, level up or restart on purpose.
//
//   autopilot --level KEY [--start-time HH:MM:SS.hh] [--policy survive|straight]
//             [--rounds N] [--wall-keys] [--seed S] > keys.txt
//
// The script it prints gives, replayed with `plix3d --headless --pacing queue
// --keys keys.txt` and the same start time, the very run the autopilot saw:
// every key enters right after the same Play call. It stops pressing keys after
// N round ends, so the replay stops at the next wait for a key ("idle").
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/options.hpp"
#include "game/game_state.hpp"
#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_host.hpp"
#include "machine/keyboard.hpp"
#include "machine/trace.hpp"

namespace plix {
namespace {

struct AutopilotOptions {
    std::string levelKey = "2";
    std::string startTime;
    bool survive = true;
    bool wallKeys = false;
    int rounds = 4;
    unsigned seed = 1;
};

class Autopilot final : public Host, public TraceSink {
  public:
    Autopilot(const HeadlessConfig& config, const AutopilotOptions& pilot, GameState& state)
        : clock_(config, KeyScript{}), pilot_(pilot), state_(state), random_(pilot.seed) {}

    std::uint64_t now() override { return clock_.now(); }
    std::int64_t timeOfDayHundredths() override { return clock_.timeOfDayHundredths(); }
    // The keyboard whose buffer the steering looks at, before the run starts.
    void attach(const Keyboard& keyboard) { keyboard_ = &keyboard; }

    void waitForNotePlayer(MachinePort machine) override { clock_.waitForNotePlayer(machine); }
    void catchUp(MachinePort machine) override { clock_.catchUp(machine); }

    void keyWaitFoundNothing(MachinePort machine) override {
        inRound_ = false;
        if (roundEnds_ >= pilot_.rounds) throw RunStop{true};
        press(machine.keys, machine.plays, "Space");
    }

    void playReturned(MachinePort machine) override {
        if (!chosen_) {
            chosen_ = true;
            press(machine.keys, machine.plays, pilot_.levelKey);
            return;
        }
        if (!inRound_ || !pilot_.survive || state_.phaseFlag != 0) return;
        if (keyboard_->waiting() != 0) return;
        steer(machine.keys, machine.plays);
    }

    void trace(const TraceEvent& event) override {
        switch (event.kind) {
            case TraceKind::Start:
                chosen_ = false;  // every start-up asks for a level again
                break;
            case TraceKind::Round:
                inRound_ = true;
                ++roundsStarted_;
                maxLevel_ = std::max(maxLevel_, event.level);
                break;
            case TraceKind::Crash:
                if (event.racer == kPlayerRacer || state_.crashCount + 1 == state_.round) {
                    inRound_ = false;
                    ++roundEnds_;
                }
                break;
            default:
                break;
        }
    }

    const std::vector<std::string>& script() const { return script_; }
    int maxLevel() const { return maxLevel_; }

  private:
    void press(KeyInput& keys, std::uint64_t plays, const std::string& name) {
        std::string line = "@";
        line += std::to_string(plays);
        line += ' ';
        line += name;
        script_.push_back(std::move(line));
        keys.pressKey(*keyByName(name));
    }

    // Free cells straight ahead of (row, column) in the heading, up to `limit`.
    int freeRun(int row, int column, int columnStep, int rowStep, int limit) const {
        int run = 0;
        while (run < limit) {
            row += rowStep;
            column += columnStep;
            if (state_.grid.occupied(row, column)) break;
            ++run;
        }
        return run;
    }

    void steer(KeyInput& keys, std::uint64_t plays) {
        const RacerRecord& player = state_.racers[kPlayerRacer];
        const int cs = player.columnStep;
        const int rs = player.rowStep;
        const int limit = 12;
        const int ahead = freeRun(player.row, player.column, cs, rs, limit);
        const int left = freeRun(player.row, player.column, rs, -cs, limit);
        const int right = freeRun(player.row, player.column, -rs, cs, limit);
        // Turn only when the way ahead closes in, toward the more open side;
        // now and then turn for no reason, so that the trail winds.
        std::uniform_int_distribution<int> dice(0, 99);
        const bool whim = dice(random_) < 4 && (left > 6 || right > 6);
        if (ahead > 3 && !whim) {
            if (pilot_.wallKeys && dice(random_) < 2) {
                press(keys, plays, state_.slowWallFlag == 1 ? "F10" : "F9");
            }
            return;
        }
        if (left == 0 && right == 0) return;
        if (left > right || (left == right && dice(random_) < 50)) {
            if (left > ahead || whim) press(keys, plays, "Ins");
        } else if (right > ahead || whim) {
            press(keys, plays, "Del");
        }
    }

    HeadlessHost clock_;
    AutopilotOptions pilot_;
    GameState& state_;
    const Keyboard* keyboard_ = nullptr;
    std::mt19937 random_;
    std::vector<std::string> script_;
    bool chosen_ = false;
    bool inRound_ = false;
    int roundsStarted_ = 0;
    int roundEnds_ = 0;
    int maxLevel_ = 0;
};

int run(int argc, char** argv) {
    AutopilotOptions pilot;
    std::vector<std::string_view> headlessArgs{"--headless", "--pacing", "queue"};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr) {
            std::fprintf(stderr, "autopilot: %s needs a value\n", argv[i]);
            return 2;
        }
        ++i;
        if (arg == "--level")
            pilot.levelKey = value;
        else if (arg == "--start-time") {
            headlessArgs.push_back("--start-time");
            headlessArgs.push_back(value);
        } else if (arg == "--policy")
            pilot.survive = std::string_view(value) == "survive";
        else if (arg == "--rounds")
            pilot.rounds = std::atoi(value);
        else if (arg == "--wall-keys")
            pilot.wallKeys = std::string_view(value) == "yes";
        else if (arg == "--seed")
            pilot.seed = static_cast<unsigned>(std::atoi(value));
        else {
            std::fprintf(stderr, "autopilot: unknown option %s\n", argv[i - 1]);
            return 2;
        }
    }
    const ParsedCommandLine parsed = parseCommandLine(headlessArgs);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 2;
    }
    // The run the replay makes: queue pacing from the start time asked for.
    const Options& options = std::get<Options>(parsed);
    HeadlessConfig config;
    config.pacing = options.pacing;
    config.startTimeHundredths = options.startTimeHundredths;
    GameState state;
    Autopilot pilot_host(config, pilot, state);
    Machine machine(pilot_host, &pilot_host);
    pilot_host.attach(machine.keyboard);
    const RunResult result = runProgram(machine, state);
    for (const std::string& line : pilot_host.script()) std::printf("%s\n", line.c_str());
    std::fprintf(stderr,
                 "autopilot: run ended (%d), score you %d computer %d, level %d round %d, "
                 "highest level %d\n",
                 static_cast<int>(result.outcome), state.playerScore, state.computerScore,
                 state.level.digit(), state.round, pilot_host.maxLevel());
    return 0;
}

}  // namespace
}  // namespace plix

int main(int argc, char** argv) {
    return plix::run(argc, argv);
}
