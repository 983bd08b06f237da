/*
 * Turns the command line into Options or one line saying what is wrong, and builds the help texts
 * and the list of settings in force. All three rest on the table kOptions: parseCommandLine finds
 * an argument's rule there, lets the rule check and store the value, and judges which options go
 * together after the last argument, so their order does not matter for that. settingsInForce goes
 * the other way, from Options back to words. The help functions return text made from the table
 * and the key lists; printing it is left to the caller.
 */
#include "cli/options.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "game/program.hpp"
#include "machine/clock.hpp"
#include "shared/laptop_keys.hpp"
#include "shared/quoted.hpp"

namespace plix {

namespace {

// Which backend an option belongs to.
enum class Scope { Any, Headless, Window };

// Where --help and the manual page list an option.
enum class Section { General, Window, Headless };

// What went wrong with one option, as the text after "plix3d: ".
using Problem = std::optional<std::string>;

// The values of a setting in force, as the settings file writes them.
using Values = std::vector<std::string>;

// A whole number of decimal digits only, from `low` to `high`.
template <typename Number>
std::optional<Number> wholeNumber(std::string_view digits, Number low, Number high) {
    // The first character is tested because from_chars takes a minus sign for a signed type, and
    // "-0" would otherwise pass as 0. The empty test has to come first, as front() needs a
    // character.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is no digit, so "12x" reads as 12 with the end
    // short of the text and is refused here. A number too large for the type comes back as an
    // error, not as a wrapped value.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

// A number in the option's own range.
Problem setNumber(const OptionDescription& about, std::string_view value, int& target) {
    // The same low and high serve the check and the message, so the two cannot disagree. With
    // --gif-scale, "0" is refused with the range 1 to 8, and the target keeps the value it had.
    const std::optional<int> number = wholeNumber(value, about.low, about.high);
    if (!number) {
        return std::string(about.name) + " needs a whole number from " + std::to_string(about.low) +
               " to " + std::to_string(about.high) + ", not " + quoted(value);
    }
    target = *number;
    return std::nullopt;
}

// One of the option's words, each standing for the meaning at its place.
template <typename Value, std::size_t N>
Problem setChoice(const OptionDescription& about, std::string_view value,
                  const std::array<Value, N>& meanings, Value& target) {
    // Words and meanings are matched by their place alone. The words in an option's values must
    // therefore stand in the same order as its array: "queue|machine" goes with kPacings, which
    // holds Queue and then Machine. Swapping one of them without the other would exchange the
    // meanings with no error.
    const std::vector<std::string_view> words = about.choices();
    for (std::size_t i = 0; i < words.size() && i < N; ++i) {
        // The comma stores the meaning first and then returns an empty Problem, which stands for
        // success.
        if (words[i] == value) return target = meanings[i], Problem{};
    }
    std::string wanted;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The last word is joined with "or" and the earlier ones with commas: two words read as
        // "clean or classic", and three would read as "a, b or c".
        if (i > 0) wanted += i + 1 == words.size() ? " or " : ", ";
        wanted += quoted(words[i]);
    }
    return std::string(about.name) + " needs " + wanted + ", not " + quoted(value);
}

// The word of the option that stands for `value`.
template <typename Value, std::size_t N>
Values choiceOf(const OptionDescription& about, const std::array<Value, N>& meanings, Value value) {
    // The reverse of setChoice, with the same pairing by place, so the word returned is one that
    // setChoice would take back. A value that is not among the meanings gives an empty list.
    const std::vector<std::string_view> words = about.choices();
    for (std::size_t i = 0; i < words.size() && i < N; ++i) {
        if (meanings[i] == value) return {std::string(words[i])};
    }
    return {};
}

// The arrays from here to kKeyRepeats are read by index next to the words of their option, so the
// order of their elements carries meaning: "yes" picks the first element of kYesNo, and "off" the
// second of kKeyRepeats.
constexpr std::array kYesNo{true, false};
constexpr std::array kPacings{Pacing::Queue, Pacing::Machine};
constexpr std::array kSpeakers{Speaker::Clean, Speaker::Classic};
constexpr std::array kAspects{Aspect::Classic, Aspect::Square};
// --key-repeat pc|off: whether a held key repeats.
constexpr std::array kKeyRepeats{true, false};

// Serves the plain switches as well as --pause-on-focus-loss. A switch takes no value on the
// command line, yet as a setting it is given as yes or no, so that its being off can be told too.
Values yesOrNo(bool on) {
    return {on ? "yes" : "no"};
}

// An empty name can arrive through "--trace=", where the value is present but has no characters.
// Nothing else is checked here: whether the file exists or can be written is not known until it is
// opened.
Problem setPath(const OptionDescription& about, std::string_view value, std::string& target) {
    if (value.empty()) return std::string(about.name) + " needs a file name";
    target = value;
    return std::nullopt;
}

// HH:MM:SS or HH:MM:SS.hh, two digits to a field, 00:00:00 to 23:59:59.99.
std::optional<std::int64_t> timeOfDay(std::string_view text) {
    // The length is settled first because the tests and fields below use fixed places: colons at 2
    // and 5, and the point at 8 in the longer form. Any other length could put those indexes past
    // the end of the text.
    if (text.size() != 8 && text.size() != 11) return std::nullopt;
    if (text[2] != ':' || text[5] != ':' || (text.size() == 11 && text[8] != '.')) {
        return std::nullopt;
    }
    // Both characters must be digits, since wholeNumber refuses signs, blanks and leftovers. "7:"
    // in the hours' place therefore fails, while "07" gives 7.
    const auto field = [&text](std::size_t at, int high) {
        return wholeNumber(text.substr(at, 2), 0, high);
    };
    const std::optional<int> hours = field(0, 23), minutes = field(3, 59), seconds = field(6, 59);
    const std::optional<int> hundredths = text.size() == 11 ? field(9, 99) : std::optional<int>(0);
    if (!hours || !minutes || !seconds || !hundredths) return std::nullopt;
    // 12:00:00.00 gives 43200 seconds and so 4320000 hundredths; the latest time, 23:59:59.99,
    // gives 8639999.
    return ((*hours * 60 + *minutes) * 60 + *seconds) * std::int64_t{100} + *hundredths;
}

// The result is stored in hundredths of a second since midnight, and only once the whole text has
// been accepted, so a refused time leaves the option as it was.
Problem setStartTime(const OptionDescription&, std::string_view value, Options& options) {
    const std::optional<std::int64_t> hundredths = timeOfDay(value);
    if (!hundredths) {
        return "--start-time needs a time of day HH:MM:SS or HH:MM:SS.hh from 00:00:00 to "
               "23:59:59.99, not " +
               quoted(value);
    }
    options.startTimeHundredths = *hundredths;
    return std::nullopt;
}

// TIME of --from and --to: mm:ss or seconds (either with up to two decimals
// after a point), or round:N.
std::optional<SpanTime> spanTime(std::string_view text) {
    // The prefix decides the form: after "round:" only a round number will do, and no time is
    // tried. Rounds start at 1 because parseCommandLine takes a round of 0 in a SpanTime to mean
    // that it holds a time.
    if (text.starts_with("round:")) {
        const std::optional<int> round = wholeNumber(text.substr(6), 1, 1'000'000'000);
        if (!round) return std::nullopt;
        return SpanTime{.round = *round};
    }
    std::uint64_t minutes = 0;
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        // Ten million minutes are 600000000 seconds, the same limit that a time in plain seconds
        // has below. Both keep the products further down far from overflowing.
        const std::optional<std::uint64_t> m =
            wholeNumber<std::uint64_t>(text.substr(0, colon), 0, 10'000'000);
        // What follows the colon is from here on handled like a time in plain seconds. The minutes
        // are tested after this step, which is harmless, as their number has already been read.
        text.remove_prefix(colon + 1);
        // The seconds of mm:ss are two digits below 60.
        if (!m || text.size() < 2 || text.substr(0, text.find('.')).size() != 2) {
            return std::nullopt;
        }
        minutes = *m;
    }
    const std::size_t point = text.find('.');
    // When there is no point, substr takes everything up to the end. Sixty seconds or more are
    // allowed only without minutes: "90" is fine, "1:90" is not.
    const std::optional<std::uint64_t> seconds = wholeNumber<std::uint64_t>(
        text.substr(0, point), 0, colon != std::string_view::npos ? 59 : 600'000'000);
    if (!seconds) return std::nullopt;
    std::uint64_t hundredths = 0;
    if (point != std::string_view::npos) {
        const std::string_view decimals = text.substr(point + 1);
        const std::optional<std::uint64_t> digits = wholeNumber<std::uint64_t>(decimals, 0, 99);
        // The length is checked besides the value because leading zeros hide it: "005" reads as 5,
        // which is below 99, but has three digits. A point with nothing after it fails too, since
        // wholeNumber refuses an empty text.
        if (!digits || decimals.size() > 2) return std::nullopt;
        // One decimal means tenths: ".5" is 50 hundredths, while ".05" is 5.
        hundredths = decimals.size() == 1 ? *digits * 10 : *digits;
    }
    // For "1:05.5" this is (1 * 60 + 5) * 100 + 50 = 6550 hundredths.
    hundredths += (minutes * 60 + *seconds) * 100;
    // The first tick at or after the time: a tick is kTimerPeriodsPerTick /
    // kTimerHz seconds.
    constexpr std::uint64_t kPerTick = 100ULL * kTimerPeriodsPerTick;
    // Adding kPerTick - 1 before the division rounds up. A time that falls exactly on a tick keeps
    // that tick, a time of 0 stays at tick 0, and one just past a tick moves to the next. All
    // steps are done in whole numbers, so no rounding error builds up.
    return SpanTime{.ticks = (hundredths * kTimerHz + kPerTick - 1) / kPerTick};
}

Problem setSpanTime(const OptionDescription& about, std::string_view value,
                    std::optional<SpanTime>& target) {
    // A refused text leaves the target empty instead of keeping an earlier time. parseCommandLine
    // gives up at that point, so the emptied option does not reach a run.
    target = spanTime(value);
    if (!target) {
        return std::string(about.name) + " needs mm:ss, seconds or round:N, not " + quoted(value);
    }
    return std::nullopt;
}

Problem setStopAfterPlays(const OptionDescription&, std::string_view value, Options& options) {
    // Zero is refused by the lower bound. A number beyond 64 bits already fails inside from_chars,
    // so the upper bound adds no limit of its own.
    const std::optional<std::uint64_t> plays = wholeNumber<std::uint64_t>(value, 1, UINT64_MAX);
    if (!plays) return "--stop-after-plays needs a whole number of 1 or more, not " + quoted(value);
    options.stopAfterPlays = *plays;
    return std::nullopt;
}

// KEY=PCKEY. KEY is never empty, so an '=' right at the start is the key
// itself ("==Ins" binds the '=' key); KEY is checked by the window, which
// knows its own key names.
Problem addBinding(const OptionDescription&, std::string_view value, Options& options) {
    // The search starts at the second character, and the size test makes sure there is one. For
    // "==Ins" it finds place 1, which leaves "=" as KEY and "Ins" as the PC key. "z=" is refused
    // below, because nothing follows its sign.
    const std::size_t equals = value.size() > 1 ? value.find('=', 1) : std::string_view::npos;
    if (equals == std::string_view::npos || equals + 1 == value.size()) {
        return "--bind needs KEY=PCKEY, for example 'z=Ins', not " + quoted(value);
    }
    const std::string_view pcKeyName = value.substr(equals + 1);
    const std::optional<Key> pcKey = keyByName(pcKeyName);
    if (!pcKey) return "--bind: " + quoted(pcKeyName) + " is not a PC key name (see --help)";
    // The PC key is stored as a Key, while KEY stays as text. Bindings are added at the end, so
    // repeated options pile up in the order given, and a KEY named twice is in the list twice.
    options.bindings.emplace_back(std::string(value.substr(0, equals)), *pcKey);
    return std::nullopt;
}

// BUTTON=PCKEY; BUTTON is checked by the window, which knows the pad's buttons.
Problem addPadBinding(const OptionDescription&, std::string_view value, Options& options) {
    // Here the first '=' in the text separates the two parts, and one at the very start is an
    // error: unlike a keyboard key, a button cannot be named by that character.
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

// Gives the pairs the KEY=PCKEY form that addBinding and addPadBinding read, one value to a pair
// and in the order they were added. No pairs give an empty list.
Values keyPairs(const std::vector<std::pair<std::string, Key>>& pairs) {
    Values values;
    for (const auto& [name, key] : pairs) values.push_back(name + "=" + keyName(key));
    return values;
}

// SECONDS of --bot-timeout: whole seconds or with up to three decimals,
// from 0.001 to 3600.
Problem setBotTimeout(const OptionDescription&, std::string_view value, Options& options) {
    const std::size_t point = value.find('.');
    // Digits are required before the point: "0.5" is accepted, ".5" is not, because wholeNumber
    // refuses an empty text.
    const std::optional<int> whole = wholeNumber(value.substr(0, point), 0, 3600);
    std::optional<int> thousandths = 0;
    if (point != std::string_view::npos) {
        const std::string_view decimals = value.substr(point + 1);
        // More than three decimals are refused rather than rounded. "2." fails as well, since the
        // empty part after its point is no number.
        thousandths = decimals.size() <= 3 ? wholeNumber(decimals, 0, 999) : std::nullopt;
        if (thousandths) {
            // Scales the digits to thousandths by how many were written: "5" is multiplied twice
            // and gives 500, "25" once and gives 250, "025" not at all and gives 25.
            for (std::size_t i = decimals.size(); i < 3; ++i) *thousandths *= 10;
        }
    }
    // Zero stands for a text that could not be read, so one test below refuses it together with a
    // true zero such as "0.000". The upper limit is tested on the sum because the parts can each
    // be in range while the whole is not: "3600.001" gives 3600001.
    const long long milliseconds = whole && thousandths ? *whole * 1000LL + *thousandths : 0;
    if (milliseconds < 1 || milliseconds > 3'600'000) {
        return "--bot-timeout needs seconds from 0.001 to 3600, not " + quoted(value);
    }
    options.botTimeoutMilliseconds = static_cast<int>(milliseconds);
    return std::nullopt;
}

// One option: what it is, where it belongs, how its value is taken and,
// for a setting, the values it has in force.
struct OptionRule {
    // The name, help text, range and words in here are used by the parser, the help and the
    // settings alike, so a change to an option is made in this one place.
    OptionDescription about;
    // Decides which runs refuse the option. --headless itself is Any, since as a Headless option
    // it would be checked against its own presence.
    Scope scope;
    // Affects the help text alone; --pacing is listed under the headless run and yet has the scope
    // Any, because the window accepts its machine value.
    Section section;
    // Sets the option from its value (empty for a switch).
    Problem (*apply)(const OptionDescription& about, std::string_view value, Options& options);
    // A setting's values in force; null for an option that is no setting.
    Values (*inForce)(const OptionDescription& about, const Options& options) = nullptr;
};

using Kind = OptionKind;
using O = const OptionDescription&;
using V = std::string_view;

// The order here is the order of the settings list and, within a section, of the help text. The
// functions are plain pointers, so the lambdas can capture nothing and must work on the options
// they are handed. An entry marked as a setting needs its inForce function, because
// settingsInForce calls it without a test. findOption gives out pointers into this table, which
// lasts as long as the program.
constexpr std::array kOptions{
    OptionRule{{.name = "--help", .help = "show this text and exit"},
               Scope::Any,
               Section::General,
               [](O, V, Options& o) -> Problem { return o.help = true, Problem{}; }},
    OptionRule{{.name = "--version", .help = "show the version and exit"},
               Scope::Any,
               Section::General,
               [](O, V, Options& o) -> Problem { return o.version = true, Problem{}; }},
    OptionRule{{.name = "--recordings",
                .help = "list the replay history's recordings, newest first\n"
                        "(date, length, level and round reached, file) and exit"},
               Scope::Any,
               Section::General,
               [](O, V, Options& o) -> Problem { return o.recordings = true, Problem{}; }},
    OptionRule{{.name = "--headless", .help = "run headless"},
               Scope::Any,
               Section::Headless,
               [](O, V, Options& o) -> Problem { return o.headless = true, Problem{}; }},
    OptionRule{{.name = "--pacing",
                .kind = Kind::Choice,
                .values = "queue|machine",
                .help = "machine (default): the machine's pace; queue: time\n"
                        "passes only while the sound queue is full or a key\n"
                        "wait finds no key"},
               Scope::Any,
               Section::Headless,
               [](O about, V v, Options& o) { return setChoice(about, v, kPacings, o.pacing); }},
    OptionRule{{.name = "--speed",
                .kind = Kind::Number,
                .values = "PERCENT",
                .help = "speed of the modelled machine, 1 to 1000 (default 100);\n"
                        "not with --pacing queue",
                .setting = true,
                .low = 1,
                .high = 1000},
               Scope::Any,
               Section::General,
               [](O about, V v, Options& o) { return setNumber(about, v, o.speedPercent); },
               [](O, const Options& o) -> Values { return {std::to_string(o.speedPercent)}; }},
    OptionRule{{.name = "--volume",
                .kind = Kind::Number,
                .values = "PERCENT",
                .help = "sound volume, 0 to 100 (default 100)",
                .setting = true,
                .low = 0,
                .high = 100,
                .menu = MenuPage::Sound,
                .label = "Volume",
                .step = 10,
                .pageSetting = "volume"},
               Scope::Any,
               Section::General,
               [](O about, V v, Options& o) { return setNumber(about, v, o.volumePercent); },
               [](O, const Options& o) -> Values { return {std::to_string(o.volumePercent)}; }},
    OptionRule{{.name = "--speaker",
                .kind = Kind::Choice,
                .values = "clean|classic",
                .help = "clean (default): the square wave as made; classic: as\n"
                        "a small PC speaker gives it, little bass, soft highs",
                .setting = true,
                .menu = MenuPage::Sound,
                .label = "Speaker",
                .pageSetting = "speaker"},
               Scope::Any,
               Section::General,
               [](O about, V v, Options& o) { return setChoice(about, v, kSpeakers, o.speaker); },
               [](O about, const Options& o) { return choiceOf(about, kSpeakers, o.speaker); }},
    OptionRule{{.name = "--trace",
                .kind = Kind::File,
                .values = "FILE.jsonl",
                .help = "write one JSON line for every event of the run"},
               Scope::Any,
               Section::General,
               [](O about, V v, Options& o) { return setPath(about, v, o.tracePath); }},
    OptionRule{{.name = "--record",
                .kind = Kind::File,
                .values = "FILE",
                .help = "record the run's keys and clock to FILE as it goes"},
               Scope::Any,
               Section::General,
               [](O about, V v, Options& o) { return setPath(about, v, o.recordPath); }},
    OptionRule{{.name = "--replay",
                .kind = Kind::File,
                .values = "FILE",
                .help = "play a recording back exactly, checking it as it goes;\n"
                        "a difference ends the run with exit status 4; in the window,\n"
                        "in the replay viewer (its keys below), starting at the\n"
                        "viewer's speed nearest --speed"},
               Scope::Any,
               Section::General,
               [](O about, V v, Options& o) { return setPath(about, v, o.replayPath); }},
    OptionRule{{.name = "--start-time",
                .kind = Kind::Time,
                .values = "HH:MM:SS[.hh]",
                .help = "time of day at program start (default 12:00:00.00)"},
               Scope::Headless,
               Section::Headless,
               setStartTime},
    OptionRule{{.name = "--keys",
                .kind = Kind::File,
                .values = "FILE",
                .help = "key script: one 'WHEN KEY' line per key, WHEN a tick\n"
                        "(e.g. 1200) up to 2^53 or @N (after the N-th Play);\n"
                        "# comments; at most 64 MiB and 1024 bytes a line"},
               Scope::Headless,
               Section::Headless,
               [](O about, V v, Options& o) { return setPath(about, v, o.keysPath); }},
    OptionRule{{.name = "--stop-after-plays",
                .kind = Kind::Number,
                .values = "N",
                .help = "stop right after the N-th Play returns"},
               Scope::Headless,
               Section::Headless,
               setStopAfterPlays},
    OptionRule{{.name = "--screenshot",
                .kind = Kind::File,
                .values = "FILE.png",
                .help = "the screen when the run stops or ends"},
               Scope::Any,
               Section::General,
               [](O about, V v, Options& o) { return setPath(about, v, o.screenshotPath); }},
    OptionRule{{.name = "--wav",
                .kind = Kind::File,
                .values = "FILE.wav",
                .help = "the sound of the whole run, 48 000 Hz mono"},
               Scope::Headless,
               Section::Headless,
               [](O about, V v, Options& o) { return setPath(about, v, o.wavPath); }},
    OptionRule{{.name = "--gif",
                .kind = Kind::File,
                .values = "FILE.gif",
                .help = "the run (or its span) as an animated GIF at the game's\n"
                        "pace, the screen every 2 hundredths of a second"},
               Scope::Headless,
               Section::Headless,
               [](O about, V v, Options& o) { return setPath(about, v, o.gifPath); }},
    OptionRule{{.name = "--gif-scale",
                .kind = Kind::Number,
                .values = "N",
                .help = "the GIF's pixels N x N, 1 to 8 (default 1: 320 x 200)",
                .low = 1,
                .high = 8},
               Scope::Headless,
               Section::Headless,
               [](O about, V v, Options& o) { return setNumber(about, v, o.gifScale); }},
    OptionRule{{.name = "--from",
                .kind = Kind::Time,
                .values = "TIME",
                .help = "with --replay: the outputs start at TIME of game time,\n"
                        "mm:ss or seconds, or round:N (the setup of round N);\n"
                        "the replay is still checked from its start"},
               Scope::Headless,
               Section::Headless,
               [](O about, V v, Options& o) { return setSpanTime(about, v, o.from); }},
    OptionRule{{.name = "--to",
                .kind = Kind::Time,
                .values = "TIME",
                .help = "with --replay: the outputs end at TIME (the screenshot\n"
                        "shows it), or round:N (the frame that decides round N);\n"
                        "the replay is still checked to its end"},
               Scope::Headless,
               Section::Headless,
               [](O about, V v, Options& o) { return setSpanTime(about, v, o.to); }},
    OptionRule{{.name = "--scale",
                .kind = Kind::Number,
                .values = "N",
                .help = "window N screens wide, 1 to 16 (default 3: 960 x 720);\n"
                        "at most the size of the display (said in a warning);\n"
                        "not set, the window opens as it last closed",
                .setting = true,
                .low = 1,
                .high = 16,
                .example = "3",
                .menu = MenuPage::Display,
                .label = "Window size"},
               Scope::Window,
               Section::Window,
               [](O about, V v, Options& o) { return setNumber(about, v, o.scale); },
               [](O, const Options& o) {
                   // The option accepts 1 to 16, so 0 cannot have been asked for and means that no
                   // size is set. It gives an empty list rather than the text "0", which setNumber
                   // would refuse when read back.
                   return o.scale == 0 ? Values{} : Values{std::to_string(o.scale)};
               }},
    OptionRule{{.name = "--fullscreen",
                .help = "start in full screen",
                .setting = true,
                .menu = MenuPage::Display,
                .label = "Full screen",
                .pageSetting = "fullscreen"},
               Scope::Window,
               Section::Window,
               [](O, V, Options& o) -> Problem { return o.fullscreen = true, Problem{}; },
               [](O, const Options& o) { return yesOrNo(o.fullscreen); }},
    OptionRule{{.name = "--aspect",
                .kind = Kind::Choice,
                .values = "classic|square",
                .help = "classic: the PC's 4:3 screen; square: square pixels",
                .setting = true,
                .menu = MenuPage::Display,
                .label = "Shape"},
               Scope::Window,
               Section::Window,
               [](O about, V v, Options& o) { return setChoice(about, v, kAspects, o.aspect); },
               [](O about, const Options& o) { return choiceOf(about, kAspects, o.aspect); }},
    OptionRule{{.name = "--integer",
                .help = "whole multiples per axis only: classic, the nearest to\n"
                        "4:3 (3 x 4 = 960 x 800, the default window with\n"
                        "--integer; 4 x 5 = 1280 x 1000; 5 x 6 = 1600 x 1200),\n"
                        "the largest that fits the window; square pixels, N x N",
                .setting = true,
                .menu = MenuPage::Display,
                .label = "Whole pixels",
                .pageSetting = "wholePixels"},
               Scope::Window,
               Section::Window,
               [](O, V, Options& o) -> Problem { return o.integerScaling = true, Problem{}; },
               [](O, const Options& o) { return yesOrNo(o.integerScaling); }},
    OptionRule{{.name = "--laptop-keys",
                .help = "Left, Right, - and = press Ins, Del, F9 and F10",
                .setting = true,
                .menu = MenuPage::Controls,
                .label = "Laptop keys",
                .pageSetting = "laptopKeys"},
               Scope::Window,
               Section::Window,
               [](O, V, Options& o) -> Problem { return o.laptopKeys = true, Problem{}; },
               [](O, const Options& o) { return yesOrNo(o.laptopKeys); }},
    OptionRule{{.name = "--verbose",
                .help = "say on standard error how the window and its sound were set up",
                .setting = true},
               Scope::Window,
               Section::Window,
               [](O, V, Options& o) -> Problem { return o.verbose = true, Problem{}; },
               [](O, const Options& o) { return yesOrNo(o.verbose); }},
    OptionRule{{.name = "--no-replay-history",
                .help = "keep no recordings of the last runs",
                .setting = true},
               Scope::Window,
               Section::Window,
               [](O, V, Options& o) -> Problem { return o.noReplayHistory = true, Problem{}; },
               [](O, const Options& o) { return yesOrNo(o.noReplayHistory); }},
    OptionRule{{.name = "--history-runs",
                .kind = Kind::Number,
                .values = "N",
                .help = "the replay history keeps the recordings of the last N\n"
                        "window runs, 1 to 1000 (default 10)",
                .setting = true,
                .low = 1,
                .high = 1000},
               Scope::Window,
               Section::Window,
               [](O about, V v, Options& o) { return setNumber(about, v, o.historyRuns); },
               [](O, const Options& o) -> Values { return {std::to_string(o.historyRuns)}; }},
    OptionRule{{.name = "--bind",
                .kind = Kind::KeyPair,
                .values = "KEY=PCKEY",
                .help = "KEY presses the PC key PCKEY (repeatable); KEY is a\n"
                        "character or a key name such as Left or Minus",
                .setting = true,
                .menu = MenuPage::Controls,
                .label = "Keys",
                .pageSetting = "keys"},
               Scope::Window,
               Section::Window,
               addBinding,
               [](O, const Options& o) { return keyPairs(o.bindings); }},
    OptionRule{{.name = "--config",
                .kind = Kind::File,
                .values = "FILE",
                .help = "read the settings from FILE instead of\n"
                        "$XDG_CONFIG_HOME/plix3d/plix3d.ini (~/.config/...)"},
               Scope::Window,
               Section::Window,
               [](O about, V v, Options& o) { return setPath(about, v, o.configPath); }},
    OptionRule{{.name = "--write-config",
                .help = "write the settings in force, each with a comment, to\n"
                        "the settings file (the old one as FILE.bak) and exit"},
               Scope::Window,
               Section::Window,
               [](O, V, Options& o) -> Problem { return o.writeConfig = true, Problem{}; }},
    OptionRule{{.name = "--no-gamepad", .help = "ignore game controllers", .setting = true},
               Scope::Window,
               Section::Window,
               [](O, V, Options& o) -> Problem { return o.noGamepad = true, Problem{}; },
               [](O, const Options& o) { return yesOrNo(o.noGamepad); }},
    OptionRule{{.name = "--pad",
                .kind = Kind::KeyPair,
                .values = "BUTTON=PCKEY",
                .help = "the pad's BUTTON presses PCKEY (repeatable): dpad_left,\n"
                        "dpad_right, left_shoulder, right_shoulder, south, east,\n"
                        "west, north, start, back",
                .setting = true,
                .menu = MenuPage::Controls,
                .label = "Pad buttons",
                .pageSetting = "pad"},
               Scope::Window,
               Section::Window,
               addPadBinding,
               [](O, const Options& o) { return keyPairs(o.padBindings); }},
    OptionRule{{.name = "--screenshot-scale",
                .kind = Kind::Number,
                .values = "N",
                .help = "F12 and Print Screen also save the screen N times\n"
                        "larger, 1 to 8 (default 1: the 320 x 200 image alone)",
                .setting = true,
                .low = 1,
                .high = 8,
                .menu = MenuPage::Display,
                .label = "Screenshot size"},
               Scope::Window,
               Section::Window,
               [](O about, V v, Options& o) { return setNumber(about, v, o.screenshotScale); },
               [](O, const Options& o) -> Values { return {std::to_string(o.screenshotScale)}; }},
    OptionRule{
        {.name = "--pause-on-focus-loss",
         .kind = Kind::YesNo,
         .values = "yes|no",
         .help = "pause while the window has lost the focus (default yes)",
         .setting = true,
         .menu = MenuPage::Main,
         .label = "Pause on focus loss",
         .pageSetting = "pauseOnFocusLoss"},
        Scope::Window,
        Section::Window,
        [](O about, V v, Options& o) { return setChoice(about, v, kYesNo, o.pauseOnFocusLoss); },
        [](O, const Options& o) { return yesOrNo(o.pauseOnFocusLoss); }},
    OptionRule{{.name = "--scanlines",
                .help = "scan lines over the window's picture: the lower third of\n"
                        "each screen row darkened, where rows are 3 pixels tall or\n"
                        "more (never in screenshots)",
                .setting = true,
                .menu = MenuPage::Display,
                .label = "Scan lines"},
               Scope::Window,
               Section::Window,
               [](O, V, Options& o) -> Problem { return o.scanlines = true, Problem{}; },
               [](O, const Options& o) { return yesOrNo(o.scanlines); }},
    OptionRule{
        {.name = "--key-repeat",
         .kind = Kind::Choice,
         .values = "pc|off",
         .help = "pc: a held key repeats as the PC's keyboard repeats it\n"
                 "(the default); off: a held key presses once, so a held\n"
                 "turn key turns once",
         .setting = true,
         .menu = MenuPage::Controls,
         .label = "Key repeat"},
        Scope::Window,
        Section::Window,
        [](O about, V v, Options& o) { return setChoice(about, v, kKeyRepeats, o.keyRepeat); },
        [](O about, const Options& o) { return choiceOf(about, kKeyRepeats, o.keyRepeat); }},
    OptionRule{{.name = "--frame-rate",
                .help = "show how many pictures a second the window draws, in\n"
                        "the picture's top right corner (never in screenshots)",
                .setting = true,
                .menu = MenuPage::Display,
                .label = "Frame rate"},
               Scope::Window,
               Section::Window,
               [](O, V, Options& o) -> Problem { return o.showFrameRate = true, Problem{}; },
               [](O, const Options& o) { return yesOrNo(o.showFrameRate); }},
    OptionRule{{.name = "--bot",
                .kind = Kind::File,
                .values = "CMD",
                .help = "play the player's racer by the program CMD over the line\n"
                        "protocol (docs/AGENTS.md): CMD is split into words as\n"
                        "the shell would, and run without a shell"},
               Scope::Headless,
               Section::Headless,
               [](O, V v, Options& o) -> Problem {
                   // An empty command is all that is refused here. Blanks alone or an unclosed
                   // quote pass this test; those are found by commandWords when a command is
                   // split.
                   if (v.empty()) return "--bot needs a command";
                   return o.botCommand = v, Problem{};
               }},
    OptionRule{{.name = "--bot-timeout",
                .kind = Kind::Number,
                .values = "SECONDS",
                .help = "the longest the bot may take to answer (default 2)"},
               Scope::Headless,
               Section::Headless,
               setBotTimeout},
};

const OptionRule* findRule(std::string_view name) {
    // Names are compared whole, with their two dashes, so a shortened name such as "--head" finds
    // nothing. The caller has to cut off "=VALUE" first.
    for (const OptionRule& rule : kOptions) {
        if (rule.about.name == name) return &rule;
    }
    return nullptr;
}

}  // namespace

const OptionDescription* findOption(std::string_view name) {
    const OptionRule* rule = findRule(name);
    // Hands out the description without the rule around it. The pointer leads into the constant
    // table and stays valid for the whole run; an unknown name gives null, which the caller has to
    // test for.
    return rule != nullptr ? &rule->about : nullptr;
}

std::vector<SettingInForce> settingsInForce(const Options& options) {
    std::vector<SettingInForce> settings;
    // Each setting gets an entry, also when its list of values is empty, as with --bind when no
    // key is bound. The entry points to the table's own description, while the values are made
    // anew from the options passed in.
    for (const OptionRule& rule : kOptions) {
        if (rule.about.setting)
            settings.push_back({&rule.about, rule.inForce(rule.about, options)});
    }
    return settings;
}

// Reads the arguments from left to right and stops at the first one that is wrong, so the caller
// gets either complete options or a single message. A single-valued option given twice keeps its
// last value, while --bind and --pad add to their lists. The program's own name must not be among
// the arguments, as it would be refused as unexpected.
ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& args) {
    Options options;
    // The first option given for the other backend, in command-line order;
    // judged once --headless may have appeared anywhere.
    std::string_view firstHeadlessOnly;
    // Kept as a name and not as a flag, so that the message can say which option was out of place.
    std::string_view firstWindowOnly;
    bool queuePacing = false;
    // Whether an option was given has to be remembered apart from its value: "--speed 100" leaves
    // the options just as they are by default, and yet it must not go with --pacing queue.
    bool speedGiven = false;
    bool startTimeGiven = false;
    bool botTimeoutGiven = false;
    // The first option other than --recordings, which goes with none.
    std::string_view firstOther;

    for (std::size_t i = 0; i < args.size(); ++i) {
        // -h is the one short option: the name people try first.
        const std::string_view arg = args[i] == "-h" ? std::string_view("--help") : args[i];
        // Refuses words without dashes and single-dash forms. The length test also catches a bare
        // "--", which names no option.
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            return "unexpected argument " + quoted(arg) + " (see --help)";
        }
        // The first '=' ends the name, and later ones belong to the value: "--bind=z=Ins" gives
        // the name "--bind" and the value "z=Ins". Without any '=' the name is the whole argument.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const OptionRule* rule = findRule(name);
        if (rule == nullptr) return quoted(name) + " is not an option (see --help)";

        std::string_view value;
        if (equals != std::string_view::npos) {
            // A switch refuses any '=', even one with nothing after it, so "--fullscreen=yes" is
            // an error and not a silent yes.
            if (!rule->about.takesValue()) return std::string(name) + " takes no value";
            value = arg.substr(equals + 1);
        } else if (rule->about.takesValue()) {
            // A following option is never taken for a value: "--trace --headless"
            // is a missing file name, not a file called "--headless".
            if (i + 1 == args.size() || args[i + 1].substr(0, 2) == "--") {
                return std::string(name) + " needs a value";
            }
            // Moving the index on keeps the loop from reading the value as an option of its own. A
            // value that does begin with two dashes can still be given in the other form, as in
            // "--trace=--odd".
            value = args[++i];
        }
        // The rule checks the value and stores it in one step. A Problem that holds text ends the
        // parse, and the options gathered so far are dropped.
        if (Problem problem = rule->apply(rule->about, value, options)) return std::move(*problem);

        if (rule->scope == Scope::Headless && firstHeadlessOnly.empty()) firstHeadlessOnly = name;
        if (rule->scope == Scope::Window && firstWindowOnly.empty()) firstWindowOnly = name;
        // Read back from the options just after they were set, so the last --pacing counts:
        // "queue" followed by "machine" leaves this false.
        if (name == "--pacing") queuePacing = options.pacing == Pacing::Queue;
        if (name == "--speed") speedGiven = true;
        if (name == "--start-time") startTimeGiven = true;
        if (name == "--bot-timeout") botTimeoutGiven = true;
        if (name != "--recordings" && firstOther.empty()) firstOther = name;
    }

