#include "hosts/desktop/desktop.hpp"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "game/program.hpp"
#include "hosts/desktop/key_map.hpp"
#include "hosts/desktop/replay_sound.hpp"
#include "hosts/desktop/replay_viewer.hpp"
#include "hosts/desktop/sdl_frontend.hpp"
#include "hosts/desktop/sound_output.hpp"
#include "hosts/desktop/window.hpp"
#include "hosts/desktop/x_display.hpp"
#include "hosts/desktop/x_keyboard.hpp"
#include "hosts/realtime/realtime_host.hpp"
#include "media/png.hpp"
#include "media/trace_lines.hpp"
#include "replay/replay_theatre.hpp"
#include "replay/run_recording.hpp"

namespace plix {

namespace {

using namespace plix::desktop;

// A closed terminal (SIGHUP) is taken as SIGTERM is: SDL turns SIGTERM,
// like SIGINT, into the quit request a closed window sends, and the run ends
// normally with its outputs whole.
extern "C" void plixHangUpAsTerminate(int) {
    ::raise(SIGTERM);
}

// For the length of the window's run, SIGHUP goes the way of SIGTERM, where
// SIGTERM has SDL's handler and SIGHUP is not ignored (as nohup starts a
// program); after it, SIGHUP is as it was.
class HangUpAsQuit {
  public:
    HangUpAsQuit() {
        struct sigaction terminate {};
        if (sigaction(SIGHUP, nullptr, &before_) != 0 || before_.sa_handler != SIG_DFL ||
            sigaction(SIGTERM, nullptr, &terminate) != 0 || terminate.sa_handler == SIG_DFL ||
            terminate.sa_handler == SIG_IGN) {
            return;
        }
        struct sigaction hangUp {};
        hangUp.sa_handler = plixHangUpAsTerminate;
        hangUp.sa_flags = SA_RESTART;
        sigemptyset(&hangUp.sa_mask);
        installed_ = sigaction(SIGHUP, &hangUp, nullptr) == 0;
    }
    ~HangUpAsQuit() {
        if (installed_) sigaction(SIGHUP, &before_, nullptr);
    }
    HangUpAsQuit(const HangUpAsQuit&) = delete;
    HangUpAsQuit& operator=(const HangUpAsQuit&) = delete;

