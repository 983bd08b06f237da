#include "cli/settings.hpp"

#include <ini.h>

#include <charconv>
#include <cstdint>
#include <variant>

#include "machine/text_lines.hpp"
#include "shared/quoted.hpp"

namespace plix {

namespace {

// inih reads a line into a buffer of this many bytes; a longer line would be
// cut into pieces, each taken for a line of its own, so it is refused whole.
constexpr std::size_t kLongestLine = 199;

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

// The warnings of one file: the first kMostSettingsWarnings in full, the
// rest counted, so that a file of bad lines cannot flood the terminal.
struct Warnings {
    std::string_view fileName;
    std::vector<std::string>& lines;
    std::uint64_t skipped = 0;

    void add(std::uint64_t lineNumber, std::string_view what) {
        if (lines.size() < kMostSettingsWarnings) {
            lines.push_back(fileLineMessage(fileName, lineNumber, what));
        } else {
            ++skipped;
        }
    }
    void finish() {
        if (skipped == 0) return;
        lines.push_back(fileLineMessage(fileName, 0,
                                        std::to_string(skipped) +
                                            (skipped == 1 ? " more bad line" : " more bad lines") +
                                            " skipped, not shown"));
    }
};

struct LineReader {
    SettingsRead& read;
    Warnings& warnings;
    std::uint64_t lineNumber;
    bool sawPair = false;

    void warn(std::string_view what) { warnings.add(lineNumber, what); }

    void take(std::string_view name, std::string_view value) {
        sawPair = true;
        const std::string option = optionName(name);
        const OptionDescription* setting = findOption(option);
        if (setting == nullptr || !setting->setting) {
            std::string what = quoted(name);
            what +=
                setting != nullptr ? " is an option of the command line only" : " is not a setting";
            what += " (see plix3d --help)";
            return warn(what);
        }
        std::string arg = option;
        if (setting->takesValue()) {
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

std::string defaultSettingsPath(const UserEnvironment& env) {
    const std::string folder = userFolder(UserFolder::Config, env);
    return folder.empty() ? folder : folder + "/plix3d/plix3d.ini";
}

std::string defaultWindowStatePath(const UserEnvironment& env) {
    const std::string folder = userFolder(UserFolder::State, env);
    return folder.empty() ? folder : folder + "/plix3d/window.ini";
}

SettingsRead readSettings(std::string_view text, std::string_view fileName) {
    // inih's grammar, the same for every line: '#' and ';' start a comment
    // line, " ;" an inline comment; no value runs on over lines.
    ini_allow_multiline = false;
    ini_allow_inline_comments = true;
    ini_allow_no_value = false;

    SettingsRead read;
    Warnings warnings{fileName, read.warnings};
    // Each line is handed to inih alone, so every bad line is known by its
    // number (inih itself names only the first).
    forEachLine(text, kLongestLine, [&](const TextLine& line) {
        LineReader reader{read, warnings, line.number};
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
    warnings.finish();
    return read;
}

ParsedCommandLine parseWithSettings(const std::vector<std::string>& settingArgs,
                                    const std::vector<std::string_view>& args) {
    std::vector<std::string_view> all(settingArgs.begin(), settingArgs.end());
    all.insert(all.end(), args.begin(), args.end());
    return parseCommandLine(all);
}

std::string settingsText(const Options& options) {
    std::string text =
        "# PLIX-3D settings, read when the game opens its window. One option of\n"
        "# the command line a line, named without its \"--\" (see plix3d --help);\n"
        "# options without a value take yes or no. The command line overrides them.\n";
    for (const SettingInForce& setting : settingsInForce(options)) {
        text += '\n';
        std::string_view help = setting.option->help;
        for (;;) {
            const std::size_t end = help.find('\n');
            text += "# ";
            text += help.substr(0, end);
            text += '\n';
            if (end == std::string_view::npos) break;
            help.remove_prefix(end + 1);
        }
        const std::string name = settingName(setting.option->name.substr(2));
        if (setting.values.empty()) {
            // Not set: the line the player would write, commented out.
            const std::string_view example =
                !setting.option->example.empty() ? setting.option->example : setting.option->values;
            text += "# ";
            text += name;
            text += " = ";
            text += example;
            text += '\n';
        }
        for (const std::string& value : setting.values) {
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
    std::string text =
        "# Where the PLIX-3D window stood when it last closed; rewritten whole.\n"
        "# x, y: its frame's top-left corner; width, height: the picture inside it;\n"
        "# in full screen, where it stood before.\n";
    text += "x = " + std::to_string(state.x) + '\n';
    text += "y = " + std::to_string(state.y) + '\n';
    text += "width = " + std::to_string(state.width) + '\n';
    text += "height = " + std::to_string(state.height) + '\n';
    text += "fullscreen = ";
    text += state.fullscreen ? "yes" : "no";
    text += '\n';
    return text;
}

}  // namespace plix
