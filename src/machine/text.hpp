// The text operations the game takes key texts apart and builds its strings
// with. Texts are byte strings of 0 to 32767 bytes, NUL included; a broken
// precondition throws FatalError like every other service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plix {

inline constexpr std::size_t kMaxTextLength = 32767;

std::string join(std::string_view a, std::string_view b);
// At most `count` characters of `text` from position `start` (1-based) on.
std::string substring(std::string_view text, int start, int count);
// Code of the first character; the text must not be empty.
int firstCode(std::string_view text);
// The one-character text of `code` (0..255).
std::string character(int code);
std::string repeatCharacter(int count, int code);
bool sameText(std::string_view a, std::string_view b);
// A sign place (blank or "-") and the digits: 0 -> " 0", -5 -> "-5".
std::string decimalText(std::int16_t n);
// The number a text of decimal digits spells, as a real.
float numberValue(std::string_view digits);

}  // namespace plix
