/*
 * Does the file work around a window run: finding, reading and saving the player's settings,
 * naming and thinning out the replay history, and carrying the window's place from one run to the
 * next. The settings path comes from one rule, and what is read there goes through the parsers in
 * cli/settings before it becomes options. The functions share no state: they meet in the files on
 * disk, so the window's state is read again just before it is written. Problems come back as
 * messages or exit statuses, and some, such as a missing history folder, do not stop the run.
 */
#include "cli/window_jobs.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "cli/recordings.hpp"
#include "cli/settings.hpp"
#include "files/read_file.hpp"
#include "files/user_folders.hpp"
#include "files/write_file.hpp"
#include "shared/quoted.hpp"

namespace plix {

namespace {

// Writes the settings in force to `path`, keeping the regular file they
// replace (`old`, its text) as FILE.bak, with its mode. A settings file that
// is not a regular file (a device) is written into, with nothing to keep.
// The exit status: the settings written, or an output not written.
int writeSettings(const std::string& path, const Options& options,
                  const std::optional<std::string>& old, RunMessages& messages) {
    const std::string cannot = "cannot write the settings file " + quotedPath(path) + ": ";
    struct stat status {};
    // True only if the old text was read and the path still leads to a regular file; stat follows
    // links, so a link to one counts too.
    const bool replaced = old && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    const std::string backup = path + ".bak";
    if (replaced) {
        // A file that may not be written is refused before its copy is made.
        if (::access(path.c_str(), W_OK) != 0) {
            messages.note(cannot + std::strerror(errno));
            return kExitOutputFailed;
        }
        // The copy comes before the settings are written, so when it fails the player's file is
        // still whole. The mask drops the file type from the mode and keeps the permission bits.
        if (const auto failure =
                writeFile(backup, *old, WriteMode::Replace, status.st_mode & 07777)) {
            messages.note("cannot keep the old settings as " + quotedPath(backup) + ": " +
                          failure->reason + "; the settings file is left as it was");
            return kExitOutputFailed;
        }
    }
    if (const auto failure = writeFile(path, settingsText(options), WriteMode::Replace)) {
        messages.note(cannot + failure->reason);
        return kExitOutputFailed;
    }
    std::string line = "wrote the settings to " + quotedPath(path);
    if (replaced) line += "; the old file is kept as " + quotedPath(backup);
    messages.note(line);
    return kExitEnded;
}

}  // namespace

// A path the player named wins over the default one. Empty when none was named and there is no
// config folder, so callers test for that.
std::string settingsPath(const Options& options) {
    return options.configPath.empty() ? defaultSettingsPath(UserEnvironment::ofProcess())
                                      : options.configPath;
}

// The names of the settings among the arguments, each once and in order of first use: "--scale=2"
// and a later "--scale=3" give one "--scale". Options that are no settings are left out.
std::vector<std::string> settingsGiven(const std::vector<std::string_view>& args) {
    std::vector<std::string> given;
    for (const std::string_view arg : args) {
        if (!arg.starts_with("--")) continue;
        const std::string_view name = arg.substr(0, arg.find('='));
        const OptionDescription* option = findOption(name);
        if (option == nullptr || !option->setting) continue;
        if (std::find(given.begin(), given.end(), name) == given.end()) given.emplace_back(name);
    }
    return given;
}

// Gives nothing on success, else the message to show. Every value is checked before the file is
// touched, because editSettingsText drops a value that does not read back without a word; here it
// refuses the whole save instead.
std::optional<std::string> saveSettings(const std::string& path,
                                        const std::vector<SettingInForce>& changed) {
    if (path.empty()) {
        return std::string("cannot save the settings: neither XDG_CONFIG_HOME nor HOME is set");
    }
    const std::string cannot = "cannot save the settings in " + quotedPath(path) + ": ";
    for (const SettingInForce& setting : changed) {
        if (setting.option == nullptr) continue;
        for (const std::string& value : setting.values) {
            if (settingLineReadsBack(*setting.option, value)) continue;
            return cannot + "the file cannot hold " +
                   plix::quoted(std::string(setting.option->name.substr(2)) + " = " + value);
        }
    }
    // Stays empty when the file is missing, so the edit then yields a new file of the added lines
    // alone.
    std::string text;
    auto read = readWholeFile(path, kMostPlayerFileBytes);
    if (auto* contents = std::get_if<std::string>(&read)) {
        text = std::move(*contents);
    } else if (const ReadFailure& failure = std::get<ReadFailure>(read); !failure.missing) {
        // What the player wrote in a file that cannot be read would be lost.
        struct stat status {};
        // lstat does not follow links, so a link whose target cannot be reached still counts as
        // something there.
        const bool there = ::lstat(path.c_str(), &status) == 0;
        return cannot + failure.reason + (there ? "; it is not replaced" : "");
    }
    if (const auto failure = writeFile(path, editSettingsText(text, changed), WriteMode::Replace)) {
        return cannot + failure->reason;
    }
    return std::nullopt;
}

// Gives the options to run with, or an exit status when the run ends here. The first parse,
// `given`, only says which file to read and how strict to be about it; the arguments are then
// parsed again behind the file's lines.
std::variant<Options, int> withSettings(const Options& given,
                                        const std::vector<std::string_view>& args,
                                        RunMessages& messages) {
    const std::string path = settingsPath(given);
    SettingsRead read;
    // The file as it was, for --write-config to keep.
    std::optional<std::string> old;
    if (!path.empty()) {
        auto text = readWholeFile(path, kMostPlayerFileBytes);
        if (auto* contents = std::get_if<std::string>(&text)) {
            read = readSettings(*contents, path);
            // Moved only after readSettings is done with the text; what it returned holds strings
            // of its own.
            old = std::move(*contents);
        } else {
            const ReadFailure& failure = std::get<ReadFailure>(text);
            const std::string cannot =
                "cannot read the settings file " + quotedPath(path) + ": " + failure.reason;
            if (!failure.missing && given.writeConfig) {
                // A file that is there but cannot be read is never replaced:
                // what the player wrote in it would be lost.
                messages.note(cannot + "; it is not replaced");
                return kExitOutputFailed;
            }
            // A named file may be missing only when --write-config is about to create it. A
            // default file that is missing passes without a note, and one that cannot be read gets
            // the note below.
            if (!given.configPath.empty() && !(failure.missing && given.writeConfig)) {
                // A file the player named must be there.
                return finishRun(RunReport{std::nullopt, {cannot}}, messages);
            }
            if (!failure.missing) messages.note(cannot + "; going on without it");
        }
    }
    for (const std::string& warning : read.warnings) messages.note(warning);
    // Each line of the file was checked alone, so the whole list, with the command line behind it,
    // can still be refused here.
    ParsedCommandLine parsed = parseWithSettings(read.args, args);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        return finishRun(RunReport{std::nullopt, {*problem}}, messages);
    }
    Options options = std::get<Options>(std::move(parsed));
    if (!options.writeConfig) return options;
    if (path.empty()) {
        return finishRun(RunReport{std::nullopt,
                                   {"--write-config needs --config FILE when neither "
                                    "XDG_CONFIG_HOME nor HOME is set"}},
                         messages);
    }
    return writeSettings(path, options, old, messages);
}

