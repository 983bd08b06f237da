// A game state on a machine with a still clock, set up as a round would be.
#pragma once

#include <gtest/gtest.h>

#include "game/arena/round_setup.hpp"
#include "game/game_state.hpp"
#include "machine/machine.hpp"
#include "support/fake_host.hpp"

namespace plix::testing {

class GameFixture : public ::testing::Test {
  protected:
    GameFixture() : machine(host, &host) {
        machine.screen.selectGraphicsMode(1);
        machine.screen.setColours(0, 1);
        machine.screen.clear();
        state.keySuffix = std::string(2, '\0');
    }

    // A round of a match at `levelDigit` (49..51), set up as the match does it.
    void setUpRound(int levelDigit, int round) {
        state.levelDigit = static_cast<std::int16_t>(levelDigit);
        state.wallHeight = static_cast<std::int16_t>(levelDigit == 49   ? 22
                                                     : levelDigit == 50 ? 14
                                                                        : 6);
        state.arenaWidth = 216;
        state.arenaDepth = 100;
        state.round = static_cast<std::int16_t>(round);
        state.grid.setRim();
        buildSoundTable(state.soundTable);
        plix::setUpRound(state, machine);
    }

    // The play events of the trace, as their music strings.
    std::vector<std::string> playedStrings() const {
        std::vector<std::string> played;
        for (const std::string& line : host.lines) {
            const auto at = line.find("\"s\":\"");
            if (line.find("\"ev\":\"play\"") == std::string::npos || at == std::string::npos)
                continue;
            const auto from = at + 5;
            played.push_back(line.substr(from, line.find('"', from) - from));
        }
        return played;
    }

    FakeHost host;
    Machine machine;
    GameState state;
};

}  // namespace plix::testing
