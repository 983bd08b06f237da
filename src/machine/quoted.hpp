// How every error line of the program quotes what it was given.
#pragma once

#include <string>
#include <string_view>

namespace plix {

// `text` between single quotes, as the error lines show a value, a name or a
// file: --speed needs a whole number from 1 to 1000, not 'x'.
inline std::string quoted(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '\'';
    result += text;
    result += '\'';
    return result;
}

}  // namespace plix