// The path for this run's history file, or empty when none is kept: in a headless run, when the
// run already records or replays a file, or when history is turned off. Failures also give empty,
// so the game goes on without history.
std::string replayHistoryFile(const Options& options, RunMessages& messages) {
    if (options.headless || !options.recordPath.empty() || !options.replayPath.empty() ||
        options.noReplayHistory) {
        return {};
    }
    const std::string folder = replayHistoryFolder(UserEnvironment::ofProcess());
    if (folder.empty()) return {};
    if (const std::optional<std::string> failure = makeFolders(folder)) {
        messages.note(*failure + std::string(kNoHistoryKept));
        return {};
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32];
    if (localtime_r(&now, &local) == nullptr ||
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local) == 0) {
        return {};
    }
    // The stamp runs from year to second, so sorting by name sorts by time, as pruneReplayHistory
    // needs. The process number keeps apart two runs started in the same second.
    return folder + "/" + stamp + "-" + std::to_string(getpid()) + ".replay";
}

// Removes the oldest history files in the folder of `historyFile`. A folder that cannot be opened
// gives no entries, so nothing is removed.
void pruneReplayHistory(const std::string& historyFile, int runsKept) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> ours;
    for (const auto& entry : fs::directory_iterator(fs::path(historyFile).parent_path(), error)) {
        // A link is never the history's own: it makes none.
        if (entry.symlink_status(error).type() == fs::file_type::regular &&
            isHistoryName(entry.path().filename().string())) {
            ours.push_back(entry.path());
        }
    }
    // The names sort by time: the oldest come first.
    std::sort(ours.begin(), ours.end());
    // At least one file is kept, even for a count of zero or less. With five files and three kept,
    // i + 3 < 5 holds for 0 and 1, so the two oldest go; adding rather than subtracting avoids
    // unsigned wraparound when there are fewer files than that.
    const std::size_t kept = static_cast<std::size_t>(std::max(runsKept, 1));
    for (std::size_t i = 0; i + kept < ours.size(); ++i) fs::remove(ours[i], error);
}

