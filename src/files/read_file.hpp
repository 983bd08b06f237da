// The one way the program reads a file: piece by piece, so that nothing here
// holds more of a file than its reader keeps, and a huge or endless input (a
// device, a pipe) costs no more memory than a small one and can be refused as
// soon as it is too much.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace plix {

inline constexpr std::uint64_t kKiB = 1024;
inline constexpr std::uint64_t kMiB = 1024 * kKiB;

// Reads the file at `path` from its start, handing each piece read (at most
// 64 KiB) to `take` until the end of the file or until `take` returns false.
// On failure the result says why, in words fit for one error line:
// "cannot read 'PATH': REASON".
std::optional<std::string> readFileInPieces(const std::string& path,
                                            const std::function<bool(std::string_view)>& take);

// The first `mostBytes` bytes of the file at `path` (all of a shorter one)
// into `text`; on failure why, as readFileInPieces says it. A reader with a
// limit of its own reads one byte past it, and so sees a larger file as one.
std::optional<std::string> readFileHead(const std::string& path, std::uint64_t mostBytes,
                                        std::string& text);

// Why a whole file was not read: the system's words, or "larger than 1 MiB";
// no file name, for the caller to put in its own words.
struct ReadFailure {
    std::string reason;
    bool missing = false;   // there is no such file
    bool tooLarge = false;  // it holds more than the limit
};

// The whole file at `path`, when it holds at most `mostBytes`. A larger one,
// or a device that never ends, is refused once the limit is passed.
std::variant<std::string, ReadFailure> readWholeFile(const std::string& path,
                                                     std::uint64_t mostBytes);

}  // namespace plix
