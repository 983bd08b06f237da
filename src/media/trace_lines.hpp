// The trace of a run as a file: one JSON object per line, into a byte sink
// as the events happen, so that no run keeps its trace in memory.
#pragma once

#include <string_view>

#include "machine/host.hpp"
#include "media/byte_sink.hpp"

namespace plix {

class TraceLines final : public TraceSink {
  public:
    // EveryLine hands each line on to the file at once, for a watcher who
    // follows the trace of a windowed run as it goes.
    enum class Flush { WhenFull, EveryLine };

    TraceLines(ByteSink& sink, Flush flush) : sink_(sink), flush_(flush) {}

    void traceLine(std::string_view line) override {
        writeText(sink_, line);
        writeText(sink_, "\n");
        if (flush_ == Flush::EveryLine) sink_.flush();
    }
    void traceLineWithNewline(std::string_view lineAndNewline) override {
        writeText(sink_, lineAndNewline);
        if (flush_ == Flush::EveryLine) sink_.flush();
    }

  private:
    ByteSink& sink_;
    Flush flush_;
};

}  // namespace plix
