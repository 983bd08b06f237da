// A game state on a machine with a still clock, set up as a round would be.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/arena/round_setup.hpp"
#include "game/attract.hpp"
#include "game/game_state.hpp"
#include "game/level.hpp"
#include "game/match.hpp"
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

    // Round `round` of a match at the level its digit key `levelKey`
    // ('1'..'3') chooses, set up by the game's own level entry, match setup
    // and round setup, with the sound table the title screen builds. The
    // trace then begins with the round's own event.
    void setUpRound(char levelKey, int round) {
        const std::optional<LevelChoice> choice = Level::chosenBy(levelKey);
        ASSERT_TRUE(choice && choice->withSound) << "not a digit key: " << levelKey;
        buildSoundTable(state.soundTable);
        state.level = choice->level;
        enterLevel(state);
        setUpMatch(state, machine);
        state.round = static_cast<std::int16_t>(round);
        host.events.clear();
        plix::setUpRound(state, machine);
    }

    // The play events of the trace, as their music strings.
    std::vector<std::string> playedStrings() const { return host.playedStrings(); }

    FakeHost host;
    Machine machine;
    GameState state;
};

}  // namespace plix::testing
