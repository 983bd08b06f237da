#include "cli/settings.hpp"

#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <variant>

#include "machine/quoted.hpp"
#include "machine/text_lines.hpp"

namespace plix {

namespace {

// inih reads a line into a buffer of this many bytes; a longer line would be
// cut into pieces, each taken for a line of its own, so it is refused whole.
constexpr std::size_t kLongestLine = 199;

std::string configFolder(const char* xdg, const char* home, std::string_view underHome) {
    if (xdg != nullptr && *xdg == '/') return std::string(xdg);
    if (home == nullptr || *home == '\0') return {};
    std::string folder = home;
    folder += '/';
    folder += underHome;
    return folder;
}

// A setting's name as the option table spells it: '_' is '-'.
std::string optionName(std::string_view name) {
    std::string option = "--";
    for (const char c : name) option += c == '_' ? '-' : c;
    return option;
}

// A setting's name as the file spells it: '-' is '_'.
std::string settingName(std::string_view name) {
    std::string setting;
    for (const char c : name) setting += c == '-' ? '_' : c;
    return setting;
}

std::optional<bool> yesOrNo(std::string_view value) {
    if (value == "yes" || value == "true" || value == "on" || value == "1") return true;
    if (value == "no" || value == "false" || value == "off" || value == "0") return false;
    return std::nullopt;
}

const SettingOption* findSetting(const std::vector<SettingOption>& settings,
                                 std::string_view option) {
    for (const SettingOption& setting : settings) {
        if (option.substr(2) == setting.name) return &setting;
    }
    return nullptr;
}

struct LineReader {
    const std::vector<SettingOption>& settings;
    SettingsRead& read;
    std::string where;  // "FILE line N"
    bool sawPair = false;

    void warn(std::string_view what) {
        std::string line = where;
        line += ": ";
        line += what;
        read.warnings.push_back(std::move(line));
    }