    // Asking for help or the version wins over options that do not go together, which are judged
    // below. It does not excuse a bad argument: the loop has read them all by now and would have
    // returned its message.
    if (options.help || options.version) return options;
    // Listing the history runs nothing: an option for a run would be lost.
    if (options.recordings && !firstOther.empty()) {
        return "--recordings cannot go with " + std::string(firstOther) +
               ": it only lists the replay history";
    }
    if (options.headless && !firstWindowOnly.empty()) {
        return std::string(firstWindowOnly) + " is for the window and cannot go with --headless";
    }
    // The mirror of the check above. Together they allow the options of scope Any in both kinds of
    // run, and those of one backend in that backend alone.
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
    // Tested by the flag, because a start time equal to the default would look the same in the
    // options as none at all.
    if (!options.replayPath.empty() && startTimeGiven) {
        return "--replay plays a recording's own clock and cannot go with --start-time";
    }
    if (!options.replayPath.empty() && !options.recordPath.empty()) {
        return "--record cannot go with --replay: the recording is already made";
    }
    // A bot presses the player's keys itself.
    if (!options.botCommand.empty() && !options.replayPath.empty()) {
        return "--bot cannot go with --replay: a replay plays its recording's keys";
    }
    if (!options.botCommand.empty() && !options.keysPath.empty()) {
        return "--bot cannot go with --keys: the bot presses the player's keys";
    }
    // Without a bot the timeout would have no effect, so it is refused rather than ignored.
    if (botTimeoutGiven && options.botCommand.empty()) return "--bot-timeout works only with --bot";
    // A span is a stretch of a recording's run.
    if ((options.from || options.to) && options.replayPath.empty()) {
        // When both were given without a recording, --from is the one named.
        return std::string(options.from ? "--from" : "--to") + " works only with --replay";
    }
    // Two times compare now; a round's time is known once the recording has run.
    if (options.from && options.to && options.from->round == 0 && options.to->round == 0 &&
        options.to->ticks < options.from->ticks) {
        // Equal times pass, so a span may start and end on the same tick. The comparison is made
        // in ticks, after rounding up, so two slightly different times may count as equal.
        return "--to is before --from";
    }
    // Two rounds compare by their numbers, and the same round for both is allowed: it runs from
    // the round's setup to the frame that decides it. A round with a time is not compared here.
    if (options.from && options.to && options.from->round != 0 && options.to->round != 0 &&
        options.to->round < options.from->round) {
        return "--to is before --from";
    }
    return options;
}

