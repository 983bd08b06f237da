#include "hosts/desktop/desktop.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/program.hpp"
#include "hosts/desktop/key_map.hpp"
#include "hosts/desktop/sdl_frontend.hpp"
#include "hosts/desktop/sound_output.hpp"
#include "hosts/desktop/trace_file.hpp"
#include "hosts/desktop/window.hpp"
#include "hosts/realtime/realtime_host.hpp"

namespace plix {

namespace {

using namespace plix::desktop;

void complain(std::string_view line) {
    std::fprintf(stderr, "plix3d: %.*s\n", static_cast<int>(line.size()), line.data());
}

// SDL for the length of the run.
struct SdlSession {
    SdlSession() { SDL_Init(0); }
    ~SdlSession() { SDL_Quit(); }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

// SDL's drivers that open no window anyone can see.
bool showsNothing(std::string_view driver) {
    return driver == "dummy" || driver == "offscreen";
}

// Unless the player names a driver, SDL may try only drivers that show a
// window, and Wayland only where a Wayland display can be found: its client
// library writes an error line of its own when it finds none.
void chooseVideoDrivers() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && *chosen != '\0') return;
    const bool waylandPossible =
        std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view driver = SDL_GetVideoDriver(i);
        if (showsNothing(driver) || (driver == "wayland" && !waylandPossible)) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += driver;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
}

bool startVideo() {
    chooseVideoDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || showsNothing(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

int runInWindow(const Options& options, const ProgramClock& clock, KeyTranslator keys) {
    auto opened = Window::open(options);
    if (auto* reason = std::get_if<std::string>(&opened)) {
        complain(*reason);
        return 2;
    }
    Window& window = *std::get<std::unique_ptr<Window>>(opened);

    std::unique_ptr<TraceFile> trace;
    if (!options.tracePath.empty()) {
        trace = TraceFile::create(options.tracePath);
        if (!trace) {
            complain("cannot write the trace file " + options.tracePath);
            return 2;
        }
    }

    SdlFrontend frontend(clock, window, std::move(keys));
    realtime::RealTimeHost host(frontend, SdlFrontend::kThreadRules, options.speedPercent);
    Machine machine(host, trace.get());
    // Declared after the machine, so the device stops before the queue it plays goes away.
    std::string warning;
    SoundOutput sound(machine.notes, options.volumePercent, clock, warning);
    if (!warning.empty()) complain(warning);
    host.attachSound(sound);

    SDL_StartTextInput();
    const RunResult result = runProgram(machine);
    switch (result.outcome) {
        case RunOutcome::Ended:
            // End program returns the display to text mode, which clears it.
            machine.screen.enterTextMode();
            host.presentNow(machine.screen);
            return 0;
        case RunOutcome::Fatal: {
            std::string message = result.fatal.message;
            if (!result.fatal.location.empty()) message += " in " + result.fatal.location;
            complain(message);
            frontend.showUntilDismissed(machine.screen);
            return 1;
        }
        case RunOutcome::Stopped:
            return 0;
    }
    return 0;
}

}  // namespace

int runDesktop(const Options& options) {
    const ProgramClock clock;
    auto made = KeyTranslator::make(options.laptopKeys, options.bindings);
    if (auto* reason = std::get_if<std::string>(&made)) {
        complain(*reason);
        return 2;
    }
    // The window is drawn without vertical sync: presenting must never make
    // the game wait (the host presents at most once per refresh instead).
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    const SdlSession sdl;
    if (!startVideo()) {
        complain(
            "no display found, so no window can open (is DISPLAY or WAYLAND_DISPLAY set?); "
            "to play without a window, run plix3d --headless");
        return 2;
    }
    return runInWindow(options, clock, std::get<KeyTranslator>(std::move(made)));
}

}  // namespace plix
