// The trace of a run as a file: one JSON object per line (trace_json.hpp),
// into a byte sink as the events happen, so that no run keeps its trace in
// memory.
#pragma once

#include "machine/trace.hpp"
#include "media/byte_sink.hpp"
#include "media/trace_json.hpp"

namespace plix {

class TraceLines final : public TraceSink {
  public:
    // EveryLine hands each line on to the file at once, for a watcher who
    // follows the trace of a windowed run as it goes.
    enum class Flush { WhenFull, EveryLine };

    TraceLines(ByteSink& sink, Flush flush) : sink_(sink), flush_(flush) {}

    void trace(const TraceEvent& event) override {
        writeText(sink_, json_.line(event));
        if (flush_ == Flush::EveryLine) sink_.flush();
    }

  private:
    ByteSink& sink_;
    Flush flush_;
    TraceJson json_;
};

}  // namespace plix
