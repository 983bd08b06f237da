#include "cli/recordings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "media/replay_file.hpp"
#include "support/scratch_folder.hpp"

namespace plix {
namespace {

const std::string kHead = "plix3d-replay 1\nversion 1.4.0\nstart host=window speed=100\n";

// A recording that set up `rounds` ("round ..." lines, ticks rising) and ended
// at `endTick`.
std::string recording(const std::vector<std::string>& rounds, std::uint64_t endTick) {
    std::string text = kHead + "key 1 2 0 0\ntime 1 4320000 0\n";
    for (const std::string& round : rounds) text += round + "\n";
    return text + "end stopped 1 0 0f6e56838b807bcf 40 90 " + std::to_string(endTick) + "\n";
}

// The history's own recordings, each with what the listing says of it, and
// the player's files beside them, which it never lists. The names are
// written in no order of theirs; the listing's order is newest first, by
// date and time, then by the process number as a number (4711 above 999).
TEST(Recordings, ListsTheHistorysOwnNewestFirstWithWhatEachReached) {
    testing::ScratchFolder scratch;
    const std::string folder = scratch.path().string();
    struct Recording {
        std::string name;
        std::string text;
        std::string line;  // the table's line, without the file
    };
    const std::vector<Recording> newestFirst = {
        // No round line: the title only, then Esc.
        {"20250305-000001-7.replay",
         kHead + "key 1 Esc 1200 1200\nend ended 0 0 0f6e56838b807bcf 1 0 1200\n",
         "2025-03-05 00:00:01     00:02  no round    "},
        // The last round setup is what was reached; the end line's tick is
        // the length.
        {"20250304-201507-4711.replay",
         recording({"round 1 49 22 0 0", "round 3 50 22 39 9000"}, 22760),
         "2025-03-04 20:15:07     00:39      2      3"},
        // Cut short inside its last line (a killed run): as long as its last
        // whole event.
        {"20250304-201507-999.replay",
         kHead + "time 1 4320000 0\nround 1 49 22 0 0\nkey 40 Del 4990 5000\nkey 41 In",
         "2025-03-04 20:15:07     00:08      1      1"},
        // Over ten hours: the column widens to hold it.
        {"20250304-201506-5.replay",
         recording({"round 1 49 22 0 0", "round 4 51 6 3 20000000"}, 21000000),
         "2025-03-04 20:15:06  10:00:44      3      4"},
        {"20250301-120000-42.replay", kHead + "round 1 49\n",
         "2025-03-01 12:00:00  malformed             "},
        {"20250228-235959-3.replay", "", "2025-02-28 23:59:59  malformed             "},
        // A file over the size a recording may hold is not read through.
        {"20250228-235958-3.replay", "", "2025-02-28 23:59:58  oversized             "},
        {"20250228-235957-3.replay", recording({}, 0),
         "2025-02-28 23:59:57  unreadable            "},
    };
    const std::vector<std::string> players = {"best-run.replay",
                                              "notes.txt",
                                              "plix3d-20260101-000000.replay",
                                              "20260101-000000.replay",
                                              "20260101-000000-1 (best).replay",
                                              "20260101-000000-1.replay~"};
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
        scratch.write(it->name, it->text);
    }
    for (const std::string& name : players) scratch.write(name, recording({}, 5));
    std::filesystem::resize_file(scratch / "20250228-235958-3.replay", kLargestRecordingBytes + 1);
    // A link or a folder of the history's form is not one of its recordings.
    std::filesystem::create_symlink("best-run.replay", scratch / "20260101-000000-2.replay");
    std::filesystem::create_directory(scratch / "20260101-000000-3.replay");
    // A file that may not be read: only where the test is not root, who may.
    const std::string unreadable = scratch / "20250228-235957-3.replay";
    ::chmod(unreadable.c_str(), 0);
    const bool mayRead = ::access(unreadable.c_str(), R_OK) == 0;

