// The keys the game reads, gathered from the tables its code acts on: the
// level table, the keys of the waits and the steering keys.
#include <array>

#include "game/arena/keys.hpp"
#include "game/level.hpp"
#include "game/program.hpp"

namespace plix {

namespace {

constexpr std::size_t kGameKeyCount = kLevelTable.size() * 3 + 6;

constexpr std::array<GameKey, kGameKeyCount> gatheredKeys() {
    std::array<GameKey, kGameKeyCount> keys{};
    std::size_t at = 0;
    const auto add = [&](Key key, GameKeyUse use) { keys[at++] = GameKey{key, use}; };
    for (const LevelRow& row : kLevelTable) {
        add(Key::character(static_cast<std::uint8_t>(row.key)), GameKeyUse::Level);
    }
    for (const LevelRow& row : kLevelTable) {
        add(Key::character(static_cast<std::uint8_t>(row.soundlessKey)), GameKeyUse::QuietLevel);
        add(Key::character(static_cast<std::uint8_t>(row.soundlessKeyLower)),
            GameKeyUse::QuietLevel);
    }
    add(Key::extended(steering::kTurnLeft), GameKeyUse::TurnLeft);
    add(Key::extended(steering::kTurnRight), GameKeyUse::TurnRight);
    add(Key::extended(steering::kFastWall), GameKeyUse::FastWall);
    add(Key::extended(steering::kNormalWall), GameKeyUse::NormalWall);
    add(Key::character(keycode::kSpace), GameKeyUse::Next);
    add(Key::character(keycode::kEscape), GameKeyUse::End);
    return keys;
}

constexpr std::array kGameKeys = gatheredKeys();

}  // namespace

std::span<const GameKey> gameKeys() {
    return kGameKeys;
}

}  // namespace plix
