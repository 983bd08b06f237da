/*
 * Tests a round in play and the screen against rules worked out here from each racer's cell and
 * heading, and gives the first broken one back as text. checkRound passes the state and the look
 * to RoundCheck, whose run goes from the game-wide values to the computer racers and then to the
 * player. For each racer the expected screen place is derived again from row, column and heading
 * and compared with the stored one. checkGrid stands apart and is not called from run. ScreenWatch
 * remembers a write count between calls, so one watch has to follow one screen.
 */
#include "soak/invariants.hpp"

#include <cstring>

namespace plix::soak {

namespace {

// The arena's fixed depth and the base line of a round, as match setup and
// round setup give them; the game's own copies are checked against these.
constexpr int kArenaDepth = 100;
// Each round lifts the line by 24: 96 in round 1, 24 in round 4.
constexpr int baseLineOf(int round) {
    return 120 - 24 * round;
}

struct Point {
    int x;
    int y;
    friend bool operator==(const Point&, const Point&) = default;
};

std::string describe(const char* what, int racer, const RacerRecord& record) {
    return std::string(what) + ": racer " + std::to_string(racer) + " at column " +
           std::to_string(record.column) + ", row " + std::to_string(record.row) + ", heading (" +
           std::to_string(record.columnStep) + ", " + std::to_string(record.rowStep) +
           "), screen (" + std::to_string(record.screenX) + ", " + std::to_string(record.wallTopY) +
           "), state " + std::to_string(record.state);
}

class RoundCheck {
  public:
    RoundCheck(const GameState& state, const Look& look) : state_(state), look_(look) {}

    std::optional<std::string> run() {
        // This has to come first: it holds the round to 1..4 before the round bounds the index
        // into racers, and it vouches for the wall height that anchor subtracts.
        if (auto problem = checkValues()) return problem;
        int crashed = 0;
        // The round number is also the number of computer racers, at indices 1 to round; the
        // player is left to checkPlayer.
        for (int k = 1; k <= state_.round; ++k) {
            const RacerRecord& racer = state_.racers[k];
            if (auto problem = checkHeading(k, racer)) return problem;
            if (racer.state == kRunning) {
                if (auto problem = checkStanding(k, racer, anchor(racer))) return problem;
            } else if (racer.state == kCrashed) {
                ++crashed;
                if (auto problem = checkCrashed(k, racer, driverCrashPlace(racer))) return problem;
            } else {
                return describe("a computer racer's state is neither 2 nor 0", k, racer);
            }
        }
        // Only computer racers are counted, so a crash of the player must not show in crashCount.
        if (crashed != state_.crashCount) {
            return "the crash count is " + std::to_string(state_.crashCount) + " but " +
                   std::to_string(crashed) + " computer racers have crashed";
        }
        return checkPlayer();
    }

  private:
    std::optional<std::string> checkValues() const {
        const int round = state_.round;
        if (round < 1 || round > 4) return "the round is " + std::to_string(round);
        if (state_.baseLine != baseLineOf(round)) {
            return "the base line is " + std::to_string(state_.baseLine) + " in round " +
                   std::to_string(round);
        }
        // isLevel is asked first, so wallHeight is called only on a valid level.
        const Level level = state_.level;
        if (!level.isLevel() || state_.wallHeight != level.wallHeight()) {
            return "wall height " + std::to_string(state_.wallHeight) + " at level digit " +
                   std::to_string(level.digit());
        }
        if (state_.toneIndex < 1 || state_.toneIndex > kLastToneEntry) {
            return "the tone index is " + std::to_string(state_.toneIndex) + " during play";
        }
        if ((state_.slowWallFlag != 0 && state_.slowWallFlag != 1) ||
            (state_.phaseFlag != 0 && state_.phaseFlag != 1)) {
            return "slow-wall flag " + std::to_string(state_.slowWallFlag) + ", phase flag " +
                   std::to_string(state_.phaseFlag);
        }
        if (state_.demoFlag == 1 && state_.phaseFlag != 0) return "a phase flag of 1 in demo mode";
        return std::nullopt;
    }

    // Screen anchor of the racer's cell: x = D + 4c - 2r, y = B - H + 2r.
    Point anchor(const RacerRecord& racer) const {
        // In round 1, column 10 and row 5 give x = 100 + 40 - 10 = 130 and y = 96 + 10 = 106 less
        // the wall height.
        return {kArenaDepth + 4 * racer.column - 2 * racer.row,
                baseLineOf(state_.round) - state_.wallHeight + 2 * racer.row};
    }

