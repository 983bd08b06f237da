// The command line, parsed: which host runs and how.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "machine/keyboard.hpp"
#include "machine/speaker.hpp"
#include "shared/option_description.hpp"
#include "shared/pacing_mode.hpp"
#include "shared/screen_shape.hpp"
#include "shared/span_time.hpp"

namespace plix {

struct Options {
    bool help = false;
    bool version = false;
    bool recordings = false;  // --recordings: list the replay history and exit
    bool headless = false;

    // Both backends.
    Pacing pacing = Pacing::Machine;  // headless: --pacing; window: always machine
    int speedPercent = 100;           // --speed, scales the machine model
    int volumePercent = 100;          // --volume 0..100
    std::string tracePath;            // --trace FILE.jsonl
    // --speaker clean|classic
    Speaker speaker = Speaker::Clean;
    std::string recordPath;  // --record FILE
    std::string replayPath;  // --replay FILE

    // Headless only.
    std::int64_t startTimeHundredths = 12 * 60 * 60 * 100;  // --start-time HH:MM:SS.hh
    std::string keysPath;                                   // --keys FILE
    std::uint64_t stopAfterPlays = 0;                       // --stop-after-plays N (0 = never)
    std::string screenshotPath;                             // --screenshot FILE.png
    std::string wavPath;                                    // --wav FILE.wav
    std::string gifPath;                                    // --gif FILE.gif
    int gifScale = 1;                                       // --gif-scale N
    // The span of a replay the outputs cover (--from, --to); none: all of it.
    std::optional<SpanTime> from;
    std::optional<SpanTime> to;
    // The program in the player's seat and how long it may take to answer.
    std::string botCommand;             // --bot CMD
    int botTimeoutMilliseconds = 2000;  // --bot-timeout SECONDS

    // Window only.
    int scale = 0;                                      // --scale N (0 = default 960 x 720)
    bool fullscreen = false;                            // --fullscreen
    Aspect aspect = Aspect::Classic;                    // --aspect classic|square
    bool integerScaling = false;                        // --integer
    bool laptopKeys = false;                            // --laptop-keys
    std::vector<std::pair<std::string, Key>> bindings;  // --bind KEY=PCKEY, in order
    bool verbose = false;                               // --verbose
    // A settings file other than the default one, and whether to write the
    // settings in force to it and exit.
    std::string configPath;    // --config FILE
    bool writeConfig = false;  // --write-config
    bool noGamepad = false;    // --no-gamepad
    // Pad button names and the PC key each one presses, in order.
    std::vector<std::pair<std::string, Key>> padBindings;  // --pad BUTTON=PCKEY
    int screenshotScale = 1;                               // --screenshot-scale N
    bool pauseOnFocusLoss = true;                          // --pause-on-focus-loss yes|no
    bool noReplayHistory = false;                          // --no-replay-history
    int historyRuns = 10;                                  // --history-runs N
    // The window's scan-line look and whether held keys repeat.
    bool scanlines = false;      // --scanlines
    bool showFrameRate = false;  // --frame-rate
    bool keyRepeat = true;       // --key-repeat pc|off
};

// The parse of a command line: the options, or one line saying what is wrong.
using ParsedCommandLine = std::variant<Options, std::string>;

// `args` excludes the program name.
ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& args);

// The description of the option called `name` ("--scale"); null when
// there is no such option.
const OptionDescription* findOption(std::string_view name);

// Every setting (an option the settings file may set) with its values in
// `options`, in the order of the option table.
std::vector<SettingInForce> settingsInForce(const Options& options);

// One option as --help and the manual page show it.
struct OptionHelp {
    std::string_view name;
    // The shape of its value ("FILE"); empty for an option without one.
    std::string_view valueHint;
    // What it does, '\n' between lines.
    std::string_view help;
};

// The options in the order --help lists them, under their headings (the
// first heading is empty: the options of every kind of run).
struct HelpSection {
    std::string_view title;
    std::vector<OptionHelp> options;
};
std::vector<HelpSection> helpSections();

// The texts around the options: the line after the usage line, the PC key
// names (from the PC's key table), the exit statuses ('\n' between lines,
// none at the end).
std::string_view helpIntroduction();
std::string helpKeyNames();

// The keys of the game (from the game's own key table) and the keys the
// window answers itself, as --help and the manual page list them, under
// their headings; and the same as --help's lines.
struct KeyHelp {
    std::string keys;
    std::string what;  // '\n' between lines
};
struct KeyHelpSection {
    std::string title;
    std::vector<KeyHelp> keys;
};
std::vector<KeyHelpSection> helpKeySections();
std::string helpKeys();
std::string_view helpExitStatus();

// The text of --help, built from the above.
std::string usageText();

}  // namespace plix