// The help text names the latest tick a key script may give.
static_assert(kLatestScriptTick == std::uint64_t{1} << 53);

std::vector<HelpSection> helpSections() {
    // The sections stand in the order of the enum Section, because the loop below uses its value
    // as an index. A section added or moved in the enum has to be added or moved here as well. The
    // first one has no title, which usageText takes as a sign to print no heading.
    std::vector<HelpSection> sections{
        {"", {}},
        {"Window:", {}},
        {"Headless run (no window, no sound device, virtual clock):", {}},
    };
    for (const OptionRule& rule : kOptions) {
        // Sorts the table into the sections in one pass, so within a section the options keep the
        // order they have in kOptions.
        sections[static_cast<std::size_t>(rule.section)].options.push_back(
            {rule.about.name, rule.about.values, rule.about.help});
    }
    return sections;
}

std::string_view helpIntroduction() {
    return "PLIX-3D, the oblique 3-D light-wall racer. Without options it opens a window.";
}

namespace {

// `text` with its blanks turned into line ends where a line would run past
// `width` characters.
std::string wrapped(std::string_view text, std::size_t width) {
    // Splits at blanks alone. A line end already in the text would count as part of a word and
    // would not start the line length afresh, so the text should come without any.
    std::string out;
    std::size_t lineStart = 0;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        // Counts the line so far, one blank and the new word. With a width of 10, "turn" and
        // "left," make exactly 10 and stay together, while "now" would make 14 and starts a new
        // line. A word longer than the width gets a line to itself and runs past the edge.
        if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > width) {
            out += '\n';
            lineStart = out.size();
        } else if (out.size() > lineStart) {
            out += ' ';
        }
        out += word;
        // Takes the word away together with its blank. After the last word everything is removed,
        // which ends the loop.
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    }
    return out;
}

