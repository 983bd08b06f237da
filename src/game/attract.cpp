#include "game/attract.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "game/arena/keys.hpp"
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

// The first code of `key` joined with `suffix`, without building the joined
// text: it is the key's first code, or the suffix's when no key was read.
int firstCodeOfJoin(std::string_view key, std::string_view suffix) {
    // Join's own length check, so a text too long still fails as Join fails.
    if (key.size() + suffix.size() > kMaxTextLength) return firstCode(join(key, suffix));
    const std::string_view joined = key.empty() ? suffix : key;
    // An empty join fails as First code fails.
    if (joined.empty()) return firstCode(joined);
    return static_cast<unsigned char>(joined.front());
}

// Level::chosenBy for every code a first code can be, worked out once.
constexpr std::array<std::optional<LevelChoice>, 256> kChoiceByCode = [] {
    std::array<std::optional<LevelChoice>, 256> choices{};
    for (int code = 0; code < 256; ++code) choices[code] = Level::chosenBy(code);
    return choices;
}();

void takeTitleStep(GameState& state, Machine& machine) {
    // The title's old place is kept before it bounces; the two exclusive-or
    // puts erase it there and draw it at the new place. (Should a put fail,
    // the program ends, and nothing reads the title's place after that.)
    const std::int16_t fromX = state.titleX;
    const std::int16_t fromY = state.titleY;
    bounce(state.titleY, state.titleStepY, 36);
    bounce(state.titleX, state.titleStepX, 255);
    machine.screen.moveXorBlock(fromX, fromY, state.titleX, state.titleY,
                                racerTableBytes(state.racers));

    state.toneIndex = static_cast<std::int16_t>(state.toneIndex - 1);
    if (state.toneIndex < 0) state.toneIndex = kLastToneEntry;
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
        // The level digit takes the code of every key read, a level key or not.
        const int code = firstCodeOfJoin(machine.readKey(), state.keySuffix);
        state.level = Level(static_cast<std::int16_t>(code));
        takeTitleStep(state, machine);
        if (code == keycode::kEscape) machine.endProgram();
        if (const std::optional<LevelChoice>& choice = kChoiceByCode[code]) {
            if (!choice->withSound) soundOff(state.soundTable);
            state.level = choice->level;
            enterLevel(state);
            return;
        }
    }
    state.demoFlag = 1;
    state.level = Level::demo();
    enterLevel(state);
}

void enterLevel(GameState& state) {
    state.wallHeight = state.level.wallHeight();
}

}  // namespace plix
