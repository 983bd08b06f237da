// What the real-time host needs of the window or the page it runs in: a
// steady clock, a way to give the thread away, the player's input and a
// place to show the screen. Each call is a thin adapter over SDL or the
// browser; every rule of pacing and presenting is the host's.
#pragma once

#include <cstdint>

#include "machine/host.hpp"
#include "machine/screen.hpp"

namespace plix::realtime {

class Frontend {
  public:
    // Steady time since program start, in nanoseconds.
    virtual std::uint64_t nanos() const = 0;
    // Hundredths of a second since local midnight.
    virtual std::int64_t timeOfDayHundredths() const = 0;
    // Gives the thread away for about `nanos`; 0 still lets whatever shares
    // the thread run once.
    virtual void sleep(std::uint64_t nanos) = 0;
    // Takes the input that has arrived, keys into `keys`. May throw RunStop
    // (the player closed the window).
    virtual void takeInput(KeyInput& keys) = 0;
    // Waits at most about `nanos` for input, taking what comes into `keys`;
    // may return as soon as something arrives. May throw RunStop.
    virtual void waitForInput(KeyInput& keys, std::uint64_t nanos) = 0;
    // Shows the screen as it stands.
    virtual void present(const Screen& screen) = 0;
    // One refresh of the display: the host presents at most once per refresh.
    virtual std::uint64_t refreshNanos() const = 0;
    // True when the shown picture was lost or resized since the last present,
    // so that even an unchanged screen must be presented again.
    virtual bool needsRedraw() const = 0;

    // Pause (a frontend that never pauses keeps these as they are). True
    // once the player asked for a pause in the input last taken.
    virtual bool pauseRequested() const { return false; }
    // Holds the game until the player ends the pause, keeping `screen` shown.
    // May throw RunStop.
    virtual void waitWhilePaused(const Screen& screen) { (void)screen; }
    // Whether the game now waits in an end-of-round or match-end wait, for a
    // frontend that tells the player what to press.
    virtual void keyWaiting(bool waiting) { (void)waiting; }

  protected:
    ~Frontend() = default;
};

}  // namespace plix::realtime
