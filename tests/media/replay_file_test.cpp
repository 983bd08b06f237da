/*
 * Feeds recordings as text to parseReplay and checks which of its two results comes back: a Replay
 * with header texts, events and perhaps an end, or a ReplayError with a line number and message.
 * The tests share no state beyond the constant header, to which most cases append event lines. The
 * writers replayKeyName, replayLine and replayEndLine are checked against the reader, so a change
 * to the format has to be made on both sides.
 */
#include "media/replay_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "support/line_end_variants.hpp"

namespace plix {
namespace {

using namespace std::literals;

constexpr std::string_view kHead =
    "plix3d-replay 1\nversion 1.0.0\nstart host=headless pacing=queue speed=100\n";

TEST(ReplayFile, ARecordingCutShortHasNoEndAndKeepsItsWholeLines) {
    const std::string whole = std::string(kHead) + "time 1 4320000 0\nround 1 49 22 0 0\n";
    struct Case {
        std::string text;
        std::size_t events;
    };
    // A missing field is forgiven only in a last line without a line end: "key 4 Ins 1" is dropped
    // here, while the equally short "key 1 a 0\n" in the next test is an error.
    const Case cases[] = {
        {whole, 2},
        {whole + "key 4 Ins 1", 2},    // killed half-way through a line
        {whole + "key 4 Ins 1 2", 3},  // the last line whole, its line end lost
        {std::string(kHead), 0},
    };
    for (const Case& c : cases) {
        const auto parsed = parseReplay(c.text);
        ASSERT_TRUE(std::holds_alternative<Replay>(parsed)) << c.text;
        EXPECT_FALSE(std::get<Replay>(parsed).end.has_value());
        EXPECT_EQ(std::get<Replay>(parsed).events.size(), c.events) << c.text;
    }
}

TEST(ReplayFile, ABadRecordingNamesItsFirstBadLine) {
    const std::string head(kHead);
    // Lines count from 1, and 0 stands for a fault that belongs to no line, as with the empty
    // text. The message only has to contain says.
    struct Case {
        std::string text;
        std::uint64_t line;
        std::string_view says;
    };
    // Key and break read events share one rising count of calls, so read 4 after key 5 is refused;
    // entry calls must rise too, and time calls run from 1 without a gap. Ticks may stay equal but
    // not fall. Time of day is in hundredths of a second, so 24 * 3600 * 100 = 8640000 is the
    // first value past midnight. The s suffix on one text keeps its NUL byte, where a plain
    // literal would end.
    const Case cases[] = {
        {"", 0, "ends before the first line"},
        {"\x89PNG\r\n\x1a\n", 1, "not a recording"},
        {"plix3d-replay 2\n", 1, "format 1, not '2'"},
        {"plix3d-replay  2 \t\n", 1, "format 1, not '2'"},
        {"plix3d-replay 1 2\n", 1, "format 1, not '1 2'"},
        // A CR ends a line wherever it stands, so it is never part of a word.
        {"plix3d-replay 1\nversion \r\r\nstart \r\r\t\0\n"s, 2, "expected 'version VERSION'"},
        {"plix3d-replay 1\nversion 1\rx\n", 3, "expected the start line"},
        {head + "key 1 a\r0 0\n", 4, "expected 'key CALL KEY PRESSTICK TICK'"},
        {"plix3d-replay 1\nstart x\n", 2, "expected 'version VERSION'"},
        {"plix3d-replay 1\nversion 1\n", 2, "ends before the start line"},
        {"plix3d-replay 1\nversion 1\nkey 1 a 0 0\n", 3, "expected the start line"},
        {head + "press 1 a\n", 4, "'press' is not an event"},
        {head + "key 1 Foo 0 0\n", 4, "'Foo' is not a key name"},
        {head + "key 1 a 0\n", 4, "expected 'key CALL KEY PRESSTICK TICK'"},
        {head + "key 1 a x 0\n", 4, "PRESSTICK must be a whole number, not 'x'"},
        {head + "key 1 a 5 4\n", 4, "read before it arrives"},
        {head + "key 5 a 0 0\nkey 5 b 0 0\n", 5, "call 5 comes after call 5"},
        {head + "key 5 a 0 9\nkey 6 b 0 8\n", 5, "tick 8 comes after tick 9"},
        {head + "key 5 a 0 0\nbreak 0 read 4 0\n", 5, "call 4 comes after call 5"},
        {head + "break 0 entry 9 0\nbreak 0 entry 9 0\n", 5, "entry 9 comes after entry 9"},
        {head + "break 0 later 9 0\n", 4, "expected 'break PRESSTICK read|entry CALL TICK'"},
        {head + "time 2 0 0\n", 4, "call 2 should be call 1"},
        {head + "time 1 8640000 0\n", 4, "past midnight"},
        {head + "round 1 49 22 40000 0\n", 4, "out of range"},
        {head + "end won 0 0 0000000000000000 0 0 0\n", 4, "'won' is not an ending"},
        {head + "end ended 0 0 00ff 0 0 0\n", 4, "16 hexadecimal digits"},
        {head + "key 9 a 0 0\nend ended 0 0 0000000000000000 3 0 0\n", 5, "fewer Read key calls"},
        {head + "end ended 0 0 0000000000000000 0 0 0\ntime 1 0 0\n", 5,
         "nothing may follow the end line (line 4)"},
        {head + std::string(2000, 'k') + "\n", 4, "longer than 1024 bytes"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseReplay(c.text);
        // Stops the test here, since std::get on the other alternative would throw.
        ASSERT_TRUE(std::holds_alternative<ReplayError>(parsed)) << c.text;
        const ReplayError& error = std::get<ReplayError>(parsed);
        EXPECT_EQ(error.lineNumber, c.line) << c.text;
        EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
    }
}

// Every key the PC can deliver is written so that it reads back as itself.
TEST(ReplayFile, KeysAreWrittenByNameOrCodeAndScanAndReadBackAsThemselves) {
    // A key without a name is written as CODE/SCAN in decimal; an extended key has code 0, so
    // Key::extended(200) gives "0/200".
    const struct {
        Key key;
        std::string_view written;
    } cases[] = {
        {Key::extended(82), "Ins"}, {Key::character(32), "Space"}, {Key::character('q'), "q"},
        {Key{3, 0}, "3/0"},         {Key{50, 59}, "50/59"},        {Key::extended(200), "0/200"},
        {Key{255, 255}, "255/255"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replayKeyName(c.key), c.written);
        // Parses the expected spelling, not replayKeyName's result, so a mistake shared by writer
        // and reader still shows.
        const auto parsed =
            parseReplay(std::string(kHead) + "key 1 " + std::string(c.written) + " 0 0\n");
        ASSERT_TRUE(std::holds_alternative<Replay>(parsed)) << c.written;
        EXPECT_EQ(std::get<Replay>(parsed).events.at(0).key, c.key) << c.written;
    }
}

// Line ends, a byte-order mark and blanks change nothing a recording says,
// nor the line a fault is reported on.
TEST(ReplayFile, EveryWayOfWritingTheLinesReadsAlike) {
    // Flattens either result into one string, so a single comparison covers texts, events, line
    // numbers and errors.
    const auto outcome = [](std::string_view text) {
        const auto parsed = parseReplay(text);
        if (const auto* error = std::get_if<ReplayError>(&parsed)) {
            return "line " + std::to_string(error->lineNumber) + ": " + error->message;
        }
        const Replay& replay = std::get<Replay>(parsed);
        std::string said = replay.version + "|" + replay.start + "|";
        for (const ReplayEvent& event : replay.events) {
            said += replayLine(event) + " @" + std::to_string(event.line) + ";";
        }
        // The tick written is this 0, not the recording's 5, which is why the expected end line
        // finishes in "1 0 0".
        if (replay.end) said += replayEndLine(*replay.end, 0);
        return said + "|" + std::to_string(replay.lastLine);
    };
    const std::vector<std::string> good = {
        "plix3d-replay 1", "# made by hand",
        "version 1.2",     "start host=headless  pacing=queue",
        "key 1 Space 0 0", "",
        "time 1 100 5",    "end ended 0 0 0000000000000000 1 0 5"};
    std::vector<std::string> bad = good;
    bad[4] = "key 1 Foo 0 0";
    for (const auto& [lines, expected] :
         {std::pair{good,
                    "1.2|host=headless  pacing=queue|key 1 Space 0 0 @5;time 1 100 5 @7;"
                    "end ended 0 0 0000000000000000 1 0 0|8"s},
          std::pair{bad, "line 5: 'Foo' is not a key name or CODE/SCAN"s}}) {
        for (const testing::WrittenText& written : testing::writtenEveryWay(lines)) {
            EXPECT_EQ(outcome(written.text), expected) << written.how;
        }
    }
}

TEST(ReplayFile, CommentsBlankLinesAndLineEndsWithCarriageReturnsAreRead) {
    const std::string text =
        "plix3d-replay 1\r\n# made by hand\r\nversion 1\r\n\r\nstart\r\n  key 1 Space 0 0  \r\n";
    const auto parsed = parseReplay(text);
    // The streamed message is evaluated only on failure, when the variant does hold a ReplayError.
    ASSERT_TRUE(std::holds_alternative<Replay>(parsed)) << std::get<ReplayError>(parsed).message;
    ASSERT_EQ(std::get<Replay>(parsed).events.size(), 1U);
    EXPECT_EQ(std::get<Replay>(parsed).events[0].key, Key::character(32));
    EXPECT_EQ(std::get<Replay>(parsed).events[0].line, 6U);
}

TEST(ReplayFile, ARecordingOverItsLimitIsRefusedAsAWhole) {
    const auto parsed = parseReplay(std::string(kHead) + "time 1 0 0\n", {64, 1024});
    ASSERT_TRUE(std::holds_alternative<ReplayError>(parsed));
    EXPECT_EQ(std::get<ReplayError>(parsed).lineNumber, 0U);
}

}  // namespace
}  // namespace plix
