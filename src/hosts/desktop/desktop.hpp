// The game in a window, with sound and keyboard: what plix3d runs without --headless.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/program.hpp"
#include "hosts/realtime/game_menu.hpp"
#include "machine/keyboard.hpp"
#include "media/replay_file.hpp"
#include "replay/replay_runner.hpp"
#include "replay/run_config.hpp"
#include "replay/run_report.hpp"
#include "shared/records.hpp"
#include "shared/screen_shape.hpp"

namespace plix {

// How the window's run goes: what every run has, and the window's own.
// A replay opens the viewer, which starts at `speedPercent` (the nearest of
// its speeds); its trace and screenshot are those of the viewer's first run
// of the recording, which runs it to its end on the virtual clock. Any other
// run's screenshot is the screen at program end.
struct DesktopConfig : RunConfig {
    int scale = 0;  // window size in screens (1..16); 0 = the default, 960 x 720
    bool fullscreen = false;
    Aspect aspect = Aspect::Classic;
    bool integerScaling = false;  // whole multiples of the screen only
    bool laptopKeys = false;      // Left, Right, - and = press Ins, Del, F9 and F10
    // Desktop key names and the PC key each one presses, in command-line order.
    std::vector<std::pair<std::string, Key>> bindings;
    // Say through `warn` how the window and its sound were set up (the
    // renderer chosen, the sound device's format and latency).
    bool verbose = false;
    // Game controllers press PC keys (gamepad_map.hpp), by default or as
    // `padBindings` (button names and PC keys, later ones winning) say.
    bool gamepads = true;
    std::vector<std::pair<std::string, Key>> padBindings;
    // F12 and Print Screen also save the screen this many times larger (1: not).
    int screenshotScale = 1;
    // Where F12 and Print Screen save the screen (made when first needed);
    // empty: the player has no pictures folder and no screenshot is saved.
    std::string screenshotFolder;
    // Pause while the window has lost the focus it had.
    bool pauseOnFocusLoss = true;
    // Where the window opens (its last place), if anywhere in particular.
    std::optional<WindowPlace> startPlace;
    // Receives where the window stands when the run ends; null = nobody asks.
    WindowPlace* endPlace = nullptr;
    // Makes the runs of a recording the viewer seeks and plays with (the
    // recording named by `replay`, or one dropped onto the window); the
    // recording outlives what it makes. Empty: the window cannot show a replay.
    std::function<std::shared_ptr<ReplayRunner>(const Replay&)> replayRunner;

    // The in-game menu (hosts/realtime/game_menu.hpp), shown when `settings`
    // holds any. `configFor` puts the window's fields for the settings the
    // menu holds into `config`, checked through the option table as the
    // command line is; on a value the table refuses, the line that says so.
    std::function<std::optional<std::string>(const std::vector<SettingInForce>& settings,
                                             DesktopConfig& config)>
        configFor;
    // The replay history's recordings as the menu lists them, newest first;
    // asked each time the menu opens. Empty: the menu has no Recordings.
    std::function<std::vector<realtime::MenuRecording>()> recordings;
    // The game's keys and the window's, one line each, for the menu's help.
    std::vector<std::string> keysHelp;
    // The window's look and its keyboard's repeat.
    // Darken the lower third of each screen row of the window's picture
    // when rows are 3 pixels tall or more (never the game's screen).
    bool scanlines = false;
    // Held keys repeat as the PC's keyboard repeats them; false: a held key
    // presses once (Ctrl+Break and the window's keys are alike either way).
    bool keyRepeat = true;
    // Show how many pictures a second the window draws (over the picture).
    bool showFrameRate = false;
    // The in-game menu's saving, the state file's flag and the records.
    // Saves the settings the menu changed (each with its whole new list of
    // values) into the settings file the run read, editing it in place:
    // nothing when saved, else the one line that says why not, for the menu
    // and `warn` to show (the change stays in force). Empty: nothing saved.
    std::function<std::optional<std::string>(const std::vector<SettingInForce>& changed)>
        saveSettings;
    // The settings the command line gave, by option name ("--volume"): they
    // win over the saved ones again at the next start.
    std::vector<std::string> settingsFromCommandLine;
    // The menu was opened in an earlier window run (the window state file).
    bool menuSeen = false;
    // Set to true once the menu opens in this run; null = nobody asks.
    bool* menuOpened = nullptr;
    // The player's records as the run starts (shared/records.hpp: recordLines
    // gives the menu's lines).
    std::vector<LevelRecord> records;
};

// Runs the program in a window until it ends, the window is closed, or
// (after a fatal stop, which stays on the screen) a key is pressed; with a
// replay, shows it in the viewer until the player leaves it. A recording
// dropped onto the window stops the game's run as a closed window does, or
// leaves the replay shown, and opens the viewer on it. No
// display, a key name it does not know, a window it cannot make: the
// program does not start, and the report says why. `warn` takes
// what the player should know while the game goes on (no real-time sound).
RunReport runDesktop(const DesktopConfig& config,
                     const std::function<void(std::string_view)>& warn);

// The window is also built as a module of its own (with SDL2 and everything
// it pulls in), which plix3d loads only when a window run starts, so that a
// headless run never loads SDL2. The module has this one entry: runDesktop
// with the report written to `report`. Program and module come from the same
// build, so the config and the report cross as they are.
extern "C" {
using RunDesktopEntry = void(const DesktopConfig& config,
                             const std::function<void(std::string_view)>& warn, RunReport& report);
}
inline constexpr const char* kRunDesktopEntryName = "plix_run_desktop";
inline constexpr const char* kWindowModuleFileName = "plix3d-window.so";

}  // namespace plix
