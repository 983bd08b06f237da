// The frame loops: every running computer racer moves one cell, the player
// racer steps after each of them, and the frame ends with the frame tone.
#pragma once

#include "game/game_state.hpp"
#include "machine/machine.hpp"

namespace plix {

enum class RoundEnd { Won, Lost };

// Normal play: runs frames until a crash decides the round.
RoundEnd runFrameLoop(GameState& state, Machine& machine);
// Demo mode: the computer driver steers the player racer too, toward each
// computer racer in turn.
RoundEnd runDemoFrameLoop(GameState& state, Machine& machine);

}  // namespace plix
