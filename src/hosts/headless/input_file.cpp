/*
 * Reads a file through one reused buffer and hands each piece to a callback, which may end the
 * reading early without that being a failure.
 */
#include "hosts/headless/input_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "machine/quoted.hpp"

namespace plix {

std::optional<std::string> readFileInPieces(const std::string& path,
                                            const std::function<bool(std::string_view)>& take) {
    // Reads errno when called, so it has to run before close, which may change it.
    const auto failure = [&path] {
        return "cannot read " + quoted(path, kQuotedPathBytes) + ": " + std::strerror(errno);
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure();
    std::optional<std::string> result;
    // On the heap: the WebAssembly build's stack is small.
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            result = failure();
            break;
        }
        // The view points into the buffer the next read overwrites, so `take` must copy what it
        // keeps.
        if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) break;
    }
    ::close(fd);
    return result;
}

}  // namespace plix