// The widest line of --help's texts.
constexpr std::size_t kHelpWidth = 80;
// A key's text starts in this column; its further lines too.
constexpr std::size_t kKeyColumn = 26;

// The names of `keys`, ", " between them; a letter in both cases is one
// key to the player, named once in capitals.
std::string keyNames(std::span<const Key> keys) {
    std::string names;
    for (const Key& key : keys) {
        const char c = static_cast<char>(key.code);
        // In ASCII a capital stands 32 before its small letter: 'b' is 98 and 'B' is 66. The small
        // letter is left out only when its capital is in the list too; by itself it is still
        // named.
        if (c >= 'a' && c <= 'z' &&
            std::find(keys.begin(), keys.end(),
                      Key::character(static_cast<std::uint8_t>(c - 32))) != keys.end()) {
            continue;
        }
        if (!names.empty()) names += ", ";
        names += keyName(key);
    }
    return names;
}

// The game's keys of `uses`, in the game's order.
std::vector<Key> keysOf(std::initializer_list<GameKeyUse> uses) {
    std::vector<Key> keys;
    // The uses make the outer loop, so the keys come grouped in the order asked for: with TurnLeft
    // before TurnRight, the keys for left all stand before those for right, matching the words of
    // the help row.
    for (const GameKeyUse use : uses) {
        for (const GameKey& key : gameKeys()) {
            if (key.use == use) keys.push_back(key.key);
        }
    }
    return keys;
}

