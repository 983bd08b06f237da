// The levels of play: Beginners, Average and Suicidal, in one table.
//
// A level is stored as its level digit, the code of the digit key that
// chooses it with sound: "1" (49) to "3" (51). Level-up adds one, so the
// digit after the last level, "4" (52), means the last level is beaten; that
// value is also what the round trace reports as the level.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <optional>

namespace plix {

// One level: the keys that choose it, the height of every wall, whether its
// rounds start at normal wall speed and F9 returns to it (otherwise the walls
// are always fast), and the level that follows it.
struct LevelRow {
    char key;                 // its digit key, chosen with sound; also the level digit
    char soundlessKey;        // its letter, chosen without sound
    char soundlessKeyLower;   // the same letter in lower case
    std::int16_t wallHeight;  // pixels
    bool slowWalls;
    char next;  // the next level's digit; one past the last level's for the last
};

inline constexpr char kBeyondLastLevel = '3' + 1;

inline constexpr std::array<LevelRow, 3> kLevelTable = {{
    {'1', 'A', 'a', 22, true, '2'},               // Beginners
    {'2', 'B', 'b', 14, true, '3'},               // Average
    {'3', 'C', 'c', 6, false, kBeyondLastLevel},  // Suicidal
}};

// What a level key chooses: the level, with or without sound.
struct LevelChoice;

class Level {
  public:
    // 0: no level yet, as after the start-up reset.
    constexpr Level() = default;
    // The level digit as stored. Until a level is chosen, the attract
    // countdown keeps the code of the key read in each pass there, so any
    // code is a valid digit; only a level of the table has the operations
    // below that read the table.
    constexpr explicit Level(std::int16_t digit) : digit_(digit) {}

    // The first level, Beginners.
    static constexpr Level first() { return Level(kLevelTable.front().key); }
    // The level demo mode plays, Average.
    static constexpr Level demo() { return Level(kLevelTable[1].key); }
    // The choice a key of the level choice makes; nothing for any other key.
    static constexpr std::optional<LevelChoice> chosenBy(int keyCode);

    constexpr std::int16_t digit() const { return digit_; }
    // One of the three levels of the table.
    constexpr bool isLevel() const { return find() != nullptr; }
    // Level-up from the last level has gone past the table.
    constexpr bool isBeyondLast() const { return digit_ == kBeyondLastLevel; }

    // For a level of the table only: its position in the table (0..2), its
    // wall height, whether its walls may run at normal speed, the level after it.
    constexpr int index() const { return static_cast<int>(row() - kLevelTable.data()); }
    constexpr std::int16_t wallHeight() const { return row()->wallHeight; }
    constexpr bool allowsSlowWalls() const { return row()->slowWalls; }
    constexpr Level next() const { return Level(row()->next); }

    friend constexpr bool operator==(Level, Level) = default;

  private:
    constexpr const LevelRow* find() const {
        for (const LevelRow& row : kLevelTable) {
            if (row.key == digit_) return &row;
        }
        return nullptr;
    }
    constexpr const LevelRow* row() const {
        const LevelRow* found = find();
        assert(found != nullptr && "a level of the table");
        return found;
    }

    std::int16_t digit_ = 0;
};

struct LevelChoice {
    Level level;
    bool withSound = true;
};

constexpr std::optional<LevelChoice> Level::chosenBy(int keyCode) {
    for (const LevelRow& row : kLevelTable) {
        if (keyCode == row.key) return LevelChoice{Level(row.key), true};
        if (keyCode == row.soundlessKey || keyCode == row.soundlessKeyLower) {
            return LevelChoice{Level(row.key), false};
        }
    }
    return std::nullopt;
}

}  // namespace plix