namespace {

std::string windowStatePath() {
    return defaultWindowStatePath(UserEnvironment::ofProcess());
}

// The state file's text; nothing when it cannot be read.
std::optional<std::string> stateText(const std::string& path) {
    auto text = readWholeFile(path, kMostPlayerFileBytes);
    if (auto* contents = std::get_if<std::string>(&text)) return std::move(*contents);
    return std::nullopt;
}

}  // namespace

// A state file that is missing, unreadable or malformed counts as nothing remembered.
RememberedWindow rememberedWindow(const Options& options) {
    const std::string path = windowStatePath();
    if (path.empty()) return {};
    const std::optional<std::string> text = stateText(path);
    const std::optional<WindowState> state = text ? parseWindowState(*text) : std::nullopt;
    if (!state) return {};
    RememberedWindow remembered;
    // A scale or full screen asked for in the options overrides the remembered place, but whether
    // the menu was seen is kept either way.
    if (options.scale == 0 && !options.fullscreen) remembered.place = state->place;
    remembered.menuSeen = state->menuSeen;
    return remembered;
}

void rememberWindow(const RememberedWindow& before, const WindowPlace& after, bool menuSeen,
                    RunMessages& messages) {
    // parseWindowState refuses a size below 1, so such a place would make the whole state file
    // unreadable.
    if (after.width <= 0 || after.height <= 0) return;
    const std::string path = windowStatePath();
    if (path.empty()) return;
    WindowState state{after, menuSeen};
    // Another window may have closed since this one opened: its place is
    // the one on file.
    if (const std::optional<std::string> text = stateText(path)) {
        const std::optional<WindowState> onFile = parseWindowState(*text);
        // Once seen, the menu stays seen: if another window stored yes and this one never opened
        // the menu, yes is written.
        if (onFile) state.menuSeen = state.menuSeen || onFile->menuSeen;
        // A malformed file gives an empty optional, which equals no state, so it is written anew.
        if (onFile == state) return;
    } else if (before.place == after && before.menuSeen == menuSeen) {
        // With no state file to read, one is written only if something changed while the window
        // was open.
        return;
    }
    if (const auto failure = writeFile(path, windowStateText(state), WriteMode::Replace)) {
        messages.note("cannot remember the window's place in " + quotedPath(path) + ": " +
                      failure->reason);
    }
}

// Empty when there is no pictures folder; the folder is only named here, not made.
std::string screenshotFolder() {
    const std::string pictures = picturesFolder(UserEnvironment::ofProcess());
    return pictures.empty() ? pictures : pictures + "/plix3d";
}

}  // namespace plix