// "(Left, Right with --laptop-keys)" for the keys the laptop keys stand in
// for; empty when they stand in for none of them.
std::string laptopKeysFor(std::span<const Key> keys) {
    std::string names;
    for (const Key& key : keys) {
        for (const LaptopKey& laptop : kLaptopKeys) {
            // The names in kLaptopKeys are turned into keys before comparing. A name that
            // keyByName does not know gives no key, which equals none of the keys, so its row is
            // passed over.
            if (keyByName(laptop.standsFor) != key) continue;
            if (!names.empty()) names += ", ";
            names += laptop.key;
        }
    }
    // The text begins with a blank, so the caller can append it straight to a sentence; when it is
    // empty, no stray blank is left behind.
    return names.empty() ? names : " (" + names + " with --laptop-keys)";
}

// What the game's keys do, by their uses.
struct GameKeysHelp {
    // An initializer_list does not own its elements. That works for rows in a constant table such
    // as kGameKeysHelp, but a row built inside a function would lose its uses when that function
    // ends.
    std::initializer_list<GameKeyUse> uses;
    std::string_view what;
};

// The rows name uses and not keys. helpKeySections looks the keys up through gameKeys(), so a key
// that changes there changes in the help without an edit here, while a new use needs a row of its
// own.
const GameKeysHelp kGameKeysHelp[] = {
    {{GameKeyUse::Level}, "at the title: play Beginners, Average or Suicidal"},
    {{GameKeyUse::QuietLevel}, "the same without sound"},
    {{GameKeyUse::TurnLeft, GameKeyUse::TurnRight}, "turn left, turn right"},
    {{GameKeyUse::FastWall, GameKeyUse::NormalWall}, "fast wall; normal wall, not on Suicidal"},
    {{GameKeyUse::Next}, "after a round: next round; after a match: a new match"},
    {{GameKeyUse::End}, "at the title or after a round: end the game"},
};

