// The title and instruction screen.
#pragma once

#include "game/game_state.hpp"
#include "machine/machine.hpp"

namespace plix {

// Draws the title, the band with the play prompt, the key lines and the
// option table, builds the sound table on the way, and captures the title
// text as the image the attract countdown bounces.
void showTitleScreen(GameState& state, Machine& machine);

}  // namespace plix
