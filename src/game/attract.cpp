#include "game/attract.hpp"

#include "machine/text.hpp"

namespace plix {

namespace {

constexpr int kCountdownPasses = 2500;
constexpr int kFirstSoundingPass = 2101;

// Moves a coordinate by its step; a step that leaves the range is undone
// from the far side, so the title stands still for one pass at each edge.
void bounce(std::int16_t& position, std::int16_t& step, int highest) {
    position = static_cast<std::int16_t>(position + step);
    while (position > highest || position < 0) {
        step = static_cast<std::int16_t>(-step);
        position = static_cast<std::int16_t>(position + step);
    }
}

void takeTitleStep(GameState& state, Machine& machine) {
    const auto image = racerTableBytes(state.racers);
    machine.screen.putBlock(state.titleX, state.titleY, image, PutAction::Xor);
    bounce(state.titleY, state.titleStepY, 36);
    bounce(state.titleX, state.titleStepX, 255);
    machine.screen.putBlock(state.titleX, state.titleY, image, PutAction::Xor);

    state.toneIndex = static_cast<std::int16_t>(state.toneIndex - 1);
    if (state.toneIndex < 0) state.toneIndex = 50;
    if (state.attractCounter >= kFirstSoundingPass) {
        machine.play(state.soundTable[state.toneIndex]);
    }
}

}  // namespace

void runAttractCountdown(GameState& state, Machine& machine) {
    machine.play(state.soundTable[kMusicSetup]);
    state.keySuffix = repeatCharacter(2, 0);
    state.toneIndex = 60;
    state.demoFlag = 0;

    for (int pass = 1; pass <= kCountdownPasses; ++pass) {
        state.attractCounter = static_cast<std::int16_t>(pass);
        state.levelDigit =
            static_cast<std::int16_t>(firstCode(join(machine.readKey(), state.keySuffix)));
        takeTitleStep(state, machine);
        if (state.levelDigit == 27) machine.endProgram();
        if (state.levelDigit > 64 && state.levelDigit < 68) {  // "A".."C": no sound
            state.levelDigit = static_cast<std::int16_t>(state.levelDigit - 16);
            soundOff(state.soundTable);
        }
        if (enterLevel(state)) return;
    }
    state.demoFlag = 1;
    state.wallHeight = 14;
    state.levelDigit = 50;
}

bool enterLevel(GameState& state) {
    if (state.levelDigit > 96 && state.levelDigit < 100) {  // "a".."c": no sound
        state.levelDigit = static_cast<std::int16_t>(state.levelDigit - 48);
        soundOff(state.soundTable);
    }
    switch (state.levelDigit) {
        case 49:
            state.wallHeight = 22;
            return true;
        case 50:
            state.wallHeight = 14;
            return true;
        case 51:
            state.wallHeight = 6;
            return true;
        default:
            return false;
    }
}

}  // namespace plix
