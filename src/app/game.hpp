// The game's top level: start-up and restarts, for ever, until End program.
#pragma once

#include "platform/machine.hpp"

namespace plix {

// Never returns normally: the run ends by an exception of fatal.hpp.
void runGame(Machine& machine);

}  // namespace plix
