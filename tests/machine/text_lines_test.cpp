/*
 * Text is fed to a line cutter in pieces, and the lines it hands to a callback are copied and
 * compared with an expected list. The table-driven cases go through one helper, which reads the
 * pieces in order, then finishes, so that a last line without an end is handed on too. The same
 * texts are read whole, in two parts and byte by byte, which shows that state carried between
 * reads does not change the result. The last test uses the cutter directly, because its callback
 * refuses more lines.
 */
#include "machine/text_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace plix {
namespace {

using namespace std::literals;

// Holds its own copy of the text, so the comparison after reading does not depend on how long the
// handed-on text stays valid.
struct SeenLine {
    std::string text;
    std::uint64_t number;
    bool ended;
    bool tooLong;

    bool operator==(const SeenLine&) const = default;
};

// Used by failed expectations: an unended third line "b" prints as 3:'b' (no end).
std::ostream& operator<<(std::ostream& out, const SeenLine& line) {
    return out << line.number << ":'" << line.text << "'" << (line.ended ? "" : " (no end)")
               << (line.tooLong ? " (too long)" : "");
}

// The lines of `pieces` read one after another, the reader taking them all.
std::vector<SeenLine> linesOf(const std::vector<std::string_view>& pieces,
                              std::size_t longest = 64) {
    std::vector<SeenLine> seen;
    const auto take = [&seen](const TextLine& line) {
        seen.push_back({std::string(line.text), line.number, line.ended, line.tooLong});
        return true;
    };
    TextLines lines(longest);
    for (const std::string_view piece : pieces) EXPECT_TRUE(lines.read(piece, take));
    // Must follow the last piece: for "a\nb" the line "b" has no end in the text, so finishing is
    // what hands it on, with ended false.
    EXPECT_TRUE(lines.finish(take));
    return seen;
}

TEST(TextLines, CutsAtEveryLineEndTrimsBlanksAndReadsTheSameInAnyPieces) {
    const struct {
        const char* what;
        std::string_view text;
        std::vector<SeenLine> lines;
    } cases[] = {
        {"empty", "", {}},
        {"LF", "a\nb\n", {{"a", 1, true, false}, {"b", 2, true, false}}},
        {"CR LF", "a\r\nb\r\n", {{"a", 1, true, false}, {"b", 2, true, false}}},
        {"lone CR", "a\rb\r", {{"a", 1, true, false}, {"b", 2, true, false}}},
        {"LF CR is two ends",
         "a\n\rb",
         {{"a", 1, true, false}, {"", 2, true, false}, {"b", 3, false, false}}},
        {"CR CR LF is two ends", "a\r\r\n", {{"a", 1, true, false}, {"", 2, true, false}}},
        {"no end after the last line", "a\nb", {{"a", 1, true, false}, {"b", 2, false, false}}},
        {"blank lines count", "\n \t\n", {{"", 1, true, false}, {"", 2, true, false}}},
        {"blanks at either end go, inner ones stay", "  a \t b\t \n", {{"a \t b", 1, true, false}}},
        {"byte-order mark at the start", "\xEF\xBB\xBF  a\n", {{"a", 1, true, false}}},
        {"byte-order mark anywhere else is kept",
         "a\n\xEF\xBB\xBF"
         "b\n",
         {{"a", 1, true, false},
          {"\xEF\xBB\xBF"
           "b",
           2, true, false}}},
        {"other control bytes are kept", "\va\0b\f\n"sv, {{"\va\0b\f"s, 1, true, false}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linesOf({c.text}), c.lines) << c.what;
        // Cut in two at every place, and one byte a piece.
        for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
            // Cuts at 0 and at the full size give an empty piece, which must change nothing.
            // Cutting "a\r\nb\r\n" at 2 parts CR from LF, and they must still count as one end.
            EXPECT_EQ(linesOf({c.text.substr(0, cut), c.text.substr(cut)}), c.lines)
                << c.what << ", cut at " << cut;
        }
        std::vector<std::string_view> bytes;
        for (std::size_t i = 0; i < c.text.size(); ++i) bytes.push_back(c.text.substr(i, 1));
        EXPECT_EQ(linesOf(bytes), c.lines) << c.what << ", a byte a piece";
    }
}

TEST(TextLines, ALineOverTheLimitIsHandedOnOnceAndItsRestSkipped) {
    const std::string atLimit(8, 'x');
    // The limit counts blanks but not the line end.
    EXPECT_EQ(linesOf({" " + atLimit.substr(1) + "\r\n"}, 8),
              (std::vector<SeenLine>{{atLimit.substr(1), 1, true, false}}));
    const struct {
        const char* what;
        std::vector<std::string_view> pieces;
        std::vector<SeenLine> lines;
    } cases[] = {
        {"at the limit, then over it",
         {"xxxxxxxx\nxxxxxxxxx\nok"},
         {{"xxxxxxxx", 1, true, false}, {"", 2, true, true}, {"ok", 3, false, false}}},
        {"over it over several pieces, told once",
         {"ab", "cdefg", "hijk", "lmn\r", "\nok\n"},
         {{"", 1, true, true}, {"ok", 2, true, false}}},
        {"over it to the end of the text", {"xxxxxxxxxxxxxxxx"}, {{"", 1, true, true}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linesOf(c.pieces, 8), c.lines) << c.what;
    }
}

TEST(TextLines, AReaderThatStopsGetsNoFurtherLines) {
    TextLines lines(8);
    std::vector<std::uint64_t> numbers;
    // Returns false on the second line, which it has already recorded by then.
    const auto takeTwo = [&numbers](const TextLine& line) {
        numbers.push_back(line.number);
        return numbers.size() < 2;
    };
    EXPECT_FALSE(lines.read("a\nb\nc\n", takeTwo));
    // The stop is lasting: new text and the finish are refused as well, and the line number stays
    // at the last line handed on.
    EXPECT_FALSE(lines.read("d\n", takeTwo));
    EXPECT_FALSE(lines.finish(takeTwo));
    EXPECT_EQ(numbers, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(lines.lineNumber(), 2U);
}

}  // namespace
}  // namespace plix