// The keys the window answers itself; none of them reaches the game.
const KeyHelp kWindowKeys[] = {
    {"F1",
     "the menu: every setting, the recordings, the records, these keys;\n"
     "Up, Down, Left, Right, Enter, Esc in it (a pad's Guide button, or\n"
     "Start held a second, opens it too)"},
    {"Alt+Enter", "full screen on and off"},
    {"Ctrl+Break", "break: stops the game as on the PC (Ctrl+Pause)"},
    {"F12, Print Screen", "save the screen as a PNG in the pictures folder"},
    {"Pause", "pause and go on (also on losing the focus)"},
    {"Ctrl+Minus, Ctrl+Plus", "sound volume down, up"},
    {"Ctrl+M", "sound off and on"},
};

// The replay viewer's keys (hosts/desktop/replay_viewer.cpp maps them); the
// window's own keys work in it as in play.
const KeyHelp kViewerKeys[] = {
    {"Space, Pause", "pause and play (at the end: from the start)"},
    {"Comma, Period", "one frame back, forward"},
    {"Left, Right", "5 s back, forward (Shift: 30 s)"},
    {"Home, End", "the start, the end"},
    {"Page Up, Page Down", "the previous, the next round's start"},
    {"C", "the next crash"},
    {"Minus, Plus, [, ]", "slower, faster (1/4x to 8x, then max); sound at 1x"},
    {"Esc", "leave the replay"},
    {"mouse", "click or drag on the timeline's bar"},
    {"game controller", "d-pad 5 s, south button pause, shoulders rounds"},
};

}  // namespace

