/*
 * Checks how a command line becomes either an Options value or a text saying why it was refused,
 * and that the tables behind the help agree with the parser. The command line tests are mostly
 * tables of lines: each line is cut at blanks and parsed, and the test settles which alternative
 * came back before reading it. The option table is tested the other way round, by feeding the
 * parser values at and just past the limits that each description states. The usage tests search
 * the finished help text for names that must be there.
 */
#include "cli/options.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace plix {
namespace {

// Cuts at each single blank and knows no quotes: "--speed 1" gives "--speed" and "1", two blanks
// in a row would give an empty word, and an empty line gives no words. The words are views into
// the text passed in, which must outlive them; the tables use string literals, which last the
// whole run.
std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t blank = line.find(' ');
        words.push_back(line.substr(0, blank));
        // The last word has no blank after it. Without this exit npos + 1 would wrap to 0, nothing
        // would be removed, and the same word would be added forever.
        if (blank == std::string_view::npos) break;
        line.remove_prefix(blank + 1);
    }
    return words;
}

// A line that must parse, with a test of the result. A row names just the fields that matter to
// its line, so the rest of Options may change freely.
struct GoodLine {
    std::string_view line;
    std::function<bool(const Options&)> holds;
};

// Many of the numbers are limits, such as 1 and 1000 for --speed, 0.001 and 3600 seconds for
// --bot-timeout, and 2^64 - 1 for --stop-after-plays. A bound moved inwards fails here; one moved
// outwards fails in the test of bad lines.
TEST(CommandLine, AcceptsEveryOptionInBothForms) {
    const GoodLine cases[] = {
        {"",
         [](const Options& o) {
             // No words at all leave the defaults. The start time counts hundredths of a second
             // from midnight, so 4320000 is 12 * 3600 * 100, which is noon.
             return !o.headless && o.pacing == Pacing::Machine && o.speedPercent == 100 &&
                    o.volumePercent == 100 && o.startTimeHundredths == 4320000 &&
                    o.speaker == Speaker::Clean;
         }},
        {"--help", [](const Options& o) { return o.help; }},
        {"-h", [](const Options& o) { return o.help; }},
        {"--verbose", [](const Options& o) { return o.verbose; }},
        {"--version", [](const Options& o) { return o.version; }},
        {"--recordings", [](const Options& o) { return o.recordings && !o.headless; }},
        {"--headless --pacing queue", [](const Options& o) { return o.pacing == Pacing::Queue; }},
        {"--headless --pacing=machine",
         [](const Options& o) { return o.pacing == Pacing::Machine; }},
        {"--pacing machine", [](const Options& o) { return o.pacing == Pacing::Machine; }},
        {"--headless --bot=./bot",
         [](const Options& o) {
             // The line gives no timeout, so this is the default of 2 seconds, held in
             // milliseconds.
             return o.botCommand == "./bot" && o.botTimeoutMilliseconds == 2000;
         }},
        {"--headless --bot bot --bot-timeout 0.25",
         [](const Options& o) { return o.botTimeoutMilliseconds == 250; }},
        {"--headless --bot bot --bot-timeout=3600",
         [](const Options& o) { return o.botTimeoutMilliseconds == 3'600'000; }},
        {"--headless --bot bot --bot-timeout 0.001",
         [](const Options& o) { return o.botTimeoutMilliseconds == 1; }},
        {"--speed 1", [](const Options& o) { return o.speedPercent == 1; }},
        {"--speed=1000", [](const Options& o) { return o.speedPercent == 1000; }},
        {"--volume 0", [](const Options& o) { return o.volumePercent == 0; }},
        {"--volume=100", [](const Options& o) { return o.volumePercent == 100; }},
        {"--speaker classic", [](const Options& o) { return o.speaker == Speaker::Classic; }},
        {"--headless --speaker=clean",
         [](const Options& o) { return o.speaker == Speaker::Clean; }},
        {"--trace t.jsonl", [](const Options& o) { return o.tracePath == "t.jsonl"; }},
        {"--headless --start-time 09:05:07.49",
         [](const Options& o) {
             // The clock time folds into 32707 seconds, and the hundredths are added after
             // scaling: 3270700 + 49 = 3270749.
             return o.startTimeHundredths == ((9 * 60 + 5) * 60 + 7) * 100 + 49;
         }},
        {"--headless --start-time=23:59:59",
         [](const Options& o) { return o.startTimeHundredths == 8639900; }},
        {"--headless --start-time 00:00:00.00",
         [](const Options& o) { return o.startTimeHundredths == 0; }},
        {"--headless --keys k.txt", [](const Options& o) { return o.keysPath == "k.txt"; }},
        {"--headless --stop-after-plays 1", [](const Options& o) { return o.stopAfterPlays == 1; }},
        {"--headless --stop-after-plays=18446744073709551615",
         [](const Options& o) { return o.stopAfterPlays == 18446744073709551615ULL; }},
        {"--record r.replay", [](const Options& o) { return o.recordPath == "r.replay"; }},
        {"--headless --record=r.replay --keys k.txt",
         [](const Options& o) { return o.recordPath == "r.replay" && o.keysPath == "k.txt"; }},
        {"--headless --replay r.replay --pacing queue",
         [](const Options& o) { return o.replayPath == "r.replay" && o.pacing == Pacing::Queue; }},
        {"--replay r.replay --speed 400",
         [](const Options& o) { return o.replayPath == "r.replay" && o.speedPercent == 400; }},
        {"--no-replay-history", [](const Options& o) { return o.noReplayHistory; }},
        {"--screenshot s.png", [](const Options& o) { return o.screenshotPath == "s.png"; }},
        {"--headless --screenshot s.png --wav w.wav",
         [](const Options& o) { return o.screenshotPath == "s.png" && o.wavPath == "w.wav"; }},
        // --headless may come after the options that need it.
        {"--wav w.wav --headless", [](const Options& o) { return o.headless; }},
        {"--scale 16 --fullscreen --integer --laptop-keys --aspect square",
         [](const Options& o) {
             return o.scale == 16 && o.fullscreen && o.integerScaling && o.laptopKeys &&
                    o.aspect == Aspect::Square;
         }},
        {"--aspect=classic", [](const Options& o) { return o.aspect == Aspect::Classic; }},
        {"--bind z=Ins --bind=Minus=F9 --bind ==Del --bind a==",
         [](const Options& o) {
             // An '=' in first place is the key's own name, and the next one divides: "==Del"
             // gives "=" and Del, while "a==" divides at its first '=' and gives "a" and the
             // character '='. In "--bind=Minus=F9" the first '=' ends the option's name. Bindings
             // are kept in the order given.
             return o.bindings.size() == 4 &&
                    o.bindings[0] == std::pair<std::string, Key>{"z", Key::extended(82)} &&
                    o.bindings[1] == std::pair<std::string, Key>{"Minus", Key::extended(67)} &&
                    o.bindings[2] == std::pair<std::string, Key>{"=", Key::extended(83)} &&
                    o.bindings[3] == std::pair<std::string, Key>{"a", Key::character('=')};
         }},
        // A file name may hold '=' and start with '-' when given with '='.
        {"--trace=--odd=name", [](const Options& o) { return o.tracePath == "--odd=name"; }},
        // Asking for help or the version is never an error of mixing backends.
        {"--help --scale 2 --headless", [](const Options& o) { return o.help; }},
        {"--recordings --help --scale 2", [](const Options& o) { return o.help; }},
        {"--config c.ini --write-config",
         [](const Options& o) { return o.configPath == "c.ini" && o.writeConfig; }},
        {"",
         [](const Options& o) {
             return !o.noGamepad && o.screenshotScale == 1 && o.pauseOnFocusLoss;
         }},
        {"--no-gamepad --pad east=Enter --pad=start=1 --screenshot-scale 8",
         [](const Options& o) {
             // Enter is a character key with code 13, not an extended key like Ins. The value in
             // "--pad=start=1" is "start=1", cut again at its own '=' into button and key.
             return o.noGamepad && o.screenshotScale == 8 && o.padBindings.size() == 2 &&
                    o.padBindings[0] == std::pair<std::string, Key>{"east", Key::character(13)} &&
                    o.padBindings[1] == std::pair<std::string, Key>{"start", Key::character('1')};
         }},
        {"--pause-on-focus-loss no", [](const Options& o) { return !o.pauseOnFocusLoss; }},
        {"--pause-on-focus-loss=yes", [](const Options& o) { return o.pauseOnFocusLoss; }},
        {"", [](const Options& o) { return !o.scanlines && o.keyRepeat && !o.showFrameRate; }},
        {"--frame-rate", [](const Options& o) { return o.showFrameRate; }},
        {"--scanlines --key-repeat off",
         [](const Options& o) { return o.scanlines && !o.keyRepeat; }},
        {"--key-repeat=pc", [](const Options& o) { return o.keyRepeat; }},
    };
    for (const GoodLine& good : cases) {
        const ParsedCommandLine parsed = parseCommandLine(split(good.line));
        const auto* options = std::get_if<Options>(&parsed);
        // The text after << is built only when the assertion fails, which is when parsed holds the
        // message; on a good parse std::get<std::string> would throw.
        ASSERT_NE(options, nullptr) << "'" << good.line << "': " << std::get<std::string>(parsed);
        EXPECT_TRUE(good.holds(*options)) << "'" << good.line << "'";
    }
}

