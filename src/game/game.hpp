// The game's top level: start-up and restarts, for ever, until End program.
#pragma once

#include "machine/machine.hpp"

namespace plix {

struct GameState;

// Never returns: the run ends by an exception of fatal.hpp. The state is the
// caller's, so that a test driver can inspect it between frames.
[[noreturn]] void runGame(Machine& machine, GameState& state);

}  // namespace plix
