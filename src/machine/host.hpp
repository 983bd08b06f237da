// The small interface through which the emulated machine reaches its backend
// (desktop window, headless run): time, waiting, and the moments a backend
// needs to know about. The machine itself never touches the OS.
#pragma once

#include <cstdint>
#include <string_view>

namespace plix {

class Machine;

class Host {
  public:
    virtual ~Host() = default;

    // Ticks of the note player since program start: the time of trace events.
    virtual std::uint64_t now() = 0;
    // Milliseconds since program start on the steady clock, for trace events
    // of a windowed run; -1 where time is virtual.
    virtual std::int64_t elapsedMillis() { return -1; }
    // Hundredths of a second since midnight: the system's time of day.
    virtual std::int64_t timeOfDayHundredths() = 0;

    // One round of Play's wait: the note queue has no room (or, in foreground
    // mode, the player is still busy). Let time pass until the note player
    // starts its next entry, or until something else happens (a key arrives).
    virtual void waitForNotePlayer(Machine& machine) = 0;
    // The end-of-round or match-end wait read no key: let time pass until one
    // may have arrived. May throw RunStop when none ever will.
    virtual void keyWaitFoundNothing(Machine& machine) = 0;
    // Play has returned; `plays` counts every call so far, empty strings included.
    virtual void playReturned(Machine& machine, std::uint64_t plays) = 0;
    // The machine's modelled time has run ahead by pacing::kCatchUpNanos or
    // more since the last call: let the real or virtual clock catch up.
    virtual void catchUp(Machine& machine) = 0;
};

// Where trace events go, one JSON object per line (without the newline).
class TraceSink {
  public:
    virtual void traceLine(const std::string_view line) = 0;

  protected:
    ~TraceSink() = default;
};

}  // namespace plix