// A line that must be refused, with the whole message expected, so a new wording in the parser has
// to be entered here too.
struct BadLine {
    std::string_view line;
    std::string_view message;
};

// The rows also settle how words are read. A word starting with two dashes does not become the
// value of the option before it, so "--speed --headless" lacks a value. A conflict goes by the
// options given and not by their effect: "--speed=100" asks for the default speed and still
// clashes with a queue run. When --pacing is given twice, the last one counts. A shortened name
// such as "--h" is refused.
TEST(CommandLine, RejectsBadLinesWithOneLineSayingWhy) {
    // Quoted input is made printable and short: the escape byte becomes \x1b, a backslash is
    // doubled, and the long number given to --volume is cut after sixty digits, with "..." behind
    // the closing quote. For --stop-after-plays, 2^64 is refused and does not wrap round to 0.
    const BadLine cases[] = {
        {"--speed x", "--speed needs a whole number from 1 to 1000, not 'x'"},
        {"--speed 0", "--speed needs a whole number from 1 to 1000, not '0'"},
        {"--speed 1001", "--speed needs a whole number from 1 to 1000, not '1001'"},
        {"--speed=+5", "--speed needs a whole number from 1 to 1000, not '+5'"},
        {"--speed 5x", "--speed needs a whole number from 1 to 1000, not '5x'"},
        {"--speed", "--speed needs a value"},
        {"--speed --headless", "--speed needs a value"},
        {"--volume 101", "--volume needs a whole number from 0 to 100, not '101'"},
        {"--volume=-1", "--volume needs a whole number from 0 to 100, not '-1'"},
        {"--speaker loud", "--speaker needs 'clean' or 'classic', not 'loud'"},
        {"--speaker=Classic", "--speaker needs 'clean' or 'classic', not 'Classic'"},
        {"--speaker", "--speaker needs a value"},
        {"--scale 0", "--scale needs a whole number from 1 to 16, not '0'"},
        {"--scale 17", "--scale needs a whole number from 1 to 16, not '17'"},
        {"--headless --pacing fast", "--pacing needs 'queue' or 'machine', not 'fast'"},
        {"--aspect wide", "--aspect needs 'classic' or 'square', not 'wide'"},
        {"--bot bot", "--bot works only with --headless"},
        {"--headless --bot=", "--bot needs a command"},
        {"--headless --bot bot --keys k",
         "--bot cannot go with --keys: the bot presses the player's keys"},
        {"--headless --bot bot --replay r",
         "--bot cannot go with --replay: a replay plays its recording's keys"},
        {"--headless --bot-timeout 1", "--bot-timeout works only with --bot"},
        {"--headless --bot b --bot-timeout 0",
         "--bot-timeout needs seconds from 0.001 to 3600, not '0'"},
        {"--headless --bot b --bot-timeout 3600.001",
         "--bot-timeout needs seconds from 0.001 to 3600, not '3600.001'"},
        {"--headless --bot b --bot-timeout 0.0001",
         "--bot-timeout needs seconds from 0.001 to 3600, not '0.0001'"},
        {"--headless --bot b --bot-timeout .5",
         "--bot-timeout needs seconds from 0.001 to 3600, not '.5'"},
        {"--headless --bot b --bot-timeout 2s",
         "--bot-timeout needs seconds from 0.001 to 3600, not '2s'"},
        {"--headless --stop-after-plays 0",
         "--stop-after-plays needs a whole number of 1 or more, not '0'"},
        {"--headless --stop-after-plays 18446744073709551616",
         "--stop-after-plays needs a whole number of 1 or more, not '18446744073709551616'"},
        {"--trace=", "--trace needs a file name"},
        {"--record=", "--record needs a file name"},
        {"--replay", "--replay needs a value"},
        {"--headless --replay r --keys k",
         "--replay plays a recording's own keys and cannot go with --keys"},
        {"--headless --start-time 10:00:00 --replay r",
         "--replay plays a recording's own clock and cannot go with --start-time"},
        {"--headless --replay r --record s",
         "--record cannot go with --replay: the recording is already made"},
        {"--headless --no-replay-history",
         "--no-replay-history is for the window and cannot go with --headless"},
        {"--headless --keys=", "--keys needs a file name"},
        {"--fullscreen=yes", "--fullscreen takes no value"},
        {"--headless=1", "--headless takes no value"},
        // Listing the history runs nothing, so it takes no option for a run.
        {"--recordings --scale 2",
         "--recordings cannot go with --scale: it only lists the replay history"},
        {"--headless --recordings",
         "--recordings cannot go with --headless: it only lists the replay history"},
        {"--recordings --recordings --history-runs=3",
         "--recordings cannot go with --history-runs: it only lists the replay history"},
        {"--recordings=yes", "--recordings takes no value"},
        {"--frobnicate", "'--frobnicate' is not an option (see --help)"},
        {"--frob=1", "'--frob' is not an option (see --help)"},
        {"extra", "unexpected argument 'extra' (see --help)"},
        {"-x", "unexpected argument '-x' (see --help)"},
        {"--h", "'--h' is not an option (see --help)"},
        {"--bind z", "--bind needs KEY=PCKEY, for example 'z=Ins', not 'z'"},
        {"--bind z=", "--bind needs KEY=PCKEY, for example 'z=Ins', not 'z='"},
        {"--bind =", "--bind needs KEY=PCKEY, for example 'z=Ins', not '='"},
        {"--bind z=Insert", "--bind: 'Insert' is not a PC key name (see --help)"},
        {"--bind z=Break", "--bind: 'Break' is not a PC key name (see --help)"},
        {"--keys k.txt", "--keys works only with --headless"},
        {"--stop-after-plays 3 --wav w.wav", "--stop-after-plays works only with --headless"},
        {"--headless --fullscreen", "--fullscreen is for the window and cannot go with --headless"},
        {"--bind z=Ins --headless", "--bind is for the window and cannot go with --headless"},
        {"--pacing queue", "--pacing queue works only with --headless"},
        // The sound alone paces a queue run: a speed would change nothing.
        {"--headless --pacing queue --speed 250",
         "--speed scales the machine's pace and cannot go with --pacing queue"},
        {"--speed=100 --pacing machine --pacing=queue --headless",
         "--speed scales the machine's pace and cannot go with --pacing queue"},
        {"--pad east", "--pad needs BUTTON=PCKEY, for example 'east=Enter', not 'east'"},
        {"--pad =Ins", "--pad needs BUTTON=PCKEY, for example 'east=Enter', not '=Ins'"},
        {"--pad east=Nowhere", "--pad: 'Nowhere' is not a PC key name (see --help)"},
        {"--screenshot-scale 9", "--screenshot-scale needs a whole number from 1 to 8, not '9'"},
        {"--pause-on-focus-loss maybe", "--pause-on-focus-loss needs 'yes' or 'no', not 'maybe'"},
        {"--key-repeat on", "--key-repeat needs 'pc' or 'off', not 'on'"},
        {"--scanlines=yes", "--scanlines takes no value"},
        {"--headless --scanlines", "--scanlines is for the window and cannot go with --headless"},
        {"--headless --config c.ini", "--config is for the window and cannot go with --headless"},
        {"--write-config --headless",
         "--write-config is for the window and cannot go with --headless"},
        // What is quoted cannot steer the terminal, nor flood it.
        {"--aspect \x1b[2J\x07\\", "--aspect needs 'classic' or 'square', not '\\x1b[2J\\x07\\\\'"},
        {"--volume 1234567890123456789012345678901234567890123456789012345678901234567890",
         "--volume needs a whole number from 0 to 100, not "
         "'123456789012345678901234567890123456789012345678901234567890'..."},
    };
    for (const BadLine& bad : cases) {
        const ParsedCommandLine parsed = parseCommandLine(split(bad.line));
        const auto* message = std::get_if<std::string>(&parsed);
        ASSERT_NE(message, nullptr) << "'" << bad.line << "' was accepted";
        EXPECT_EQ(*message, bad.message) << "'" << bad.line << "'";
        // The comparison above would let a line break pass if the table's own text had one; this
        // holds the message to a single line.
        EXPECT_EQ(message->find('\n'), std::string::npos);
    }
}

