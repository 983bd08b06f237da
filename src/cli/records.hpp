// The player's records file: per starting level, the furthest a game from it
// came, the most rounds one of its games won and how many games it had
// (shared/records.hpp), kept in the state folder from every window run that
// played a game. The program rewrites it whole; a file it cannot make sense
// of is set aside with one warning, and the records start again.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/finish.hpp"
#include "files/user_folders.hpp"
#include "shared/records.hpp"

namespace plix {

// plix3d/records.ini in the state folder ($XDG_STATE_HOME, else
// $HOME/.local/state); empty when there is none.
std::string defaultRecordsPath(const UserEnvironment& env);

// The records a records file holds, one for each level that has had a game,
// in the levels' order; or why it is damaged ("line N: ...", or what is
// wrong with the whole).
std::variant<std::vector<LevelRecord>, std::string> parseRecords(std::string_view text);
std::string recordsText(const std::vector<LevelRecord>& records);
// `records` with `games` counted in, one record for each level that has had
// a game, in the levels' order.
std::vector<LevelRecord> withGames(const std::vector<LevelRecord>& records,
                                   const std::vector<PlayedGame>& games);

// The records in the file at `path` (none when it is missing or `path` is
// empty). A damaged file is set aside as PATH.damaged (replacing an older
// one) with one note, and reads as none; a file that cannot be read is a
// note too, and is left as it is.
std::vector<LevelRecord> readRecords(const std::string& path, RunMessages& messages);
// Counts `games` into the records at `path` as they stand now (another
// window may have kept its own since this one read them), through the one
// file writer. A failure is a note; the file is never replaced by one that
// lost what it held, unless it was damaged and set aside.
void keepRecords(const std::string& path, const std::vector<PlayedGame>& games,
                 RunMessages& messages);

}  // namespace plix
