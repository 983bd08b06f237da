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

namespace plix {
namespace {

void require(bool holds) {
    if (!holds) std::abort();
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
    if (!o.configPath.empty()) add("--config", o.configPath);
    if (o.writeConfig) args.emplace_back("--write-config");
    // Every setting as --write-config writes it, each value an option (those
    // of every run a second time, to the same values).
    for (const SettingInForce& setting : settingsInForce(o)) {
        for (const std::string& value : setting.values) {
            if (setting.option->takesValue()) {
                add(setting.option->name, value);
            } else if (value == "yes") {
                args.emplace_back(setting.option->name);
            }
        }
    }
    return args;
}

// The settings in force, as a settings file would hold them.
std::vector<std::vector<std::string>> settingValues(const Options& o) {
    std::vector<std::vector<std::string>> values;
    for (const SettingInForce& setting : settingsInForce(o)) values.push_back(setting.values);
    return values;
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
           a.noReplayHistory == b.noReplayHistory && settingValues(a) == settingValues(b);
}

void requireInRange(const Options& o) {
    require(o.speedPercent >= 1 && o.speedPercent <= 1000);
    require(o.volumePercent >= 0 && o.volumePercent <= 100);
    require(o.startTimeHundredths >= 0 && o.startTimeHundredths < 24 * 60 * 60 * 100);
    require(o.scale == 0 || (o.scale >= 1 && o.scale <= 16));
    require(o.screenshotScale >= 1 && o.screenshotScale <= 8);
    // Every number a setting holds is within its option's range.
    for (const SettingInForce& setting : settingsInForce(o)) {
        if (setting.option->kind != OptionKind::Number) continue;
        for (const std::string& value : setting.values) {
            const int number = std::atoi(value.c_str());
            require(std::to_string(number) == value && number >= setting.option->low &&
                    number <= setting.option->high);
        }
    }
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
