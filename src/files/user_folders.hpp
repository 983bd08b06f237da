// The player's own folders, by the one rule of the XDG base directories: a
// variable that is unset or empty takes its default under the home folder;
// a relative value is ignored as if unset; a HOME that is relative or empty
// is no home, and then a folder with no absolute variable of its own is none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/read_file.hpp"

namespace plix {

// The most a small text file of the player's holds (the settings file, the
// window's state, user-dirs.dirs): a larger one, or a device that never
// ends, is not one and is refused once it passes this.
inline constexpr std::uint64_t kMostPlayerFileBytes = kMiB;

// The variables the folders come from, as the process has them (empty when
// unset), or as a test sets them.
struct UserEnvironment {
    std::string home;        // HOME
    std::string configHome;  // XDG_CONFIG_HOME
    std::string dataHome;    // XDG_DATA_HOME
    std::string stateHome;   // XDG_STATE_HOME

    static UserEnvironment ofProcess();
};

enum class UserFolder {
    Config,  // XDG_CONFIG_HOME, else ~/.config: the settings
    Data,    // XDG_DATA_HOME, else ~/.local/share: the replay history
    State,   // XDG_STATE_HOME, else ~/.local/state: where the window stood
};

// The folder, without a trailing slash (but "/" stays "/"); empty when there
// is none.
std::string userFolder(UserFolder which, const UserEnvironment& env);

// The pictures folder that the user-dirs file (the text of
// $XDG_CONFIG_HOME/user-dirs.dirs) names as XDG_PICTURES_DIR, "$HOME/..."
// or an absolute path; nothing when it names none (or the home itself,
// which XDG takes for "no such folder").
std::optional<std::string> picturesFolderOf(std::string_view userDirs, std::string_view home);

// The player's pictures folder: the one user-dirs.dirs names in the config
// folder (a file that is missing, unreadable or over kMostPlayerFileBytes is
// as none), else ~/Pictures; empty when there is no home. Reads the file
// each time: a window run asks once, before its window opens.
std::string picturesFolder(const UserEnvironment& env);

}  // namespace plix
