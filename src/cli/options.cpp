/*
 * Turns the command line into Options or into the text of the first problem found, and builds the
 * help text and the list of settings from the same table. The table kOptions has one rule for an
 * option: parseCommandLine finds the rule by name, lets its apply function check and store the
 * value, and judges combinations of options after the last argument. helpSections and
 * settingOptions walk the table in its order, and usageText lays out what helpSections gives, so a
 * new row is parsed and listed without further code.
 */
#include "cli/options.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "machine/clock.hpp"
#include "machine/quoted.hpp"

namespace plix {

namespace {

// Which backend an option belongs to.
enum class Scope { Any, Headless, Window };

// Where --help and the manual page list an option.
enum class Section { General, Window, Headless };

// What went wrong with one option, as the text after "plix3d: ".
using Problem = std::optional<std::string>;

// A whole number of decimal digits only, from `low` to `high`.
template <typename Number>
std::optional<Number> wholeNumber(std::string_view digits, Number low, Number high) {
    // std::from_chars would accept a minus sign for a signed type, so the first character has to
    // be a digit. The test for an empty text comes first because front() needs a character.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be used up: "12x" stops at the x and is refused. A number too large for
    // the type gives an error here instead of wrapping round. Leading zeros pass, so "007" is 7.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Returns an empty Problem on success. The target is written only after the number has passed, so
// a bad value leaves what was there before.
Problem setWholeNumber(std::string_view name, std::string_view value, int low, int high,
                       int& target) {
    const std::optional<int> number = wholeNumber(value, low, high);
    if (!number) {
        return std::string(name) + " needs a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", not " + quoted(value);
    }
    target = *number;
    return std::nullopt;
}

// Refuses an empty name, as "--trace=" gives, and does not look at the file system. The view is
// copied into the string, so Options does not depend on the argument's memory.
Problem setPath(std::string_view name, std::string_view value, std::string& target) {
    if (value.empty()) return std::string(name) + " needs a file name";
    target = value;
    return std::nullopt;
}

// HH:MM:SS or HH:MM:SS.hh, two digits to a field, 00:00:00 to 23:59:59.99.
std::optional<std::int64_t> timeOfDay(std::string_view text) {
    // The length is settled first, because the tests below read fixed positions. Eight characters
    // is the form without hundredths and eleven the form with them, so "9:05:00" fails for its
    // missing zero.
    if (text.size() != 8 && text.size() != 11) return std::nullopt;
    if (text[2] != ':' || text[5] != ':' || (text.size() == 11 && text[8] != '.')) {
        return std::nullopt;
    }
    // Both characters of a field have to be digits: " 5" fails at its first character and "5 "
    // because the blank is left over.
    const auto field = [&text](std::size_t at, int high) {
        return wholeNumber(text.substr(at, 2), 0, high);
    };
    const std::optional<int> hours = field(0, 23), minutes = field(3, 59), seconds = field(6, 59);
    const std::optional<int> hundredths = text.size() == 11 ? field(9, 99) : std::optional<int>(0);
    if (!hours || !minutes || !seconds || !hundredths) return std::nullopt;
    // Hundredths of a second since midnight. 12:00:00 gives (12 * 60 + 0) * 60 + 0 = 43200 seconds
    // and so 4320000; the latest time, 23:59:59.99, gives 8639999.
    return ((*hours * 60 + *minutes) * 60 + *seconds) * std::int64_t{100} + *hundredths;
}

Problem setStartTime(std::string_view value, Options& options) {
    const std::optional<std::int64_t> hundredths = timeOfDay(value);
    if (!hundredths) {
        return "--start-time needs a time of day HH:MM:SS or HH:MM:SS.hh from 00:00:00 to "
               "23:59:59.99, not " +
               quoted(value);
    }
    options.startTimeHundredths = *hundredths;
    return std::nullopt;
}

Problem setStopAfterPlays(std::string_view value, Options& options) {
    // The upper limit is the type's own, so a larger number is already refused by from_chars as
    // out of range.
    const std::optional<std::uint64_t> plays = wholeNumber<std::uint64_t>(value, 1, UINT64_MAX);
    if (!plays) return "--stop-after-plays needs a whole number of 1 or more, not " + quoted(value);
    options.stopAfterPlays = *plays;
    return std::nullopt;
}

// KEY=PCKEY. KEY is never empty, so an '=' right at the start is the key
// itself ("==Ins" binds the '=' key); KEY is checked by the window, which
// knows its own key names.
Problem addBinding(std::string_view value, Options& options) {
    // The first '=' after the first character splits the text, and the rest is the PC key name:
    // "z=Ins" gives "z" and "Ins", while "a==" gives "a" and "=". With nothing after the '=', as
    // in "z=", the value is refused.
    const std::size_t equals = value.size() > 1 ? value.find('=', 1) : std::string_view::npos;
    if (equals == std::string_view::npos || equals + 1 == value.size()) {
        return "--bind needs KEY=PCKEY, for example 'z=Ins', not " + quoted(value);
    }
    const std::string_view pcKeyName = value.substr(equals + 1);
    const std::optional<Key> pcKey = keyByName(pcKeyName);
    if (!pcKey) return "--bind: " + quoted(pcKeyName) + " is not a PC key name (see --help)";
    // Bindings add up in command-line order. A second one for the same KEY is appended too and
    // does not replace the first here.
    options.bindings.emplace_back(std::string(value.substr(0, equals)), *pcKey);
    return std::nullopt;
}

// BUTTON=PCKEY; BUTTON is checked by the window, which knows the pad's buttons.
Problem addPadBinding(std::string_view value, Options& options) {
    // Here the search starts at the first character, unlike in addBinding: no button is called
    // "=", so a text that starts with '=' has an empty BUTTON and is refused.
    const std::size_t equals = value.find('=');
    if (equals == 0 || equals == std::string_view::npos || equals + 1 == value.size()) {
        return "--pad needs BUTTON=PCKEY, for example 'east=Enter', not " + quoted(value);
    }
    const std::string_view pcKeyName = value.substr(equals + 1);
    const std::optional<Key> pcKey = keyByName(pcKeyName);
    if (!pcKey) return "--pad: " + quoted(pcKeyName) + " is not a PC key name (see --help)";
    options.padBindings.emplace_back(std::string(value.substr(0, equals)), *pcKey);
    return std::nullopt;
}

Problem setYesNo(std::string_view name, std::string_view value, bool& target) {
    // The comma expression makes the assignment first and then returns an empty Problem, which
    // means success. The functions in the table use the same form.
    if (value == "yes") return target = true, Problem{};
    if (value == "no") return target = false, Problem{};
    return std::string(name) + " needs 'yes' or 'no', not " + quoted(value);
}

// One row of the option table. Since apply is a plain function pointer, the lambdas in the table
// cannot capture anything; what they change they reach through the Options argument.
struct OptionRule {
    // Written with its two dashes, as findOption compares it; settingOptions cuts them off.
    std::string_view name;
    Scope scope;
    Section section;
    bool takesValue;
    // Sets the option from its value (empty for options without one).
    Problem (*apply)(std::string_view value, Options& options);
    // What --help and the manual page show: the value's shape ("FILE", empty
    // without a value) and what the option does, '\n' between its lines.
    std::string_view valueHint;
    // No '\n' after the last line: usageText ends the text itself and indents what follows each
    // '\n'.
    std::string_view help;
};

// The order of the rows is the order in the help text and in the list of settings. Names have to
// differ, because findOption returns the first match. Scope decides where an option is allowed and
// Section only where it is listed: --headless has scope Any, yet stands under the headless run.
constexpr std::array kOptions{
    OptionRule{"--help", Scope::Any, Section::General, false,
               [](std::string_view, Options& o) -> Problem { return o.help = true, Problem{}; }, "",
               "show this text and exit"},
    OptionRule{"--version", Scope::Any, Section::General, false,
               [](std::string_view, Options& o) -> Problem { return o.version = true, Problem{}; },
               "", "show the version and exit"},
    OptionRule{"--headless", Scope::Any, Section::Headless, false,
               [](std::string_view, Options& o) -> Problem { return o.headless = true, Problem{}; },
               "", "run headless"},
    OptionRule{"--pacing", Scope::Any, Section::Headless, true,
               [](std::string_view v, Options& o) -> Problem {
                   if (v == "queue") return o.pacing = Pacing::Queue, Problem{};
                   if (v == "machine") return o.pacing = Pacing::Machine, Problem{};
                   return "--pacing needs 'queue' or 'machine', not " + quoted(v);
               },
               "queue|machine",
               "machine (default): the machine's pace; queue: time\n"
               "passes only while the sound queue is full or a key\n"
               "wait finds no key"},
    OptionRule{"--speed", Scope::Any, Section::General, true,
               [](std::string_view v, Options& o) {
                   // apply is not told the option's name, so it is repeated here for the error
                   // text and has to match the row's name.
                   return setWholeNumber("--speed", v, 1, 1000, o.speedPercent);
               },
               "PERCENT",
               "speed of the modelled machine, 1 to 1000 (default 100);\n"
               "not with --pacing queue"},
    OptionRule{"--volume", Scope::Any, Section::General, true,
               [](std::string_view v, Options& o) {
                   return setWholeNumber("--volume", v, 0, 100, o.volumePercent);
               },
               "PERCENT", "sound volume, 0 to 100 (default 100)"},
    OptionRule{"--speaker", Scope::Any, Section::General, true,
               [](std::string_view v, Options& o) -> Problem {
                   if (v == "clean") return o.speaker = Speaker::Clean, Problem{};
                   if (v == "classic") return o.speaker = Speaker::Classic, Problem{};
                   return "--speaker needs 'clean' or 'classic', not " + quoted(v);
               },
               "clean|classic",
               "clean (default): the square wave as made; classic: as\n"
               "a small PC speaker gives it, little bass, soft highs"},
    OptionRule{"--trace", Scope::Any, Section::General, true,
               [](std::string_view v, Options& o) { return setPath("--trace", v, o.tracePath); },
               "FILE.jsonl", "write one JSON line for every event of the run"},
    OptionRule{"--record", Scope::Any, Section::General, true,
               [](std::string_view v, Options& o) { return setPath("--record", v, o.recordPath); },
               "FILE", "record the run's keys and clock to FILE as it goes"},
    OptionRule{"--replay", Scope::Any, Section::General, true,
               [](std::string_view v, Options& o) { return setPath("--replay", v, o.replayPath); },
               "FILE",
               "play a recording back exactly, checking it as it goes;\n"
               "a difference ends the run with exit status 4"},
    OptionRule{"--start-time", Scope::Headless, Section::Headless, true, setStartTime,
               "HH:MM:SS[.hh]", "time of day at program start (default 12:00:00.00)"},
    OptionRule{"--keys", Scope::Headless, Section::Headless, true,
               [](std::string_view v, Options& o) { return setPath("--keys", v, o.keysPath); },
               "FILE",
               "key script: one 'WHEN KEY' line per key, WHEN a tick\n"
               "(e.g. 1200) up to 2^53 or @N (after the N-th Play);\n"
               "# comments; at most 64 MiB and 1024 bytes a line"},
    OptionRule{"--stop-after-plays", Scope::Headless, Section::Headless, true, setStopAfterPlays,
               "N", "stop right after the N-th Play returns"},
    OptionRule{
        "--screenshot", Scope::Any, Section::General, true,
        [](std::string_view v, Options& o) { return setPath("--screenshot", v, o.screenshotPath); },
        "FILE.png", "the screen when the run stops or ends"},
    OptionRule{"--wav", Scope::Headless, Section::Headless, true,
               [](std::string_view v, Options& o) { return setPath("--wav", v, o.wavPath); },
               "FILE.wav", "the sound of the whole run, 48 000 Hz mono"},
    OptionRule{
        "--scale", Scope::Window, Section::Window, true,
        [](std::string_view v, Options& o) { return setWholeNumber("--scale", v, 1, 16, o.scale); },
        "N",
        "window N screens wide, 1 to 16 (default 3: 960 x 720);\n"
        "at most the size of the display (said in a warning)"},
    OptionRule{
        "--fullscreen", Scope::Window, Section::Window, false,
        [](std::string_view, Options& o) -> Problem { return o.fullscreen = true, Problem{}; }, "",
        "start in full screen"},
    OptionRule{"--aspect", Scope::Window, Section::Window, true,
               [](std::string_view v, Options& o) -> Problem {
                   if (v == "classic") return o.aspect = Aspect::Classic, Problem{};
                   if (v == "square") return o.aspect = Aspect::Square, Problem{};
                   return "--aspect needs 'classic' or 'square', not " + quoted(v);
               },
               "classic|square", "classic: the PC's 4:3 screen; square: square pixels"},
    OptionRule{
        "--integer", Scope::Window, Section::Window, false,
        [](std::string_view, Options& o) -> Problem { return o.integerScaling = true, Problem{}; },
        "",
        "whole multiples per axis only: classic, the nearest to\n"
        "4:3 (3 x 4 = 960 x 800, the default window; 4 x 5 =\n"
        "1280 x 1000; 5 x 6 = 1600 x 1200), the largest that\n"
        "fits the window; square pixels, N x N"},
    OptionRule{
        "--laptop-keys", Scope::Window, Section::Window, false,
        [](std::string_view, Options& o) -> Problem { return o.laptopKeys = true, Problem{}; }, "",
        "Left, Right, - and = press Ins, Del, F9 and F10"},
    OptionRule{"--verbose", Scope::Window, Section::Window, false,
               [](std::string_view, Options& o) -> Problem { return o.verbose = true, Problem{}; },
               "", "say on standard error how the window and its sound were set up"},
    OptionRule{
        "--no-replay-history", Scope::Window, Section::Window, false,
        [](std::string_view, Options& o) -> Problem { return o.noReplayHistory = true, Problem{}; },
        "", "keep no recordings of the last runs"},
    OptionRule{"--bind", Scope::Window, Section::Window, true, addBinding, "KEY=PCKEY",
               "KEY presses the PC key PCKEY (repeatable); KEY is a\n"
               "character or a key name such as Left or Minus"},
    OptionRule{"--config", Scope::Window, Section::Window, true,
               [](std::string_view v, Options& o) { return setPath("--config", v, o.configPath); },
               "FILE",
               "read the settings from FILE instead of\n"
               "$XDG_CONFIG_HOME/plix3d/plix3d.ini (~/.config/...)"},
    OptionRule{
        "--write-config", Scope::Window, Section::Window, false,
        [](std::string_view, Options& o) -> Problem { return o.writeConfig = true, Problem{}; }, "",
        "write the settings in force, each with a comment, to\n"
        "the settings file, and exit"},
    OptionRule{
        "--no-gamepad", Scope::Window, Section::Window, false,
        [](std::string_view, Options& o) -> Problem { return o.noGamepad = true, Problem{}; }, "",
        "ignore game controllers"},
    OptionRule{"--pad", Scope::Window, Section::Window, true, addPadBinding, "BUTTON=PCKEY",
               "the pad's BUTTON presses PCKEY (repeatable): dpad_left,\n"
               "dpad_right, left_shoulder, right_shoulder, south, east,\n"
               "west, north, start, back"},
    OptionRule{"--screenshot-scale", Scope::Window, Section::Window, true,
               [](std::string_view v, Options& o) {
                   return setWholeNumber("--screenshot-scale", v, 1, 8, o.screenshotScale);
               },
               "N",
               "F12 and Print Screen also save the screen N times\n"
               "larger, 1 to 8 (default 1: the 320 x 200 image alone)"},
    OptionRule{"--pause-on-focus-loss", Scope::Window, Section::Window, true,
               [](std::string_view v, Options& o) {
                   return setYesNo("--pause-on-focus-loss", v, o.pauseOnFocusLoss);
               },
               "yes|no", "pause while the window has lost the focus (default yes)"},
};

// Options of every run that are settings too; and window options that are not.
constexpr std::array<std::string_view, 3> kSettingsOfEveryRun{"--speed", "--volume", "--speaker"};
// The count is part of the array type: adding a name means raising it, and a count that is too
// high would leave empty names at the end.
constexpr std::array<std::string_view, 2> kNotSettings{"--config", "--write-config"};

// Compares whole names, so a shortened "--head" is not found. The pointer leads into kOptions,
// which lasts as long as the program, and is null for an unknown name.
const OptionRule* findOption(std::string_view name) {
    for (const OptionRule& rule : kOptions) {
        if (rule.name == name) return &rule;
    }
    return nullptr;
}

}  // namespace

// Takes the arguments without the program's name, which would be refused as an unexpected
// argument. The first bad argument ends the parsing, so the result holds either one problem or
// complete options.
ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& args) {
    Options options;
    // The first option given for the other backend, in command-line order;
    // judged once --headless may have appeared anywhere.
    std::string_view firstHeadlessOnly;
    // An empty view means that no such option has been seen.
    std::string_view firstWindowOnly;
    bool queuePacing = false;
    // Options alone cannot show whether an option was given: "--speed 100" stores the same value
    // as the default. These flags remember that it appeared.
    bool speedGiven = false;
    bool startTimeGiven = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        // -h is the one short option: the name people try first.
        const std::string_view arg = args[i] == "-h" ? std::string_view("--help") : args[i];
        // Refuses plain words, single-dash forms other than -h, and a bare "--", which has only
        // two characters.
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            return "unexpected argument " + quoted(arg) + " (see --help)";
        }
        // Only the first '=' ends the name, so "--bind=z=Ins" is the option "--bind" with the
        // value "z=Ins". Without an '=' the position is npos, and substr takes the whole argument.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const OptionRule* rule = findOption(name);
        if (rule == nullptr) return quoted(name) + " is not an option (see --help)";

