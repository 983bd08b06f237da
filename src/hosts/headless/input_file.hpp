// Input files of a headless run, read piece by piece: nothing here holds a
// whole file, so a huge or endless input (a device, a pipe) costs no more
// memory than a small one and can be refused as soon as it is too much.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plix {

// Reads the file at `path` from its start, handing each piece read (at most
// 64 KiB) to `take` until the end of the file or until `take` returns false.
// On failure the result says why, in words fit for one error line.
std::optional<std::string> readFileInPieces(const std::string& path,
                                            const std::function<bool(std::string_view)>& take);

}  // namespace plix
