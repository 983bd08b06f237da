/*
 * Writes the text lines a bot reads about a round and turns its one-line reply into a key, no key
 * or a complaint. A round's first line gives the whole grid and stores it in told_; step compares
 * the new grid with told_, writes the cells that differ and updates told_ as it goes. So
 * roundStart has to come before a round's first step, and a step line that is built but not sent
 * would leave the bot's grid behind.
 */
#include "bot/protocol.hpp"

#include <algorithm>

#include "shared/quoted.hpp"

namespace plix::bot {

namespace {

void appendNumbers(std::string& line, const RoundSeen& seen) {
    for (const int n :
         {seen.round, seen.level, seen.wallHeight, seen.playerScore, seen.computerScore}) {
        line += ' ';
        line += std::to_string(n);
    }
    for (const RacerSeen& racer : seen.racers) {
        line += ' ';
        line += std::to_string(racer.row) + ',' + std::to_string(racer.column) + ',' +
                std::to_string(racer.rowStep) + ',' + std::to_string(racer.columnStep) + ',' +
                (racer.in ? '1' : '0');
    }
}

}  // namespace

std::string LineWriter::hello() {
    return "plix3d-bot " + std::to_string(kProtocolVersion);
}

std::string LineWriter::title() {
    return "title";
}

std::string LineWriter::over(int playerScore, int computerScore) {
    return "over " + std::to_string(playerScore) + ' ' + std::to_string(computerScore);
}

std::string LineWriter::roundStart(const RoundSeen& seen) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string line = "round";
    appendNumbers(line, seen);
    line += " grid ";
    // Cells 1, 0, 0, 1 give binary 1001, the digit 9. The 2805 cells fill 701 digits and leave one
    // cell over, so the last digit has three zero bits, which the bounds test supplies.
    for (std::size_t cell = 0; cell < kCells; cell += 4) {
        unsigned digit = 0;
        for (std::size_t bit = 0; bit < 4; ++bit) {
            digit <<= 1;
            if (cell + bit < kCells && seen.grid[cell + bit] != 0) digit |= 1;
        }
        line += kHex[digit];
    }
    std::copy(seen.grid.begin(), seen.grid.end(), told_.begin());
    return line;
}

std::string LineWriter::step(const RoundSeen& seen) {
    std::string line = "step";
    appendNumbers(line, seen);
    std::string cells;
    int changed = 0;
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (seen.grid[cell] == told_[cell]) continue;
        told_[cell] = seen.grid[cell];
        ++changed;
        cells += ' ';
        // Cell 57 is row 1, column 2: 57 / 55 and 57 % 55.
        cells += std::to_string(cell / kColumns) + ',' + std::to_string(cell % kColumns) + ',' +
                 std::to_string(seen.grid[cell]);
    }
    line += " cells " + std::to_string(changed) + cells;
    return line;
}

Answer parseAnswer(std::string_view line) {
    // Done before the empty test, so that a lone carriage return also means no key.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) return std::optional<Key>{};
    if (const std::optional<Key> key = keyByName(line)) return key;
    return plix::quoted(line) + " is not a key name";
}

}  // namespace plix::bot
