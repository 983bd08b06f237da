// TEMPORARY stand-in until the game lands: title text, setup string, Esc ends.
#include "app/game.hpp"

namespace plix {

void runGame(Machine& machine) {
    for (;;) {
        machine.traceStart();
        machine.resetMusic();
        machine.screen.selectGraphicsMode(1);
        machine.screen.setColours(0, 1);
        machine.screen.clear();
        machine.screen.placeCursor(1, 16);
        machine.screen.writeText("PLIX-3D ", TextEnding::LineEnd);
        machine.play("O0T255L64MSMBN0");
        for (int pass = 1; pass <= 2500; ++pass) {
            std::string key = machine.readKey();
            if (key == "\x1b") machine.endProgram();
            // Passes up to 2100 play nothing. Pass 2101 plays N2, the number climbs to N50 at pass
            // 2149, and pass 2150 starts again at N1.
            if (pass > 2100) machine.play("N" + std::to_string(pass % 50 + 1));
        }
        for (;;) {
            std::string key = machine.readKey();
            if (key == "\x1b") machine.endProgram();
            // The break leaves only this inner loop, so a space starts the outer one again from
            // traceStart.
            if (key == " ") break;
            if (key.empty()) machine.keyWaitFoundNothing();
        }
    }
}

}  // namespace plix
