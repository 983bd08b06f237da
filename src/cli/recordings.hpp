// The replay history's recordings: its folder, the names it gives its own
// files, and the table `plix3d --recordings` prints of them, newest first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/finish.hpp"
#include "files/user_folders.hpp"
#include "machine/run_observer.hpp"

namespace plix {

// plix3d/replays in the data folder ($XDG_DATA_HOME, else
// $HOME/.local/share); empty when there is none.
std::string replayHistoryFolder(const UserEnvironment& env);

// Whether `name` is one the history gives its files: YYYYmmdd-HHMMSS-PID.replay.
// Every other file in its folder is the player's.
bool isHistoryName(std::string_view name);

// One recording of the history, as far as its file could be read.
struct HistoryRecording {
    std::string path;
    std::string date;  // "YYYY-mm-dd HH:MM:SS", from its name
    // Why the rest is unknown, in one word ("unreadable", "oversized",
    // "malformed"); empty when the recording was read.
    std::string_view problem;
    // The tick of its end line, or of its last event where it has none (a
    // run killed or cut short).
    std::uint64_t lastTick = 0;
    // Its last round setup; nothing when it set up no round.
    std::optional<RoundCheckpoint> lastRound;
};

// The history's recordings in `folder`, newest first by the date and time
// of their names, then by the process number; files of other names, links
// and folders are left out. A folder that is not there holds none; one that
// cannot be read gives the line that says why.
std::variant<std::vector<HistoryRecording>, std::string> historyRecordings(
    const std::string& folder);

// Game time as the table shows it: mm:ss, from an hour on h:mm:ss.
std::string gameTimeText(std::uint64_t ticks);

// One recording in a short line of its own, as the menu lists it: date
// (without the year), length, level and round reached (or why they are
// unknown).
std::string recordingSummary(const HistoryRecording& recording);

// The table of `recordings` (found in `folder`): a header line, then one
// line each: date, length, level and round reached, file. No recordings:
// one line that says so and where it looked.
std::string recordingsTable(const std::vector<HistoryRecording>& recordings,
                            const std::string& folder);

// `plix3d --recordings`: prints the table of the player's history on
// standard output; the exit status (2 when the history's folder cannot be
// read, 3 when the table could not be printed).
int printRecordings(RunMessages& messages);

}  // namespace plix
