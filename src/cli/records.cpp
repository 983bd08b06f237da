/*
 * Turns the records file into one record per starting level and back, and merges finished games
 * into it. Reading and keeping share one path: the file is loaded, parsed into a level-by-field
 * grid, and checked for complete and plausible levels. Keeping then adds the run's games, writes
 * the whole text out again and replaces the file. A missing file or one set aside as damaged
 * counts as empty, while one whose contents cannot be known stops the rewrite, so nothing is
 * overwritten unseen.
 */
#include "cli/records.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "files/read_file.hpp"
#include "files/write_file.hpp"
#include "machine/text_lines.hpp"
#include "shared/quoted.hpp"

namespace plix {

namespace {

// A records file's lines are short; a longer one is damage.
constexpr std::size_t kLongestLine = 199;
// No count grows past this: a file that says more is damaged, and a count
// that reaches it stays there.
constexpr int kMostCount = 999999999;
// The highest best_round a file may claim; the lowest is 1.
constexpr int kLastRound = 4;

// The four lines of a level, by the end of their names.
enum Field { Games, BestLevel, BestRound, RoundsWon, kFields };
// In the order of Field, which indexes this table, the parsed grid and the array recordsText
// writes from.
constexpr std::string_view kFieldNames[kFields] = {"games", "best_level", "best_round",
                                                   "rounds_won"};

// "beginners_games" for level 1's games.
std::string lineName(int level, int field) {
    std::string name(recordLevelName(level));
    // Lowers A to Z by hand, so the names in the file do not depend on the locale.
    for (char& c : name) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    name += '_';
    name += kFieldNames[field];
    return name;
}

// Takes the whole of the text as a decimal number or nothing: "12" gives 12, while "", "12x", "-1"
// and a number too big for int all give nothing. Blanks must be trimmed first, since from_chars
// skips none.
std::optional<int> count(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end || value < 0 || value > kMostCount) {
        return std::nullopt;
    }
    return value;
}

std::string lineProblem(std::uint64_t number, std::string_view what) {
    return "line " + std::to_string(number) + ": " + std::string(what);
}

}  // namespace

std::string defaultRecordsPath(const UserEnvironment& env) {
    const std::string folder = userFolder(UserFolder::State, env);
    return folder.empty() ? folder : folder + "/plix3d/records.ini";
}

// Works in two passes: the lines fill a grid of optional values in whatever order they come, then
// each level is judged as a whole. The first problem found ends the parse, and no partial records
// are returned.
std::variant<std::vector<LevelRecord>, std::string> parseRecords(std::string_view text) {
    constexpr int kLevels = kLastRecordLevel - kFirstRecordLevel + 1;
    // Row 0 is kFirstRecordLevel. An empty cell means the line has not been seen, which is how
    // repeated and missing lines are told from a count of 0.
    std::optional<int> values[kLevels][kFields];
    std::string problem;
    forEachLine(text, kLongestLine, [&](const TextLine& line) {
        if (line.tooLong) {
            problem = lineProblem(line.number,
                                  "longer than " + std::to_string(kLongestLine) + " characters");
            return false;
        }
        if (line.isBlankOrComment()) return true;
        const std::size_t equals = line.text.find('=');
        if (equals == std::string_view::npos) {
            problem = lineProblem(line.number, "is not 'name = number'");
            return false;
        }
        const std::string_view name = trimBlanks(line.text.substr(0, equals));
        // Parsed before the name is known but judged only after it matches, so an unknown name
        // with a bad number is reported as an unknown name. Only the first '=' splits the line: "1
        // = 2" after it is no count.
        const std::optional<int> value = count(trimBlanks(line.text.substr(equals + 1)));
        for (int level = 0; level < kLevels; ++level) {
            for (int field = 0; field < kFields; ++field) {
                if (name != lineName(level + kFirstRecordLevel, field)) continue;
                if (!value) {
                    problem = lineProblem(line.number,
                                          "is not a count from 0 to " + std::to_string(kMostCount));
                } else if (values[level][field]) {
                    problem = lineProblem(line.number, "says " + plix::quoted(name) + " again");
                } else {
                    values[level][field] = *value;
                }
                return problem.empty();
            }
        }
        problem = lineProblem(line.number, plix::quoted(name) + " is no record");
        return false;
    });
    if (!problem.empty()) return problem;

    std::vector<LevelRecord> records;
    for (int level = 0; level < kLevels; ++level) {
        const auto& v = values[level];
        const int startLevel = level + kFirstRecordLevel;
        // A level with none of its four lines has simply had no game; one with some of them is
        // damaged.
        const bool any = v[Games] || v[BestLevel] || v[BestRound] || v[RoundsWon];
        if (!any) continue;
        const std::string name(recordLevelName(startLevel));
        if (!(v[Games] && v[BestLevel] && v[BestRound] && v[RoundsWon])) {
            return name + "'s records are not all there";
        }
        // LevelRecord takes its games last, while the file lists them first.
        const LevelRecord record{startLevel, *v[BestLevel], *v[BestRound], *v[RoundsWon],
                                 *v[Games]};
        // A game cannot end below the level it started at, so a start at level 2 with a best level
        // of 1 is refused. Rounds won may be 0, but a written level has at least one game.
        if (record.games < 1 || record.bestLevel < startLevel ||
            record.bestLevel > kLastRecordLevel || record.bestRound < 1 ||
            record.bestRound > kLastRound) {
            return name + "'s records make no sense";
        }
        records.push_back(record);
    }
    return records;
}

