// The key script of a headless run: which key enters the keyboard buffer
// when, one `WHEN KEY` line per key press.
//
// WHEN is a tick of the virtual clock ("250") or a count of Play calls
// ("@12": right after the twelfth Play returns). A line becomes due only once
// every line above it is due, so a script is read strictly top to bottom.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "machine/keyboard.hpp"

namespace plix {

struct KeyLine {
    enum class When { Tick, AfterPlays };

    When when = When::Tick;
    std::uint64_t at = 0;  // the tick, or the number of Play calls
    bool isBreak = false;  // Ctrl+Break instead of a key
    Key key;
    int lineNumber = 0;  // in the script file, from 1, for messages
};

struct KeyScript {
    std::vector<KeyLine> lines;
};

// What is wrong with a script, and on which line.
struct KeyScriptError {
    int lineNumber = 0;
    std::string message;
};

using ParsedKeyScript = std::variant<KeyScript, KeyScriptError>;

// Parses the whole text of a script. Blank lines and lines whose first
// non-blank character is '#' are skipped; every other line is WHEN, blanks,
// KEY, optionally followed by blanks (a CR before the line end counts as one).
// Ticks must not decrease from line to line, and neither must Play counts.
ParsedKeyScript parseKeyScript(std::string_view text);

}  // namespace plix
