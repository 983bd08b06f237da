// What must hold of a running game whenever the soak looks at it: the grid
// holds only 0 and 1 with its rim set, every racer stands where its moves
// leave it, and the screen's state is whole. Each check returns what it
// found wrong, or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/game_state.hpp"
#include "machine/screen.hpp"

namespace plix::soak {

// The moment of a round at which the racers are looked at, which decides
// where the player racer may stand.
enum class Moment {
    // The frame tone: every move of the frame is complete; the player racer
    // stands on its cell's anchor, or half a cell on while the phase flag is 1.
    FrameTone,
    // A turn or wall-speed cue, played at the start of a player step: the
    // player racer stands on its cell's anchor whatever the phase flag says.
    KeyCue,
    // A crash cue: `crashedRacer` has just run into an occupied cell.
    CrashCue,
};

struct Look {
    Moment moment = Moment::FrameTone;
    int crashedRacer = -1;  // for Moment::CrashCue
};

// Only 0 and 1 in every cell; with `rimSet`, 1 in every cell of the rim.
std::optional<std::string> checkGrid(const Grid& grid, bool rimSet);

// The game-wide values of a round in play, the racers of the round and
// every wall column they stand on.
std::optional<std::string> checkRound(const GameState& state, const Look& look);

// The screen after any call of the game: graphics mode, palette 1 on black,
// the cursor in the text grid, colour numbers 0..3 only, and a write count
// that never went back (the members around the pixel memory are intact).
class ScreenWatch {
  public:
    std::optional<std::string> check(const Screen& screen);

  private:
    std::uint64_t lastWriteCount_ = 0;
};

}  // namespace plix::soak
