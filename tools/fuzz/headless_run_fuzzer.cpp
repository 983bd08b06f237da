// Fuzzes whole headless runs: a few bytes of options, then a key script, and
// the game played from start-up until it ends or a bounded number of Plays
// have returned. Beyond what the sanitizers see, every run must keep the
// headless rules: the trace is well formed and in time order, its last event
// says how the run ended, every round's seed is the time of day of its tick,
// the sound is exactly as long as the run, nothing plays on after the
// program ended, and the same inputs play the very same run again.
//
// Input: 9 bytes of options (missing bytes count as 0), then the script.
//   byte 0     bit 0: queue pacing (else the machine's); bit 1: record sound
//   bytes 1-2  speed, 1 + n % 1000 percent
//   byte 3     volume, n % 101 percent
//   bytes 4-6  time of day at program start, n % 8 640 000 hundredths
//   bytes 7-8  stop after 1 to kMostPlays Plays, as n grows (mostly short runs)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/key_script.hpp"
#include "machine/clock.hpp"
#include "machine/fatal.hpp"
#include "machine/host.hpp"
#include "machine/machine.hpp"
#include "machine/synth.hpp"
#include "machine/trace.hpp"
#include "media/byte_sink.hpp"
#include "media/trace_json.hpp"
#include "media/wav.hpp"

namespace plix {
namespace {

// Plays per run at most: enough for the attract countdown, a demo match or a
// few rounds of play, few enough for many runs a second.
constexpr std::uint64_t kMostPlays = 3000;
// The largest tick a key script may name.
constexpr std::uint64_t kLargestTick = std::uint64_t{1} << 53;
// With sound recorded, the run stops at this tick (about 3.5 s of sound), and
// a script naming a later tick is played without sound.
constexpr std::uint64_t kSoundTicks = std::uint64_t{1} << 11;
constexpr std::size_t kOptionBytes = 9;

// A rule of the headless run that a run broke: named, so that the fuzzer's
// report says which.
void require(bool holds, const char* rule) {
    if (holds) return;
    std::fprintf(stderr, "headless run fuzzer: %s\n", rule);
    std::abort();
}

struct FuzzedRun {
    HeadlessConfig config;
    KeyScript script;
    bool recordSound = false;
};

// The options of the first bytes, or nothing when the script is refused or
// names a tick beyond the largest.
std::optional<FuzzedRun> decode(std::string_view input) {
    std::uint8_t bytes[kOptionBytes] = {};
    for (std::size_t i = 0; i < kOptionBytes && i < input.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(input[i]);
    }
    const std::string_view text = input.substr(std::min(input.size(), kOptionBytes));
    ParsedKeyScript parsed = parseKeyScript(text);
    auto* script = std::get_if<KeyScript>(&parsed);
    if (script == nullptr) return std::nullopt;

    FuzzedRun run;
    std::uint64_t latestTick = 0;
    for (const KeyLine& line : script->lines) {
        if (line.when == KeyLine::When::Tick) latestTick = std::max(latestTick, line.at);
    }
    if (latestTick > kLargestTick) return std::nullopt;
    run.recordSound = (bytes[0] & 2) != 0 && latestTick <= kSoundTicks;

    HeadlessConfig& config = run.config;
    config.pacing = (bytes[0] & 1) != 0 ? Pacing::Queue : Pacing::Machine;
    config.speedPercent = 1 + (bytes[1] << 8 | bytes[2]) % 1000;
    config.volumePercent = bytes[3] % 101;
    config.startTimeHundredths = (bytes[4] << 16 | bytes[5] << 8 | bytes[6]) % kHundredthsPerDay;
    // Growing with the square of n: most runs are short, and many more of
    // them fit in a minute, but every length up to the longest is reached.
    const std::uint64_t n = static_cast<std::uint64_t>(bytes[7] << 8 | bytes[8]);
    config.stopAfterPlays = 1 + n * n * (kMostPlays - 1) / (0xFFFFULL * 0xFFFF);
    run.script = std::move(*script);
    return run;
}

// The headless host, stopped once it has recorded kSoundTicks of sound.
class BoundedHost final : public Host {
  public:
    explicit BoundedHost(HeadlessHost& host) : host_(host) {}

    bool stoppedForTime() const { return stoppedForTime_; }

    std::uint64_t now() override { return host_.now(); }
    std::int64_t timeOfDayHundredths() override { return host_.timeOfDayHundredths(); }
    void waitForNotePlayer(MachinePort machine) override {
        host_.waitForNotePlayer(machine);
        checkTime();
    }
    void keyWaitFoundNothing(MachinePort machine) override {
        host_.keyWaitFoundNothing(machine);
        checkTime();
    }
    void playReturned(MachinePort machine) override {
        host_.playReturned(machine);
        checkTime();
    }
    void catchUp(MachinePort machine) override {
        host_.catchUp(machine);
        checkTime();
    }

  private:
    void checkTime() {
        if (!host_.recordsSound() || host_.now() < kSoundTicks) return;
        stoppedForTime_ = true;
        throw RunStop{};
    }

    HeadlessHost& host_;
    bool stoppedForTime_ = false;
};

// Checks each trace event as it comes and keeps what the end of the run is
// checked against: the last event, the Plays, and a hash of the whole trace
// as its JSON lines.
class CheckedTrace final : public TraceSink {
  public:
    explicit CheckedTrace(const HeadlessConfig& config) : config_(config) {}

