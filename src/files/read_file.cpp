/*
 * Streams files through one read loop, readPieces, which the three public readers share and which
 * reports a bare errno. Each reader's callback takes a piece and says whether to go on, so size
 * limits live in the callbacks and not in the loop. A callback that stops early is no failure. The
 * errno becomes a full error line in two of the readers and a ReadFailure without the file's name
 * in the third.
 */
#include "files/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "shared/quoted.hpp"

namespace plix {

namespace {

// Reads `path` in pieces as readFileInPieces does; the errno of a failure.
std::optional<int> readPieces(const std::string& path,
                              const std::function<bool(std::string_view)>& take) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    std::optional<int> failure;
    // On the heap: the WebAssembly build's stack is small.
    std::vector<char> buffer(64 * kKiB);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got == 0) break;
        if (got < 0) {
            // A signal can interrupt a read before any byte arrives; the same read is then tried
            // again.
            if (errno == EINTR) continue;
            // Saved before close, which may set errno itself.
            failure = errno;
            break;
        }
        if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) break;
    }
    ::close(fd);
    return failure;
}

// "1 MiB", "64 KiB", "1000 bytes": a limit as a reader says it.
std::string sizeInWords(std::uint64_t bytes) {
    // The largest unit that divides the limit exactly wins: 1572864 bytes reads "1536 KiB", not "1
    // MiB".
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace

std::optional<std::string> readFileInPieces(const std::string& path,
                                            const std::function<bool(std::string_view)>& take) {
    const std::optional<int> error = readPieces(path, take);
    if (!error) return std::nullopt;
    return "cannot read " + quotedPath(path) + ": " + std::strerror(*error);
}

std::optional<std::string> readFileHead(const std::string& path, std::uint64_t mostBytes,
                                        std::string& text) {
    text.clear();
    return readFileInPieces(path, [&](std::string_view piece) {
        // text never grows past mostBytes, so the difference cannot wrap. With mostBytes 10 and 8
        // bytes held, a piece of 5 adds 2 and ends the reading.
        text += piece.substr(0, static_cast<std::size_t>(mostBytes - text.size()));
        return text.size() < mostBytes;
    });
}

std::variant<std::string, ReadFailure> readWholeFile(const std::string& path,
                                                     std::uint64_t mostBytes) {
    std::string text;
    bool tooLarge = false;
    const std::optional<int> error = readPieces(path, [&](std::string_view piece) {
        // Never more than the limit is kept: a piece past it ends the reading.
        if (piece.size() > mostBytes - text.size()) {
            tooLarge = true;
            return false;
        }
        text += piece;
        return true;
    });
    // A read error and tooLarge exclude each other, since a refused piece ends the loop without an
    // errno. A file of exactly mostBytes sets neither.
    if (error) return ReadFailure{std::strerror(*error), *error == ENOENT};
    if (tooLarge) return ReadFailure{"larger than " + sizeInWords(mostBytes), false, true};
    return text;
}

}  // namespace plix
