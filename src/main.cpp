// The program: reads the command line (for a window run, after the player's
// settings file), opens the run's files, builds the one host it asks for
// from a plain config, runs the program once and finishes the run: its exit
// status, its lines and its outputs.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bot/bot_process.hpp"
#include "bot/bot_seat.hpp"
#include "bot/command_words.hpp"
#include "cli/finish.hpp"
#include "cli/options.hpp"
#include "cli/recordings.hpp"
#include "cli/records.hpp"
#include "cli/run_setup.hpp"
#include "cli/window_jobs.hpp"
#include "files/output_files.hpp"
#include "files/user_folders.hpp"
#include "hosts/desktop/desktop.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_replay_runner.hpp"

namespace {

using namespace plix;

HeadlessConfig headlessConfig(const Options& options, RunConfig run, const RunOutputs& outputs) {
    HeadlessConfig config;
    static_cast<RunConfig&>(config) = std::move(run);
    config.pacing = options.pacing;
    config.startTimeHundredths = options.startTimeHundredths;
    config.keysPath = options.keysPath;
    config.stopAfterPlays = options.stopAfterPlays;
    config.wav = outputs.wav;
    config.gif = outputs.gif;
    config.gifScale = options.gifScale;
    config.from = options.from;
    config.to = options.to;
    return config;
}

// The window's fields that its settings decide.
void windowSettings(const Options& options, DesktopConfig& config) {
    config.volumePercent = options.volumePercent;
    config.speaker = options.speaker;
    config.scale = options.scale;
    config.fullscreen = options.fullscreen;
    config.aspect = options.aspect;
    config.integerScaling = options.integerScaling;
    config.laptopKeys = options.laptopKeys;
    config.bindings = options.bindings;
    config.verbose = options.verbose;
    config.gamepads = !options.noGamepad;
    config.padBindings = options.padBindings;
    config.screenshotScale = options.screenshotScale;
    config.pauseOnFocusLoss = options.pauseOnFocusLoss;
    config.scanlines = options.scanlines;
    config.keyRepeat = options.keyRepeat;
    config.showFrameRate = options.showFrameRate;
}

// The settings of the menu as the options they stand for, checked by the
// option table; the window's fields from them.
std::optional<std::string> settingsIntoConfig(const std::vector<SettingInForce>& settings,
                                              DesktopConfig& config) {
    std::vector<std::string> args;
    for (const SettingInForce& setting : settings) {
        if (setting.option == nullptr) continue;
        for (const std::string& value : setting.values) {
            if (setting.option->takesValue()) {
                args.push_back(std::string(setting.option->name) + "=" + value);
            } else if (value == "yes") {
                args.emplace_back(setting.option->name);
            }
        }
    }
    const ParsedCommandLine parsed =
        parseCommandLine(std::vector<std::string_view>(args.begin(), args.end()));
    if (const auto* problem = std::get_if<std::string>(&parsed)) return *problem;
    windowSettings(std::get<Options>(parsed), config);
    return std::nullopt;
}

// The history's recordings as the menu lists them.
std::vector<realtime::MenuRecording> menuRecordings() {
    std::vector<realtime::MenuRecording> listed;
    const auto found = historyRecordings(replayHistoryFolder(UserEnvironment::ofProcess()));
    if (const auto* recordings = std::get_if<std::vector<HistoryRecording>>(&found)) {
        for (const HistoryRecording& recording : *recordings) {
            if (recording.problem.empty())
                listed.push_back({recordingSummary(recording), recording.path});
        }
    }
    return listed;
}

// The keys' help as the menu shows it: each key's names on a line, what it
// does on the lines under them.
std::vector<std::string> keysHelpLines() {
    std::vector<std::string> lines;
    for (const KeyHelpSection& section : helpKeySections()) {
        if (!lines.empty()) lines.emplace_back();
        lines.push_back(section.title);
        for (const KeyHelp& key : section.keys) {
            lines.push_back(key.keys);
            std::size_t at = 0;
            while (at < key.what.size()) {
                const std::size_t end = std::min(key.what.find('\n', at), key.what.size());
                lines.push_back("  " + key.what.substr(at, end - at));
                at = end + 1;
            }
        }
    }
    return lines;
}

DesktopConfig desktopConfig(const Options& options, RunConfig run,
                            const std::vector<std::string_view>& args) {
    DesktopConfig config;
    static_cast<RunConfig&>(config) = std::move(run);
    windowSettings(options, config);
    // The menu's settings: a window's alone (a headless run has no menu, and
    // the page's panel makes its own from the table).
    config.settings = settingsInForce(options);
    config.settingDefaults = settingsInForce(Options{});
    config.screenshotFolder = screenshotFolder();
    const RememberedWindow remembered = rememberedWindow(options);
    config.startPlace = remembered.place;
    config.configFor = settingsIntoConfig;
    config.recordings = menuRecordings;
    config.keysHelp = keysHelpLines();
    // The viewer's runs of a recording, on the headless host's virtual
    // clock. Only the command line's recording has the run's trace and
    // screenshot: its first run (the scan, to its end) writes them as a
    // headless replay would. Its samples go out at full volume, for the
    // window to scale by its own.
    config.replayRunner = [base = static_cast<const RunConfig&>(config)](const Replay& replay) {
        RunConfig runs = base;
        runs.volumePercent = 100;
        if (&replay != base.replay) runs.trace = runs.screenshot = nullptr;
        return std::shared_ptr<ReplayRunner>(
            std::make_shared<HeadlessReplayRunner>(viewerClock(runs, replay), replay));
    };
    // The in-game menu saves into the settings file this run read, and
    // marks the settings the command line gave; the state file says whether
    // it was ever opened.
    config.saveSettings = [path =
                               settingsPath(options)](const std::vector<SettingInForce>& changed) {
        return saveSettings(path, changed);
    };
    config.settingsFromCommandLine = settingsGiven(args);
    config.menuSeen = remembered.menuSeen;
    return config;
}

// Where the replay history's file is among `requests`.
std::size_t historyIndex(const std::vector<OutputRequest>& requests) {
    const auto side = std::find_if(requests.begin(), requests.end(),
                                   [](const OutputRequest& request) { return request.sideFile; });
    return static_cast<std::size_t>(side - requests.begin());
}

// The window's run, through the window module; the window's place and
// whether its menu was opened are remembered for the next one, and the
// games played go into the records.
RunReport runWindow(const Options& options, RunConfig run,
                    const std::vector<std::string_view>& args, RunMessages& messages) {
    const auto entry = loadWindowEntry(kWindowModuleFileName, kRunDesktopEntryName);
    if (const auto* problem = std::get_if<std::string>(&entry)) {
        return RunReport{std::nullopt, {*problem}};
    }
    RunReport report;
    DesktopConfig config = desktopConfig(options, std::move(run), args);
    WindowPlace endPlace;
    config.endPlace = &endPlace;
    bool menuOpened = false;
    config.menuOpened = &menuOpened;
    config.tallyGames = true;
    const std::string recordsPath = defaultRecordsPath(UserEnvironment::ofProcess());
    config.records = readRecords(recordsPath, messages);
    reinterpret_cast<RunDesktopEntry*>(std::get<void*>(entry))(
        config, [&messages](std::string_view line) { messages.note(line); }, report);
    if (report.program) {
        rememberWindow({config.startPlace, config.menuSeen}, endPlace,
                       config.menuSeen || menuOpened, messages);
        keepRecords(recordsPath, report.games, messages);
    }
    return report;
}

}  // namespace