  private:
    struct sigaction before_ {};
    bool installed_ = false;
};

// SDL for the length of the run.
struct SdlSession {
    SdlSession() { SDL_Init(0); }
    ~SdlSession() { SDL_Quit(); }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

// An environment variable's value; empty when it is unset.
std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// SDL's drivers that open no window anyone can see.
bool showsNothing(std::string_view driver) {
    return driver == "dummy" || driver == "offscreen";
}

// Unless the player names a driver, SDL may try only drivers that show a
// window, and Wayland only where a Wayland display can be found: its client
// library writes an error line of its own when it finds none.
void chooseVideoDrivers() {
    if (!environment("SDL_VIDEODRIVER").empty()) return;
    const bool waylandPossible =
        !environment("WAYLAND_DISPLAY").empty() || !environment("XDG_RUNTIME_DIR").empty();
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view driver = SDL_GetVideoDriver(i);
        if (showsNothing(driver) || (driver == "wayland" && !waylandPossible)) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += driver;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
}

// Whether the X display of DISPLAY may take a connection soon: it is set,
// and a local one has a server listening.
bool xServerMayAnswer() {
    const std::string_view display = environment("DISPLAY");
    if (display.empty()) return false;
    const std::string socketPath = localXSocket(display);
    return socketPath.empty() || xServerAnswers(socketPath);
}

// Why no window can open, in the player's terms, with SDL's own reason.
std::string noDisplayMessage(const std::string& sdlReason) {
    const std::string_view x = environment("DISPLAY");
    const std::string_view wayland = environment("WAYLAND_DISPLAY");
    std::string message;
    if (!x.empty()) {
        const std::string socketPath = localXSocket(x);
        if (!socketPath.empty() && !xServerAnswers(socketPath)) {
            message += "no X server answers at ";
        } else {
            message += "cannot open a window on the X display ";
        }
        message += x;
    } else if (!wayland.empty()) {
        message += "cannot open a window on the Wayland display ";
        message += wayland;
    } else {
        message += "no display found: neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    if (!sdlReason.empty()) {
        message += " (SDL: ";
        message += sdlReason;
        message += ')';
    }
    // The headless run is no way to play: it runs only what a key script
    // or a recording says.
    message +=
        ", so no window can open (plix3d --headless runs without one, but only from a key "
        "script or a recording)";
    return message;
}

// Starts SDL's video on a driver that shows a window; on failure, SDL's
// reason. An X server resets itself when its last client leaves and refuses
// connections while it does, so a game started just as an earlier one closed
// can find the display briefly unanswering: a few retries over about a second
// ride that out, where an X server is there to answer.
// `verbose` hears of a start that needed retries.
std::variant<std::monostate, std::string> startVideo(
    bool verbose, const std::function<void(std::string_view)>& warn) {
    chooseVideoDrivers();
    std::string reason;
    int retries = 0;
    for (const int retryMillis : {50, 150, 300, 500, 0}) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            const char* driver = SDL_GetCurrentVideoDriver();
            if (driver != nullptr && !showsNothing(driver)) {
                if (verbose && retries > 0) {
                    std::string note = "window: the display answered at try ";
                    note += std::to_string(retries + 1);
                    note += " (SDL, before: ";
                    note += reason;
                    note += ')';
                    warn(note);
                }
                return std::monostate{};
            }
            reason = "its video driver ";
            reason += driver != nullptr ? driver : "(none)";
            reason += " shows no window";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return reason;
        }
        reason = SDL_GetError();
        if (retryMillis == 0 || !xServerMayAnswer()) break;
        SDL_Delay(static_cast<Uint32>(retryMillis));
        ++retries;
    }
    return reason;
}

// The game's run in the window, recorded when there is somewhere to record
// into; the screenshot is the screen as the run left it.
RunReport playGame(const DesktopConfig& config, const ProgramClock& clock, SdlFrontend& frontend,
                   const std::function<void(std::string_view)>& warn) {
    // Every line goes on to the file at once, for whoever follows the run.
    std::optional<TraceLines> trace;
    if (config.trace != nullptr) trace.emplace(*config.trace, TraceLines::Flush::EveryLine);

    realtime::RealTimeHost host(frontend, SdlFrontend::kThreadRules, config.speedPercent);
    Machine machine(host, trace ? &*trace : nullptr);
    // Declared after the machine, so the device stops before the queue it plays goes away.
    SoundOutput sound(machine.notes, config.volumePercent, config.speaker, clock, config.verbose,
                      warn);
    host.attachSound(sound);
    frontend.attachSound(&sound);
    std::optional<GameTally> tally;
    if (config.tallyGames) tally.emplace();
    RunRecording recording(
        machine, nullptr, config.record,
        ReplayHeader{config.programVersion,
                     recordingStart("window", std::nullopt, config.speedPercent)},
        nullptr, false, tally ? &*tally : nullptr);

    SDL_StartTextInput();
    RunReport report;
    report.program = runProgram(machine);
    recording.tell(report);
    // The screen as the run left it, before End program's text mode.
    if (config.screenshot != nullptr) config.screenshot->write(encodePng(machine.screen));
    switch (report.program->outcome) {
        case RunOutcome::Ended:
            // End program returns the display to text mode, which clears it.
            machine.screen.enterTextMode();
            host.presentNow(machine.screen);
            break;
        case RunOutcome::Fatal:
            frontend.showUntilDismissed(machine.screen);
            break;
        case RunOutcome::Stopped:
            break;
    }
    frontend.attachSound(nullptr);
    return report;
}

// `replay` in the viewer until the player leaves it or the window closes;
// a recording dropped onto the window meanwhile goes into `dropped`.
RunReport watchReplay(const DesktopConfig& config, const Replay& replay, const ProgramClock& clock,
                      SdlFrontend& frontend, std::optional<Replay>& dropped,
                      const std::function<void(std::string_view)>& warn) {
    if (!config.replayRunner) {
        return RunReport{std::nullopt, {"this window cannot show a replay (no replay runner)"}};
    }
    const std::shared_ptr<ReplayRunner> runner = config.replayRunner(replay);
    ReplaySound sound(config.volumePercent, warn);
    frontend.attachSound(&sound);
    ReplayViewer viewer(frontend, clock, &sound);
    ReplayTheatre theatre(*runner, viewer, config.speedPercent);
    RunReport report = theatre.run();
    frontend.attachSound(nullptr);
    dropped = viewer.takeDroppedReplay();
    return report;
}

// What the menu shows besides the settings, as it stands now.
realtime::MenuFacts menuFacts(const DesktopConfig& config) {
    realtime::MenuFacts facts;
    facts.defaults = config.settingDefaults;
    facts.canShowRecordings = config.recordings && config.replayRunner;
    if (facts.canShowRecordings) facts.recordings = config.recordings();
    facts.keysHelp = config.keysHelp;
    facts.fromCommandLine = config.settingsFromCommandLine;
    facts.records = recordLines(config.records);
    return facts;
}

// The menu over the window: what it changes applies at once, what it asks
// for is done as the window's own keys do it.
std::unique_ptr<MenuOverlay> makeMenu(const DesktopConfig& config, SdlFrontend& frontend,
                                      Window& window,
                                      const std::function<void(std::string_view)>& warn) {
    if (config.settings.empty()) return nullptr;
    auto facts = std::make_shared<realtime::MenuFacts>(menuFacts(config));
    MenuOverlay::Actions actions;
    // The menu the actions belong to, once it is made.
    auto made = std::make_shared<MenuOverlay*>(nullptr);
    actions.apply = [&config, &frontend, made](const std::vector<SettingInForce>& settings) {
        if (!config.configFor) return;
        DesktopConfig now;
        frontend.readBack(now);
        if (std::optional<std::string> problem = config.configFor(settings, now)) {
            (*made)->menu().setNote(*problem);
            return;
        }
        const std::vector<std::string> problems = frontend.reconfigure(now);
        if (!problems.empty()) (*made)->menu().setNote(problems.front());
    };
    // The volume keys and Alt+Enter change two settings outside the menu:
    // it shows them as they stand.
    actions.showValues = [&frontend](realtime::GameMenu& menu) {
        DesktopConfig now;
        frontend.readBack(now);
        menu.setValues("--volume", {std::to_string(now.volumePercent)});
        menu.setValues("--fullscreen", {now.fullscreen ? "yes" : "no"});
    };
    actions.screenshot = [&frontend] { frontend.takeScreenshot(); };
    // The menu has closed when it saves: what went wrong is said on the
    // picture and on standard error, and the change stays in force.
    actions.save = [&config, &frontend, &warn](const std::vector<SettingInForce>& changed) {
        std::optional<std::string> problem;
        if (config.saveSettings) problem = config.saveSettings(changed);
        if (problem) {
            warn(*problem);
            frontend.tell(*problem);
        }
        return problem;
    };
    // Quitting and opening a recording go the way of a closed window and a
    // recording dropped onto it.
    actions.quit = [] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    };
    actions.openRecording = [facts](std::size_t index) {
        if (index >= facts->recordings.size()) return;
        SDL_Event drop{};
        drop.type = SDL_DROPFILE;
        drop.drop.file = SDL_strdup(facts->recordings[index].path.c_str());
        if (SDL_PushEvent(&drop) != 1) SDL_free(drop.drop.file);
    };
    actions.refresh = [&config, facts] {
        if (config.menuOpened != nullptr) *config.menuOpened = true;
        *facts = menuFacts(config);
        return *facts;
    };
    actions.pixelsAt = [&window](int x, int y) { return window.pixelsAt(x, y); };
    auto menu = std::make_unique<MenuOverlay>(realtime::GameMenu(config.settings, *facts),
                                              std::move(actions));
    *made = menu.get();
    return menu;
}

