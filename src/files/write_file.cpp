#include "files/write_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>

#include "files/output_files.hpp"
#include "shared/quoted.hpp"

namespace plix {

namespace {

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::optional<std::string> makeFolders(const std::string& folder) {
    // Each folder on the way in turn, ending with `folder` itself.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0) {
            const int error = errno;
            // One that is there already is no failure, whatever mkdir says of
            // it first (a read-only file system, a folder that may not be
            // written); anything else in its place is.
            if (!isFolder(part)) {
                return "cannot make the folder " + quotedPath(part) + ": " + std::strerror(error);
            }
        }
        if (slash == std::string::npos) return std::nullopt;
    }
}

std::optional<WriteFailure> writeFile(const std::string& path, std::string_view bytes,
                                      WriteMode mode, std::optional<unsigned> fileMode) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        if (std::optional<std::string> failure = makeFolders(path.substr(0, slash))) {
            return WriteFailure{std::move(*failure)};
        }
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return writeOneOutput(path, std::span(data, bytes.size()), mode, fileMode);
}

}  // namespace plix