std::string helpKeyNames() {
    std::string names;
    // Builds the list with ", " before every name, the first included, because the sentence it is
    // put into has already named the printable characters.
    for (std::size_t i = 0; i < kNamedKeys.size(); ++i) {
        const std::string_view name = kNamedKeys[i].name;
        // A run of function keys is named by its ends.
        if (name.starts_with('F') && i + 1 < kNamedKeys.size() &&
            kNamedKeys[i + 1].name.starts_with('F')) {
            // Looks ahead to the end of the run: F1, F2 and F3 in a row become "F1 to F3". The
            // test is the first letter alone, so another key whose name starts with F would be
            // drawn into the run if it stood next to one.
            std::size_t last = i;
            while (last + 1 < kNamedKeys.size() && kNamedKeys[last + 1].name.starts_with('F')) {
                ++last;
            }
            names += ", " + std::string(name) + " to " + std::string(kNamedKeys[last].name);
            // Set to the last key of the run, so that the loop's own step goes on with the first
            // key after it.
            i = last;
            continue;
        }
        names += ", " + std::string(name);
    }
    // The sentence is put together before it is wrapped, since the places of the line ends depend
    // on all the names.
    return wrapped("PC key names (for --keys and --bind): a single printable character" + names +
                       "; in key scripts also " + std::string(kBreakKeyName) + " (Ctrl+Break).",
                   kHelpWidth);
}

