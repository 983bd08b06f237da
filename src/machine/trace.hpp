// The trace of a run as typed events: what happened, on which tick, with its
// facts. The machine hands them to a sink; how they are written down (JSON
// lines, media/trace_json.hpp) is the sink's business.
#pragma once

#include <cstdint>
#include <string_view>

namespace plix {

// What a trace event tells of, and when it comes.
enum class TraceKind : std::uint8_t {
    Start,  // a start-up, before its reset: program start and every restart
    Play,   // a call of Play, at the call, before any wait
    Round,  // a round set up, right after its reseed, before the arena is drawn
    Crash,  // a crash found, before anything the round outcome does
    Idle,   // the run stops waiting for a key that never comes
    Fatal,  // a fatal stop
    End,    // End program
};

// One trace event. Only the fields of its kind are set; the others keep
// their defaults. The texts are valid only during the call that hands the
// event on: a sink that keeps an event keeps a copy of its text.
struct TraceEvent {
    TraceKind kind = TraceKind::Start;
    // The note player's tick when it happened (the machine stamps it).
    std::uint64_t tick = 0;
    // Milliseconds since program start where the host keeps real time (a
    // windowed run), else -1 (the machine stamps it).
    std::int64_t millis = -1;
    // Play: the music string exactly as passed (may be empty).
    std::string_view music = {};
    // Fatal: the message ("Illegal function call", "Overflow", "*Break*").
    std::string_view message = {};
    // Round: its number, the level digit (49..51), the wall height and the
    // seed (minutes x 100 + seconds of the time of day).
    int round = 0;
    int level = 0;
    int wall = 0;
    int seed = 0;
    // Crash: the racer (0 the player's, 1..4 the computer's) and the cell it
    // ran into.
    int racer = 0;
    int column = 0;
    int row = 0;

    friend bool operator==(const TraceEvent&, const TraceEvent&) = default;
};

// Where trace events go, one call each, in the order things happen.
class TraceSink {
  public:
    virtual void trace(const TraceEvent& event) = 0;

  protected:
    ~TraceSink() = default;
};

}  // namespace plix
