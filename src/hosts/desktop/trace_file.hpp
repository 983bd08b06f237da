// The trace of a windowed run, written line by line as events happen, so
// that a watcher (the end-to-end test, a player's own tools) can follow the
// run while it goes on.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "machine/host.hpp"

namespace plix::desktop {

class TraceFile final : public TraceSink {
  public:
    // Nothing when the file cannot be created.
    static std::unique_ptr<TraceFile> create(const std::string& path);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    void traceLine(std::string_view line) override;

  private:
    explicit TraceFile(std::FILE* file) : file_(file) {}
    std::FILE* file_;
};

}  // namespace plix::desktop