// Each text breaks a rule: an hour of 24, a minute or second of 60, one or three digits of
// hundredths, a point with nothing after it, a one-digit hour, missing seconds, another separator,
// a letter, a sign, or no text at all. None of them may be rounded or filled in.
TEST(CommandLine, StartTimeTakesExactlyTwoDigitsAFieldWithinTheDay) {
    const std::string_view bad[] = {"24:00:00",  "12:60:00",   "12:00:60",    "12:00:00.100",
                                    "12:00:00.", "1:00:00",    "12:00",       "12-00-00",
                                    "12:00:0a",  "12:00:00.5", "+1:00:00.00", ""};
    for (std::string_view text : bad) {
        // The '=' form hands over even the empty text as a value. The joined string lasts only to
        // the end of this statement, and afterwards the test asks just which alternative came
        // back.
        const ParsedCommandLine parsed =
            parseCommandLine({"--headless", "--start-time=" + std::string(text)});
        EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << "'" << text << "'";
    }
}

// A plain search, so it ties down neither the order nor the layout of the help, just that each
// name in the two lists appears somewhere.
TEST(CommandLine, UsageNamesEveryOption) {
    const std::string usage = usageText();
    for (std::string_view name : {"--help",
                                  "--version",
                                  "--recordings",
                                  "--headless",
                                  "--pacing",
                                  "--speed",
                                  "--volume",
                                  "--trace",
                                  "--start-time",
                                  "--keys",
                                  "--stop-after-plays",
                                  "--screenshot",
                                  "--wav",
                                  "--scale",
                                  "--fullscreen",
                                  "--aspect",
                                  "--integer",
                                  "--laptop-keys",
                                  "--bind",
                                  "--verbose",
                                  "--speaker"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
    for (std::string_view name :
         {"--config", "--write-config", "--no-gamepad", "--pad", "--screenshot-scale",
          "--pause-on-focus-loss", "--no-replay-history", "--history-runs", "--scanlines",
          "--key-repeat", "--frame-rate"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
}

// The table's descriptions are what a menu and the settings file go by: each
// must say what its parser takes.
TEST(OptionTable, EachDescriptionSaysWhatItsParserTakes) {
    // Walks the options as the help lists them, so an option added there is checked without a
    // change here, provided that findOption knows its name.
    for (const HelpSection& section : helpSections()) {
        for (const OptionHelp& listed : section.options) {
            const OptionDescription* about = findOption(listed.name);
            ASSERT_NE(about, nullptr) << listed.name;
            const std::string name(about->name);
            // Window options, and those of every run, parse without --headless.
            const auto accepts = [&](const std::string& value) {
                std::vector<std::string> words{name + "=" + value};
                // Options under such a title may be refused without --headless, so the switch is
                // added for them; it may stand after the option that needs it.
                if (section.title.starts_with("Headless")) words.emplace_back("--headless");
                // The views point into words, so that vector must be complete first: adding to it
                // later could move its strings and leave the views dangling.
                const std::vector<std::string_view> args(words.begin(), words.end());
                return std::holds_alternative<Options>(parseCommandLine(args));
            };
            switch (about->kind) {
                case OptionKind::Number:
                    if (about->high == 0) break;  // a count with no upper limit
                    // The limits themselves must parse and their neighbours must not: a
                    // description saying 1 to 1000 has 1 and 1000 accepted, 1001 and 0 refused. A
                    // range that starts at 0 has no smaller whole number to try.
                    EXPECT_TRUE(accepts(std::to_string(about->low))) << name;
                    EXPECT_TRUE(accepts(std::to_string(about->high))) << name;
                    EXPECT_FALSE(accepts(std::to_string(about->high + 1))) << name;
                    if (about->low > 0) {
                        EXPECT_FALSE(accepts(std::to_string(about->low - 1))) << name;
                    }
                    break;
                case OptionKind::Choice:
                case OptionKind::YesNo:
                    // An empty list would let the loop below pass without testing a single word.
                    EXPECT_GE(about->choices().size(), 2u) << name;
                    for (std::string_view word : about->choices()) {
                        EXPECT_TRUE(accepts(std::string(word))) << name << " " << word;
                    }
                    // Shows that the parser compares the word and does not take whatever it is
                    // given. It needs a word that no option offers, so an option with "maybe"
                    // among its choices would fail here.
                    EXPECT_FALSE(accepts("maybe")) << name;
                    break;
                default:
                    break;
            }
            // Checked for every kind, including those the switch passes over: an option takes a
            // value exactly when its description has a text for its values.
            EXPECT_EQ(about->takesValue(), !about->values.empty()) << name;
        }
    }
    EXPECT_EQ(findOption("--no-such-option"), nullptr);
    // What is a setting is the table's word: the window's and the sound's
    // options, but not the files a run reads or writes.
    for (const char* name : {"--speed", "--volume", "--speaker", "--scale", "--history-runs"}) {
        EXPECT_TRUE(findOption(name)->setting) << name;
    }
    for (const char* name : {"--config", "--write-config", "--trace", "--headless", "--keys"}) {
        EXPECT_FALSE(findOption(name)->setting) << name;
    }
}

// The browser's panel shows the menu's rows that name a page setting: the
// sound, whole pixels, full screen, the controls and the pause, each a menu
// row; the window's shape and size, which a browser page has no say in, not.
TEST(OptionTable, TheRowsABrowserPanelShowsNameTheirPageSetting) {
    // Filled in the order that settingsInForce gives, so the comparison at the end checks the
    // order of the rows as well as which ones are there.
    std::vector<std::string> named;
    for (const SettingInForce& setting : settingsInForce(Options{})) {
        const OptionDescription& row = *setting.option;
        if (row.pageSetting.empty()) continue;
        EXPECT_NE(row.menu, MenuPage::None) << row.name;
        named.push_back(std::string(row.name) + " " + std::string(row.pageSetting));
    }
    // The parentheses around the vector are needed: without them the macro would take the commas
    // between the strings as separators of its own arguments. A new page setting has to be entered
    // here at its place in the order.
    EXPECT_EQ(named, (std::vector<std::string>{
                         "--volume volume", "--speaker speaker", "--fullscreen fullscreen",
                         "--integer wholePixels", "--laptop-keys laptopKeys", "--bind keys",
                         "--pad pad", "--pause-on-focus-loss pauseOnFocusLoss"}));
}

TEST(CommandLine, UsageListsTheGameKeysByTheirPcNames) {
    const std::string usage = usageText();
    EXPECT_NE(usage.find("Keys of the game:"), std::string::npos);
    EXPECT_NE(usage.find("Keys in the window:"), std::string::npos);
    const std::vector<KeyHelpSection> sections = helpKeySections();
    // The order of the sections matters: the first must hold the game's keys, because every name
    // in its rows is looked up as a PC key below.
    for (const KeyHelp& row : sections[0].keys) {
        EXPECT_NE(usage.find(row.keys), std::string::npos) << row.keys;
        // Each key the game reads is named as key scripts and --bind name it.
        std::string_view keys = row.keys;
        // The header has no condition, so that the name after the last comma is checked too. For a
        // row "Ins, Del", comma is first 3, "Ins" is looked up and 5 characters are removed; then
        // comma is npos, substr takes all of "Del", and the break ends the loop.
        for (std::size_t comma = keys.find(", ");; comma = keys.find(", ")) {
            EXPECT_TRUE(keyByName(keys.substr(0, comma))) << keys.substr(0, comma);
            if (comma == std::string_view::npos) break;
            keys.remove_prefix(comma + 2);
        }
    }
    // Every PC key name is listed, the function keys as a run.
    const std::string names = helpKeyNames();
    for (const NamedKey& named : kNamedKeys) {
        // The help writes the function keys as one run, so the names between its ends, such as F5
        // or F10, are not looked for singly. The length test keeps a key named just "F" out of the
        // fold.
        const bool folded = named.name.size() > 1 && named.name[0] == 'F' && named.name != "F1" &&
                            named.name != "F12";
        if (!folded) {
            EXPECT_NE(names.find(named.name), std::string::npos) << named.name;
        }
    }
    EXPECT_NE(names.find("F1 to F12"), std::string::npos);
    // --integer's own default is the one its help names.
    EXPECT_NE(usage.find("the default window with\n"), std::string::npos);
}

// --from and --to: each form of TIME, the first tick at or after it (a
// tick is 2048 / 1193182 s), and the lines that are refused.
TEST(CommandLine, SpanTimesAreMinutesSecondsOrRounds) {
    struct Good {
        std::string_view line;
        // A bound left out is nullopt, which is not the same as zero: "--from 0" gives SpanTime{},
        // a bound that is set and lies at tick 0.
        std::optional<SpanTime> from, to;
    };
    // A second is 1193182 / 2048, about 582.61 ticks, and the result is rounded up. Ten seconds
    // are 5826.08 ticks, so 5827, whether written 0:10 or 10; 60.5 s are 35247.8, so 35248; 0.01 s
    // is 5.83, so 6. A round is kept as its number. Two equal ends are accepted.
    const Good good[] = {
        {"--headless --replay r --from 0:10", SpanTime{.ticks = 5827}, std::nullopt},
        {"--headless --replay r --from 10", SpanTime{.ticks = 5827}, std::nullopt},
        {"--headless --replay r --to 1:00.5", std::nullopt, SpanTime{.ticks = 35248}},
        {"--headless --replay r --to 0.01", std::nullopt, SpanTime{.ticks = 6}},
        {"--headless --replay r --from 0 --to 0", SpanTime{}, SpanTime{}},
        {"--headless --replay r --from round:2 --to round:2", SpanTime{.round = 2},
         SpanTime{.round = 2}},
        {"--headless --replay r --from round:3 --to 5", SpanTime{.round = 3},
         SpanTime{.ticks = 2914}},
    };
    for (const Good& c : good) {
        const ParsedCommandLine parsed = parseCommandLine(split(c.line));
        const auto* options = std::get_if<Options>(&parsed);
        ASSERT_NE(options, nullptr) << c.line << ": " << std::get<std::string>(parsed);
        EXPECT_EQ(options->from, c.from) << c.line;
        EXPECT_EQ(options->to, c.to) << c.line;
    }
    // Seconds after a colon need two digits and stay below 60, rounds start at 1, and three
    // decimals are too many. The ends are compared when both are times or both are rounds: 20
    // against 0:10 is refused, but "round:3" with "5" passed above. "-3" shows that a word with
    // one dash is taken as the value and then refused, unlike a word with two.
    const BadLine bad[] = {
        {"--headless --replay r --from 1:5", "--from needs mm:ss, seconds or round:N, not '1:5'"},
        {"--headless --replay r --to 1:60", "--to needs mm:ss, seconds or round:N, not '1:60'"},
        {"--headless --replay r --to round:0",
         "--to needs mm:ss, seconds or round:N, not 'round:0'"},
        {"--headless --replay r --from 1.234",
         "--from needs mm:ss, seconds or round:N, not '1.234'"},
        {"--headless --replay r --from -3", "--from needs mm:ss, seconds or round:N, not '-3'"},
        {"--headless --replay r --from 20 --to 0:10", "--to is before --from"},
        {"--headless --replay r --from round:3 --to round:2", "--to is before --from"},
        {"--headless --keys k --to 5", "--to works only with --replay"},
        {"--replay r --from 5", "--from works only with --headless"},
        {"--headless --gif g.gif --gif-scale 9",
         "--gif-scale needs a whole number from 1 to 8, not '9'"},
    };
    for (const BadLine& c : bad) {
        const ParsedCommandLine parsed = parseCommandLine(split(c.line));
        const auto* message = std::get_if<std::string>(&parsed);
        ASSERT_NE(message, nullptr) << c.line;
        EXPECT_EQ(*message, c.message) << c.line;
    }
}

}  // namespace
}  // namespace plix