    void trace(const TraceEvent& event) override {
        require(event.kind <= TraceKind::End, "a trace event of no known kind");
        require(event.millis == -1, "a headless trace event with milliseconds");
        require(event.tick >= lastTick_, "a trace event earlier than the one before it");
        lastTick_ = event.tick;
        last_ = event.kind;
        if (event.kind == TraceKind::Play) ++plays_;
        if (event.kind == TraceKind::Round) {
            require(event.seed >= 0 &&
                        static_cast<std::uint64_t>(event.seed) == expectedSeed(event.tick),
                    "a round seed that is not the time of day of its tick");
        }
        const std::string_view line = json_.line(event);
        require(line.starts_with("{\"ev\":\"") && line.ends_with("}\n"),
                "a trace line that is not one event object");
        for (const char c : line) hash_ = (hash_ ^ static_cast<std::uint8_t>(c)) * 1099511628211ULL;
    }

    std::optional<TraceKind> lastEvent() const { return last_; }
    std::uint64_t plays() const { return plays_; }
    std::uint64_t lastTick() const { return lastTick_; }
    std::uint64_t hash() const { return hash_; }

  private:
    // Minutes x 100 + seconds of the time of day at `tick`, rounded to the
    // second, worked out in 128 bits.
    std::uint64_t expectedSeed(std::uint64_t tick) const {
        const unsigned __int128 passed =
            static_cast<unsigned __int128>(tick) * (kTimerPeriodsPerTick * 100) / kTimerHz;
        const auto hundredths = static_cast<std::uint64_t>(
            (passed + static_cast<std::uint64_t>(config_.startTimeHundredths)) % kHundredthsPerDay);
        const std::uint64_t seconds = (hundredths + 50) / 100 % (24 * 60 * 60);
        return seconds / 60 % 60 * 100 + seconds % 60;
    }

    const HeadlessConfig& config_;
    TraceJson json_;
    std::optional<TraceKind> last_;
    std::uint64_t lastTick_ = 0;
    std::uint64_t plays_ = 0;
    std::uint64_t hash_ = 14695981039346656037ULL;
};

// What a run came to, for comparing it with its replay.
// The WAV file of a run, kept in memory: no output is ever made here.
class WavBytes final : public ByteSink {
  public:
    void write(std::span<const std::uint8_t> data) override {
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    bool canRewrite() const override { return true; }
    void rewrite(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        require(offset + data.size() <= bytes.size(), "a WAV header rewritten past the end");
        std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    void flush() override {}
    void endShort(std::string_view) override { require(false, "a fuzzed run's WAV cut short"); }

    std::vector<std::uint8_t> bytes;
};

struct RunPrint {
    RunOutcome outcome;
    std::uint64_t traceHash;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> wav;
    friend bool operator==(const RunPrint&, const RunPrint&) = default;
};

RunPrint playAndCheck(const FuzzedRun& run) {
    WavBytes wav;
    HeadlessConfig config = run.config;
    if (run.recordSound) config.wav = &wav;
    bool breakInScript = false;
    for (const KeyLine& line : run.script.lines) breakInScript = breakInScript || line.isBreak;

    HeadlessHost headless(config, run.script);
    BoundedHost host(headless);
    CheckedTrace trace(config);
    // On the heap, so that a write beyond the machine is a heap overflow the
    // address sanitizer sees.
    auto machine = std::make_unique<Machine>(host, &trace);
    headless.start(*machine);
    const RunResult result = runProgram(*machine);

    // The last event says how the run ended; a stop option stops at its Play.
    // A Play is traced at its call; one whose wait the break or the time
    // limit ended never returned.
    const std::uint64_t returned = machine->plays();
    const bool endedInWait = result.outcome == RunOutcome::Fatal || host.stoppedForTime();
    require(trace.plays() == returned || (endedInWait && trace.plays() == returned + 1),
            "a Play traced but not counted, or counted but not traced");
    require(returned <= config.stopAfterPlays, "Plays went on past the stop option");
    const std::optional<TraceKind> last = trace.lastEvent();
    switch (result.outcome) {
        case RunOutcome::Ended:
            require(last == TraceKind::End, "End program without the end event last");
            break;
        case RunOutcome::Fatal:
            // Keys alone never make the program fail; only the break key ends it.
            require(last == TraceKind::Fatal, "a fatal stop without the fatal event last");
            require(result.fatal.message == kBreakMessage && breakInScript,
                    "the program failed on keys alone");
            break;
        case RunOutcome::Stopped:
            require(last == TraceKind::Idle || host.stoppedForTime() ||
                        returned == config.stopAfterPlays,
                    "a stop neither idle nor at the stop option's Play");
            break;
    }
    // Whichever way a program ends, nothing plays on after it.
    if (result.outcome != RunOutcome::Stopped) {
        require(machine->notes.idle(), "the sound plays on after the program ended");
    }
    // Sample k covers k / 48000 s: the sound ends where the run's clock does.
    if (headless.recordsSound()) {
        headless.finishSound();
        const std::uint64_t end = headless.now();
        require(end >= trace.lastTick(), "a trace event later than the run's end");
        require(wav.bytes.size() >= WavWriter::kHeaderBytes, "a WAV file without its header");
        const std::uint64_t samples = (wav.bytes.size() - WavWriter::kHeaderBytes) / 2;
        require(samples == end * kTimerPeriodsPerTick * Synth::kSampleRate / kTimerHz,
                "the sound is not as long as the run");
    }
    const auto pixels = machine->screen.pixels();
    return {result.outcome, trace.hash(), std::vector<std::uint8_t>(pixels.begin(), pixels.end()),
            std::move(wav.bytes)};
}

}  // namespace
}  // namespace plix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plix;
    const std::optional<FuzzedRun> run =
        decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!run) return 0;
    // A run is a pure function of its options and its script.
    const RunPrint first = playAndCheck(*run);
    require(playAndCheck(*run) == first, "the same inputs played another run");
    return 0;
}
