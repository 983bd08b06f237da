// The trace of a windowed run, written line by line as events happen, so
// that a watcher (the end-to-end test, a player's own tools) can follow the
// run while it goes on.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "machine/host.hpp"

namespace plix::desktop {

class TraceFile final : public TraceSink {
  public:
    // Creates (or empties) the file; when that fails, one error line saying why.
    static std::variant<std::unique_ptr<TraceFile>, std::string> create(const std::string& path);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    void traceLine(std::string_view line) override;

  private:
    explicit TraceFile(std::FILE* file) : file_(file) {}
    std::FILE* file_;
};

}  // namespace plix::desktop
