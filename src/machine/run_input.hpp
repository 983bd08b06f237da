// Where the values that decide a run come from when not from the host alone:
// which key the next Read key call finds, what the next Time of day call
// gets, where a break is made pending, and which of the host's own keys reach
// the keyboard. A replay is one such source (its recording); a program that
// plays is another. With none attached the host's keys and clock decide.
#pragma once

#include <cstdint>

#include "machine/keyboard.hpp"

namespace plix {

class RunInput {
  public:
    // A key from the host arrives at note-player tick `tick`: false when it
    // is not to reach the keyboard (the source enters its own keys).
    virtual bool takesKey(Key key, std::uint64_t tick) = 0;
    // Ctrl+Break from the host arrives: false when the machine is to do
    // nothing with it.
    virtual bool takesBreak(std::uint64_t tick) = 0;
    // Read key call number `call` (from 1) is about to read the keyboard:
    // the source may enter the key (or make pending the break) it is to find.
    virtual void beforeReadKey(std::uint64_t call, std::uint64_t tick) = 0;
    // Music entry number `entry` (from 1, every entry offered to the queue)
    // is about to be checked for a pending break: the source may make one
    // pending.
    virtual void beforeEntry(std::uint64_t entry) = 0;
    // Time of day call `call` (from 1): the value in hundredths of a second
    // since midnight that the game is to get, given the host's.
    virtual std::int64_t timeOfDay(std::uint64_t call, std::int64_t hostHundredths,
                                   std::uint64_t tick) = 0;

  protected:
    ~RunInput() = default;
};

}  // namespace plix