int main(int argc, char** argv) {
    ConsoleMessages messages;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedCommandLine parsed = parseCommandLine(args);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        return finishRun(RunReport{std::nullopt, {*problem}}, messages);
    }
    Options options = std::get<Options>(parsed);
    // A window run reads the player's settings first; a headless run never does.
    if (!options.headless && !options.help && !options.version && !options.recordings) {
        std::variant<Options, int> settled = withSettings(options, args, messages);
        if (const int* status = std::get_if<int>(&settled)) return *status;
        options = std::get<Options>(std::move(settled));
    }
    if (options.help || options.version) {
        errno = 0;
        if (options.help) {
            std::fputs(usageText().c_str(), stdout);
        } else {
            std::puts("plix3d " PLIX_VERSION);
        }
        return finishPrinted(stdout, "standard output", messages);
    }
    if (options.recordings) return printRecordings(messages);
    // The bot's command is checked before any file is made; it starts once
    // the outputs are open.
    std::vector<std::string> botWords;
    if (!options.botCommand.empty()) {
        auto words = bot::commandWords(options.botCommand);
        if (const auto* problem = std::get_if<std::string>(&words)) {
            return finishRun(RunReport{std::nullopt, {"--bot: " + *problem}}, messages);
        }
        botWords = std::get<std::vector<std::string>>(std::move(words));
    }

    // A headless run ended by a signal leaves no output behind; a window's
    // run ends normally when SIGINT, SIGTERM or SIGHUP closes its window.
    if (options.headless) endRunOnSignals();
    // Without --record a window run still keeps its recording, in the
    // history: a side file, whose loss is a warning, never the run's failure.
    const std::string historyFile = replayHistoryFile(options, messages);
    const std::vector<OutputRequest> requests = outputRequests(options, historyFile);
    const InputRequest inputs[] = {{"the key script", options.keysPath},
                                   {"the recording to replay", options.replayPath}};
    auto opened = OutputFiles::open(requests, inputs,
                                    options.headless ? OutputMode::Whole : OutputMode::InPlace);
    if (const auto* failure = std::get_if<OutputsNotOpened>(&opened)) {
        if (failure->clash) return finishRun(RunReport{std::nullopt, {failure->line}}, messages);
        return finishRun(RunReport{}, messages, {failure->line});
    }
    OutputFiles& outputs = std::get<OutputFiles>(opened);
    for (const std::string& line : outputs.takeWarnings()) {
        messages.note(line + std::string(kNoHistoryKept));
    }

    std::optional<Replay> replay;
    if (!options.replayPath.empty()) {
        std::variant<Replay, std::string> loaded = loadReplay(options.replayPath);
        if (const auto* problem = std::get_if<std::string>(&loaded)) {
            outputs.discard();
            return finishRun(RunReport{std::nullopt, {*problem}}, messages);
        }
        replay = std::get<Replay>(std::move(loaded));
    }

    RunOutputs sinks = namedOutputs(outputs, requests);
    // The history keeps a run only if it set up a round.
    std::optional<RoundWatch> historyRounds;
    if (!historyFile.empty() && sinks.record != nullptr) {
        historyRounds.emplace(*sinks.record);
        sinks.record = &*historyRounds;
    }
    // The bot in the player's seat: ended and waited for when the run ends.
    std::unique_ptr<bot::BotProcess> botProcess;
    std::optional<bot::BotSeat> botSeat;
    if (!botWords.empty()) {
        auto started = bot::BotProcess::start(botWords);
        if (const auto* problem = std::get_if<std::string>(&started)) {
            outputs.discard();
            return finishRun(RunReport{std::nullopt, {*problem}}, messages);
        }
        botProcess = std::get<std::unique_ptr<bot::BotProcess>>(std::move(started));
        botSeat.emplace(*botProcess, std::chrono::milliseconds(options.botTimeoutMilliseconds));
    }
    RunConfig run = runConfig(options, sinks, replay ? &*replay : nullptr);
    RunReport report;
    try {
        if (options.headless) {
            HeadlessConfig config = headlessConfig(options, std::move(run), sinks);
            if (botSeat) {
                config.program = [&botSeat](Machine& machine, const std::function<void()>& stop) {
                    return botSeat->play(machine, stop);
                };
            }
            report = runHeadless(config);
        } else {
            report = runWindow(options, std::move(run), args, messages);
        }
        if (botSeat) {
            botProcess->end(botSeat->fault().has_value());
            report.botFault = botSeat->fault();
        }
    } catch (const std::bad_alloc&) {
        outputs.discard();
        return finishFailedRun("out of memory", messages);
    } catch (const std::exception& error) {
        // Nothing the game does throws this far; a failure of the host itself
        // still ends with a line and a failure status.
        outputs.discard();
        return finishFailedRun(error.what(), messages);
    }
    if (!report.program) {
        outputs.discard();
        return finishRun(report, messages);
    }
    if (historyRounds && !historyRounds->sawRound()) outputs.drop(historyIndex(requests));
    const std::vector<std::string> problems = outputs.commit();
    for (const std::string& line : outputs.takeWarnings()) {
        report.notes.push_back(line + std::string(kNoHistoryKept));
    }
    // The window opened: the history may make room now.
    if (!historyFile.empty()) pruneReplayHistory(historyFile, options.historyRuns);
    return finishRun(report, messages, problems);
}
