// The program: reads the command line, opens the run's output files, builds
// the one host it asks for from a plain config, runs the program once and
// finishes the run: its exit status, its lines and its outputs.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/finish.hpp"
#include "cli/options.hpp"
#include "cli/output_files.hpp"
#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/input_file.hpp"
#include "machine/quoted.hpp"
#include "media/replay_file.hpp"
#include "replay/run_recording.hpp"
#ifdef PLIX_HAVE_DESKTOP
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <functional>
#include <system_error>

#include "cli/settings.hpp"
#include "hosts/desktop/desktop.hpp"
#endif

namespace {

using namespace plix;

// The outputs a command line may ask for, in the order their sinks are numbered.
enum OutputIndex : std::size_t { kTraceOutput, kScreenshotOutput, kWavOutput, kRecordOutput };

std::vector<OutputRequest> outputRequests(const Options& options) {
    return {{"--trace", options.tracePath},
            {"--screenshot", options.screenshotPath},
            {"--wav", options.wavPath},
            {"--record", options.recordPath, true}};
}

// The recording of --replay, read whole before anything runs; or the one
// line that says why it cannot be replayed.
std::variant<Replay, std::string> loadReplay(const std::string& path) {
    // One byte past the limit is read, no more: enough for the parser to
    // refuse the recording as too large.
    const std::uint64_t mostRead = ReplayLimits{}.fileBytes + 1;
    std::string text;
    if (std::optional<std::string> failure = readFileInPieces(path, [&](std::string_view piece) {
            text += piece.substr(0, mostRead - text.size());
            return text.size() < mostRead;
        })) {
        return "recording: " + *failure;
    }
    return parseRecording(text, path);
}

HeadlessConfig headlessConfig(const Options& options, OutputFiles& outputs, const Replay* replay) {
    HeadlessConfig config;
    config.pacing = options.pacing;
    config.speedPercent = options.speedPercent;
    config.volumePercent = options.volumePercent;
    config.speaker = options.speaker;
    config.startTimeHundredths = options.startTimeHundredths;
    config.keysPath = options.keysPath;
    config.stopAfterPlays = options.stopAfterPlays;
    config.trace = outputs.sink(kTraceOutput);
    config.screenshot = outputs.sink(kScreenshotOutput);
    config.wav = outputs.sink(kWavOutput);
    config.record = outputs.sink(kRecordOutput);
    config.programVersion = PLIX_VERSION;
    config.replay = replay;
    return config;
}

#ifdef PLIX_HAVE_DESKTOP
// How many recordings of past window runs the replay history keeps.
constexpr std::size_t kReplayHistoryRuns = 10;

// A new file in the replay history ($XDG_DATA_HOME/plix3d/replays/, by
// default ~/.local/share/plix3d/replays/), named by the local time and the
// process, after pruning the oldest so that with it the newest
// kReplayHistoryRuns are kept. Empty when there is no such folder and none
// can be made: the run then keeps no history.
std::string replayHistoryFile() {
    namespace fs = std::filesystem;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    fs::path folder;
    if (data != nullptr && data[0] == '/') {
        folder = data;
    } else if (home != nullptr && home[0] == '/') {
        folder = fs::path(home) / ".local/share";
    } else {
        return {};
    }
    folder /= "plix3d/replays";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) return {};

    // The names sort by time: the oldest come first.
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && name.size() > 7 &&
            name.compare(name.size() - 7, 7, ".replay") == 0) {
            kept.push_back(entry.path());
        }
    }
    std::sort(kept.begin(), kept.end());
    while (kept.size() >= kReplayHistoryRuns) {
        fs::remove(kept.front(), error);
        kept.erase(kept.begin());
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "run";
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    }
    std::string name = stamp;
    name += '-';
    name += std::to_string(getpid());
    name += ".replay";
    return (folder / name).string();
}

DesktopConfig desktopConfig(const Options& options, OutputFiles& outputs, const Replay* replay) {
    DesktopConfig config;
    config.speedPercent = options.speedPercent;
    config.volumePercent = options.volumePercent;
    config.speaker = options.speaker;
    config.trace = outputs.sink(kTraceOutput);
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
    config.record = outputs.sink(kRecordOutput);
    config.programVersion = PLIX_VERSION;
    config.replay = replay;
    config.screenshot = outputs.sink(kScreenshotOutput);
    return config;
}

