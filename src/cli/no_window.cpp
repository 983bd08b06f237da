// The window jobs of a build without a window: nothing to read or remember,
// and a window run ends at once with the line that says why.
#include "cli/window_jobs.hpp"

namespace plix {

std::variant<Options, int> withSettings(const Options& given, const std::vector<std::string_view>&,
                                        RunMessages&) {
    return given;
}

std::string replayHistoryFile(const Options&, RunMessages&) {
    return {};
}

void pruneReplayHistory(const std::string&, int) {}

std::string settingsPath(const Options&) {
    return {};
}

std::vector<std::string> settingsGiven(const std::vector<std::string_view>&) {
    return {};
}

std::optional<std::string> saveSettings(const std::string&, const std::vector<SettingInForce>&) {
    return std::string("this build has no window: it keeps no settings");
}

RememberedWindow rememberedWindow(const Options&) {
    return {};
}

void rememberWindow(const RememberedWindow&, const WindowPlace&, bool, RunMessages&) {}

std::string screenshotFolder() {
    return {};
}

std::variant<void*, std::string> loadWindowEntry(std::string_view, const char*) {
    return std::string(
        "this build has no window: it runs only headless (plix3d --headless), which plays "
        "from a key script (--keys) or a recording (--replay); see --help");
}

}  // namespace plix
