#include "hosts/headless/key_script.hpp"

#include <charconv>
#include <optional>

#include "machine/quoted.hpp"

namespace plix {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A whole number of decimal digits only: no sign, no blanks, no overflow.
std::optional<std::uint64_t> wholeNumber(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// The reason a line is malformed, or nothing when `line` was filled in.
std::optional<std::string> parseLine(std::string_view text, KeyLine& line) {
    const std::size_t blank = text.find_first_of(" \t");
    if (blank == std::string_view::npos) {
        return "expected WHEN KEY, for example '120 Space' or '@3 1', not " + quoted(text);
    }
    const std::string_view when = text.substr(0, blank);
    const std::string_view name = trimmed(text.substr(blank));
    if (name.find_first_of(" \t") != std::string_view::npos) {
        return "expected one key after " + quoted(when) + ", not " + quoted(name);
    }

    const bool afterPlays = when.front() == '@';
    const std::optional<std::uint64_t> at = wholeNumber(afterPlays ? when.substr(1) : when);
    if (!at) {
        return quoted(when) + " is neither a tick (a whole number) nor @N (after the N-th Play)";
    }
    line.when = afterPlays ? KeyLine::When::AfterPlays : KeyLine::When::Tick;
    line.at = *at;

    if (isBreakName(name)) {
        line.isBreak = true;
    } else if (const std::optional<Key> key = keyByName(name)) {
        line.key = *key;
    } else {
        return quoted(name) + " is not a key name";
    }
    return std::nullopt;
}

}  // namespace

ParsedKeyScript parseKeyScript(std::string_view text) {
    KeyScript script;
    std::optional<std::uint64_t> lastTick;
    std::optional<std::uint64_t> lastPlays;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        const std::string_view content = trimmed(raw);
        if (content.empty() || content.front() == '#') continue;

        KeyLine line;
        line.lineNumber = lineNumber;
        if (std::optional<std::string> problem = parseLine(content, line)) {
            return KeyScriptError{lineNumber, std::move(*problem)};
        }
        // Each kind of WHEN runs forward on its own; a mixed script is still
        // read top to bottom because a line waits for every line above it.
        std::optional<std::uint64_t>& last =
            line.when == KeyLine::When::Tick ? lastTick : lastPlays;
        if (last && line.at < *last) {
            const char* unit = line.when == KeyLine::When::Tick ? "tick " : "@";
            return KeyScriptError{lineNumber, std::string(unit) + std::to_string(line.at) +
                                                  " comes after " + unit + std::to_string(*last) +
                                                  " above it; lines must be in time order"};
        }
        last = line.at;
        script.lines.push_back(line);
    }
    return script;
}

}  // namespace plix