// The command line of a window run after the settings file: its options,
// or the exit status when the run ends here (a file it cannot read, or
// --write-config done).
std::variant<Options, int> withSettings(const Options& given,
                                        const std::vector<std::string_view>& args,
                                        RunMessages& messages) {
    const std::string path =
        given.configPath.empty()
            ? defaultSettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))
            : given.configPath;
    SettingsRead read;
    if (!path.empty()) {
        std::string reason;
        bool missing = false;
        if (const std::optional<std::string> text = readTextFile(path, reason, missing)) {
            read = readSettings(*text, path);
        } else if (!given.configPath.empty() && !(missing && given.writeConfig)) {
            // A file the player named must be there.
            return finishRun(
                RunReport{std::nullopt,
                          {"cannot read the settings file " + plix::quoted(path) + ": " + reason}},
                messages);
        } else if (!missing) {
            messages.note("cannot read the settings file " + plix::quoted(path) + ": " + reason +
                          "; going on without it");
        }
    }
    for (const std::string& warning : read.warnings) messages.note(warning);
    ParsedCommandLine parsed = parseWithSettings(read.args, args);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        return finishRun(RunReport{std::nullopt, {*problem}}, messages);
    }
    Options options = std::get<Options>(std::move(parsed));
    if (!options.writeConfig) return options;
    if (path.empty()) {
        return finishRun(RunReport{std::nullopt,
                                   {"--write-config needs --config FILE when neither "
                                    "XDG_CONFIG_HOME nor HOME is set"}},
                         messages);
    }
    const std::string failure = writeFileAtomically(path, settingsText(options));
    if (!failure.empty()) {
        messages.note("cannot write the settings file " + plix::quoted(path) + ": " + failure);
        return kExitOutputFailed;
    }
    messages.note("wrote the settings to " + plix::quoted(path));
    return kExitEnded;
}

std::string windowStatePath() {
    return defaultWindowStatePath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

// Where the last window run left the window, when this run does not say
// where it goes (by its scale or full screen).
std::optional<WindowPlace> rememberedPlace(const Options& options) {
    if (options.scale != 0 || options.fullscreen) return std::nullopt;
    const std::string path = windowStatePath();
    if (path.empty()) return std::nullopt;
    std::string reason;
    bool missing = false;
    const std::optional<std::string> text = readTextFile(path, reason, missing);
    if (!text) return std::nullopt;
    return parseWindowState(*text);
}

// Remembers where the window stood, when that changed; a failure is a note.
void rememberPlace(const std::optional<WindowPlace>& before, const WindowPlace& after,
                   RunMessages& messages) {
    if (after.width <= 0 || after.height <= 0) return;
    const std::string path = windowStatePath();
    if (path.empty()) return;
    std::string reason;
    bool missing = false;
    if (const std::optional<std::string> text = readTextFile(path, reason, missing)) {
        if (parseWindowState(*text) == after) return;
    } else if (before == after) {
        return;
    }
    const std::string failure = writeFileAtomically(path, windowStateText(after));
    if (!failure.empty()) {
        messages.note("cannot remember the window's place in " + plix::quoted(path) + ": " +
                      failure);
    }
}

// The folder of the running program, with its final slash; empty when the
// system does not say.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
    const std::string_view exe(path, static_cast<std::size_t>(length));
    return std::string(exe.substr(0, exe.rfind('/') + 1));
}

// How the window module is loaded: its functions bound when first called,
// as they were when the program linked SDL2 itself, and its symbols kept to
// itself. Its own libraries (SDL2's fifty-odd) look up symbols among
// themselves before the program's: otherwise every lookup of theirs first
// walks the program's libraries and then the same ones again in the
// module's list, which makes the window start more slowly than the program
// linked with SDL2 did. The sanitizers' runtimes refuse that order.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PLIX_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLIX_SANITIZED 1
#endif
#ifdef PLIX_SANITIZED
constexpr int kWindowModuleFlags = RTLD_LAZY | RTLD_LOCAL;
#else
constexpr int kWindowModuleFlags = RTLD_LAZY | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

