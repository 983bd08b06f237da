/*
 * Checks the text passed between game and bot: a command is cut into words, a round becomes lines,
 * and a reply becomes a key. Splitting and reading return either a value or a string naming the
 * problem, so their tests settle which came back before reading it. One writer serves several
 * lines in a row, because what a step line holds depends on the grid given before it.
 */
#include "bot/protocol.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bot/command_words.hpp"

namespace plix::bot {
namespace {

using Words = std::vector<std::string>;

TEST(CommandWords, SplitsAsTheShellQuotes) {
    const struct {
        const char* command;
        Words words;
    } cases[] = {
        {"python3 bot.py", {"python3", "bot.py"}},
        {"  a \t b\n c  ", {"a", "b", "c"}},
        {"sh -c 'cat | ./bot \"x\"'", {"sh", "-c", "cat | ./bot \"x\""}},
        {"a 'b c'd \"e f\"", {"a", "b cd", "e f"}},
        {"a '' \"\"", {"a", "", ""}},
        {R"(a "\$HOME \" \\ \x")", {"a", R"($HOME " \ \x)"}},
        {R"(a\ b c\'d)", {"a b", "c'd"}},
        {"a\\\nb", {"ab"}},
        // Nothing is expanded.
        {"echo $HOME ~ *", {"echo", "$HOME", "~", "*"}},
    };
    for (const auto& c : cases) {
        const auto words = commandWords(c.command);
        ASSERT_TRUE(std::holds_alternative<Words>(words)) << c.command;
        EXPECT_EQ(std::get<Words>(words), c.words) << c.command;
    }
}

// In the third row the backslash escapes the last quote, so the word is still open when the
// command ends.
TEST(CommandWords, RefusesUnclosedQuotesAndNoWord) {
    const struct {
        const char* command;
        const char* problem;
    } cases[] = {
        {"a 'b", "a ' quote is not closed"},       {"a \"b", "a \" quote is not closed"},
        {"a \"b\\\"", "a \" quote is not closed"}, {"a \\", "a \\ ends the command"},
        {"", "the command has no word"},           {" \t ", "the command has no word"},
    };
    for (const auto& c : cases) {
        const auto words = commandWords(c.command);
        ASSERT_TRUE(std::holds_alternative<std::string>(words)) << c.command;
        EXPECT_EQ(std::get<std::string>(words), c.problem) << c.command;
    }
}

struct Round {
    std::array<std::int16_t, kCells> grid{};
    RoundSeen seen() const {
        RoundSeen seen{.grid = grid};
        seen.round = 2;
        seen.level = 1;
        seen.wallHeight = 22;
        seen.playerScore = 1;
        seen.computerScore = 0;
        seen.racers = {{25, 10, 0, 1, true}, {25, 44, 0, -1, true}, {10, 27, 1, 0, false}};
        return seen;
    }
};

TEST(LineWriter, GivesTheWholeGridFirstThenTheCellsChanged) {
    Round round;
    round.grid[0] = 1;           // row 0, column 0: the digit's highest bit
    round.grid[3] = 1;           // its lowest
    round.grid[kCells - 1] = 1;  // the last cell, alone in the last digit
    LineWriter writer;
    const std::string first = writer.roundStart(round.seen());
    const std::string head = "round 2 1 22 1 0 25,10,0,1,1 25,44,0,-1,1 10,27,1,0,0 grid ";
    ASSERT_EQ(first.substr(0, head.size()), head);
    // Four cells share a digit, the first in its highest bit: cells 0 and 3 give 8 + 1 = 9. The
    // 702 digits hold 701 * 4 + 1 = 2805 cells, so the last cell sits alone as 8.
    const std::string hex = first.substr(head.size());
    ASSERT_EQ(hex.size(), 702u);
    EXPECT_EQ(hex.substr(0, 2), "90");
    EXPECT_EQ(hex.back(), '8');
    EXPECT_EQ(hex.find_first_not_of('0', 2), hex.size() - 1);

    EXPECT_EQ(writer.step(round.seen()),
              "step 2 1 22 1 0 25,10,0,1,1 25,44,0,-1,1 10,27,1,0,0 cells 0");
    // The later cell is set first, yet cell 0 is listed before it: changes come out in grid order,
    // as row, column and new value.
    round.grid[25 * kColumns + 11] = 1;
    round.grid[0] = 0;
    EXPECT_EQ(writer.step(round.seen()),
              "step 2 1 22 1 0 25,10,0,1,1 25,44,0,-1,1 10,27,1,0,0 cells 2 0,0,0 25,11,1");
    // The cells are those changed since the line before, not since the round's.
    EXPECT_EQ(writer.step(round.seen()),
              "step 2 1 22 1 0 25,10,0,1,1 25,44,0,-1,1 10,27,1,0,0 cells 0");
    EXPECT_EQ(LineWriter::hello(), "plix3d-bot 1");
    EXPECT_EQ(LineWriter::over(3, 4), "over 3 4");
}

// One carriage return at the end is dropped, but blanks are not trimmed and case counts. An empty
// reply is a valid answer without a key.
TEST(ParseAnswer, TakesAKeyNameOrNothing) {
    const struct {
        const char* line;
        std::optional<Key> key;
    } keys[] = {
        {"", std::nullopt},
        {"\r", std::nullopt},
        {"Ins", Key::extended(scan::kIns)},
        {"Del\r", Key::extended(scan::kDel)},
        {"F10", Key::extended(scan::kF10)},
        {"1", Key::character('1')},
        {"Space", Key::character(' ')},
    };
    for (const auto& c : keys) {
        const Answer answer = parseAnswer(c.line);
        ASSERT_TRUE(std::holds_alternative<std::optional<Key>>(answer)) << c.line;
        EXPECT_EQ(std::get<std::optional<Key>>(answer), c.key) << c.line;
    }
    for (const char* line : {"ins", " Ins", "Ins ", "Break", "left", "\x1b[2J"}) {
        const Answer answer = parseAnswer(line);
        ASSERT_TRUE(std::holds_alternative<std::string>(answer)) << line;
    }
    EXPECT_EQ(std::get<std::string>(parseAnswer("\x1b[2J")), "'\\x1b[2J' is not a key name");
}

}  // namespace
}  // namespace plix::bot
