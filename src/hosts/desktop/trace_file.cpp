/*
 * Writes the trace through a stdio stream that one object owns from create until its destructor.
 */
#include "hosts/desktop/trace_file.hpp"

#include <cerrno>
#include <cstring>

#include "machine/quoted.hpp"

namespace plix::desktop {

std::variant<std::unique_ptr<TraceFile>, std::string> TraceFile::create(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return "cannot write " + quoted(path) + ": " + std::strerror(errno);
    return std::unique_ptr<TraceFile>(new TraceFile(file));
}

TraceFile::~TraceFile() {
    std::fclose(file_);
}

void TraceFile::traceLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    // Without the flush, lines would sit in stdio's buffer, unseen by anyone following the file.
    std::fflush(file_);
}

}  // namespace plix::desktop
