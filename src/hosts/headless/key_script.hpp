// The key script of a headless run: which key enters the keyboard buffer
// when, one `WHEN KEY` line per key press.
//
// WHEN is a tick of the virtual clock ("250") or a count of Play calls
// ("@12": right after the twelfth Play returns). A line becomes due only once
// every line above it is due, so a script is read strictly top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "machine/keyboard.hpp"
#include "machine/text_lines.hpp"

namespace plix {

// How big a script may be: whatever its source, it is read piece by piece
// and refused as soon as it passes either limit, so that an endless or
// binary input fails at once instead of filling memory.
struct KeyScriptLimits {
    std::uint64_t scriptBytes = std::uint64_t{64} << 20;  // 64 MiB
    std::size_t lineBytes = 1024;                         // without its line end
};

// One event of a script, kept small: a script of many short lines costs a
// few times its size in memory, never more.
struct KeyLine {
    enum class When : std::uint8_t { Tick, AfterPlays };

    std::uint64_t at = 0;  // the tick (at most kLatestScriptTick), or the number of Play calls
    Key key;
    When when = When::Tick;
    bool isBreak = false;  // Ctrl+Break instead of a key
};

struct KeyScript {
    // In file order; the host takes them from the front as they fall due.
    std::deque<KeyLine> lines;
};

// What is wrong with a script, and on which line (from 1; 0 when the fault
// is the script as a whole, such as its size).
struct KeyScriptError {
    std::uint64_t lineNumber = 0;
    std::string message;
};

using ParsedKeyScript = std::variant<KeyScript, KeyScriptError>;

// Reads a script from its text given in pieces of any size, cut anywhere,
// into lines by the program's one rule for texts (machine/text_lines.hpp).
// Blank lines and lines whose first non-blank character is '#' are skipped;
// every other line is WHEN, blanks, KEY. Ticks must not decrease from line
// to line, and neither must Play counts. Only the line being read is held
// as text.
class KeyScriptReader {
  public:
    explicit KeyScriptReader(KeyScriptLimits limits = {})
        : limits_(limits), lines_(limits.lineBytes) {}

    // Takes the next piece of the text; false once the script is refused
    // (there is no use reading on).
    bool read(std::string_view piece);
    // The end of the text: reads a last line that has no line end.
    ParsedKeyScript finish();

  private:
    bool takePiece(std::string_view piece);
    bool takeLine(const TextLine& line);
    bool refuse(std::uint64_t lineNumber, std::string message);

    KeyScriptLimits limits_;
    std::uint64_t bytesRead_ = 0;
    TextLines lines_;
    std::optional<std::uint64_t> lastTick_;
    std::optional<std::uint64_t> lastPlays_;
    KeyScript script_;
    std::optional<KeyScriptError> error_;
};

// Parses a whole script given as one text.
ParsedKeyScript parseKeyScript(std::string_view text, KeyScriptLimits limits = {});

// The script at `path` (nothing for an empty path), or one error line that
// names the file and, for a bad line, its number.
std::variant<KeyScript, std::string> loadKeyScript(const std::string& path,
                                                   KeyScriptLimits limits = {});

}  // namespace plix