        std::string_view value;
        if (equals != std::string_view::npos) {
            // An '=' with nothing after it is refused as well, so "--headless=" is an error.
            if (!rule->takesValue) return std::string(name) + " takes no value";
            // This may be empty, as in "--trace=", and is left for the rule to judge. It is also
            // the way to give a value that starts with two dashes: "--trace=--x" names the file
            // "--x".
            value = arg.substr(equals + 1);
        } else if (rule->takesValue) {
            // A following option is never taken for a value: "--trace --headless"
            // is a missing file name, not a file called "--headless".
            if (i + 1 == args.size() || args[i + 1].substr(0, 2) == "--") {
                return std::string(name) + " needs a value";
            }
            // Moves i past the value, so that the loop does not read it as an option. A value with
            // a single dash is taken as it is: "--volume -5" gets as far as the rule, which
            // refuses it.
            value = args[++i];
        }
        // An option given twice is applied twice. For most a later value replaces the earlier one,
        // while --bind and --pad collect theirs.
        if (Problem problem = rule->apply(value, options)) return std::move(*problem);

        // Reached only after the value was accepted, so a bad value is reported before a clash
        // between backends.
        if (rule->scope == Scope::Headless && firstHeadlessOnly.empty()) firstHeadlessOnly = name;
        if (rule->scope == Scope::Window && firstWindowOnly.empty()) firstWindowOnly = name;
        // Follows the last --pacing given: "--pacing queue --pacing machine" leaves it false.
        if (name == "--pacing") queuePacing = options.pacing == Pacing::Queue;
        if (name == "--speed") speedGiven = true;
        if (name == "--start-time") startTimeGiven = true;
    }

    // Help and version skip the checks of combinations below, so "--help --headless --scale 2"
    // still succeeds. An unknown option or a bad value has already returned from the loop, even
    // after --help.
    if (options.help || options.version) return options;
    if (options.headless && !firstWindowOnly.empty()) {
        return std::string(firstWindowOnly) + " is for the window and cannot go with --headless";
    }
    if (!options.headless && !firstHeadlessOnly.empty()) {
        return std::string(firstHeadlessOnly) + " works only with --headless";
    }
    // The window always keeps the machine's pace; only a headless run may
    // let the sound alone pace the game.
    if (!options.headless && queuePacing) return "--pacing queue works only with --headless";
    // The speed scales the machine's pace, which the sound alone replaces.
    if (queuePacing && speedGiven) {
        return "--speed scales the machine's pace and cannot go with --pacing queue";
    }
    // A replay's keys and clock are its recording's.
    if (!options.replayPath.empty() && !options.keysPath.empty()) {
        return "--replay plays a recording's own keys and cannot go with --keys";
    }
    // Tests the flag and not the stored time, so that giving the default time is refused too.
    if (!options.replayPath.empty() && startTimeGiven) {
        return "--replay plays a recording's own clock and cannot go with --start-time";
    }
    if (!options.replayPath.empty() && !options.recordPath.empty()) {
        return "--record cannot go with --replay: the recording is already made";
    }
    return options;
}