    void take(std::string_view name, std::string_view value) {
        sawPair = true;
        const std::string option = optionName(name);
        const SettingOption* setting = findSetting(settings, option);
        if (setting == nullptr) {
            const ParsedCommandLine alone = parseCommandLine({option});
            const bool isOption =
                !(std::holds_alternative<std::string>(alone) &&
                  std::get<std::string>(alone).find("is not an option") != std::string::npos);
            std::string what = quoted(name);
            what += isOption ? " is an option of the command line only" : " is not a setting";
            what += " (see plix3d --help)";
            return warn(what);
        }
        std::string arg = option;
        if (setting->takesValue) {
            arg += '=';
            arg += value;
        } else {
            const std::optional<bool> on = yesOrNo(value);
            if (!on) {
                std::string what = quoted(name);
                what += " needs 'yes' or 'no', not ";
                what += quoted(value);
                return warn(what);
            }
            if (!*on) return;
        }
        const ParsedCommandLine checked = parseCommandLine({arg});
        if (const auto* problem = std::get_if<std::string>(&checked)) return warn(*problem);
        read.args.push_back(std::move(arg));
    }
};

int onPair(void* user, const char*, const char* name, const char* value) {
    static_cast<LineReader*>(user)->take(name, value);
    return 1;
}

}  // namespace

std::string defaultSettingsPath(const char* xdgConfigHome, const char* home) {
    const std::string folder = configFolder(xdgConfigHome, home, ".config");
    return folder.empty() ? folder : folder + "/plix3d/plix3d.ini";
}

std::string defaultWindowStatePath(const char* xdgStateHome, const char* home) {
    const std::string folder = configFolder(xdgStateHome, home, ".local/state");
    return folder.empty() ? folder : folder + "/plix3d/window.ini";
}

SettingsRead readSettings(std::string_view text, std::string_view fileName) {
    // inih's grammar, the same for every line: '#' and ';' start a comment
    // line, " ;" an inline comment; no value runs on over lines.
    ini_allow_multiline = false;
    ini_allow_inline_comments = true;
    ini_allow_no_value = false;

    SettingsRead read;
    const std::vector<SettingOption> settings = settingOptions();
    // Each line is handed to inih alone, so every bad line is known by its
    // number (inih itself names only the first).
    forEachLine(text, kLongestLine, [&](const TextLine& line) {
        LineReader reader{settings, read,
                          std::string(fileName) + " line " + std::to_string(line.number)};
        if (line.tooLong) {
            reader.warn("longer than " + std::to_string(kLongestLine) + " characters");
            return true;
        }
        if (line.text.find('\0') != std::string_view::npos) {
            reader.warn("holds a NUL character");
            return true;
        }
        const std::string whole(line.text);
        const int failed = ini_parse_string(whole.c_str(), onPair, &reader);
        if (failed != 0) {
            reader.warn("is not 'name = value'");
        } else if (!reader.sawPair && line.text.substr(0, 1) == "[") {
            reader.warn("sections are not used: every setting goes on a line of its own");
        }
        return true;
    });
    return read;
}

ParsedCommandLine parseWithSettings(const std::vector<std::string>& settingArgs,
                                    const std::vector<std::string_view>& args) {
    std::vector<std::string_view> all(settingArgs.begin(), settingArgs.end());
    all.insert(all.end(), args.begin(), args.end());
    return parseCommandLine(all);
}

namespace {

const char* yesNo(bool on) {
    return on ? "yes" : "no";
}

// The values of one setting in force; none when it is at its default and
// has no value to show (the file then holds the setting commented out).
std::vector<std::string> valuesOf(std::string_view option, const Options& o) {
    const auto keyed = [](const std::vector<std::pair<std::string, Key>>& pairs) {
        std::vector<std::string> values;
        for (const auto& [name, key] : pairs) values.push_back(name + "=" + keyName(key));
        return values;
    };
    if (option == "--speed") return {std::to_string(o.speedPercent)};
    if (option == "--volume") return {std::to_string(o.volumePercent)};
    if (option == "--scale")
        return o.scale == 0 ? std::vector<std::string>{} : std::vector{std::to_string(o.scale)};
    if (option == "--fullscreen") return {yesNo(o.fullscreen)};
    if (option == "--aspect") return {o.aspect == Aspect::Square ? "square" : "classic"};
    if (option == "--integer") return {yesNo(o.integerScaling)};
    if (option == "--laptop-keys") return {yesNo(o.laptopKeys)};
    if (option == "--verbose") return {yesNo(o.verbose)};
    if (option == "--bind") return keyed(o.bindings);
    if (option == "--no-gamepad") return {yesNo(o.noGamepad)};
    if (option == "--pad") return keyed(o.padBindings);
    if (option == "--screenshot-scale") return {std::to_string(o.screenshotScale)};
    if (option == "--pause-on-focus-loss") return {yesNo(o.pauseOnFocusLoss)};
    return {};
}

}  // namespace

std::string settingsText(const Options& options) {
    std::string text =
        "# PLIX-3D settings, read when the game opens its window. One option of\n"
        "# the command line a line, named without its \"--\" (see plix3d --help);\n"
        "# options without a value take yes or no. The command line overrides them.\n";
    for (const SettingOption& setting : settingOptions()) {
        text += '\n';
        std::string_view help = setting.help;
        for (;;) {
            const std::size_t end = help.find('\n');
            text += "# ";
            text += help.substr(0, end);
            text += '\n';
            if (end == std::string_view::npos) break;
            help.remove_prefix(end + 1);
        }
        const std::string name = settingName(setting.name);
        const std::vector<std::string> values = valuesOf(optionName(setting.name), options);
        if (values.empty()) {
            text += "# ";
            text += name;
            text += " = ";
            text += setting.valueHint.empty() ? std::string_view("yes") : setting.valueHint;
            text += '\n';
        }
        for (const std::string& value : values) {
            text += name;
            text += " = ";
            text += value;
            text += '\n';
        }
    }
    return text;
}

namespace {

std::optional<int> number(std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || text.empty() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<WindowPlace> parseWindowState(std::string_view text) {
    WindowPlace state;
    constexpr int kFar = 1 << 20;
    int found = 0;
    const bool wellFormed = forEachLine(text, kLongestLine, [&](const TextLine& line) {
        if (line.isBlankOrComment()) return true;
        const std::size_t equals = line.text.find('=');
        if (line.tooLong || equals == std::string_view::npos) return false;
        const std::string_view name = trimBlanks(line.text.substr(0, equals));
        const std::string_view value = trimBlanks(line.text.substr(equals + 1));
        std::optional<int> parsed;
        if (name == "x" && (parsed = number(value, -kFar, kFar))) {
            state.x = *parsed;
        } else if (name == "y" && (parsed = number(value, -kFar, kFar))) {
            state.y = *parsed;
        } else if (name == "width" && (parsed = number(value, 1, kFar))) {
            state.width = *parsed;
        } else if (name == "height" && (parsed = number(value, 1, kFar))) {
            state.height = *parsed;
        } else if (name == "fullscreen" && yesOrNo(value)) {
            state.fullscreen = *yesOrNo(value);
        } else {
            return false;
        }
        ++found;
        return true;
    });
    if (!wellFormed) return std::nullopt;
    if (found != 5) return std::nullopt;
    return state;
}

std::string windowStateText(const WindowPlace& state) {
    std::string text = "# Where the PLIX-3D window stood when it last closed; rewritten whole.\n";
    text += "x = " + std::to_string(state.x) + '\n';
    text += "y = " + std::to_string(state.y) + '\n';
    text += "width = " + std::to_string(state.width) + '\n';
    text += "height = " + std::to_string(state.height) + '\n';
    text += "fullscreen = ";
    text += yesNo(state.fullscreen);
    text += '\n';
    return text;
}

std::optional<std::string> readTextFile(const std::string& path, std::string& reason,
                                        bool& missing) {
    missing = false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        missing = errno == ENOENT;
        reason = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    // A settings file is small; a huge one (or a device that never ends) is refused.
    constexpr std::size_t kLargest = 1 << 20;
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        if (text.size() > kLargest) {
            std::fclose(file);
            reason = "larger than 1 MiB";
            return std::nullopt;
        }
    }
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        reason = std::strerror(error);
        return std::nullopt;
    }
    return text;
}

std::string writeFileAtomically(const std::string& path, std::string_view text) {
    // The folders on the way, as the XDG folders may not exist yet.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            return "cannot make the folder " + quoted(folder) + ": " + std::strerror(errno);
        }
    }
    std::string temporary = path;
    temporary += ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return std::string(std::strerror(errno));
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return reason;
        }
        written += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file for its owner alone; a settings file is as
    // readable as the player's other files.
    fchmod(fd, 0644);
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    if (::close(fd) != 0 || !synced) {
        const std::string reason = std::strerror(synced ? errno : syncError);
        ::unlink(temporary.c_str());
        return reason;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        return reason;
    }
    return {};
}

}  // namespace plix
