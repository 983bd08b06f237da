// A minimal host for unit tests of the game and the machine: time stands
// still except where Play waits (then the note player runs to its next
// entry), and a key wait with no key ends the run. It keeps the trace.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "machine/fatal.hpp"
#include "machine/host.hpp"
#include "machine/machine.hpp"
#include "machine/trace.hpp"

namespace plix {

// How a test's failure message shows a trace event.
inline void PrintTo(const TraceEvent& event, std::ostream* out) {
    *out << "{kind " << static_cast<int>(event.kind) << ", tick " << event.tick << ", ms "
         << event.millis << ", music \"" << event.music << "\", message \"" << event.message
         << "\", round " << event.round << ", level " << event.level << ", wall " << event.wall
         << ", seed " << event.seed << ", racer " << event.racer << ", col " << event.column
         << ", row " << event.row << "}";
}

namespace testing {

// A trace event as a test keeps it: the event, with its text (the music
// string of a play, the message of a fatal stop) kept beside it.
struct KeptEvent {
    explicit KeptEvent(const TraceEvent& traced)
        : event(traced), text(traced.kind == TraceKind::Play ? traced.music : traced.message) {
        event.music = {};
        event.message = {};
    }

    TraceEvent event;  // without its texts, which did not outlive the call
    std::string text;
};

// The trace events a sink was handed, kept in memory.
class TraceLog : public TraceSink {
  public:
    void trace(const TraceEvent& event) override { events.emplace_back(event); }

    // The play events, as their music strings.
    std::vector<std::string> playedStrings() const {
        std::vector<std::string> played;
        for (const KeptEvent& kept : events) {
            if (kept.event.kind == TraceKind::Play) played.push_back(kept.text);
        }
        return played;
    }

    std::vector<KeptEvent> events;
};

class FakeHost final : public Host, public TraceLog {
  public:
    std::uint64_t now() override { return tick; }
    std::int64_t timeOfDayHundredths() override { return timeOfDay; }
    void waitForNotePlayer(MachinePort machine) override {
        std::uint32_t step = machine.notes.ticksUntilNextStart();
        if (step == 0) step = 1;
        machine.notes.advance(step);
        tick += step;
    }
    void keyWaitFoundNothing(MachinePort) override { throw RunStop{true}; }
    void playReturned(MachinePort machine) override {
        if (stopAfterPlays != 0 && machine.plays >= stopAfterPlays) throw RunStop{};
    }
    void catchUp(MachinePort) override {}

    std::uint64_t tick = 0;
    std::int64_t timeOfDay = 12 * 60 * 60 * 100;
    std::uint64_t stopAfterPlays = 0;
};

}  // namespace testing
}  // namespace plix
