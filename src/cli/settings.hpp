// The player's settings file and the window's remembered place.
//
// The settings file holds `name = value` lines, one option of the command
// line each, named as the option without its "--" (`scale = 3`,
// `laptop_keys = yes`, `bind = z=Ins`); '_' and '-' are the same in a name.
// Each line becomes the option `--name=value` and goes through the option
// table, so a setting is checked exactly as the option is. The command line
// comes after the file and so has the last word. Only window runs read it: a
// headless run is a function of its command line and key script alone.
//
// The window's size, place and full-screen state live in a state file of
// their own, which the program rewrites whole, so the settings file keeps
// every comment the player wrote in it. The in-game menu changes the file
// in place (editSettingsText), keeping those too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.hpp"
#include "files/user_folders.hpp"
#include "shared/screen_shape.hpp"

namespace plix {

// plix3d/plix3d.ini in the config folder ($XDG_CONFIG_HOME, else
// $HOME/.config); empty when there is none.
std::string defaultSettingsPath(const UserEnvironment& env);
// plix3d/window.ini in the state folder ($XDG_STATE_HOME, else
// $HOME/.local/state); empty when there is none.
std::string defaultWindowStatePath(const UserEnvironment& env);

// A settings file's lines as options.
struct SettingsRead {
    // Each good line as the option it stands for, in the file's order.
    std::vector<std::string> args;
    // One line for each of the first kMostSettingsWarnings bad ones,
    // "'FILE':N: what is wrong", then one that says how many more there are;
    // the good lines still apply.
    std::vector<std::string> warnings;
};
inline constexpr std::size_t kMostSettingsWarnings = 20;
SettingsRead readSettings(std::string_view text, std::string_view fileName);

// The command line after the settings: the file's options first.
ParsedCommandLine parseWithSettings(const std::vector<std::string>& settingArgs,
                                    const std::vector<std::string_view>& args);

// The settings in force as a settings file, each with its help as a comment.
std::string settingsText(const Options& options);

// The settings file `text` after the in-game menu changed the settings
// `changed` (each with its whole new list of values), with the rest of the
// player's file as it was: their comments, their order and every line of
// another setting. A setting's last line (the one in force) has its value
// rewritten in place, its inline comment kept, the earlier ones left alone
// (but for a switch turned off, whose earlier yes lines would turn it on
// again: they say no too); a setting with no line gets one at the end; one
// with no value any more (the window's size left to the program) loses its
// lines. A repeatable setting (bind, pad) loses the lines whose pair is no
// longer among its values, and its values not yet in the file are added at
// the end, in order. A bad line stays as it was; a value that would not read
// back as itself (settingLineReadsBack) is not written. New lines end as
// the file's first line does.
std::string editSettingsText(std::string_view text, const std::vector<SettingInForce>& changed);
// Whether `value` of the setting `setting`, written as its line, reads back
// as that very value: not a value with a line end, outer blanks or an inline
// comment in it, nor one the option refuses.
bool settingLineReadsBack(const OptionDescription& setting, std::string_view value);

// What the state file keeps from one window run to the next: where the
// window stood when the last one ended, and whether the in-game menu has been
// opened once (until it has, the title bar says which key opens it).
struct WindowState {
    WindowPlace place;
    bool menuSeen = false;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};
// Nothing when the text is not a whole state file of sensible values; a file
// from before the menu, without its line, reads as a menu never opened.
std::optional<WindowState> parseWindowState(std::string_view text);
std::string windowStateText(const WindowState& state);

}  // namespace plix
