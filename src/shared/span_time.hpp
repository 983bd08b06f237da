// One end of a span of a replay (--from, --to): a moment of game time in
// the note player's ticks, or a round of the recording.
#pragma once

#include <cstdint>

namespace plix {

struct SpanTime {
    // The first tick at or after the time given (round 0), counted from
    // program start.
    std::uint64_t ticks = 0;
    // Round N of the recording, counting every round set up from the start
    // (1 is the first); 0 when the end is a time. As a start it is the
    // round's setup; as an end, the frame that decides it.
    int round = 0;
    friend bool operator==(const SpanTime&, const SpanTime&) = default;
};

}  // namespace plix