// The help text names the latest tick a key script may give.
static_assert(kLatestScriptTick == std::uint64_t{1} << 53);

std::vector<HelpSection> helpSections() {
    // The entries stand in the order of the Section values, which serve as the index below:
    // General is 0 and has no title, Window is 1, Headless is 2. A new Section needs an entry
    // here, or the index would run past the end.
    std::vector<HelpSection> sections{
        {"", {}},
        {"Window:", {}},
        {"Headless run (no window, no sound device, virtual clock):", {}},
    };
    for (const OptionRule& rule : kOptions) {
        sections[static_cast<std::size_t>(rule.section)].options.push_back(
            {rule.name, rule.valueHint, rule.help});
    }
    return sections;
}

std::vector<SettingOption> settingOptions() {
    std::vector<SettingOption> settings;
    // Generic because the two lists differ in length and are therefore of different types.
    const auto among = [](const auto& names, std::string_view name) {
        for (const std::string_view listed : names) {
            if (listed == name) return true;
        }
        return false;
    };
    for (const OptionRule& rule : kOptions) {
        // A window option is a setting unless kNotSettings names it; for the others it is the
        // reverse, and kSettingsOfEveryRun has to name them. So --scale and --speed are settings,
        // --trace is not, and a new window option becomes one by itself.
        const bool setting = rule.scope == Scope::Window ? !among(kNotSettings, rule.name)
                                                         : among(kSettingsOfEveryRun, rule.name);
        if (setting) {
            // Drops the two dashes: "--speed" becomes "speed".
            settings.push_back({rule.name.substr(2), rule.takesValue, rule.valueHint, rule.help});
        }
    }
    return settings;
}

