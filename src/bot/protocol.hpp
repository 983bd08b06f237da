// The bot's line protocol, version 1 (docs/AGENTS.md, "The line protocol"):
// the lines the game writes to a bot and the answers it reads back. Every
// line is ASCII words separated by one space, ended by a newline.
//
//   plix3d-bot 1                      once, first: the version; no answer
//   title                             the title screen: a level's key, or none
//   round R L W P C RACERS grid HEX   a round's first decision: the whole grid
//   step R L W P C RACERS cells N CELLS   a later one: the cells changed since
//   over P C                          the match is over: Space, Esc or none
//
// R the round (1 to 4, also the number of computer racers), L the level (1
// to 3), W the wall height in pixels, P and C the rounds won and lost; then
// R + 1 racers, the player's first, each ROW,COLUMN,ROWSTEP,COLUMNSTEP,IN.
// HEX is the 51 x 55 grid row by row, four cells a hex digit (the first the
// digit's highest bit, 1 occupied), 702 digits; a CELL is ROW,COLUMN,VALUE.
//
// An answer is one line: empty (no key) or a PC key's name as key scripts
// name it (Ins, Del, F9, F10, Space, Esc, 1, ...).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "machine/keyboard.hpp"

namespace plix::bot {

inline constexpr int kProtocolVersion = 1;
// The longest answer a bot may send, its newline not counted.
inline constexpr std::size_t kLongestAnswer = 4096;
inline constexpr int kRows = 51;
inline constexpr int kColumns = 55;
inline constexpr std::size_t kCells = static_cast<std::size_t>(kRows) * kColumns;

struct RacerSeen {
    int row = 0;
    int column = 0;
    int rowStep = 0;
    int columnStep = 0;
    bool in = false;
};

// What a round's line tells: the round's numbers, its racers and the grid.
struct RoundSeen {
    int round = 0;
    int level = 0;
    int wallHeight = 0;
    int playerScore = 0;
    int computerScore = 0;
    std::vector<RacerSeen> racers{};  // the player's first
    std::span<const std::int16_t, kCells> grid;
};

// Writes the lines of one run: each step line gives the cells changed since
// the line before, so it remembers the grid it last told.
class LineWriter {
  public:
    static std::string hello();
    static std::string title();
    static std::string over(int playerScore, int computerScore);
    // A round's first decision: the whole grid.
    std::string roundStart(const RoundSeen& seen);
    // A later decision of the round: the cells changed since the last line.
    std::string step(const RoundSeen& seen);

  private:
    std::array<std::int16_t, kCells> told_{};
};

// An answer line (its newline gone, a carriage return before it allowed):
// the key it names, none for an empty line, or what is wrong with it.
using Answer = std::variant<std::optional<Key>, std::string>;
Answer parseAnswer(std::string_view line);

}  // namespace plix::bot