    const auto found = historyRecordings(folder);
    ASSERT_TRUE(std::holds_alternative<std::vector<HistoryRecording>>(found));
    std::string expected = "DATE                   LENGTH  LEVEL  ROUND  FILE\n";
    for (const Recording& r : newestFirst) {
        if (mayRead && r.line.ends_with("unreadable            ")) continue;
        expected += r.line + "  " + folder + "/" + r.name + "\n";
    }
    if (mayRead) {
        expected += "2025-02-28 23:59:57     00:00  no round      " + unreadable + "\n";
    }
    EXPECT_EQ(recordingsTable(std::get<std::vector<HistoryRecording>>(found), folder), expected);
}

TEST(Recordings, TheMenusLineIsShortAndSaysWhatEachReached) {
    const auto made = [](std::string date, std::string_view problem, std::uint64_t lastTick,
                         std::optional<RoundCheckpoint> lastRound) {
        HistoryRecording recording;
        recording.path = "x.replay";
        recording.date = std::move(date);
        recording.problem = problem;
        recording.lastTick = lastTick;
        recording.lastRound = lastRound;
        return recording;
    };
    struct Case {
        HistoryRecording recording;
        std::string line;
    };
    const Case cases[] = {
        {made("2025-03-04 20:15:07", "", 22760, RoundCheckpoint{.round = 3, .level = 50}),
         "03-04 20:15:07  00:39  level 2 round 3"},
        {made("2025-03-05 00:00:01", "", 1200, std::nullopt), "03-05 00:00:01  00:02  no round"},
        {made("2025-03-01 12:00:00", "malformed", 0, std::nullopt), "03-01 12:00:00  malformed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recordingSummary(c.recording), c.line);
        // The menu's widest line holds it.
        EXPECT_LE(recordingSummary(c.recording).size(), 38U);
    }
}

// A path is shown as it is where nothing in it needs quoting, else quoted
// as every line of the program quotes a file; so is the folder an empty
// history names.
TEST(Recordings, QuotesAPathOnlyWhereItNeedsIt) {
    struct Case {
        std::string folder;
        std::string shown;  // the folder as the table shows it
    };
    const Case cases[] = {
        {"plain_name-1.2+x,y:z@a%b=c", "plain_name-1.2+x,y:z@a%b=c"},
        {"my replays", "'my replays"},
        {"it's", "'it's"},
        {"tab\there", "'tab\\x09here"},
        {"\x1b[2J", "'\\x1b[2J"},
        {"caf\xc3\xa9", "'caf\\xc3\\xa9"},
    };
    for (const Case& c : cases) {
        testing::ScratchFolder scratch;
        const std::string folder = scratch / c.folder;
        std::filesystem::create_directory(folder);
        const bool quoted = c.shown.front() == '\'';
        const std::string shown =
            (quoted ? "'" : "") + scratch.path().string() + "/" + c.shown.substr(quoted ? 1 : 0);
        const auto none = historyRecordings(folder);
        ASSERT_TRUE(std::holds_alternative<std::vector<HistoryRecording>>(none)) << c.folder;
        EXPECT_EQ(
            recordingsTable(std::get<std::vector<HistoryRecording>>(none), folder),
            "the replay history " + shown + "/" + (quoted ? "'" : "") + " holds no recordings\n")
            << c.folder;

        std::filesystem::copy_file(PLIX_EXAMPLE_REPLAY, folder + "/20250304-201507-4711.replay");
        const auto one = historyRecordings(folder);
        ASSERT_TRUE(std::holds_alternative<std::vector<HistoryRecording>>(one)) << c.folder;
        EXPECT_EQ(recordingsTable(std::get<std::vector<HistoryRecording>>(one), folder),
                  "DATE                 LENGTH  LEVEL  ROUND  FILE\n"
                  "2025-03-04 20:15:07   00:39      1      2  " +
                      shown + "/20250304-201507-4711.replay" + (quoted ? "'" : "") + "\n")
            << c.folder;
    }
}

// A history that is not there holds no recordings; a folder that cannot be
// read is one line naming it and the system's reason.
TEST(Recordings, AFolderNotThereIsEmptyAndOneNotReadIsOneLine) {
    testing::ScratchFolder scratch;
    scratch.write("file", "");
    const auto missing = historyRecordings(scratch / "missing");
    ASSERT_TRUE(std::holds_alternative<std::vector<HistoryRecording>>(missing));
    EXPECT_TRUE(std::get<std::vector<HistoryRecording>>(missing).empty());
    const auto file = historyRecordings(scratch / "file");
    ASSERT_TRUE(std::holds_alternative<std::string>(file));
    EXPECT_EQ(std::get<std::string>(file),
              "cannot read the replay history '" + (scratch / "file") + "': Not a directory");
}

TEST(Recordings, TheHistoryIsInTheDataFolder) {
    struct Case {
        UserEnvironment env;  // HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME
        std::string folder;
    };
    const Case cases[] = {
        {{"/h", "", "", ""}, "/h/.local/share/plix3d/replays"},
        {{"/h", "", "/d/", ""}, "/d/plix3d/replays"},
        {{"", "", "/", ""}, "/plix3d/replays"},
        {{"h", "", "d", ""}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replayHistoryFolder(c.env), c.folder) << c.env.home << " " << c.env.dataHome;
    }
}

TEST(Recordings, GameTimeIsMinutesAndSecondsThenHours) {
    struct Case {
        std::uint64_t ticks;
        std::string text;
    };
    const Case cases[] = {
        {0, "00:00"},         {582, "00:00"},  // 0.9989 s
        {583, "00:01"},       {22760, "00:39"},       {2097390, "59:59"},
        {2097391, "1:00:00"}, {21000000, "10:00:44"}, {UINT64_MAX, "8795093908314:20:29"},
    };
    for (const Case& c : cases) EXPECT_EQ(gameTimeText(c.ticks), c.text) << c.ticks;
}

}  // namespace
}  // namespace plix
