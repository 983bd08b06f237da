#include "cli/settings.hpp"

#include <ini.h>

#include <algorithm>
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

// Three outcomes, so callers must keep nullopt (not a yes or no word) apart from false. The match
// is case-sensitive: "Yes" gives nullopt.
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

// inih's callback; `user` is the LineReader given to ini_parse_string. It returns 1 even after a
// warning, since 0 would make inih report the line as failed and readSettings would warn about it
// a second time.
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
    // The views borrow from `settingArgs`, so those strings must stay alive and unchanged through
    // the parse.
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

// One raw line of a settings file as the menu's save edits it: its bytes
// without its end, and its end ("\n", "\r\n", "\r" or none), kept as they
// are.
struct RawLine {
    std::string_view text;
    std::string_view end;
};

std::vector<RawLine> rawLines(std::string_view text) {
    std::vector<RawLine> lines;
    while (!text.empty()) {
        std::size_t stop = 0;
        while (stop < text.size() && text[stop] != '\n' && text[stop] != '\r') ++stop;
        std::size_t endSize = 0;
        if (stop < text.size()) {
            endSize =
                text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n' ? 2 : 1;
        }
        lines.push_back({text.substr(0, stop), text.substr(stop, endSize)});
        text.remove_prefix(stop + endSize);
    }
    return lines;
}

// Where a `name = value` line holds its parts, found as the file's reader
// (inih) finds them: the name ends at the first '=' or ':', the value runs
// from the first byte after that which is no blank to the last one before
// an inline comment (a ';' after a blank) or the line's end.
struct PairLine {
    std::string name;          // as the option table spells it: "--volume"
    std::size_t valueAt = 0;   // in the raw line
    std::size_t valueEnd = 0;  // in the raw line
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

std::optional<PairLine> pairLine(std::string_view raw, bool first) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (raw.size() > kLongestLine) return std::nullopt;
    std::size_t at = first && raw.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    while (at < raw.size() && isSpace(raw[at])) ++at;
    if (at == raw.size() || raw[at] == '#' || raw[at] == ';' || raw[at] == '[') {
        return std::nullopt;
    }
    const std::size_t nameAt = at;
    bool afterSpace = false;
    while (at < raw.size() && raw[at] != '=' && raw[at] != ':' && !(afterSpace && raw[at] == ';')) {
        afterSpace = isSpace(raw[at]);
        ++at;
    }
    if (at == raw.size() || raw[at] == ';') return std::nullopt;
    std::size_t nameEnd = at;
    while (nameEnd > nameAt && isSpace(raw[nameEnd - 1])) --nameEnd;
    PairLine pair;
    pair.name = optionName(raw.substr(nameAt, nameEnd - nameAt));
    ++at;
    while (at < raw.size() && isSpace(raw[at])) ++at;
    pair.valueAt = at;
    afterSpace = false;
    while (at < raw.size() && !(afterSpace && raw[at] == ';')) {
        afterSpace = isSpace(raw[at]);
        ++at;
    }
    while (at > pair.valueAt && isSpace(raw[at - 1])) --at;
    pair.valueEnd = at;
    return pair;
}

// The values a line gives its setting, as the option table shows them in
// force ("z=Ins" for "bind = z=ins"); nothing for a line that sets nothing
// (a bad value, or a switch set to no).
std::optional<std::vector<std::string>> lineValues(std::string_view raw,
                                                   const OptionDescription& setting) {
    const SettingsRead read = readSettings(raw, "");
    if (!read.warnings.empty() || read.args.size() != 1) return std::nullopt;
    ParsedCommandLine parsed = parseCommandLine({read.args.front()});
    const auto* options = std::get_if<Options>(&parsed);
    if (options == nullptr) return std::nullopt;
    for (SettingInForce& inForce : settingsInForce(*options)) {
        if (inForce.option == &setting) return std::move(inForce.values);
    }
    return std::nullopt;
}

// A ';' after a blank starts an inline comment, so a value that starts
// with one (the key ';' bound) follows the '=' with no blank.
bool startsLikeAComment(std::string_view value) {
    return value.starts_with(';');
}

std::string settingLine(const OptionDescription& setting, std::string_view value) {
    std::string line = settingName(setting.name.substr(2));
    line += startsLikeAComment(value) ? " =" : " = ";
    line += value;
    return line;
}

}  // namespace

bool settingLineReadsBack(const OptionDescription& setting, std::string_view value) {
    if (!setting.setting || setting.name.size() < 3) return false;
    const SettingsRead read = readSettings(settingLine(setting, value), "");
    if (!read.warnings.empty()) return false;
    std::vector<std::string> expected;
    if (setting.takesValue()) {
        expected.push_back(std::string(setting.name) + "=" + std::string(value));
    } else if (value == "yes") {
        expected.emplace_back(setting.name);
    } else if (value != "no") {
        return false;
    }
    return read.args == expected;
}

