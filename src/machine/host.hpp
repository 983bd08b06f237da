// The small interface through which the emulated machine reaches its backend
// (window, browser, headless run): time, waiting, and the moments a backend
// needs to know about. The machine itself never touches the OS.
#pragma once

#include <cstdint>

#include "machine/keyboard.hpp"
#include "machine/note_queue.hpp"
#include "machine/screen.hpp"

namespace plix {

// Where a backend delivers what the player types.
class KeyInput {
  public:
    // One key press into the keyboard buffer.
    virtual void pressKey(Key key) = 0;
    // Ctrl+Break: silences and empties the note queue at once and reports the
    // break to the next read.
    virtual void pressBreak() = 0;

  protected:
    ~KeyInput() = default;
};

// What a host may reach of the machine while one of its calls runs: the keys
// go in, the note queue may be played on, the screen may be shown. The
// machine time and the count of Plays do not change during the call.
struct MachinePort {
    KeyInput& keys;
    NoteQueue& notes;
    const Screen& screen;
    // Modelled machine time so far, in nanoseconds (pacing.hpp).
    std::uint64_t machineNanos;
    // Every Play so far, empty strings included.
    std::uint64_t plays;
};

class Host {
  public:
    virtual ~Host() = default;

    // Ticks of the note player since program start: the time of trace events.
    // Only reads the clock: the note player moves at the waits alone.
    virtual std::uint64_t now() = 0;
    // Milliseconds since program start on the steady clock, for trace events
    // of a windowed run; -1 where time is virtual.
    virtual std::int64_t elapsedMillis() { return -1; }
    // Hundredths of a second since midnight: the system's time of day.
    virtual std::int64_t timeOfDayHundredths() = 0;

    // One round of Play's wait: the note queue has no room (or, in foreground
    // mode, the player is still busy). Let time pass until the note player
    // starts its next entry, or until something else happens (a key arrives).
    virtual void waitForNotePlayer(MachinePort machine) = 0;
    // The end-of-round or match-end wait read no key: let time pass until one
    // may have arrived. May throw RunStop when none ever will.
    virtual void keyWaitFoundNothing(MachinePort machine) = 0;
    // Play has returned; machine.plays counts it.
    virtual void playReturned(MachinePort machine) = 0;
    // Read key or Play was called with the machine time pacing::kCatchUpNanos
    // or more past the last catch-up (screen calls never catch up; pacing.hpp
    // says how long that leaves): let the real or virtual clock catch up.
    virtual void catchUp(MachinePort machine) = 0;

    // False while catchUp is known to do nothing: the machine then leaves the
    // call out, and still counts the catch-up points as if it made it.
    bool needsCatchUp() const { return needsCatchUp_; }

  protected:
    void setNeedsCatchUp(bool needed) { needsCatchUp_ = needed; }

  private:
    bool needsCatchUp_ = true;
};

}  // namespace plix
