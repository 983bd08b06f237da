// Fuzzes the command-line parser with any arguments (the input split at NUL
// bytes). A command line is either refused with a message, or gives options
// within their ranges that belong to one backend; those options written out
// again as a command line parse to the very same options.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/options.hpp"
#include "machine/keyboard.hpp"

namespace plix {
namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

// The name the parser knows `key` by; every key it gives has one.
std::string pcKeyName(Key key) {
    std::string name = plix::keyName(key);
    require(!name.empty());
    return name;
}

std::string twoDigits(std::int64_t value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
}

std::string timeOfDay(std::int64_t hundredths) {
    const std::int64_t seconds = hundredths / 100;
    return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" +
           twoDigits(seconds % 60) + "." + twoDigits(hundredths % 100);
}

// The options as a command line of NAME=VALUE arguments.
std::vector<std::string> writeOut(const Options& o) {
    std::vector<std::string> args;
    const auto add = [&args](std::string_view name, const std::string& value) {
        args.push_back(std::string(name) + "=" + value);
    };
    if (o.headless) args.emplace_back("--headless");
    if (o.headless) add("--pacing", o.pacing == Pacing::Queue ? "queue" : "machine");
    // The speed goes only with the machine's pace.
    if (o.pacing == Pacing::Machine) add("--speed", std::to_string(o.speedPercent));
    add("--volume", std::to_string(o.volumePercent));
    if (!o.tracePath.empty()) add("--trace", o.tracePath);
    add("--speaker", o.speaker == Speaker::Classic ? "classic" : "clean");
    if (!o.recordPath.empty()) add("--record", o.recordPath);
    if (!o.replayPath.empty()) add("--replay", o.replayPath);
    if (!o.screenshotPath.empty()) add("--screenshot", o.screenshotPath);
    if (o.headless) {
        // A replay's clock is the recording's.
        if (o.replayPath.empty()) add("--start-time", timeOfDay(o.startTimeHundredths));
        if (!o.keysPath.empty()) add("--keys", o.keysPath);
        if (o.stopAfterPlays != 0) add("--stop-after-plays", std::to_string(o.stopAfterPlays));
        if (!o.wavPath.empty()) add("--wav", o.wavPath);
        return args;
    }
    if (o.scale != 0) add("--scale", std::to_string(o.scale));
    if (o.fullscreen) args.emplace_back("--fullscreen");
    add("--aspect", o.aspect == Aspect::Square ? "square" : "classic");
    if (o.integerScaling) args.emplace_back("--integer");
    if (o.laptopKeys) args.emplace_back("--laptop-keys");
    for (const auto& [key, pcKey] : o.bindings) add("--bind", key + "=" + pcKeyName(pcKey));
    if (o.verbose) args.emplace_back("--verbose");
    if (!o.configPath.empty()) add("--config", o.configPath);
    if (o.writeConfig) args.emplace_back("--write-config");
    if (o.noGamepad) args.emplace_back("--no-gamepad");
    for (const auto& [button, pcKey] : o.padBindings) add("--pad", button + "=" + pcKeyName(pcKey));
    add("--screenshot-scale", std::to_string(o.screenshotScale));
    add("--pause-on-focus-loss", o.pauseOnFocusLoss ? "yes" : "no");
    if (o.noReplayHistory) args.emplace_back("--no-replay-history");
    add("--history-runs", std::to_string(o.historyRuns));
    return args;
}

bool same(const Options& a, const Options& b) {
    return a.help == b.help && a.version == b.version && a.headless == b.headless &&
           a.pacing == b.pacing && a.speedPercent == b.speedPercent &&
           a.volumePercent == b.volumePercent && a.tracePath == b.tracePath &&
           a.startTimeHundredths == b.startTimeHundredths && a.keysPath == b.keysPath &&
           a.stopAfterPlays == b.stopAfterPlays && a.screenshotPath == b.screenshotPath &&
           a.wavPath == b.wavPath && a.scale == b.scale && a.fullscreen == b.fullscreen &&
           a.aspect == b.aspect && a.integerScaling == b.integerScaling &&
           a.laptopKeys == b.laptopKeys && a.bindings == b.bindings && a.speaker == b.speaker &&
           a.recordPath == b.recordPath && a.replayPath == b.replayPath && a.verbose == b.verbose &&
           a.configPath == b.configPath && a.writeConfig == b.writeConfig &&
           a.noGamepad == b.noGamepad && a.padBindings == b.padBindings &&
           a.screenshotScale == b.screenshotScale && a.pauseOnFocusLoss == b.pauseOnFocusLoss &&
           a.noReplayHistory == b.noReplayHistory && a.historyRuns == b.historyRuns;
}

void requireInRange(const Options& o) {
    require(o.speedPercent >= 1 && o.speedPercent <= 1000);
    require(o.volumePercent >= 0 && o.volumePercent <= 100);
    require(o.startTimeHundredths >= 0 && o.startTimeHundredths < 24 * 60 * 60 * 100);
    require(o.scale == 0 || (o.scale >= 1 && o.scale <= 16));
    require(o.screenshotScale >= 1 && o.screenshotScale <= 8);
    require(o.historyRuns >= 1 && o.historyRuns <= 1000);
    // A replay brings its own keys and clock, and is no new recording.
    require(o.replayPath.empty() || (o.keysPath.empty() && o.recordPath.empty() &&
                                     o.startTimeHundredths == Options{}.startTimeHundredths));
    const Options defaults;
    // A queue run has no speed of its own.
    require(o.pacing == Pacing::Machine || o.speedPercent == defaults.speedPercent);
    if (o.headless) {
        // Nothing of the window's goes with a headless run.
        require(o.scale == 0 && !o.fullscreen && o.aspect == defaults.aspect && !o.integerScaling &&
                !o.laptopKeys && o.bindings.empty() && !o.verbose && o.configPath.empty() &&
                !o.writeConfig && !o.noGamepad && o.padBindings.empty() &&
                o.screenshotScale == defaults.screenshotScale &&
                o.pauseOnFocusLoss == defaults.pauseOnFocusLoss && !o.noReplayHistory &&
                o.historyRuns == defaults.historyRuns);
    } else {
        // Nor anything of the headless run's with the window, whose pace is
        // always the machine's.
        require(o.pacing == Pacing::Machine &&
                o.startTimeHundredths == defaults.startTimeHundredths && o.keysPath.empty() &&
                o.stopAfterPlays == 0 && o.wavPath.empty());
    }
    for (const auto& binding : o.bindings) require(!binding.first.empty());
}

ParsedCommandLine parse(const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    return parseCommandLine(views);
}

}  // namespace
}  // namespace plix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plix;
    std::vector<std::string> args;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        args.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    if (size == 0) args.clear();

    const ParsedCommandLine parsed = parse(args);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        require(!problem->empty());
        return 0;
    }
    const Options& options = std::get<Options>(parsed);
    // --help and --version answer before the rest is judged.
    if (options.help || options.version) return 0;
    requireInRange(options);
    const ParsedCommandLine again = parse(writeOut(options));
    const auto* reparsed = std::get_if<Options>(&again);
    require(reparsed != nullptr && same(options, *reparsed));
    return 0;
}