std::string_view helpIntroduction() {
    return "PLIX-3D, the oblique 3-D light-wall racer. Without options it opens a window.";
}

std::string_view helpKeyNames() {
    return "PC key names (for --keys and --bind): a single printable character, Space, Esc,\n"
           "Enter, Tab, Backspace, Ins, Del, Home, End, PgUp, PgDn, Up, Down, Left, Right,\n"
           "F1 to F12; in key scripts also Break (Ctrl+Break).";
}

// The keys the window itself answers; none of them reaches the game.
constexpr std::array kWindowKeys{
    WindowKeyHelp{"Alt+Enter", "full screen on and off"},
    WindowKeyHelp{"Ctrl+Break", "break: stops the game as on the PC (Ctrl+Pause)"},
    WindowKeyHelp{"F12, Print Screen", "save the screen as a PNG in the pictures folder"},
    WindowKeyHelp{"Pause", "pause and go on (also on losing the focus)"},
    WindowKeyHelp{"Ctrl+Minus, Ctrl+Plus", "sound volume down, up"},
    WindowKeyHelp{"Ctrl+M", "sound off and on"},
};

// The span refers to the constant array, so it stays valid after the call.
std::span<const WindowKeyHelp> helpWindowKeyRows() {
    return kWindowKeys;
}

