// How every error line of the program quotes what it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plix {

// How many bytes of a value an error line shows before it cuts the rest off.
inline constexpr std::size_t kQuotedBytes = 60;
// File names are shown whole up to the longest path the system takes.
inline constexpr std::size_t kQuotedPathBytes = 4096;

// `text` between single quotes, as the error lines show a value, a name or a
// file: --speed needs a whole number from 1 to 1000, not 'x'. What came from
// outside must not steer the terminal, end the line or flood it: every byte
// other than printable ASCII shows as \xHH (a backslash as \\), and text
// longer than `longest` bytes is cut there, with "..." after the quote.
inline std::string quoted(std::string_view text, std::size_t longest = kQuotedBytes) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    const bool cut = text.size() > longest;
    if (cut) text = text.substr(0, longest);
    std::string result;
    result.reserve(text.size() + 5);
    result += '\'';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            result += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7f) {
            result += c;
        } else {
            result += "\\x";
            result += kHexDigits[byte >> 4];
            result += kHexDigits[byte & 0xf];
        }
    }
    result += '\'';
    if (cut) result += "...";
    return result;
}

// A file's name as every line shows it ("cannot read", "cannot write",
// "FILE:LINE:"): quoted, whole up to kQuotedPathBytes.
inline std::string quotedPath(std::string_view path) {
    return quoted(path, kQuotedPathBytes);
}

// The error line of a file the program was given: "'NAME':LINE: MESSAGE", or
// "'NAME': MESSAGE" where no one line is at fault (line 0), the name quoted
// as quotedPath does. Appended piece by piece: GCC 12's release build warns
// of overlapping copies in `":" + std::to_string(...)`.
inline std::string fileLineMessage(std::string_view name, std::uint64_t lineNumber,
                                   std::string_view message) {
    std::string line = quotedPath(name);
    if (lineNumber != 0) {
        line += ':';
        line += std::to_string(lineNumber);
    }
    line += ": ";
    line += message;
    return line;
}

}  // namespace plix
