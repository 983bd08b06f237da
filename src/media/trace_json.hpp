// The trace as JSON lines, as --trace writes them: one
// object per event, its fields in a fixed order, "ms" last where the event
// has milliseconds. Golden traces hold these bytes, the escapes included.
#pragma once

#include <string>
#include <string_view>

#include "machine/trace.hpp"

namespace plix {

// Writes events as lines, each into one buffer kept for the next, so that a
// run's lines allocate nothing after the first few. A text (the music
// string, the message) is a JSON string literal: printable ASCII as it is,
// but the quote and the backslash after a backslash; every other byte as
// \u00XX, in lower-case hex.
class TraceJson {
  public:
    // The line of `event`, its newline included; valid until the next call.
    std::string_view line(const TraceEvent& event);

  private:
    std::string line_;
};

}  // namespace plix