std::string_view helpWindowKeysTitle() {
    return "Keys in the window:";
}

// A line break goes before each row and none after the last, so the caller decides what follows.
std::string helpWindowKeys() {
    std::string text(helpWindowKeysTitle());
    for (const WindowKeyHelp& row : kWindowKeys) {
        text += "\n  ";
        text += row.keys;
        // Fills the key names up to 24 characters: "Alt+Enter" has 9 and gets 15 spaces. With the
        // two leading spaces the text starts in column 26, as the options' texts do in usageText.
        // The limit of 22 leaves at least two spaces after a longer name and keeps the unsigned
        // subtraction from wrapping round.
        text.append(24 - std::min<std::size_t>(row.keys.size(), 22), ' ');
        text += row.what;
    }
    return text;
}

// The numbers are those of the kExit constants in cli/finish.hpp. They are written out as text, so
// a change there has to be made here too.
std::string_view helpExitStatus() {
    return "Exit status: 0 ended or stopped, 1 fatal error or break, 2 usage error,\n"
           "3 an output not written, 4 a replay that differs from its recording.";
}

std::string usageText() {
    // An option's text starts in this column; a longer name and value put
    // it on the next line.
    constexpr std::size_t kHelpColumn = 26;
    std::string text = "Usage: plix3d [OPTIONS]\n";
    text += helpIntroduction();
    text += '\n';
    for (const HelpSection& section : helpSections()) {
        text += '\n';
        // The general options have an empty title and follow the introduction after a blank line
        // alone.
        if (!section.title.empty()) {
            text += section.title;
            text += '\n';
        }
        for (const OptionHelp& option : section.options) {
            std::string head = "  ";
            head += option.name;
            if (!option.valueHint.empty()) {
                head += ' ';
                head += option.valueHint;
            }
            text += head;
            // The head includes its two leading spaces. "  --volume PERCENT" has 18 characters and
            // gets 8 spaces; "  --start-time HH:MM:SS[.hh]" has 28, so its text goes on the next
            // line. A head of exactly 26 moves too, since no space would be left before the text.
            if (head.size() < kHelpColumn) {
                text.append(kHelpColumn - head.size(), ' ');
            } else {
                text += '\n';
                text.append(kHelpColumn, ' ');
            }
            std::string_view lines = option.help;
            // Copies one line with its '\n', indents for the next and cuts the copied part off, so
            // the next search starts at the new front. The help of --pacing has two line breaks
            // and takes two passes; its last line is added after the loop.
            for (std::size_t end = lines.find('\n'); end != std::string_view::npos;
                 end = lines.find('\n')) {
                text += lines.substr(0, end + 1);
                text.append(kHelpColumn, ' ');
                lines.remove_prefix(end + 1);
            }
            text += lines;
            text += '\n';
        }
    }
    text += '\n';
    text += helpWindowKeys();
    text += "\n\n";
    text += helpKeyNames();
    text += "\n\n";
    text += helpExitStatus();
    text += '\n';
    return text;
}

}  // namespace plix
