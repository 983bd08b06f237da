// The program from its first start-up to its end, on a given machine.
#pragma once

#include <span>

#include "machine/fatal.hpp"
#include "machine/keyboard.hpp"
#include "machine/machine.hpp"

namespace plix {

struct GameState;

enum class RunOutcome {
    Ended,    // End program: the caller takes its screenshot, then the screen goes to text mode
    Fatal,    // fatal error stop or break: message on the screen, exit status 1
    Stopped,  // a host stopped the run (RunStop): exit status 0
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Ended;
    FatalError fatal;  // for RunOutcome::Fatal
};

// What a key the game reads does.
enum class GameKeyUse {
    Level,       // at the title: play that level, with sound
    QuietLevel,  // the same without sound
    TurnLeft,
    TurnRight,
    FastWall,
    NormalWall,  // where the level allows slow walls
    Next,        // after a round or a match: go on
    End,         // at the title or after a round: end the program
};

// A key the game reads, as the PC delivers it: an ordinary key by its
// character code alone, an extended key by its scan code.
struct GameKey {
    Key key;
    GameKeyUse use;
};

// Every key the game reads, from the game's own tables, in the order of
// their uses: what a host lets through to the game and its help lists.
std::span<const GameKey> gameKeys();

// Runs start-up, the title screen, the attract countdown, matches and
// restarts until the program ends, a fatal error stops it or the host
// stops the run. Every trace event of the run goes out through the machine.
RunResult runProgram(Machine& machine);
// The same on a game state the caller owns (and may inspect from its host).
RunResult runProgram(Machine& machine, GameState& state);

}  // namespace plix
