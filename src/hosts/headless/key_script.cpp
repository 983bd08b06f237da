#include "hosts/headless/key_script.hpp"

#include <charconv>

#include "files/read_file.hpp"
#include "machine/clock.hpp"
#include "machine/text_lines.hpp"
#include "shared/quoted.hpp"

namespace plix {

namespace {

// A whole number of decimal digits only: no sign, no blanks, no overflow.
std::optional<std::uint64_t> wholeNumber(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// "N bytes", with the size in MiB where it is a whole number of them.
std::string byteCount(std::uint64_t bytes) {
    std::string text = std::to_string(bytes) + " bytes";
    if (bytes >= (1U << 20) && bytes % (1U << 20) == 0) {
        text += " (" + std::to_string(bytes >> 20) + " MiB)";
    }
    return text;
}

// The reason a line is malformed, or nothing when `line` was filled in.
std::optional<std::string> parseLine(std::string_view text, KeyLine& line) {
    const std::size_t blank = text.find_first_of(" \t");
    if (blank == std::string_view::npos) {
        return "expected WHEN KEY, for example '120 Space' or '@3 1', not " + quoted(text);
    }
    const std::string_view when = text.substr(0, blank);
    const std::string_view name = trimBlanks(text.substr(blank));
    if (name.find_first_of(" \t") != std::string_view::npos) {
        return "expected one key after " + quoted(when) + ", not " + quoted(name);
    }

    const bool afterPlays = when.front() == '@';
    const std::optional<std::uint64_t> at = wholeNumber(afterPlays ? when.substr(1) : when);
    if (!at) {
        return quoted(when) + " is neither a tick (a whole number) nor @N (after the N-th Play)";
    }
    // The clock is exact, and can go on for ages, only up to a bound.
    if (!afterPlays && *at > kLatestScriptTick) {
        return "tick " + std::to_string(*at) + " is past " + std::to_string(kLatestScriptTick) +
               " (2^53), the latest tick a script may name";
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

bool KeyScriptReader::read(std::string_view piece) {
    if (error_) return false;
    // The bytes within the limit are read as ever, so the fault reported
    // is the first in the text however it came in pieces.
    const bool tooLarge = piece.size() > limits_.scriptBytes - bytesRead_;
    if (tooLarge) piece = piece.substr(0, limits_.scriptBytes - bytesRead_);
    bytesRead_ += piece.size();
    if (!takePiece(piece)) return false;
    if (tooLarge) {
        return refuse(0, "the script is larger than " + byteCount(limits_.scriptBytes) +
                             ", the most a key script may hold");
    }
    return true;
}

bool KeyScriptReader::takePiece(std::string_view piece) {
    return lines_.read(piece, [this](const TextLine& line) { return takeLine(line); });
}

ParsedKeyScript KeyScriptReader::finish() {
    if (!error_) lines_.finish([this](const TextLine& line) { return takeLine(line); });
    if (error_) return *error_;
    return std::move(script_);
}

bool KeyScriptReader::takeLine(const TextLine& text) {
    if (text.tooLong) {
        return refuse(text.number, "the line is longer than " + byteCount(limits_.lineBytes) +
                                       ", the most a line may hold");
    }
    if (text.isBlankOrComment()) return true;

    KeyLine line;
    if (std::optional<std::string> problem = parseLine(text.text, line)) {
        return refuse(text.number, std::move(*problem));
    }
    // Each kind of WHEN runs forward on its own; a mixed script is still
    // read top to bottom because a line waits for every line above it.
    std::optional<std::uint64_t>& last = line.when == KeyLine::When::Tick ? lastTick_ : lastPlays_;
    if (last && line.at < *last) {
        const char* unit = line.when == KeyLine::When::Tick ? "tick " : "@";
        return refuse(text.number, std::string(unit) + std::to_string(line.at) + " comes after " +
                                       unit + std::to_string(*last) +
                                       " above it; lines must be in time order");
    }
    last = line.at;
    script_.lines.push_back(line);
    return true;
}

bool KeyScriptReader::refuse(std::uint64_t lineNumber, std::string message) {
    error_ = KeyScriptError{lineNumber, std::move(message)};
    script_.lines.clear();
    return false;
}

ParsedKeyScript parseKeyScript(std::string_view text, KeyScriptLimits limits) {
    KeyScriptReader reader(limits);
    reader.read(text);
    return reader.finish();
}

std::variant<KeyScript, std::string> loadKeyScript(const std::string& path,
                                                   KeyScriptLimits limits) {
    if (path.empty()) return KeyScript{};
    KeyScriptReader reader(limits);
    if (std::optional<std::string> failure = readFileInPieces(
            path, [&reader](std::string_view piece) { return reader.read(piece); })) {
        return "key script: " + *failure;
    }
    ParsedKeyScript parsed = reader.finish();
    if (auto* error = std::get_if<KeyScriptError>(&parsed)) {
        return fileLineMessage(path, error->lineNumber, error->message);
    }
    return std::get<KeyScript>(std::move(parsed));
}

}  // namespace plix
