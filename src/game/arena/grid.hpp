// The occupancy grid on which every collision is decided: 51 rows x 55
// columns, 1 = occupied (rim, start cell or trail), 0 = free.
#pragma once

#include <array>
#include <cstdint>

namespace plix {

inline constexpr int kGridRows = 51;
inline constexpr int kGridColumns = 55;
inline constexpr int kLastRow = kGridRows - 1;        // row 50, the front rim
inline constexpr int kLastColumn = kGridColumns - 1;  // column 54, the right rim

struct Grid {
    // Stored row by row: cell (row, column) is element row x 55 + column.
    std::array<std::int16_t, kGridRows * kGridColumns> cells{};

    bool occupied(int row, int column) const { return cells[row * kGridColumns + column] == 1; }
    void mark(int row, int column) { cells[row * kGridColumns + column] = 1; }

    // Rows 0 and 50 and columns 0 and 54, set at every match setup.
    void setRim() {
        for (int row = 0; row <= kLastRow; ++row) {
            mark(row, 0);
            mark(row, kLastColumn);
        }
        for (int column = 0; column <= kLastColumn; ++column) {
            mark(0, column);
            mark(kLastRow, column);
        }
    }
    // Rows 1..49 and columns 1..53, cleared column by column after every round.
    void clearInterior() {
        for (int column = 1; column < kLastColumn; ++column) {
            for (int row = 1; row < kLastRow; ++row) cells[row * kGridColumns + column] = 0;
        }
    }
};

}  // namespace plix