std::string recordsText(const std::vector<LevelRecord>& records) {
    std::string text =
        "# The PLIX-3D records, rewritten whole after every window run that played\n"
        "# a game. For each level a game started at: how many games started there,\n"
        "# the furthest level and round one of them reached, and the most rounds\n"
        "# one of them won.\n";
    for (const LevelRecord& record : records) {
        const int level = record.startLevel;
        // parseRecords refuses a level with 0 games, so writing one would make the next read find
        // the file damaged.
        if (level < kFirstRecordLevel || level > kLastRecordLevel || record.games == 0) continue;
        const int fields[kFields] = {record.games, record.bestLevel, record.bestRound,
                                     record.roundsWon};
        for (int field = 0; field < kFields; ++field) {
            text += lineName(level, field) + " = " + std::to_string(fields[field]) + '\n';
        }
    }
    return text;
}

std::vector<LevelRecord> withGames(const std::vector<LevelRecord>& records,
                                   const std::vector<PlayedGame>& games) {
    std::vector<LevelRecord> result;
    for (int level = kFirstRecordLevel; level <= kLastRecordLevel; ++level) {
        LevelRecord record{.startLevel = level};
        // Starts from the kept record of this level, if there is one; were there several, the last
        // would count.
        for (const LevelRecord& kept : records) {
            if (kept.startLevel == level) record = kept;
        }
        for (const PlayedGame& game : games) {
            if (game.startLevel != level) continue;
            record = withGame(record, game);
            // Capped after each game, so the total stays one that count() accepts on the next
            // read: 999999999 and one more game stays 999999999.
            if (record.games > kMostCount) record.games = kMostCount;
        }
        if (record.games > 0) result.push_back(record);
    }
    return result;
}

namespace {

// The file's records as they stand; nothing when they cannot be known, and
// so must not be replaced (a note says why). A damaged file is set aside.
std::optional<std::vector<LevelRecord>> recordsOnFile(const std::string& path,
                                                      RunMessages& messages,
                                                      std::string_view whenNotRead) {
    // Three kinds of failure part here: a missing file is an empty start, an unreadable one gives
    // nothing and stays in place, and a too large one goes on below to be treated as damaged.
    auto text = readWholeFile(path, kMostPlayerFileBytes);
    if (const auto* failure = std::get_if<ReadFailure>(&text)) {
        if (failure->missing) return std::vector<LevelRecord>{};
        if (!failure->tooLarge) {
            messages.note("cannot read the records " + quotedPath(path) + ": " + failure->reason +
                          std::string(whenNotRead));
            return std::nullopt;
        }
    }
    const auto* contents = std::get_if<std::string>(&text);
    // Contents are absent here only when the file was too large, which becomes a parse problem
    // like any other.
    auto parsed = contents != nullptr ? parseRecords(*contents)
                                      : std::variant<std::vector<LevelRecord>, std::string>(
                                            std::string("it holds more than a records file"));
    if (auto* records = std::get_if<std::vector<LevelRecord>>(&parsed)) return std::move(*records);
    const std::string aside = path + ".damaged";
    std::string line =
        "the records " + quotedPath(path) + " are damaged (" + std::get<std::string>(parsed) + ")";
    // The damaged file must be out of the way before empty records are returned, because the
    // caller may then write a new file at this path. If it cannot be moved, returning nothing
    // prevents that write.
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        messages.note(line + " and cannot be set aside as " + quotedPath(aside) + ": " +
                      std::strerror(errno) + std::string(whenNotRead));
        return std::nullopt;
    }
    messages.note(line + ": they are set aside as " + quotedPath(aside) +
                  " and the records start again");
    return std::vector<LevelRecord>{};
}

}  // namespace

// For showing only: unreadable records become an empty list here, a difference keepRecords must
// not lose.
std::vector<LevelRecord> readRecords(const std::string& path, RunMessages& messages) {
    if (path.empty()) return {};
    return recordsOnFile(path, messages, "; the menu shows none")
        .value_or(std::vector<LevelRecord>{});
}

void keepRecords(const std::string& path, const std::vector<PlayedGame>& games,
                 RunMessages& messages) {
    if (path.empty() || games.empty()) return;
    const std::optional<std::vector<LevelRecord>> kept =
        recordsOnFile(path, messages, "; this run's games are not kept");
    // Nothing differs from an empty list: writing now would replace records that were never read.
    if (!kept) return;
    if (const auto failure =
            writeFile(path, recordsText(withGames(*kept, games)), WriteMode::Replace)) {
        messages.note("cannot keep the records in " + quotedPath(path) + ": " + failure->reason);
    }
}

}  // namespace plix
