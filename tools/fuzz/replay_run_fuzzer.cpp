// Fuzzes whole headless replays: any text that parses as a recording is
// replayed, as `plix3d --headless --replay` would, with the Plays bounded as
// --stop-after-plays bounds them. Every replay must end within a budget of
// host calls that grows with the Plays and the recording's events, never
// with the numbers its lines hold (a key wait whose key comes with a far
// call passes over the calls between); it must end with the documented
// result (agreement, one note, or one difference); and the same recording
// must replay the very same way again.
//
// Input: the recording's text. Its start line's pacing (pacing=machine, else
// queue) is the replay's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_host.hpp"
#include "machine/fatal.hpp"
#include "machine/host.hpp"
#include "machine/machine.hpp"
#include "media/replay_file.hpp"
#include "replay/run_recording.hpp"

namespace plix {
namespace {

// Plays per replay at most, as a --stop-after-plays would bound them.
constexpr std::uint64_t kMostPlays = 3000;
// Host calls a replay may make: a few hundred for each Play and each event,
// and the start-up, title and countdown's own (some thousands, none of them
// Plays). A replay that spins through its calls passes this at once.
constexpr std::uint64_t kCallsPerPlayOrEvent = 200;
constexpr std::uint64_t kCallsOfTheStart = 100'000;

void require(bool holds, const char* rule) {
    if (holds) return;
    std::fprintf(stderr, "replay run fuzzer: %s\n", rule);
    std::abort();
}

// The headless host, its calls counted against the budget.
class BudgetHost final : public Host {
  public:
    BudgetHost(HeadlessHost& host, std::uint64_t budget) : host_(host), budget_(budget) {}

    std::uint64_t calls() const { return calls_; }

    std::uint64_t now() override { return host_.now(); }
    std::int64_t timeOfDayHundredths() override { return host_.timeOfDayHundredths(); }
    void waitForNotePlayer(MachinePort machine) override {
        count();
        host_.waitForNotePlayer(machine);
    }
    void keyWaitFoundNothing(MachinePort machine) override {
        count();
        host_.keyWaitFoundNothing(machine);
    }
    void playReturned(MachinePort machine) override {
        count();
        host_.playReturned(machine);
    }
    void catchUp(MachinePort machine) override {
        count();
        host_.catchUp(machine);
    }

  private:
    void count() { require(++calls_ <= budget_, "a replay ran past its budget of host calls"); }

    HeadlessHost& host_;
    std::uint64_t budget_;
    std::uint64_t calls_ = 0;
};

struct ReplayPrint {
    RunOutcome outcome;
    std::optional<std::string> difference;
    std::optional<std::string> note;
    std::vector<std::uint8_t> pixels;
    std::uint64_t calls;
    friend bool operator==(const ReplayPrint&, const ReplayPrint&) = default;
};

ReplayPrint replayOnce(const Replay& replay) {
    HeadlessConfig config;
    config.pacing =
        replay.start.find("pacing=machine") != std::string::npos ? Pacing::Machine : Pacing::Queue;
    config.stopAfterPlays = kMostPlays;
    config.replay = &replay;
    HeadlessHost headless(config, replayArrivalScript(replay));
    BudgetHost host(headless,
                    kCallsOfTheStart + kCallsPerPlayOrEvent * (kMostPlays + replay.events.size()));
    // On the heap, so that a write beyond the machine is a heap overflow the
    // address sanitizer sees.
    auto machine = std::make_unique<Machine>(host);
    machine->notes.setOneThread();
    RunRecording recording(*machine, &replay, nullptr, ReplayHeader{}, &headless, true);
    ReplayPlayer* player = recording.player();
    require(player != nullptr, "a replay without its player");
    headless.attachReplay(*player, *machine);
    if (ticksAreTheRecordings(config, replay)) player->compareTicks();
    headless.start(*machine);
    const RunResult result = runProgram(*machine);
    RunReport report;
    recording.tell(report);

    require(machine->plays() <= kMostPlays, "Plays went on past the stop");
    require(report.notes.size() <= 1, "a replay said more than one note");
    require(!(report.replayDifference && !report.notes.empty()),
            "a replay both differed and noted");
    std::vector<std::string> closing = report.notes;
    if (report.replayDifference) closing.push_back(*report.replayDifference);
    for (const std::string& line : closing) {
        require(!line.empty(), "an empty closing line");
        for (const char c : line) require(c >= 0x20 && c < 0x7f, "an unprintable closing line");
    }
    // A recording cut short that agreed to its end says so.
    if (!replay.end && !report.replayDifference && result.outcome != RunOutcome::Stopped) {
        require(!report.notes.empty(), "a recording without its end line replayed in silence");
    }
    const auto pixels = machine->screen.pixels();
    return {result.outcome, report.replayDifference,
            report.notes.empty() ? std::nullopt : std::optional<std::string>(report.notes[0]),
            std::vector<std::uint8_t>(pixels.begin(), pixels.end()), host.calls()};
}

}  // namespace
}  // namespace plix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plix;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = parseReplay(text, ReplayLimits{16384, 256});
    const auto* replay = std::get_if<Replay>(&parsed);
    if (replay == nullptr) return 0;
    // A loaded recording runs again from its start, the same way.
    const ReplayPrint first = replayOnce(*replay);
    require(replayOnce(*replay) == first, "the same recording replayed another way");
    return 0;
}
