// The player's records, per starting level, and the games they are made of.
//
// A game is the player's play from the level chosen at the title to the end
// of its match: the match-end wait (three rounds lost in a row, or the
// computer beaten), a restart, or the program's end. The demo the game plays
// by itself is none. Of each game the records keep where it started, how far
// it came (the last level and round it set up) and how many rounds the player
// won in it; of each starting level, the furthest any game from it came, the
// most rounds one game from it won, and how many games started there.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace plix {

// One game the player played, as it ended.
struct PlayedGame {
    int startLevel = 1;  // 1 Beginners, 2 Average, 3 Suicidal
    int bestLevel = 1;   // the level of the last round it set up
    int bestRound = 1;   // that round, 1 to 4
    int roundsWon = 0;
    friend bool operator==(const PlayedGame&, const PlayedGame&) = default;
};

// The records of one starting level: the furthest level and round a game
// from it reached, the most rounds one of its games won, how many it had.
struct LevelRecord {
    int startLevel = 1;
    int bestLevel = 0;  // 0 with no game yet
    int bestRound = 0;
    int roundsWon = 0;
    int games = 0;
    friend bool operator==(const LevelRecord&, const LevelRecord&) = default;
};

inline constexpr int kFirstRecordLevel = 1;
inline constexpr int kLastRecordLevel = 3;

// The levels' names as the records show them, by level 1 to 3.
inline std::string_view recordLevelName(int level) {
    constexpr std::array<std::string_view, 3> kNames = {"Beginners", "Average", "Suicidal"};
    return level >= kFirstRecordLevel && level <= kLastRecordLevel
               ? kNames[static_cast<std::size_t>(level - kFirstRecordLevel)]
               : std::string_view("?");
}

// `record` with `game` (a game from its starting level) counted in.
inline LevelRecord withGame(LevelRecord record, const PlayedGame& game) {
    if (record.games == 0 || game.bestLevel > record.bestLevel ||
        (game.bestLevel == record.bestLevel && game.bestRound > record.bestRound)) {
        record.bestLevel = game.bestLevel;
        record.bestRound = game.bestRound;
    }
    if (game.roundsWon > record.roundsWon) record.roundsWon = game.roundsWon;
    ++record.games;
    return record;
}

// The records as the menu shows them: two lines for each starting level
// that has had a game, one for a level without ("1 Beginners: no game yet"),
// none longer than the 40 characters of the game's screen while a level's
// rounds won stay under 1000:
//   "1 Beginners: 7 games"
//   "  best: level 2 round 3, 5 rounds won"
// `records` holds a record for any of the levels, in any order.
inline std::vector<std::string> recordLines(const std::vector<LevelRecord>& records) {
    std::vector<std::string> lines;
    for (int level = kFirstRecordLevel; level <= kLastRecordLevel; ++level) {
        LevelRecord record{.startLevel = level};
        for (const LevelRecord& kept : records) {
            if (kept.startLevel == level) record = kept;
        }
        std::string head = std::to_string(level) + " " + std::string(recordLevelName(level)) + ": ";
        if (record.games == 0) {
            lines.push_back(head + "no game yet");
            continue;
        }
        lines.push_back(head + std::to_string(record.games) +
                        (record.games == 1 ? " game" : " games"));
        lines.push_back("  best: level " + std::to_string(record.bestLevel) + " round " +
                        std::to_string(record.bestRound) + ", " + std::to_string(record.roundsWon) +
                        (record.roundsWon == 1 ? " round won" : " rounds won"));
    }
    return lines;
}

}  // namespace plix