    // The computer driver stops a crashed move after its last drawn column:
    // the third of four (a column move) or the first of two (a row move).
    Point driverCrashPlace(const RacerRecord& racer) const {
        const Point at = anchor(racer);
        // The record already names the cell run into, so the place is found by stepping back from
        // that cell's anchor. Heading (1, 0) gives one pixel left of it, the third of four
        // columns; heading (0, 1) gives one right and one up, the first of two.
        return {at.x - (racer.columnStep - racer.rowStep), at.y - racer.rowStep};
    }

    // Half a cell on from the anchor: two columns of a column move, one of a
    // row move.
    Point halfway(const RacerRecord& racer) const {
        // Heading (1, 0) adds 2 to x, half of the 4 between columns; heading (0, 1) takes 1 from x
        // and adds 1 to y, half of a row's -2 and +2.
        const Point at = anchor(racer);
        return {at.x + 2 * racer.columnStep - racer.rowStep, at.y + racer.rowStep};
    }

    static std::optional<std::string> checkHeading(int k, const RacerRecord& racer) {
        const int cs = racer.columnStep;
        const int rs = racer.rowStep;
        // Rejects standing still, diagonals and steps longer than 1. The formulas for the crash
        // place and the half cell hold only for a heading that passes here.
        const bool valid = (cs == 0 && (rs == 1 || rs == -1)) || (rs == 0 && (cs == 1 || cs == -1));
        if (!valid) return describe("a heading without exactly one step of 1", k, racer);
        return std::nullopt;
    }

    std::optional<std::string> checkOnScreen(int k, const RacerRecord& racer) const {
        const int x = racer.screenX;
        const int top = racer.wallTopY;
        // The row at top + wallHeight belongs to the wall too, so it must itself lie on the
        // screen.
        if (x < 0 || x >= kScreenWidth || top < 0 || top + state_.wallHeight >= kScreenHeight) {
            return describe("a wall column off the screen", k, racer);
        }
        return std::nullopt;
    }

    std::optional<std::string> checkStanding(int k, const RacerRecord& racer, Point place) const {
        // The rim is excluded here, since a running racer can never stand on it. Testing the range
        // first also keeps the grid lookup below within bounds.
        if (racer.row < 1 || racer.row >= kLastRow || racer.column < 1 ||
            racer.column >= kLastColumn) {
            return describe("a running racer outside rows 1..49, columns 1..53", k, racer);
        }
        if (!state_.grid.occupied(racer.row, racer.column)) {
            return describe("a running racer on a cell not marked", k, racer);
        }
        if (Point{racer.screenX, racer.wallTopY} != place) {
            return describe("a racer off its place on the projection", k, racer) + ", expected (" +
                   std::to_string(place.x) + ", " + std::to_string(place.y) + ")";
        }
        return checkOnScreen(k, racer);
    }

    std::optional<std::string> checkCrashed(int k, const RacerRecord& racer, Point place) const {
        // Unlike a running racer, a crashed one may be on the rim, because hitting the rim is a
        // crash like any other.
        if (racer.row < 0 || racer.row > kLastRow || racer.column < 0 ||
            racer.column > kLastColumn) {
            return describe("a crashed racer off the grid", k, racer);
        }
        if (!state_.grid.occupied(racer.row, racer.column)) {
            return describe("a racer crashed into a free cell", k, racer);
        }
        if (Point{racer.screenX, racer.wallTopY} != place) {
            return describe("a crashed racer not at its last wall column", k, racer) +
                   ", expected (" + std::to_string(place.x) + ", " + std::to_string(place.y) + ")";
        }
        return checkOnScreen(k, racer);
    }

    std::optional<std::string> checkPlayer() const {
        const RacerRecord& player = state_.racers[kPlayerRacer];
        // The player's record must read as running even during its own crash cue; that crash is
        // known from the look, not from the state.
        if (player.state != kRunning) return describe("the player racer's state", 0, player);
        if (auto problem = checkHeading(0, player)) return problem;
        const bool demo = state_.demoFlag == 1;
        if (look_.moment == Moment::CrashCue && look_.crashedRacer == kPlayerRacer) {
            // The player's own second half-step moves on to the new cell's
            // anchor before it tests the cell; the driver (demo mode) stops
            // after its last drawn column.
            return checkCrashed(0, player, demo ? driverCrashPlace(player) : anchor(player));
        }
        // A crash cue for another racer also arrives here, and the player's place then follows the
        // phase flag as at a frame tone.
        if (demo || look_.moment == Moment::KeyCue || state_.phaseFlag == 0) {
            return checkStanding(0, player, anchor(player));
        }
        return checkStanding(0, player, halfway(player));
    }

