/*
 * Checks how settings text becomes options and back again, working on strings in memory: names
 * such as f.ini only label the warnings. readSettings turns text into arguments in command-line
 * form plus warnings, and parseWithSettings joins those arguments with the real command line into
 * Options; settingsText goes the other way. editSettingsText patches a player's text with a list
 * of changes, and its result is sent through the same reading path, so that writer and reader must
 * agree. The window's state is a separate, stricter format, where one bad line rejects the whole
 * text. The tests share no state and need no order among themselves.
 */
#include "cli/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/line_end_variants.hpp"

namespace plix {
namespace {

// The folders come in as a plain struct, so no case depends on the environment of the machine that
// runs it. An absolute XDG folder wins over home; otherwise the path is built from home, and an
// empty string stands for "no such file".
TEST(SettingsPaths, AreInTheConfigAndStateFolders) {
    struct Case {
        UserEnvironment env;
        std::string settings;
        std::string state;
    };
    const Case cases[] = {
        {{"/home/p", "/x/config", "", "/x/state"},
         "/x/config/plix3d/plix3d.ini",
         "/x/state/plix3d/window.ini"},
        {{"/home/p", "", "", ""},
         "/home/p/.config/plix3d/plix3d.ini",
         "/home/p/.local/state/plix3d/window.ini"},
        // A relative XDG folder is ignored, as the XDG rules say.
        {{"/home/p", "relative", "", "relative"},
         "/home/p/.config/plix3d/plix3d.ini",
         "/home/p/.local/state/plix3d/window.ini"},
        // No home, or a relative one: no such files.
        {{"", "", "", ""}, "", ""},
        {{"home/p", "", "", ""}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(defaultSettingsPath(c.env), c.settings) << c.env.home << " " << c.env.configHome;
        EXPECT_EQ(defaultWindowStatePath(c.env), c.state) << c.env.home << " " << c.env.stateHome;
    }
}

// One settings text with everything reading it must give. Both lists are compared whole, so a
// missing, extra or reordered entry fails the case.
struct FileCase {
    const char* what;
    // A std::string, not a literal pointer, because one case builds its text by joining pieces.
    std::string text;
    std::vector<std::string> args;
    std::vector<std::string> warnings;
};

TEST(SettingsFile, EachGoodLineIsItsOptionAndEachBadLineOneWarning) {
    // The arguments come out in one normal form: '_' in a name becomes '-', and a switch that is
    // on becomes the bare option, whether the file said yes, true or 1. A switch that is off gives
    // no argument, but pause_on_focus_loss keeps its "=no", since it is on by default and leaving
    // it out would turn it on. The name ends at the first '=', so "bind = ==Del" has the value
    // "==Del" and gives "--bind===Del", which binds the key '='.
    const FileCase cases[] = {
        {"empty", "", {}, {}},
        {"comments and blanks", "# a comment\n; another\n\n   \n", {}, {}},
        {"values, flags, spellings",
         "scale = 3\nfullscreen = yes\nlaptop_keys=true\nlaptop-keys = 1\n"
         "aspect = square ; inline comment\npause_on_focus_loss = no\n",
         {"--scale=3", "--fullscreen", "--laptop-keys", "--laptop-keys", "--aspect=square",
          "--pause-on-focus-loss=no"},
         {}},
        {"a flag set to no is left out", "integer = no\nverbose = off\n", {}, {}},
        {"repeatable, with '=' in the value",
         "bind = z=Ins\nbind = ==Del\npad = east=Enter\n",
         {"--bind=z=Ins", "--bind===Del", "--pad=east=Enter"},
         {}},
        {"windows line ends and a byte-order mark",
         "\xEF\xBB\xBFvolume = 40\r\nspeed = 150\r\nspeaker = classic\r\n",
         {"--volume=40", "--speed=150", "--speaker=classic"},
         {}},
        {"bad lines are named and the rest still applies",
         "scale = 99\nvolume = 50\nno equals here\nsize = 3\n[window]\nfullscreen = maybe\n"
         "keys = k.txt\nheadless = yes\nbind = z=Nowhere\nspeed = 200\n",
         {"--volume=50", "--speed=200"},
         {"'f.ini':1: --scale needs a whole number from 1 to 16, not '99'",
          "'f.ini':3: is not 'name = value'",
          "'f.ini':4: 'size' is not a setting (see plix3d --help)",
          "'f.ini':5: sections are not used: every setting goes on a line of its own",
          "'f.ini':6: 'fullscreen' needs 'yes' or 'no', not 'maybe'",
          "'f.ini':7: 'keys' is an option of the command line only (see plix3d --help)",
          "'f.ini':8: 'headless' is an option of the command line only (see plix3d --help)",
          "'f.ini':9: --bind: 'Nowhere' is not a PC key name (see --help)"}},
        {"settings that name files or other settings files are refused",
         "config = other.ini\nwrite_config = yes\ntrace = t.jsonl\n",
         {},
         {"'f.ini':1: 'config' is an option of the command line only (see plix3d --help)",
          "'f.ini':2: 'write_config' is an option of the command line only (see plix3d "
          "--help)",
          "'f.ini':3: 'trace' is an option of the command line only (see plix3d --help)"}},
        {"an over-long line is refused whole, not cut into lines",
         "bind = " + std::string(300, 'x') + "\nscale = 2\n",
         {"--scale=2"},
         {"'f.ini':1: longer than 199 characters"}},
        {"an empty value",
         "scale =\n",
         {},
         {"'f.ini':1: --scale needs a whole number from 1 to 16, not ''"}},
    };
    for (const FileCase& c : cases) {
        const SettingsRead read = readSettings(c.text, "f.ini");
        EXPECT_EQ(read.args, c.args) << c.what;
        EXPECT_EQ(read.warnings, c.warnings) << c.what;
    }
}

// A file of bad lines shows the first few and counts the rest; the good
// lines among them still apply; the file's name is shown quoted, as every
// message shows one.
TEST(SettingsFile, ManyBadLinesGiveTwentyWarningsAndACount) {
    struct Case {
        // The same type as the limit's use below needs: a row may be the limit itself or one more
        // than it.
        std::uint64_t badLines;
        std::string lastWarning;  // empty: no count
    };
    // The limit is 20, so the rows are just at it, one past it and far past it: 500000 bad lines
    // less the 20 shown leave 499980 to count. The middle row also holds the singular "line" in
    // place.
    const Case cases[] = {
        {kMostSettingsWarnings, ""},
        {kMostSettingsWarnings + 1, "'\\x1b[2Jf.ini': 1 more bad line skipped, not shown"},
        {500000, "'\\x1b[2Jf.ini': 499980 more bad lines skipped, not shown"},
    };
    for (const Case& c : cases) {
        std::string text = "volume = 40\n";
        for (std::uint64_t i = 0; i < c.badLines; ++i) text += "size = 3\n";
        text += "scale = 2\n";
        // The name starts with a real escape byte; the hex escape ends at '[', which is no hex
        // digit. A message must show that byte as the four visible characters \x1b, so that a file
        // name cannot send control codes to the terminal.
        const SettingsRead read = readSettings(text, "\x1b[2Jf.ini");
        EXPECT_EQ(read.args, (std::vector<std::string>{"--volume=40", "--scale=2"})) << c.badLines;
        // An ASSERT, because the checks below index into the list and would read past its end if
        // it were shorter.
        ASSERT_EQ(read.warnings.size(), kMostSettingsWarnings + (c.lastWarning.empty() ? 0 : 1))
            << c.badLines;
        EXPECT_EQ(read.warnings.front(),
                  "'\\x1b[2Jf.ini':2: 'size' is not a setting (see plix3d --help)");
        EXPECT_TRUE(read.warnings[kMostSettingsWarnings - 1].starts_with("'\\x1b[2Jf.ini':21: "))
            << read.warnings[kMostSettingsWarnings - 1];
        if (!c.lastWarning.empty()) {
            EXPECT_EQ(read.warnings.back(), c.lastWarning);
        }
    }
}

// Line ends, a byte-order mark and blanks change nothing a settings file or
// the window's state says, nor the line a warning names.
TEST(SettingsFile, EveryWayOfWritingTheLinesReadsAlike) {
    const std::vector<std::string> lines = {"# mine", "volume = 40", "", "size = 3",
                                            "fullscreen = yes"};
    // The place comes first (x, y, width, height, fullscreen), then whether the menu was seen. The
    // negative x and the two true values differ from what an empty state would hold, so a field
    // lost on the way shows up.
    const WindowState state{{-20, 35, 1280, 960, true}, true};
    std::vector<std::string> stateLines;
    const std::string stateText = windowStateText(state);
    // Cuts the written state into lines without their ends, the form writtenEveryWay is given. It
    // relies on the text ending in a line end: without one, find gives npos, and npos + 1 wraps to
    // 0 and starts the loop again.
    for (std::size_t at = 0; at < stateText.size();) {
        const std::size_t end = stateText.find('\n', at);
        stateLines.push_back(stateText.substr(at, end - at));
        at = end + 1;
    }
    for (const testing::WrittenText& written : testing::writtenEveryWay(lines)) {
        const SettingsRead read = readSettings(written.text, "f.ini");
        EXPECT_EQ(read.args, (std::vector<std::string>{"--volume=40", "--fullscreen"}))
            << written.how;
        EXPECT_EQ(
            read.warnings,
            (std::vector<std::string>{"'f.ini':4: 'size' is not a setting (see plix3d --help)"}))
            << written.how;
    }
    for (const testing::WrittenText& written : testing::writtenEveryWay(stateLines)) {
        EXPECT_EQ(parseWindowState(written.text), state) << written.how;
    }
}

// Parses the file's arguments together with the command line's and unpacks the options. ASSERT
// cannot be used in a function that returns a value, so a failed parse is reported with its
// message and default options are returned, and the calling test goes on.
Options parsed(const std::vector<std::string>& file, const std::vector<std::string_view>& args) {
    ParsedCommandLine result = parseWithSettings(file, args);
    EXPECT_TRUE(std::holds_alternative<Options>(result))
        << (std::holds_alternative<std::string>(result) ? std::get<std::string>(result) : "");
    return std::holds_alternative<Options>(result) ? std::get<Options>(result) : Options{};
}

TEST(SettingsFile, TheCommandLineOverridesTheFile) {
    // Each of these settings is given by the file; the command line below repeats all but
    // screenshot_scale, so one test shows both an overridden value and one that is left standing.
    const SettingsRead read = readSettings(
        "scale = 3\nvolume = 40\nbind = z=Ins\naspect = square\nscreenshot_scale = 2\n", "f.ini");
    ASSERT_TRUE(read.warnings.empty());

    // The file's values are checked without a command line first. Otherwise a file that was never
    // applied could pass the override checks below.
    const Options fileAlone = parsed(read.args, {});
    EXPECT_EQ(fileAlone.scale, 3);
    EXPECT_EQ(fileAlone.volumePercent, 40);
    EXPECT_EQ(fileAlone.aspect, Aspect::Square);
    EXPECT_EQ(fileAlone.screenshotScale, 2);

    // Mixes "--name value" and "--name=value", since both spellings have to override the file.
    const Options both =
        parsed(read.args, {"--scale", "2", "--volume=90", "--bind", "z=Del", "--aspect=classic"});
    EXPECT_EQ(both.scale, 2);
    EXPECT_EQ(both.volumePercent, 90);
    EXPECT_EQ(both.aspect, Aspect::Classic);
    EXPECT_EQ(both.screenshotScale, 2);  // not on the command line: the file's
    // Both bindings, the command line's last, so that it wins.
    ASSERT_EQ(both.bindings.size(), 2u);
    // Bindings add up instead of replacing each other: index 0 is the file's z=Ins and index 1 is
    // z=Del from the command line.
    EXPECT_EQ(both.bindings[1].first, "z");
    EXPECT_EQ(both.bindings[1].second, *keyByName("Del"));
}

TEST(SettingsFile, WrittenSettingsReadBackAsTheSameOptions) {
    const Options defaults = parsed({}, {});
    // Gives switches, numbers, choices and repeatable pairs, so that each way of writing a value
    // goes through the round trip.
    const Options changed = parsed({}, {"--scale=4",
                                        "--fullscreen",
                                        "--aspect=square",
                                        "--integer",
                                        "--laptop-keys",
                                        "--verbose",
                                        "--bind",
                                        "z=Ins",
                                        "--bind",
                                        "x=F10",
                                        "--no-gamepad",
                                        "--pad",
                                        "east=Enter",
                                        "--screenshot-scale",
                                        "3",
                                        "--pause-on-focus-loss",
                                        "no",
                                        "--speed=150",
                                        "--volume=20",
                                        "--speaker=classic",
                                        "--no-replay-history",
                                        "--history-runs=25"});
    for (const Options* options : {&defaults, &changed}) {
        const std::string text = settingsText(*options);
        const SettingsRead read = readSettings(text, "w.ini");
        // The front() in the message is evaluated only when the check fails, and then the list has
        // an entry; on success nothing touches the empty list.
        EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
        const Options back = parsed(read.args, {});
        // The fields are compared one by one, so a new setting is covered by this round trip only
        // once it has a line here and a changed value above.
        EXPECT_EQ(back.scale, options->scale);
        EXPECT_EQ(back.fullscreen, options->fullscreen);
        EXPECT_EQ(back.aspect, options->aspect);
        EXPECT_EQ(back.integerScaling, options->integerScaling);
        EXPECT_EQ(back.laptopKeys, options->laptopKeys);
        EXPECT_EQ(back.verbose, options->verbose);
        EXPECT_EQ(back.bindings, options->bindings);
        EXPECT_EQ(back.noGamepad, options->noGamepad);
        EXPECT_EQ(back.padBindings, options->padBindings);
        EXPECT_EQ(back.screenshotScale, options->screenshotScale);
        EXPECT_EQ(back.pauseOnFocusLoss, options->pauseOnFocusLoss);
        EXPECT_EQ(back.speedPercent, options->speedPercent);
        EXPECT_EQ(back.volumePercent, options->volumePercent);
        EXPECT_EQ(back.speaker, options->speaker);
        EXPECT_EQ(back.noReplayHistory, options->noReplayHistory);
        EXPECT_EQ(back.historyRuns, options->historyRuns);
    }
    // Every setting is in the written file with its help as a comment, and
    // with its value in force where it has one.
    for (const Options* options : {&defaults, &changed}) {
        const std::string text = settingsText(*options);
        for (const SettingInForce& setting : settingsInForce(*options)) {
            // Turns the option's name into the file's spelling: the two leading dashes go and the
            // others become '_', so "--pause-on-focus-loss" is looked for as
            // "pause_on_focus_loss".
            std::string name(setting.option->name.substr(2));
            for (char& c : name) c = c == '-' ? '_' : c;
            // A repeatable setting has one line for each value. The line end at the front of the
            // searched text keeps a commented-out line from matching, and also means that a
            // setting cannot be the first line of the file.
            for (const std::string& value : setting.values) {
                EXPECT_NE(text.find("\n" + name + " = " + value + "\n"), std::string::npos) << name;
            }
            // No value in force means that the program decides at run time or that there are no
            // pairs; the setting must still appear, commented out, so that the player can find it.
            if (setting.values.empty()) {
                EXPECT_NE(text.find("\n# " + name + " = "), std::string::npos) << name;
            }
            // Only the first line of the help is searched for, because each further line would get
            // a comment mark of its own. With no line end in the help, find gives npos and substr
            // takes the whole text.
            const std::string_view help = setting.option->help;
            EXPECT_NE(text.find("# " + std::string(help.substr(0, help.find('\n'))) + "\n"),
                      std::string::npos)
                << name;
        }
    }
}

// What a written file says of a setting the player did not set: its value
// in force, never a placeholder; only a setting the program decides at run
// time (the window's size) or one with no pairs is commented out.
TEST(SettingsFile, WrittenSettingsShowTheValueInForce) {
    // The rows without arguments fix the defaults as the file shows them, so changing a default in
    // the program means changing its row here.
    const struct {
        std::vector<std::string_view> args;
        std::string_view line;
    } cases[] = {
        {{"--speaker", "classic"}, "\nspeaker = classic\n"},
        {{}, "\nspeaker = clean\n"},
        {{}, "\n# scale = 3\n"},
        {{"--scale", "5"}, "\nscale = 5\n"},
        {{}, "\nno_replay_history = no\n"},
        {{}, "\nhistory_runs = 10\n"},
        {{}, "\npause_on_focus_loss = yes\n"},
        {{}, "\nfullscreen = no\n"},
        {{}, "\n# bind = KEY=PCKEY\n"},
    };
    for (const auto& c : cases) {
        const std::string text = settingsText(parsed({}, c.args));
        EXPECT_NE(text.find(c.line), std::string::npos) << c.line;
    }
}

// A change the menu made: a setting by its option name, with its whole new
// list of values.
struct Change {
    std::string_view option;
    // An empty list is a change too: it takes the setting's lines out, leaving a number to the
    // program or removing all the pairs.
    std::vector<std::string> values;
};

// Looks each name up in the program's own option table, so that the changes carry the same kind of
// entries as settingsInForce gives.
std::vector<SettingInForce> changes(const std::vector<Change>& list) {
    std::vector<SettingInForce> changed;
    for (const Change& change : list) {
        const OptionDescription* option = findOption(change.option);
        EXPECT_NE(option, nullptr) << change.option;
        changed.push_back({option, change.values});
    }
    return changed;
}

// The settings the menu saved, edited into the player's file: every line
// the menu did not change kept as it was, the changed ones in place, new
// ones at the end; and what the edited file says is what the menu set.
TEST(SettingsEdit, KeepsThePlayersFileAndChangesOnlyWhatChanged) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Change> changed;
        std::string edited;
    };
    // The rows follow three ways of editing. A setting with one value has its last line rewritten,
    // as that is the one in force. A switch turned off has each line that turned it on rewritten.
    // Pairs are compared as a set of lines: from z=Ins and x=Del to the new list x=Del and q=F9,
    // the z line goes, the x line stays where it is and q=F9 is added at the end. The over-long
    // row has 6 + 200 + 3 = 209 characters, past the 199 that reading accepts, so it counts as no
    // line of the setting.
    const Case cases[] = {
        {"no file yet", "", {{"--volume", {"50"}}}, "volume = 50\n"},
        {"a line rewritten in place: comments, order and its inline comment kept",
         "# my settings\nscale = 3\nvolume = 80 ; quiet at night\n\n; the end\n",
         {{"--volume", {"50"}}},
         "# my settings\nscale = 3\nvolume = 50 ; quiet at night\n\n; the end\n"},
        {"the player's spelling and blanks kept, '-' and '_' alike",
         "  pause-on-focus-loss:no\nlaptop_keys=no\n",
         {{"--pause-on-focus-loss", {"yes"}}, {"--laptop-keys", {"yes"}}},
         "  pause-on-focus-loss:yes\nlaptop_keys=yes\n"},
        {"given twice: the last line, the one in force, is rewritten",
         "volume = 10\nscale = 2\nvolume = 20\n",
         {{"--volume", {"50"}}},
         "volume = 10\nscale = 2\nvolume = 50\n"},
        {"a new setting at the end, after a last line without its end",
         "# mine\nscale = 2",
         {{"--speaker", {"classic"}}},
         "# mine\nscale = 2\nspeaker = classic\n"},
        {"a comment that names the setting is no line of it",
         "# volume = 10\n",
         {{"--volume", {"50"}}},
         "# volume = 10\nvolume = 50\n"},
        {"Windows line ends and a byte-order mark kept, new lines end alike",
         "\xEF\xBB\xBFvolume = 10\r\nscale = 3\r\n",
         {{"--volume", {"50"}}, {"--aspect", {"square"}}},
         "\xEF\xBB\xBFvolume = 50\r\nscale = 3\r\naspect = square\r\n"},
        {"a bad line of the setting, last, is its line to rewrite; others' bad lines stay",
         "size = 3\nvolume = 300\n",
         {{"--volume", {"50"}}},
         "size = 3\nvolume = 50\n"},
        {"a switch turned off: each line that turned it on says no",
         "fullscreen = yes\nscale = 2\nfullscreen = true\n",
         {{"--fullscreen", {"no"}}},
         "fullscreen = no\nscale = 2\nfullscreen = no\n"},
        {"a switch turned on", "", {{"--fullscreen", {"yes"}}}, "fullscreen = yes\n"},
        {"a setting left to the program again loses its lines",
         "scale = 3\n# mine\nscale = 4\n",
         {{"--scale", {}}},
         "# mine\n"},
        {"a binding changed: its old line goes, the new one comes at the end",
         "bind = z=Ins\n# keep this\nbind = x=Del\nvolume = 20\n",
         {{"--bind", {"x=Del", "q=F9"}}},
         "# keep this\nbind = x=Del\nvolume = 20\nbind = q=F9\n"},
        {"bindings kept in their places, a bad binding line left as it was",
         "pad = east=Enter\npad = south=Nowhere\n",
         {{"--pad", {"east=Enter", "west=Ins"}}},
         "pad = east=Enter\npad = south=Nowhere\npad = west=Ins\n"},
        {"every binding gone", "bind = z=Ins\nbind = x=Del\n", {{"--bind", {}}}, ""},
        {"the key ';' bound, which a blank before would make a comment",
         "bind = z=Ins\n",
         {{"--bind", {";=Del"}}},
         "bind =;=Del\n"},
        {"a value the file could not hold is not written",
         "volume = 20\n",
         {{"--bind", {"a ;b=Ins"}}, {"--volume", {"5\nfullscreen = yes"}}},
         "volume = 20\n"},
        {"lines too long to read, sections and odd lines are left alone",
         "volume" + std::string(200, ' ') + "= 1\n[window]\nvolume\n",
         {{"--volume", {"50"}}},
         "volume" + std::string(200, ' ') + "= 1\n[window]\nvolume\nvolume = 50\n"},
    };
    for (const Case& c : cases) {
        const std::vector<SettingInForce> changed = changes(c.changed);
        const std::string edited = editSettingsText(c.text, changed);
        EXPECT_EQ(edited, c.edited) << c.what;
        // Read back, the file gives each setting the menu wrote the values it set.
        const SettingsRead read = readSettings(edited, "f.ini");
        // An empty command line, so the options come from the edited text alone.
        const ParsedCommandLine back = parseWithSettings(read.args, {});
        ASSERT_TRUE(std::holds_alternative<Options>(back)) << c.what;
        for (const SettingInForce& inForce : settingsInForce(std::get<Options>(back))) {
            for (const SettingInForce& change : changed) {
                // Compares addresses, not names: this works because findOption and settingsInForce
                // point at the same descriptions.
                if (change.option != inForce.option) continue;
                // The values the edit was able to write. One such as "5\nfullscreen = yes" is
                // dropped here just as the edit drops it, as its line end would smuggle in a
                // second setting.
                std::vector<std::string> writable;
                for (const std::string& value : change.values) {
                    if (settingLineReadsBack(*change.option, value)) writable.push_back(value);
                }
                // For pairs an empty list is a result to check: no pairs are in force. For other
                // settings it means that nothing was written or that the lines were removed, so
                // the value in force is an older one or the default. With volume = 20 and a
                // refused new value, for instance, 20 stays in force.
                if (change.option->kind == OptionKind::KeyPair || !writable.empty()) {
                    EXPECT_EQ(inForce.values, writable) << c.what << ": " << change.option->name;
                }
            }
        }
    }
}

TEST(SettingsEdit, OnlyValuesThatReadBackAreWritten) {
    // Besides bad values, the rows hold values that would change on the way through a file: " 50"
    // would lose its blank, a line end of either kind would split the line, and " ;" would start a
    // comment. A ';' at the very start is accepted, since the line can be written with no blank
    // before it.
    const struct {
        std::string_view option;
        std::string value;
        bool readsBack;
    } cases[] = {
        {"--volume", "50", true},
        {"--volume", "500", false},
        {"--volume", " 50", false},
        {"--volume", "5\n0", false},
        {"--fullscreen", "yes", true},
        {"--fullscreen", "no", true},
        {"--fullscreen", "maybe", false},
        {"--bind", "z=Ins", true},
        {"--bind", ";=Ins", true},
        {"--bind", "a ;b=Ins", false},
        {"--bind", "z=Ins\rvolume = 1", false},
        {"--speaker", "classic", true},
        {"--speaker", "loud", false},
    };
    for (const auto& c : cases) {
        const OptionDescription* option = findOption(c.option);
        // Stops the test here, as the next line dereferences the pointer.
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(settingLineReadsBack(*option, c.value), c.readsBack)
            << c.option << " " << c.value;
    }
    // An option that is no setting is never written.
    EXPECT_FALSE(settingLineReadsBack(*findOption("--trace"), "t.jsonl"));
}

TEST(WindowStateFile, ReadsBackWhatItWroteAndRefusesAnythingElse) {
    for (const bool menuSeen : {false, true}) {
        // Written and read with the menu both seen and not seen, so a reader that ignored
        // menu_seen would fail one of the two rounds.
        const WindowState state{{-20, 35, 1280, 960, true}, menuSeen};
        EXPECT_EQ(parseWindowState(windowStateText(state)), state) << menuSeen;
    }
    // A file from before the menu: the place, and a menu never opened.
    EXPECT_EQ(parseWindowState("x = 1\ny = 2\nwidth = 3\nheight = 4\nfullscreen = no\n"),
              (WindowState{{1, 2, 3, 4, false}, false}));
    // menu_seen comes first here, while the writer's order is its own affair: lines are known by
    // name, not by position.
    EXPECT_EQ(parseWindowState("menu_seen = yes\nx = 1\ny = 2\nwidth = 3\nheight = 4\n"
                               "fullscreen = no\n"),
              (WindowState{{1, 2, 3, 4, false}, true}));
    // Unlike the settings file, which skips a bad line and goes on, the state is taken whole or
    // not at all: a missing, unknown, repeated or out-of-range entry gives no state. 99999999999
    // is beyond a 32-bit int, whose largest value is 2147483647, so it must be refused and not
    // wrapped or cut. Only menu_seen may be absent, and even it must be yes or no and given once.
    const char* bad[] = {
        "",
        "x = 1\ny = 2\nwidth = 3\nheight = 4\n",                        // one missing
        "x = 1\ny = 2\nwidth = 0\nheight = 4\nfullscreen = no\n",       // no width
        "x = 1\ny = 2\nwidth = 3\nheight = 4\nfullscreen = perhaps\n",  // not yes or no
        "x = 1\ny = 2\nwidth = 3\nheight = 4\nfullscreen = no\nz = 1\n",
        "x = 99999999999\ny = 2\nwidth = 3\nheight = 4\nfullscreen = no\n",
        "garbage",
        "menu_seen = yes\n",  // no place
        "x = 1\ny = 2\nwidth = 3\nheight = 4\nfullscreen = no\nmenu_seen = often\n",
        "x = 1\ny = 2\nwidth = 3\nheight = 4\nfullscreen = no\nmenu_seen = no\nmenu_seen = yes\n",
        "x = 1\ny = 2\nx = 2\nwidth = 3\nheight = 4\nfullscreen = no\n",  // x twice
    };
    for (const char* text : bad) EXPECT_EQ(parseWindowState(text), std::nullopt) << text;
}

}  // namespace
}  // namespace plix
