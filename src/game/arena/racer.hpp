// The racer table: record 0 is the player racer, 1..4 the computer racers,
// 5..8 take no part in play. Its 144 bytes also hold the title image while
// the title bounces, so it is addressable as bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace plix {

inline constexpr int kPlayerRacer = 0;
inline constexpr int kRacerRecords = 9;
inline constexpr std::int16_t kRunning = 2;  // state of a running racer
inline constexpr std::int16_t kCrashed = 0;  // state of a crashed computer racer

struct RacerRecord {
    std::int16_t state;       // 2 running, 0 crashed; a computer racer's first wall colour
    std::int16_t columnStep;  // -1, 0, +1
    std::int16_t rowStep;     // -1, 0, +1; exactly one of the two steps is non-zero
    std::int16_t column;      // grid column of the racer's cell
    std::int16_t row;         // grid row of the racer's cell
    std::int16_t screenX;     // pixel column of the racer's current wall column
    std::int16_t wallTopY;    // pixel row of that wall column's top pixel
    std::int16_t spare;       // not used in play
};

using RacerTable = std::array<RacerRecord, kRacerRecords>;
static_assert(sizeof(RacerTable) == 144, "the racer table is 9 records of 8 words");

inline std::span<std::uint8_t> racerTableBytes(RacerTable& table) {
    return {reinterpret_cast<std::uint8_t*>(table.data()), sizeof(RacerTable)};
}

}  // namespace plix
