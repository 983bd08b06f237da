// Output files of a headless run, written whole or not at all: the bytes go
// to a new file beside the target, which is renamed over the target only
// once everything is on disk, so a failed run never leaves half a file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plix {

// Writes `bytes` to `path`; on failure nothing is left behind and the result
// says why, in words fit for one error line.
std::optional<std::string> writeFileWhole(const std::string& path,
                                          std::span<const std::uint8_t> bytes);
std::optional<std::string> writeFileWhole(const std::string& path, std::string_view text);

}  // namespace plix