std::vector<KeyHelpSection> helpKeySections() {
    KeyHelpSection game{"Keys of the game:", {}};
    for (const GameKeysHelp& row : kGameKeysHelp) {
        const std::vector<Key> keys = keysOf(row.uses);
        // The text is wrapped to 80 - 26 = 54 characters, because helpKeys sets it, and its
        // further lines, 26 columns in. The note on laptop keys is added before wrapping, so that
        // it counts towards the width.
        game.keys.push_back({keyNames(keys), wrapped(std::string(row.what) + laptopKeysFor(keys),
                                                     kHelpWidth - kKeyColumn)});
    }
    KeyHelpSection window{"Keys in the window:", {}};
    // These rows are copied as they stand. Their line ends are set by hand in the table, so a
    // longer text there has to be broken there as well.
    for (const KeyHelp& row : kWindowKeys) window.keys.push_back(row);
    KeyHelpSection viewer{
        "Keys of the replay viewer (--replay FILE, or a recording dropped on it):", {}};
    for (const KeyHelp& row : kViewerKeys) viewer.keys.push_back(row);
    return {game, window, viewer};
}

std::string helpKeys() {
    std::string text;
    for (const KeyHelpSection& section : helpKeySections()) {
        // A blank line goes between sections but not before the first, so the caller decides what
        // stands above the text.
        if (!text.empty()) text += "\n\n";
        text += section.title;
        for (const KeyHelp& row : section.keys) {
            text += "\n  ";
            text += row.keys;
            // Fills up to column 26, counting the two blanks in front. "F1" gets 22 blanks, and
            // the 21 characters of "Ctrl+Minus, Ctrl+Plus" get 3. The length is capped at 22, so
            // longer names are still followed by two blanks and push their text to the right;
            // without the cap the unsigned subtraction could wrap round to a huge count.
            text.append(kKeyColumn - 2 - std::min<std::size_t>(row.keys.size(), kKeyColumn - 4),
                        ' ');
            std::string_view lines = row.what;
            for (std::size_t end = lines.find('\n'); end != std::string_view::npos;
                 end = lines.find('\n')) {
                // Copies one line with its line end and then indents the next. The last line, or
                // the only one, is added after the loop and has no line end, so the caller has to
                // add one.
                text += lines.substr(0, end + 1);
                text.append(kKeyColumn, ' ');
                lines.remove_prefix(end + 1);
            }
            text += lines;
        }
    }
    return text;
}

std::string_view helpExitStatus() {
    // The numbers are written out by hand and have to agree with the kExit constants in
    // cli/finish.hpp; nothing checks that they do.
    return "Exit status: 0 ended or stopped, 1 fatal error or break, 2 usage error,\n"
           "3 an output not written, 4 a replay that differs from its recording,\n"
           "5 the bot (--bot) failed.";
}

// Joins the introduction, the options by section, the keys, the key names and the exit statuses
// into one text. The other help functions return their parts without a closing line end, so the
// breaks between the parts are all added here.
std::string usageText() {
    // An option's text starts in this column; a longer name and value put
    // it on the next line.
    constexpr std::size_t kHelpColumn = 26;
    std::string text = "Usage: plix3d [OPTIONS]\n";
    text += helpIntroduction();
    text += '\n';
    for (const HelpSection& section : helpSections()) {
        text += '\n';
        // The general options come first and have no title, so they follow the introduction after
        // one blank line.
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
            // "  --help" has 8 characters and gets 18 blanks. A head of 26 or more, such as the 30
            // characters of "  --pause-on-focus-loss yes|no", moves its text to the next line.
            // Exactly 26 has to move too, since no blank would be left between the two.
            if (head.size() < kHelpColumn) {
                text.append(kHelpColumn - head.size(), ' ');
            } else {
                text += '\n';
                text.append(kHelpColumn, ' ');
            }
            std::string_view lines = option.help;
            for (std::size_t end = lines.find('\n'); end != std::string_view::npos;
                 end = lines.find('\n')) {
                // The help texts carry line ends set by hand and are not wrapped here, so a new
                // text in kOptions must keep its lines short enough to fit after 26 columns.
                text += lines.substr(0, end + 1);
                text.append(kHelpColumn, ' ');
                lines.remove_prefix(end + 1);
            }
            text += lines;
            text += '\n';
        }
    }
    text += '\n';
    text += helpKeys();
    // The first line end closes the last line of the keys, and the second makes the blank line.
    text += "\n\n";
    text += helpKeyNames();
    text += "\n\n";
    text += helpExitStatus();
    text += '\n';
    return text;
}

}  // namespace plix
