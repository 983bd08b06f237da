/*
 * Stateless operations on byte strings: arguments out of range go to illegalFunctionCall before a
 * result is built, and text results are new strings that own their bytes.
 */
#include "machine/text.hpp"

#include <string>

#include "machine/fatal.hpp"

namespace plix {

std::string join(std::string_view a, std::string_view b) {
    if (a.size() + b.size() > kMaxTextLength) illegalFunctionCall("Join");
    std::string result;
    result.reserve(a.size() + b.size());
    result.append(a);
    result.append(b);
    return result;
}

std::string substring(std::string_view text, int start, int count) {
    if (start < 1 || count < 0) illegalFunctionCall("Substring");
    const auto from = static_cast<std::size_t>(start - 1);
    // Past the end the result is empty; without this, substr would throw for a start further out.
    // It also cuts count to what is left: ("abc", 2, 9) gives "bc".
    if (from >= text.size()) return {};
    return std::string(text.substr(from, static_cast<std::size_t>(count)));
}

int firstCode(std::string_view text) {
    if (text.empty()) illegalFunctionCall("First code");
    // Through unsigned char, so byte 0xE9 gives 233 even where char is signed.
    return static_cast<unsigned char>(text.front());
}

std::string character(int code) {
    if (code < 0 || code > 255) illegalFunctionCall("Character");
    return std::string(1, static_cast<char>(code));
}

std::string repeatCharacter(int count, int code) {
    if (count < 0 || count > static_cast<int>(kMaxTextLength) || code < 0 || code > 255) {
        illegalFunctionCall("Repeat character");
    }
    return std::string(static_cast<std::size_t>(count), static_cast<char>(code));
}

bool sameText(std::string_view a, std::string_view b) {
    return a == b;
}

std::string decimalText(std::int16_t n) {
    // Negated as an int, -32768 has a magnitude that fits.
    const int value = n;
    std::string digits = std::to_string(value < 0 ? -value : value);
    return (value < 0 ? "-" : " ") + digits;
}

float numberValue(std::string_view digits) {
    float value = 0.0f;
    for (char c : digits) {
        // Stops at the first non-digit: "12a4" gives 12, while an empty text or a leading blank or
        // sign gives 0, so decimalText's form does not read back.
        if (c < '0' || c > '9') break;
        value = value * 10.0f + static_cast<float>(c - '0');
    }
    return value;
}

}  // namespace plix