// The window module's entry, loaded with SDL2 only now that a window run
// starts. The module is looked for beside the program (the build, or an
// installed program moved with its module), then in the library folder
// beside an installed program's bin folder, then where this build installs
// it. The first module found is the one loaded; when it cannot be, the
// loader's reason says why.
std::variant<RunDesktopEntry*, std::string> loadWindowModule() {
    const std::string folder = programFolder();
    std::vector<std::string> candidates;
    if (!folder.empty()) {
        candidates.push_back(folder + kWindowModuleFileName);
        candidates.push_back(folder + "../" PLIX_WINDOW_MODULE_RELATIVE_DIR "/" +
                             kWindowModuleFileName);
    }
    candidates.push_back(std::string(PLIX_WINDOW_MODULE_DIR "/") + kWindowModuleFileName);
    for (const std::string& path : candidates) {
        if (access(path.c_str(), F_OK) != 0) continue;
        void* module = dlopen(path.c_str(), kWindowModuleFlags);
        // The module stays loaded until the program exits: SDL2 keeps
        // threads and exit handlers of its own.
        if (module == nullptr) return "cannot load the window module: " + std::string(dlerror());
        void* entry = dlsym(module, kRunDesktopEntryName);
        if (entry == nullptr) return "cannot load the window module: " + std::string(dlerror());
        return reinterpret_cast<RunDesktopEntry*>(entry);
    }
    return "cannot find the window module " + std::string(kWindowModuleFileName) + " beside " +
           (folder.empty() ? std::string("the program") : folder) + " or in " +
           PLIX_WINDOW_MODULE_DIR + "; run with --headless for no window";
}
#endif

RunReport runOnce(const Options& options, OutputFiles& outputs, RunMessages& messages,
                  const Replay* replay) {
    if (options.headless) return runHeadless(headlessConfig(options, outputs, replay));
#ifdef PLIX_HAVE_DESKTOP
    const auto entry = loadWindowModule();
    if (const auto* problem = std::get_if<std::string>(&entry)) {
        return RunReport{std::nullopt, {*problem}};
    }
    RunReport report;
    DesktopConfig config = desktopConfig(options, outputs, replay);
    config.startPlace = rememberedPlace(options);
    WindowPlace endPlace;
    config.endPlace = &endPlace;
    std::get<RunDesktopEntry*>(entry)(
        config, [&messages](std::string_view line) { messages.note(line); }, report);
    if (report.program) rememberPlace(config.startPlace, endPlace, messages);
    return report;
#else
    (void)messages;
    return RunReport{std::nullopt,
                     {"this build has no window; run it with --headless (see --help)"}};
#endif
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
#ifdef PLIX_HAVE_DESKTOP
    // A window run reads the player's settings first; a headless run never does.
    if (!options.headless && !options.help && !options.version) {
        std::variant<Options, int> settled = withSettings(options, args, messages);
        if (const int* status = std::get_if<int>(&settled)) return *status;
        options = std::get<Options>(std::move(settled));
    }
#endif
    if (options.help || options.version) {
        errno = 0;
        if (options.help) {
            std::fputs(usageText().c_str(), stdout);
        } else {
            std::puts("plix3d " PLIX_VERSION);
        }
        return finishPrinted(stdout, "standard output", messages);
    }

    // A headless run ended by a signal leaves no output behind; a window's
    // run ends normally when SIGINT or SIGTERM closes its window.
    if (options.headless) endRunOnSignals();
    std::vector<OutputRequest> requests = outputRequests(options);
#ifdef PLIX_HAVE_DESKTOP
    // Without --record a window run still keeps its recording, in the history.
    if (!options.headless && options.recordPath.empty() && options.replayPath.empty() &&
        !options.noReplayHistory) {
        requests[kRecordOutput].path = replayHistoryFile();
    }
#endif
    const InputRequest inputs[] = {{"the key script", options.keysPath},
                                   {"the recording to replay", options.replayPath}};
    auto opened = OutputFiles::open(requests, inputs,
                                    options.headless ? OutputMode::Whole : OutputMode::InPlace);
    if (const auto* failure = std::get_if<OutputsNotOpened>(&opened)) {
        if (failure->clash) return finishRun(RunReport{std::nullopt, {failure->line}}, messages);
        return finishRun(RunReport{}, messages, {failure->line});
    }
    OutputFiles& outputs = std::get<OutputFiles>(opened);

    std::optional<Replay> replay;
    if (!options.replayPath.empty()) {
        std::variant<Replay, std::string> loaded = loadReplay(options.replayPath);
        if (const auto* problem = std::get_if<std::string>(&loaded)) {
            outputs.discard();
            return finishRun(RunReport{std::nullopt, {*problem}}, messages);
        }
        replay = std::get<Replay>(std::move(loaded));
    }

    RunReport report;
    try {
        report = runOnce(options, outputs, messages, replay ? &*replay : nullptr);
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
    return finishRun(report, messages, outputs.commit());
}
