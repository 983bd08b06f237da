/*
 * Works out folder paths from a UserEnvironment, a snapshot of four environment variables, so that
 * the rules themselves never touch the process environment. The pictures folder builds on the
 * config folder: its user-dirs.dirs is read whole, parsed line by line, and a default under the
 * home stands in when that yields nothing. An empty string means "no folder" throughout. Nothing
 * here creates a folder or checks that one exists.
 */
#include "files/user_folders.hpp"

#include <cstdlib>
#include <limits>
#include <variant>

#include "files/read_file.hpp"
#include "machine/text_lines.hpp"

namespace plix {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The result is a view into the argument, which must outlive it. The last character is kept, so
// "///" becomes "/".
std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// `folder` with `under` ("/.config") below it.
std::string below(std::string_view folder, std::string_view under) {
    // `under` brings its own slash, so the root is dropped first: "/" and "/.config" give
    // "/.config", not "//.config".
    if (folder == "/") folder = {};
    return std::string(folder) + std::string(under);
}

// HOME when it is a home: absolute, without trailing slashes; else empty.
std::string_view homeOf(const UserEnvironment& env) {
    const std::string_view home = env.home;
    return home.starts_with('/') ? withoutTrailingSlashes(home) : std::string_view();
}

}  // namespace

UserEnvironment UserEnvironment::ofProcess() {
    return {variable("HOME"), variable("XDG_CONFIG_HOME"), variable("XDG_DATA_HOME"),
            variable("XDG_STATE_HOME")};
}

std::string userFolder(UserFolder which, const UserEnvironment& env) {
    struct Rule {
        const std::string& variable;
        std::string_view underHome;
    };
    const Rule rule = which == UserFolder::Config ? Rule{env.configHome, "/.config"}
                      : which == UserFolder::Data ? Rule{env.dataHome, "/.local/share"}
                                                  : Rule{env.stateHome, "/.local/state"};
    // An unset, empty or relative variable fails this one test and falls through to the home:
    // "conf" with HOME "/home/u/" gives "/home/u/.config".
    if (rule.variable.starts_with('/')) return std::string(withoutTrailingSlashes(rule.variable));
    const std::string_view home = homeOf(env);
    return home.empty() ? std::string() : below(home, rule.underHome);
}

std::optional<std::string> picturesFolderOf(std::string_view userDirs, std::string_view home) {
    const std::string_view homeFolder = withoutTrailingSlashes(home);
    std::optional<std::string> found;
    forEachLine(userDirs, std::numeric_limits<std::size_t>::max(), [&](const TextLine& line) {
        constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
        if (!line.text.starts_with(kKey)) return true;
        std::string_view value = line.text.substr(kKey.size());
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return true;
        value = value.substr(1, value.size() - 2);
        std::string path;
        // The character after $HOME must be a slash or the end, so "$HOMES/x" is skipped.
        // "$HOME/Art/" with home "/home/u" ends as "/home/u/Art".
        if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/')) {
            path = below(homeFolder, value.substr(5));
            if (path.empty()) path = homeFolder;  // "$HOME" with HOME "/"
        } else if (value.starts_with('/')) {
            path = value;
        } else {
            return true;
        }
        // The last entry counts, as the file is read by the shell.
        found = withoutTrailingSlashes(path);
        return true;
    });
    // Tested after the loop, on the last usable entry: one that names the home cancels an earlier
    // one that named a real folder.
    if (found && *found == homeFolder) return std::nullopt;
    return found;
}

std::string picturesFolder(const UserEnvironment& env) {
    const std::string_view home = homeOf(env);
    if (home.empty()) return {};
    const std::string config = userFolder(UserFolder::Config, env);
    // config cannot be empty here, because a home exists to fall back on.
    const auto userDirs = readWholeFile(below(config, "/user-dirs.dirs"), kMostPlayerFileBytes);
    if (const auto* text = std::get_if<std::string>(&userDirs)) {
        if (std::optional<std::string> pictures = picturesFolderOf(*text, home)) return *pictures;
    }
    return below(home, "/Pictures");
}

}  // namespace plix
