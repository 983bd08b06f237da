/*
 * Reads a whole file into memory and returns either its text or an error line worded from errno.
 */
#include "hosts/headless/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machine/quoted.hpp"

namespace plix {

namespace {

std::string reason() {
    return std::strerror(errno);
}

}  // namespace

FileText readFileWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, "cannot read " + quoted(path) + ": " + reason()};
    FileText result;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            // Text already read is dropped with the old result, and the message is built before
            // close can change errno.
            result = {{}, "cannot read " + quoted(path) + ": " + reason()};
            break;
        }
        result.text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return result;
}

}  // namespace plix