    // Both are references, so the state and the look must outlive the check; checkRound uses the
    // object within a single expression.
    const GameState& state_;
    const Look& look_;
};

}  // namespace

std::optional<std::string> checkGrid(const Grid& grid, bool rimSet) {
    // Four cells at a time: a cell other than 0 and 1 has a bit set beyond
    // the lowest one.
    constexpr std::size_t kCells = kGridRows * kGridColumns;
    // The mask relies on cells 16 bits wide, four to a word: 2 is caught by its second bit, and -1
    // has all the upper bits set.
    constexpr std::uint64_t kHighBits = 0xFFFE'FFFE'FFFE'FFFEULL;
    std::size_t cell = 0;
    for (; cell + 4 <= kCells; cell += 4) {
        std::uint64_t four;
        // Copying the bytes avoids reading the cells through a pointer of another type or
        // alignment.
        std::memcpy(&four, grid.cells.data() + cell, sizeof four);
        // cell still points at the start of the failing group, so the loop below finds the exact
        // cell. Without a failure, that loop only tests the up to three cells left over.
        if ((four & kHighBits) != 0) break;
    }
    for (; cell < kCells; ++cell) {
        const int value = grid.cells[cell];
        if (value != 0 && value != 1) {
            return "grid cell (" + std::to_string(cell / kGridColumns) + ", " +
                   std::to_string(cell % kGridColumns) + ") holds " + std::to_string(value);
        }
    }
    if (!rimSet) return std::nullopt;
    for (int row = 0; row <= kLastRow; ++row) {
        if (!grid.occupied(row, 0) || !grid.occupied(row, kLastColumn)) {
            return "the rim is open in row " + std::to_string(row);
        }
    }
    for (int column = 0; column <= kLastColumn; ++column) {
        if (!grid.occupied(0, column) || !grid.occupied(kLastRow, column)) {
            return "the rim is open in column " + std::to_string(column);
        }
    }
    return std::nullopt;
}

std::optional<std::string> checkRound(const GameState& state, const Look& look) {
    return RoundCheck(state, look).run();
}

std::optional<std::string> ScreenWatch::check(const Screen& screen) {
    if (!screen.inGraphicsMode()) return "the screen left graphics mode";
    const std::array<Rgb, 4> shown = screen.shownColours();
    const std::array<Rgb, 4> palette1{{{0, 0, 0}, {0, 170, 170}, {170, 0, 170}, {170, 170, 170}}};
    for (int colour = 0; colour < 4; ++colour) {
        if (shown[colour].r != palette1[colour].r || shown[colour].g != palette1[colour].g ||
            shown[colour].b != palette1[colour].b) {
            return "colour " + std::to_string(colour) + " no longer shows as palette 1 on black";
        }
    }
    // Rows and columns of the text cursor count from 1, so 0 is already outside.
    if (screen.cursorRow() < 1 || screen.cursorRow() > kTextRows || screen.cursorColumn() < 1 ||
        screen.cursorColumn() > kTextColumns) {
        return "the text cursor stands at row " + std::to_string(screen.cursorRow()) + ", column " +
               std::to_string(screen.cursorColumn());
    }
    // An unchanged count passes. The stored count moves on only when all the tests above have
    // passed.
    if (screen.writeCount() < lastWriteCount_) return "the screen's write count went back";
    lastWriteCount_ = screen.writeCount();
    // Eight pixels at a time: a colour number above 3 has a bit set above
    // the lowest two.
    const auto pixels = screen.pixels();
    // Each pixel is one byte here: 3 leaves the masked bits clear, while 4 sets the lowest of
    // them.
    constexpr std::uint64_t kHighBits = 0xFCFC'FCFC'FCFC'FCFCULL;
    // There is no loop for a remainder, so the number of pixels must be a multiple of 8; otherwise
    // the last copy would read past the end.
    for (std::size_t at = 0; at < pixels.size(); at += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, pixels.data() + at, sizeof eight);
        if ((eight & kHighBits) != 0) {
            // The mask only tells that one of the eight is wrong; this second pass finds which,
            // for the message.
            for (std::size_t pixel = at; pixel < at + 8; ++pixel) {
                if (pixels[pixel] > 3) {
                    return "pixel (" + std::to_string(pixel % kScreenWidth) + ", " +
                           std::to_string(pixel / kScreenWidth) + ") holds " +
                           std::to_string(pixels[pixel]);
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace plix::soak
