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
// every comment the player wrote in it.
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

// Where the window stood when the last window run ended: the state file.
// Nothing when the text is not a whole state file of sensible values.
std::optional<WindowPlace> parseWindowState(std::string_view text);
std::string windowStateText(const WindowPlace& state);

}  // namespace plix
