// Writes the manual page plix3d(6) in roff: the game and how to play it, the
// options from the option table that --help is built from (so that the page
// and --help list the same options with the same words), the keys, the
// files and the environment the program reads, and its exit statuses.
//
//   make_manpage VERSION [FILE]
//
// Without FILE the page goes to standard output. The page carries no date,
// so that the same sources always give the same page.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/options.hpp"
#include "cli/recordings.hpp"
#include "cli/records.hpp"
#include "cli/settings.hpp"
#include "files/user_folders.hpp"
#include "machine/keyboard.hpp"
#include "shared/gamepad_map.hpp"
#include "shared/laptop_keys.hpp"

// PLIX_DOC_DIR, the folder the package installs the documents in, comes
// from the build (cmake/packaging.cmake).

namespace {

// One line of text as roff input: backslashes escaped, a leading '.' or '\''
// kept from reading as a request, and a dash that starts a word (an option's
// "--" or a negative number) written as a minus sign, so that the page can
// be searched for and copied from; a hyphen inside a word stays a hyphen.
// Every word starts with roff's no-hyphenation escape, which also keeps a
// line from breaking at the word's own hyphens: a name ("--laptop-keys",
// "$XDG_CONFIG_HOME") must be read and copied whole, and a word of the text
// reads better whole at any width. (The man macros of some groff versions
// set hyphenation again at every paragraph, so a page-wide ".nh" would not
// hold.)
std::string roffText(std::string_view line) {
    std::string text;
    if (!line.empty() && (line.front() == '.' || line.front() == '\'')) text += "\\&";
    bool blankBefore = true;
    bool wordStart = true;
    for (const char c : line) {
        if (blankBefore && c != ' ') text += "\\%";
        blankBefore = c == ' ';
        if (c == '\\') {
            text += "\\e";
        } else if (c == '-' && wordStart) {
            text += "\\-";
            continue;  // "--" is two minus signs
        } else {
            text += c;
        }
        wordStart = c == ' ' || c == '(' || c == '[' || c == '\'' || c == '"' || c == '=';
    }
    return text;
}

// Text with '\n' between its lines, one roff input line for each, which roff
// fills into paragraphs of its own width.
std::string roffLines(std::string_view lines) {
    std::string text;
    for (std::size_t end = lines.find('\n');; end = lines.find('\n')) {
        text += roffText(lines.substr(0, end));
        text += '\n';
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
    }
    return text;
}

// A roff argument in double quotes (a quote inside is doubled).
std::string quotedArgument(std::string_view text) {
    std::string argument = "\"";
    for (const char c : roffText(text)) {
        argument += c;
        if (c == '"') argument += '"';
    }
    argument += '"';
    return argument;
}

// A heading of --help ("Window:") as a subsection title ("Window").
std::string_view headingTitle(std::string_view heading) {
    if (!heading.empty() && heading.back() == ':') heading.remove_suffix(1);
    return heading;
}

// A paragraph of its own.
std::string paragraph(std::string_view text) {
    return ".PP\n" + roffLines(text);
}

// An item of a list: its tag in bold, its text indented below it (or beside
// a short tag).
std::string item(std::string_view tag, std::string_view text) {
    return ".TP\n\\fB" + roffText(tag) + "\\fR\n" + roffLines(text);
}

// The player's folders as the page names them: by their variable, and by
// their default under the home folder. The folder functions take absolute
// values only, so they are given "/$XDG_CONFIG_HOME" and "/~", and the page
// drops the slash from what they make of them.
const plix::UserEnvironment kByVariables{.home = "/~",
                                         .configHome = "/$XDG_CONFIG_HOME",
                                         .dataHome = "/$XDG_DATA_HOME",
                                         .stateHome = "/$XDG_STATE_HOME"};
const plix::UserEnvironment kByDefault{
    .home = "/~", .configHome = "", .dataHome = "", .stateHome = ""};

std::string named(const std::string& path) {
    return path.empty() ? path : path.substr(1);
}

std::string folderByVariable(plix::UserFolder which) {
    return named(plix::userFolder(which, kByVariables));
}

std::string folderByDefault(plix::UserFolder which) {
    return named(plix::userFolder(which, kByDefault));
}

std::string description() {
    std::string text = roffLines(plix::helpIntroduction());
    text += paragraph(
        "PLIX-3D is a faithful re-creation of a 1980s PC arcade game. Racers cross an\n"
        "arena drawn in an oblique 3-D view on the PC's 320 x 200 four-colour screen;\n"
        "every racer leaves a wall behind it, and a racer that runs into a wall is out.\n"
        "The player steers one racer against up to four computer racers, on three\n"
        "levels, with the square-wave sound of the PC's speaker.");
    text += paragraph(
        "The game is exact: the same pixels, the same random draws and the same timing\n"
        "of its sound as on the PC. The window adds what the PC had not: scaling to any\n"
        "size in the PC's 4:3 shape or with square pixels, full screen, other keys in\n"
        "place of the PC's, game controllers, pausing, screenshots and a history of the\n"
        "last runs.");
    text += paragraph(
        "Without --headless the game plays in a window, with sound. With --headless it\n"
        "runs with no window and no sound device on a virtual clock, driven by a key\n"
        "script, and writes a trace of its events, a screenshot and its sound as files:\n"
        "the same inputs always give the same outputs. --record writes a recording of\n"
        "any run, and --replay plays one back exactly.");
    return text;
}

std::string howToPlay() {
    // The levels are those of kLevelTable (game/level.hpp); the rules of a
    // match are playMatches (game/match.cpp) and computerRacerCrashed
    // (game/arena/round_outcome.cpp); the title's prompt is written by
    // showTitleScreen (game/title.cpp).
    std::string text = paragraph(
        "On the title screen choose a level: 1, 2 or 3 plays Beginners, Average or\n"
        "Suicidal with sound, A, B or C the same without sound. Left alone, the title\n"
        "counts down and the game plays a demo by itself; Space after a round of the\n"
        "demo goes back to the title.");
    text += paragraph(
        "A match is rounds 1 to 4 of a level, with as many computer racers as the\n"
        "round's number. Steer with Ins (turn left) and Del (turn right); F10 makes\n"
        "your wall fast and F9 makes it normal again, except on Suicidal, where the\n"
        "walls are always fast. A round is won when every computer racer has crashed,\n"
        "and lost when the player's racer crashes.");
    text += paragraph(
        "Win a round twice in a row to move on to the next round (and, while the run\n"
        "of wins lasts, every further win moves on again); a lost round is played\n"
        "again. After round 4 the next level follows, and beating Suicidal ends the\n"
        "match with \"AMAZING !!  YOU'VE BEATEN THE COMPUTER!\". Three lost rounds in a\n"
        "row end the match with \"SORRY, YOU'VE LOST THREE TIMES IN A ROW\".");
    text += paragraph(
        "Space is for between rounds: after a round it starts the next one, and after\n"
        "the end of a match it goes back to the title for a new one. Esc on the title\n"
        "screen or between rounds ends the game. The title screen's own prompt says\n"
        "\"push space bar to continue\", but Space does nothing there: so it is in the\n"
        "original game, and so it is kept.");
    std::string laptopKeys;
    std::string standFor;
    for (const plix::LaptopKey& laptop : plix::kLaptopKeys) {
        const bool last = &laptop == &plix::kLaptopKeys.back();
        const std::string between = laptopKeys.empty() ? "" : last ? " and " : ", ";
        laptopKeys += between + std::string(laptop.key);
        standFor += between + std::string(laptop.standsFor);
    }
    text += paragraph("Keyboards without Ins, Del or function keys: --laptop-keys maps " +
                      laptopKeys + " to " + standFor + ", and --bind KEY=PCKEY maps any key.");
    for (const plix::KeyHelpSection& section : plix::helpKeySections()) {
        text += ".SS " + quotedArgument(headingTitle(section.title)) + '\n';
        for (const plix::KeyHelp& row : section.keys) text += item(row.keys, row.what);
    }
    text += ".SS \"Game controllers\"\n";
    text += paragraph(
        "Any game controller that SDL knows works in the window, plugged in before or\n"
        "during the game (--no-gamepad ignores them). Its buttons, named by their place\n"
        "on the pad, press these PC keys (--pad BUTTON=PCKEY changes one):");
    for (const plix::PadBinding& binding : plix::kDefaultPadBindings) {
        text += item(binding.name, plix::keyName(binding.key));
    }
    text += paragraph("The left stick, leant past " +
                      std::to_string(static_cast<int>(plix::kStickDeadZone * 100 + 0.5)) +
                      " % of its travel, is the d-pad.");
    return text;
}

std::string options() {
    std::string text;
    for (const plix::HelpSection& section : plix::helpSections()) {
        if (!section.title.empty()) {
            text += ".SS " + quotedArgument(headingTitle(section.title)) + '\n';
        }
        for (const plix::OptionHelp& option : section.options) {
            text += ".TP\n\\fB" + roffText(option.name) + "\\fR";
            if (!option.valueHint.empty()) text += " \\fI" + roffText(option.valueHint) + "\\fR";
            text += '\n';
            text += roffLines(option.help);
        }
    }
    return text;
}

std::string environment() {
    using plix::UserFolder;
    // The rule of every folder variable is userFolder's
    // (files/user_folders.hpp); the display's variables are read by the
    // window's start (hosts/desktop/desktop.cpp: chooseVideoDrivers,
    // noDisplayMessage), the renderer's by its set-up (hosts/desktop/window.cpp),
    // the sound driver's by keepsRealTime (hosts/desktop/sound_output.cpp).
    std::string text = paragraph(
        "A folder variable that is unset or empty takes its default under the home\n"
        "folder, and one that is not an absolute path is ignored as if unset.");
    text +=
        item("XDG_CONFIG_HOME", "the folder of the settings file and of user-dirs.dirs (default " +
                                    folderByDefault(UserFolder::Config) + ")");
    text += item("XDG_STATE_HOME",
                 "the folder where the window's place and the records are kept (default " +
                     folderByDefault(UserFolder::State) + ")");
    text += item("XDG_DATA_HOME", "the folder of the replay history (default " +
                                      folderByDefault(UserFolder::Data) + ")");
    text += item("HOME",
                 "the home folder, under which the folders above are by default; a HOME that\n"
                 "is empty or not an absolute path is none, and then a folder without an\n"
                 "absolute variable of its own is none: no settings file is read, no\n"
                 "history kept, no place remembered, and --write-config needs --config FILE");
    text += item("DISPLAY, WAYLAND_DISPLAY",
                 "the X or Wayland display the window opens on (SDL tries Wayland only where\n"
                 "WAYLAND_DISPLAY or XDG_RUNTIME_DIR is set); with no display a window run\n"
                 "says why in one line and ends with exit status 2, and a headless run needs\n"
                 "none");
    text += item("SDL_VIDEODRIVER",
                 "when set, the SDL video drivers to try, as SDL takes them; unset, SDL tries\n"
                 "only drivers that show a window");
    text += item("SDL_RENDER_DRIVER",
                 "when set, the SDL renderer (e.g. opengl, software) that draws the window in\n"
                 "any case; unset, where GL is rendered on the CPU the program scales the\n"
                 "picture itself (--verbose says which draws)");
    text += item("SDL_AUDIODRIVER",
                 "when set, the SDL sound driver (e.g. pipewire, pulseaudio, alsa); with\n"
                 "dummy or disk, which keep no real time, the game plays silently at its\n"
                 "normal pace and says so in one line");
    return text;
}

std::string files() {
    using plix::UserFolder;
    const std::string byDefault = "\nBy default ";
    std::string text;
    text += item(named(plix::defaultSettingsPath(kByVariables)),
                 "The settings file, which a window run reads first (--config FILE reads\n"
                 "another; a headless run reads none): one name = value line for each option\n"
                 "that is a setting, named without its \"--\". --write-config writes the\n"
                 "settings in force to it, keeping the file it replaces as FILE.bak with its\n"
                 "mode; a link is followed and a device written into. The in-game menu saves\n"
                 "what it changes into it in place, keeping every other line and comment." +
                     byDefault + named(plix::defaultSettingsPath(kByDefault)) + ".");
    text += item(named(plix::defaultWindowStatePath(kByVariables)),
                 "The window's size, place and full-screen state when it last closed, used\n"
                 "at the next start unless --scale or --fullscreen says otherwise, and\n"
                 "whether the in-game menu has been opened once." +
                     byDefault + named(plix::defaultWindowStatePath(kByDefault)) + ".");
    text += item(named(plix::defaultRecordsPath(kByVariables)),
                 "The records of the window runs' games, per starting level: the games, the\n"
                 "furthest level and round one reached, the most rounds one won. A damaged\n"
                 "file is set aside as FILE.damaged with one warning." +
                     byDefault + named(plix::defaultRecordsPath(kByDefault)) + ".");
    // The replay history's folder below the data folder (cli/recordings.hpp).
    text += item(named(plix::replayHistoryFolder(kByVariables)) + "/",
                 "The replay history: a recording of every window run made without --record\n"
                 "or --replay that set up a round (a run that saw only the title leaves\n"
                 "none), named YYYYmmdd-HHMMSS-PID.replay by its date, time and process. Once\n"
                 "a window has opened, the oldest of those names are removed so that the\n"
                 "newest stay (--history-runs N, " +
                     std::to_string(plix::Options{}.historyRuns) +
                     " by default); a file of any other name, such\n"
                     "as a recording the player renamed, is kept and not counted.\n"
                     "--no-replay-history keeps none. A folder that cannot be written costs one\n"
                     "warning: the game plays on and keeps no recording. plix3d --recordings\n"
                     "lists the history's recordings, newest first." +
                     byDefault + named(plix::replayHistoryFolder(kByDefault)) + "/.");
    // The pictures folder as picturesFolder (files/user_folders.hpp) finds it,
    // and F12's folder in it as screenshotFolder (cli/window_jobs.hpp) makes it.
    text += item("plix3d/ in the pictures folder",
                 "Where F12 and Print Screen save the screen as a PNG, named by date and\n"
                 "time. The pictures folder is XDG_PICTURES_DIR of " +
                     folderByVariable(UserFolder::Config) +
                     "/user-dirs.dirs, else ~/Pictures.\nBy default ~/Pictures/plix3d/.");
    return text;
}

std::string manualPage(std::string_view version) {
    std::string page;
    page += ".TH PLIX3D 6 \"\" ";
    page += quotedArgument(std::string("plix3d ") + std::string(version));
    page += " \"Games\"\n";
    // Lines ragged on the right: with no word broken, a justified line would
    // open wide gaps.
    page += ".ad l\n";
    page += ".SH NAME\n";
    page += "plix3d \\- the oblique 3-D light-wall racer\n";
    page += ".SH SYNOPSIS\n";
    page += ".B plix3d\n";
    page += "[\\fIOPTIONS\\fR]\n";
    page += ".SH DESCRIPTION\n";
    page += description();
    page += ".SH \"HOW TO PLAY\"\n";
    page += howToPlay();
    page += ".SH OPTIONS\n";
    page += options();
    page += ".SH \"KEY NAMES\"\n";
    page += roffLines(plix::helpKeyNames());
    page += ".SH \"EXIT STATUS\"\n";
    page += roffLines(plix::helpExitStatus());
    page += ".SH ENVIRONMENT\n";
    page += environment();
    page += ".SH FILES\n";
    page += files();
    page += ".SH \"SEE ALSO\"\n";
    page += roffLines("The game's README, " PLIX_DOC_DIR
                      "/README.md: the window, the settings file,\n"
                      "game controllers, the keys the window keeps for itself, the headless mode\n"
                      "and replays, in more detail.");
    page += ".PP\n.BR user\\-dirs.dirs (5)\n";
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: make_manpage VERSION [FILE]\n";
        return 2;
    }
    const std::string page = manualPage(argv[1]);
    if (argc == 2) {
        std::cout << page;
        return std::cout.flush() ? 0 : 1;
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << page;
    file.close();
    if (!file) {
        std::cerr << "make_manpage: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
