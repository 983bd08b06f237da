#include "hosts/headless/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/quoted.hpp"

namespace plix {

namespace {

std::string reason() {
    return std::strerror(errno);
}

// Writes all of `bytes` to `fd`, going on after short writes and signals.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::optional<std::string> writeFileWhole(const std::string& path,
                                          std::span<const std::uint8_t> bytes) {
    // O_EXCL: the temporary name is never a file someone else already has.
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return "cannot write " + quoted(path) + ": " + reason();
    const bool written = writeAll(fd, bytes);
    std::string failure = written ? std::string{} : reason();
    if (::close(fd) != 0 && failure.empty()) failure = reason();
    if (failure.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) failure = reason();
    if (failure.empty()) return std::nullopt;
    ::unlink(temporary.c_str());
    return "cannot write " + quoted(path) + ": " + failure;
}

std::optional<std::string> writeFileWhole(const std::string& path, std::string_view text) {
    return writeFileWhole(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace plix