// Opens the window, then runs the program or shows the replay in it; when
// the window cannot be made, nothing starts.
RunReport runInWindow(const DesktopConfig& config, const ProgramClock& clock, KeyTranslator keys,
                      const std::function<void(std::string_view)>& warn) {
    RunReport report;
    Comfort comfort;
    if (config.gamepads) {
        auto pads = PadKeys::make(config.padBindings);
        if (auto* reason = std::get_if<std::string>(&pads)) {
            report.problems.push_back(std::move(*reason));
            return report;
        }
        comfort.pads = std::get<PadKeys>(std::move(pads));
    }
    comfort.screenshotFolder = config.screenshotFolder;
    comfort.screenshotScale = config.screenshotScale;
    comfort.pauseOnFocusLoss = config.pauseOnFocusLoss;
    comfort.volumePercent = config.volumePercent;
    comfort.menuSeen = config.menuSeen || config.settings.empty();
    // What the settings changed as the game runs are compared with.
    comfort.speaker = config.speaker;
    comfort.scale = config.scale;
    comfort.laptopKeys = config.laptopKeys;
    comfort.bindings = config.bindings;
    comfort.padBindings = config.padBindings;
    comfort.keyRepeat = config.keyRepeat;
    comfort.showFrameRate = config.showFrameRate;
    followSystemEvents();
    auto opened = Window::open(config, warn);
    if (auto* reason = std::get_if<std::string>(&opened)) {
        report.problems.push_back(std::move(*reason));
        return report;
    }
    Window& window = *std::get<std::unique_ptr<Window>>(opened);
    if (config.verbose) warn(window.drawing());

    SdlFrontend frontend(clock, window, std::move(keys), std::move(comfort));
    const std::unique_ptr<MenuOverlay> menu = makeMenu(config, frontend, window, warn);
    frontend.attachMenu(menu.get());
    // The recording shown: the command line's, or the last one dropped.
    std::optional<Replay> dropped;
    const Replay* replay = config.replay;
    if (replay == nullptr) {
        report = playGame(config, clock, frontend, warn);
        dropped = frontend.takeDroppedReplay();
        if (dropped) replay = &*dropped;
    }
    // What the game's run noted stays with what the replays note.
    std::vector<std::string> notes = std::move(report.notes);
    // And the games the player played, for the records.
    std::vector<PlayedGame> games = std::move(report.games);
    while (replay != nullptr) {
        std::optional<Replay> next;
        report = watchReplay(config, *replay, clock, frontend, next, warn);
        if (!next || !report.program) break;
        // The runs of the last recording are gone: it may go too.
        dropped = std::move(next);
        replay = &*dropped;
    }
    notes.insert(notes.end(), report.notes.begin(), report.notes.end());
    report.notes = std::move(notes);
    report.games = std::move(games);
    if (config.endPlace != nullptr) *config.endPlace = window.place();
    return report;
}

}  // namespace

RunReport runDesktop(const DesktopConfig& config,
                     const std::function<void(std::string_view)>& warn) {
    const ProgramClock clock;
    auto made = KeyTranslator::make(config.laptopKeys, config.bindings);
    if (auto* reason = std::get_if<std::string>(&made)) {
        return RunReport{std::nullopt, {std::move(*reason)}};
    }
    // The window is drawn without vertical sync: presenting must never make
    // the game wait (the host presents at most once per refresh instead).
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    const SdlSession sdl;
    if (auto started = startVideo(config.verbose, warn);
        auto* reason = std::get_if<std::string>(&started)) {
        return RunReport{std::nullopt, {noDisplayMessage(*reason)}};
    }
    // Once SDL has its signal handlers; gone again before SDL_Quit takes them away.
    const HangUpAsQuit hangUp;
    return runInWindow(config, clock, std::get<KeyTranslator>(std::move(made)), warn);
}

}  // namespace plix
