#include "cli/records.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hosts/headless/headless.hpp"
#include "support/scratch_folder.hpp"

namespace plix {
namespace {

class NotedLines final : public RunMessages {
  public:
    void note(std::string_view line) override { lines.emplace_back(line); }
    void fatalStop(std::string_view message) override { lines.emplace_back(message); }
    std::vector<std::string> lines;
};

// The player's games of a headless run of a golden case's key script.
std::vector<PlayedGame> gamesOf(const std::string& goldenCase) {
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    config.tallyGames = true;
    config.keysPath = std::string(PLIX_GOLDEN_DIR) + "/" + goldenCase + "/keys";
    if (goldenCase.empty()) config.keysPath.clear();
    config.stopAfterPlays = goldenCase.empty() ? 20000 : 0;
    const RunReport report = runHeadless(config);
    EXPECT_TRUE(report.program.has_value()) << goldenCase;
    EXPECT_TRUE(report.problems.empty()) << goldenCase;
    return report.games;
}

// A game runs from the level chosen at the title to its match's end; the
// demo is none. The expected games are read off each case's trace: its
// start-ups, its rounds and the player's score.
TEST(GameTally, CountsThePlayersGamesOfARun) {
    const struct {
        std::string goldenCase;
        std::vector<PlayedGame> games;
    } cases[] = {
        // Three games at Beginners end in three losses in a row (at rounds
        // 3, 2 and 3, after 3, 3 and 4 rounds won); the fourth wins on into
        // Average and Suicidal, where the run ends in its first round.
        {"beginners-level-up", {{1, 1, 3, 3}, {1, 1, 2, 3}, {1, 1, 3, 4}, {1, 3, 1, 11}}},
        // Three losses at Average, Space restarts; Esc in the countdown ends
        // the run before a second game.
        {"three-losses-then-restart", {{2, 2, 1, 0}}},
        // Esc in the match-end wait: the game ended there.
        {"esc-in-match-end-wait", {{3, 3, 1, 0}}},
        // Esc in the wait after a lost round at Average.
        {"esc-in-end-of-round-wait", {{2, 2, 1, 0}}},
        // The title and the countdown only: no game.
        {"esc-in-countdown", {}},
        // No key: the demo plays, which never counts.
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(gamesOf(c.goldenCase), c.games) << c.goldenCase;
}

TEST(RecordsFile, ReadsBackWhatItWroteAndFindsDamage) {
    const std::vector<LevelRecord> kept = {{1, 2, 3, 5, 7}, {3, 3, 4, 12, 1}};
    const auto back = parseRecords(recordsText(kept));
    ASSERT_TRUE(std::holds_alternative<std::vector<LevelRecord>>(back));
    EXPECT_EQ(std::get<std::vector<LevelRecord>>(back), kept);

    const std::string beginners =
        "beginners_games = 2\nbeginners_best_level = 1\nbeginners_best_round = 4\n"
        "beginners_rounds_won = 3\n";
    const struct {
        std::string text;
        std::optional<std::string> damage;  // none: reads
    } cases[] = {
        {"", std::nullopt},
        {"# only a comment\n\n", std::nullopt},
        {beginners, std::nullopt},
        {"\r\n" + beginners + "# the end", std::nullopt},
        {beginners + "garbage\n", "line 5: is not 'name = number'"},
        {beginners + "beginners_games = 3\n", "line 5: says 'beginners_games' again"},
        {beginners + "average_games = -1\n", "line 5: is not a count from 0 to 999999999"},
        {beginners + "average_games = lots\n", "line 5: is not a count from 0 to 999999999"},
        {"high_score = 100\n", "line 1: 'high_score' is no record"},
        {"average_games = 1\n", "Average's records are not all there"},
        {"average_games = 1\naverage_best_level = 1\naverage_best_round = 1\n"
         "average_rounds_won = 0\n",
         "Average's records make no sense"},  // a game from Average never was at Beginners
        {"beginners_games = 0\nbeginners_best_level = 1\nbeginners_best_round = 1\n"
         "beginners_rounds_won = 0\n",
         "Beginners's records make no sense"},
        {"beginners_games = 1\nbeginners_best_level = 1\nbeginners_best_round = 5\n"
         "beginners_rounds_won = 0\n",
         "Beginners's records make no sense"},
        {std::string(300, '#') + "\n", "line 1: longer than 199 characters"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseRecords(c.text);
        if (c.damage) {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
            EXPECT_EQ(std::get<std::string>(parsed), *c.damage) << c.text;
        } else {
            EXPECT_TRUE(std::holds_alternative<std::vector<LevelRecord>>(parsed))
                << c.text << ": " << std::get<std::string>(parsed);
        }
    }
}

// Each game counts into the record of the level it started at: the
// furthest level and round, the most rounds won in one game, the games.
TEST(RecordsFile, CountsEachGameIntoItsStartingLevel) {
    const struct {
        const char* what;
        std::vector<LevelRecord> records;
        std::vector<PlayedGame> games;
        std::vector<LevelRecord> after;
    } cases[] = {
        {"none", {}, {}, {}},
        {"a first game", {}, {{2, 2, 3, 4}}, {{2, 2, 3, 4, 1}}},
        {"a game that goes further but wins fewer rounds",
         {{1, 1, 4, 9, 3}},
         {{1, 2, 1, 5}},
         {{1, 2, 1, 9, 4}}},
        {"a game that comes less far", {{1, 2, 2, 3, 1}}, {{1, 1, 4, 8}}, {{1, 2, 2, 8, 2}}},
        {"games from several levels, records in the levels' order",
         {{3, 3, 1, 0, 1}},
         {{1, 1, 1, 0}, {3, 3, 2, 2}, {1, 1, 2, 1}},
         {{1, 1, 2, 1, 2}, {3, 3, 2, 2, 2}}},
        {"a count at its most stays there",
         {{1, 1, 1, 0, 999999999}},
         {{1, 1, 1, 0}},
         {{1, 1, 1, 0, 999999999}}},
    };
    for (const auto& c : cases) EXPECT_EQ(withGames(c.records, c.games), c.after) << c.what;
}

TEST(RecordsFile, ShowsTheRecordsInTheMenusLines) {
    EXPECT_EQ(
        recordLines({{2, 3, 1, 1, 1}, {1, 2, 3, 5, 7}}),
        (std::vector<std::string>{"1 Beginners: 7 games", "  best: level 2 round 3, 5 rounds won",
                                  "2 Average: 1 game", "  best: level 3 round 1, 1 round won",
                                  "3 Suicidal: no game yet"}));
    for (const std::string& line : recordLines({{1, 3, 4, 999, 99999}})) {
        EXPECT_LE(line.size(), 40u) << line;
    }
}

// The file from run to run: missing, good, damaged (set aside, one
// warning, the records start again), not readable or not writable (one
// warning, the file as it was).
TEST(RecordsFile, KeepsTheGamesOfEachRunOrSaysWhyNot) {
    const std::vector<PlayedGame> games = {{1, 1, 2, 3}};
    const std::string good = recordsText({{1, 2, 1, 4, 2}});
    struct Case {
        const char* what;
        std::string name;                   // in the scratch folder
        std::optional<std::string> before;  // the file, if there
        std::vector<LevelRecord> read;
        std::vector<std::string> readNotes;
        std::vector<std::string> keepNotes;
        std::optional<std::string> after;
        std::optional<std::string> setAside;
    };
    testing::ScratchFolder scratch;
    scratch.write("a-file", "x\n");
    ASSERT_TRUE(std::filesystem::create_directory(scratch / "folder.ini"));
    const std::string damaged = "garbage\n";
    const Case cases[] = {
        {"missing: made, with its folders",
         "state/plix3d/records.ini",
         std::nullopt,
         {},
         {},
         {},
         recordsText({{1, 1, 2, 3, 1}}),
         std::nullopt},
        {"good: the games counted in",
         "good.ini",
         good,
         {{1, 2, 1, 4, 2}},
         {},
         {},
         recordsText({{1, 2, 1, 4, 3}}),
         std::nullopt},
        {"damaged: set aside once, the records start again",
         "damaged.ini",
         damaged,
         {},
         {"the records '" + (scratch / "damaged.ini") +
          "' are damaged (line 1: is not 'name = number'): they are set aside as '" +
          (scratch / "damaged.ini") + ".damaged' and the records start again"},
         {},
         recordsText({{1, 1, 2, 3, 1}}),
         damaged},
        {"not readable (a folder): left alone",
         "folder.ini",
         std::nullopt,
         {},
         {"cannot read the records '" + (scratch / "folder.ini") +
          "': Is a directory; the menu shows none"},
         {"cannot read the records '" + (scratch / "folder.ini") +
          "': Is a directory; this run's games are not kept"},
         std::nullopt,
         std::nullopt},
        {"not writable (its folder a file)",
         "a-file/records.ini",
         std::nullopt,
         {},
         {"cannot read the records '" + (scratch / "a-file/records.ini") +
          "': Not a directory; the menu shows none"},
         {"cannot read the records '" + (scratch / "a-file/records.ini") +
          "': Not a directory; this run's games are not kept"},
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string path = scratch / c.name;
        if (c.before) scratch.write(c.name, *c.before);
        NotedLines atStart;
        EXPECT_EQ(readRecords(path, atStart), c.read) << c.what;
        EXPECT_EQ(atStart.lines, c.readNotes) << c.what;
        NotedLines atEnd;
        keepRecords(path, games, atEnd);
        EXPECT_EQ(atEnd.lines, c.keepNotes) << c.what;
        if (c.after) {
            EXPECT_EQ(scratch.read(c.name), *c.after) << c.what;
        }
        if (c.setAside) {
            EXPECT_EQ(scratch.read(c.name + ".damaged"), *c.setAside) << c.what;
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "folder.ini"));

    // A file found damaged only at the end (another window wrote it): set
    // aside then, with one warning, and this run's games start the records.
    scratch.write("late.ini", good);
    NotedLines noted;
    EXPECT_EQ(readRecords(scratch / "late.ini", noted),
              (std::vector<LevelRecord>{{1, 2, 1, 4, 2}}));
    scratch.write("late.ini", damaged);
    keepRecords(scratch / "late.ini", games, noted);
    ASSERT_EQ(noted.lines.size(), 1u);
    EXPECT_EQ(scratch.read("late.ini"), recordsText({{1, 1, 2, 3, 1}}));
    // No game played: the file is not touched.
    NotedLines none;
    keepRecords(scratch / "good.ini", {}, none);
    EXPECT_EQ(scratch.read("good.ini"), recordsText({{1, 2, 1, 4, 3}}));
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(defaultRecordsPath({"/home/p", "", "", "/x/state"}), "/x/state/plix3d/records.ini");
    EXPECT_EQ(defaultRecordsPath({"", "", "", ""}), "");
}

}  // namespace
}  // namespace plix
