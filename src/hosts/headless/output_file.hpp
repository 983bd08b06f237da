// The files a headless run reads: its key script.
#pragma once

#include <optional>
#include <string>

namespace plix {

// Reads a whole file; on failure the result holds the reason instead.
struct FileText {
    std::string text;
    std::optional<std::string> error;
};
FileText readFileWhole(const std::string& path);

}  // namespace plix