std::string editSettingsText(std::string_view text, const std::vector<SettingInForce>& changed) {
    std::vector<RawLine> lines = rawLines(text);
    // The lines' replacements: nothing kept as it is, an empty optional
    // removed.
    std::vector<std::optional<std::string>> edits(lines.size());
    std::vector<bool> edited(lines.size(), false);
    std::vector<std::string> added;
    std::vector<std::optional<PairLine>> pairs;
    pairs.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) pairs.push_back(pairLine(lines[i].text, i == 0));

    const auto rewrite = [&](std::size_t i, std::string_view value) {
        const PairLine& pair = *pairs[i];
        std::string line(lines[i].text.substr(0, pair.valueAt));
        line += value;
        line += lines[i].text.substr(pair.valueEnd);
        edits[i] = std::move(line);
        edited[i] = true;
    };
    const auto remove = [&](std::size_t i) {
        edits[i].reset();
        edited[i] = true;
    };

    for (const SettingInForce& setting : changed) {
        if (setting.option == nullptr || !setting.option->setting) continue;
        const OptionDescription& option = *setting.option;
        std::vector<std::string> values;
        for (const std::string& value : setting.values) {
            if (settingLineReadsBack(option, value)) values.push_back(value);
        }
        std::vector<std::size_t> own;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (pairs[i] && pairs[i]->name == option.name) own.push_back(i);
        }
        if (option.kind == OptionKind::KeyPair) {
            // The pairs no longer in force go; the new ones come at the end,
            // where the last word is.
            std::vector<std::string> inFile;
            for (const std::size_t i : own) {
                const auto given = lineValues(lines[i].text, option);
                if (!given || given->size() != 1) continue;  // a bad line stays the player's
                const std::string& pair = given->front();
                if (std::find(values.begin(), values.end(), pair) == values.end()) {
                    remove(i);
                } else {
                    inFile.push_back(pair);
                }
            }
            for (const std::string& value : values) {
                if (std::find(inFile.begin(), inFile.end(), value) != inFile.end()) continue;
                inFile.push_back(value);
                added.push_back(settingLine(option, value));
            }
            continue;
        }
        if (values.empty() && !setting.values.empty()) continue;  // none can be written
        if (values.empty()) {
            // Not set any more: the program's choice stands again.
            for (const std::size_t i : own) remove(i);
            continue;
        }
        const std::string& value = values.back();
        if (own.empty()) {
            added.push_back(settingLine(option, value));
            continue;
        }
        // The last line is the one in force; the earlier ones are left as
        // the player wrote them, but for a switch turned off, which any of
        // them set to yes would turn on again.
        rewrite(own.back(), value);
        if (option.kind == OptionKind::Switch && value == "no") {
            for (std::size_t k = 0; k + 1 < own.size(); ++k) {
                const auto given = lineValues(lines[own[k]].text, option);
                if (given && given->size() == 1 && given->front() == "yes") rewrite(own[k], value);
            }
        }
    }

    std::string result;
    result.reserve(text.size() + 32 * added.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!edited[i]) {
            result += lines[i].text;
        } else if (edits[i]) {
            result += *edits[i];
        } else {
            continue;  // removed, with its end
        }
        result += lines[i].end;
    }
    if (!added.empty()) {
        // New lines end as the file's first line does.
        const std::string_view end =
            !lines.empty() && !lines.front().end.empty() ? lines.front().end : "\n";
        if (!result.empty() && result.back() != '\n' && result.back() != '\r') result += end;
        for (const std::string& line : added) {
            result += line;
            result += end;
        }
    }
    return result;
}

namespace {

// The whole text must be one decimal number from low to high, both included. "12px" stops short of
// the end, "+5" and "" do not parse, and a number too large for int comes back as an error, so all
// give nullopt.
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

std::optional<WindowState> parseWindowState(std::string_view text) {
    WindowState state;
    WindowPlace& place = state.place;
    constexpr int kFar = 1 << 20;
    // Each of the place's five lines once; the menu's line, once if at all
    // (a state file from before the menu has none).
    constexpr unsigned kWholePlace = 0x1f;
    unsigned found = 0;
    const auto once = [&found](unsigned bit) {
        const bool first = (found & bit) == 0;
        found |= bit;
        return first;
    };
    const bool wellFormed = forEachLine(text, kLongestLine, [&](const TextLine& line) {
        if (line.isBlankOrComment()) return true;
        const std::size_t equals = line.text.find('=');
        if (line.tooLong || equals == std::string_view::npos) return false;
        const std::string_view name = trimBlanks(line.text.substr(0, equals));
        const std::string_view value = trimBlanks(line.text.substr(equals + 1));
        std::optional<int> parsed;
        if (name == "x" && (parsed = number(value, -kFar, kFar))) {
            place.x = *parsed;
            return once(0x1);
        }
        if (name == "y" && (parsed = number(value, -kFar, kFar))) {
            place.y = *parsed;
            return once(0x2);
        }
        if (name == "width" && (parsed = number(value, 1, kFar))) {
            place.width = *parsed;
            return once(0x4);
        }
        if (name == "height" && (parsed = number(value, 1, kFar))) {
            place.height = *parsed;
            return once(0x8);
        }
        if (name == "fullscreen" && yesOrNo(value)) {
            place.fullscreen = *yesOrNo(value);
            return once(0x10);
        }
        if (name == "menu_seen" && yesOrNo(value)) {
            state.menuSeen = *yesOrNo(value);
            return once(0x20);
        }
        return false;
    });
    if (!wellFormed || (found & kWholePlace) != kWholePlace) return std::nullopt;
    return state;
}

std::string windowStateText(const WindowState& state) {
    const WindowPlace& place = state.place;
    std::string text =
        "# Where the PLIX-3D window stood when it last closed; rewritten whole.\n"
        "# x, y: its frame's top-left corner; width, height: the picture inside it;\n"
        "# in full screen, where it stood before. menu_seen: the in-game menu has\n"
        "# been opened once, so the title bar no longer says which key opens it.\n";
    text += "x = " + std::to_string(place.x) + '\n';
    text += "y = " + std::to_string(place.y) + '\n';
    text += "width = " + std::to_string(place.width) + '\n';
    text += "height = " + std::to_string(place.height) + '\n';
    text += "fullscreen = ";
    text += place.fullscreen ? "yes" : "no";
    text += '\n';
    text += "menu_seen = ";
    text += state.menuSeen ? "yes" : "no";
    text += '\n';
    return text;
}

}  // namespace plix
