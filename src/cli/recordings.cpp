#include "cli/recordings.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "files/read_file.hpp"
#include "game/program.hpp"
#include "machine/clock.hpp"
#include "media/replay_file.hpp"
#include "shared/quoted.hpp"

namespace plix {

namespace {

constexpr std::string_view kHistoryEnd = ".replay";
// YYYYmmdd-HHMMSS- before the process number.
constexpr std::size_t kStampBytes = 15;
constexpr std::size_t kPidAt = kStampBytes + 1;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// The process number of a history name, without its leading zeros.
std::string_view pidOf(std::string_view name) {
    std::string_view pid = name.substr(kPidAt, name.size() - kPidAt - kHistoryEnd.size());
    while (pid.size() > 1 && pid.front() == '0') pid.remove_prefix(1);
    return pid;
}

// Whether history name `a` is newer than `b`: by its date and time, then by
// its process number (compared as a number, whatever its digits' count).
bool newer(std::string_view a, std::string_view b) {
    const std::string_view stampA = a.substr(0, kStampBytes), stampB = b.substr(0, kStampBytes);
    if (stampA != stampB) return stampA > stampB;
    const std::string_view pidA = pidOf(a), pidB = pidOf(b);
    if (pidA.size() != pidB.size()) return pidA.size() > pidB.size();
    if (pidA != pidB) return pidA > pidB;
    return a > b;
}

// "YYYY-mm-dd HH:MM:SS" of a history name.
std::string dateOf(std::string_view name) {
    std::string date;
    date.append(name.substr(0, 4)).append("-").append(name.substr(4, 2));
    date.append("-").append(name.substr(6, 2)).append(" ").append(name.substr(9, 2));
    date.append(":").append(name.substr(11, 2)).append(":").append(name.substr(13, 2));
    return date;
}

// A path as the table shows it: as it is where every byte is one a shell
// and a reader take as part of it, else quoted as every line quotes a file.
std::string shownPath(std::string_view path) {
    const auto plain = [](char c) {
        return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
    };
    if (!path.empty() && std::all_of(path.begin(), path.end(), plain)) return std::string(path);
    return quotedPath(path);
}

// Fills in what the recording at `recording.path` says of its run.
void readRecording(HistoryRecording& recording) {
    auto text = readWholeFile(recording.path, kLargestRecordingBytes);
    if (const auto* failure = std::get_if<ReadFailure>(&text)) {
        recording.problem = failure->tooLarge ? "oversized" : "unreadable";
        return;
    }
    const auto parsed = parseReplay(std::get<std::string>(text));
    const auto* replay = std::get_if<Replay>(&parsed);
    if (replay == nullptr) {
        recording.problem = "malformed";
        return;
    }
    // Ticks never go back: the last line has the latest.
    if (replay->end) {
        recording.lastTick = replay->endTick;
    } else if (!replay->events.empty()) {
        recording.lastTick = replay->events.back().tick;
    }
    const auto round = std::find_if(
        replay->events.rbegin(), replay->events.rend(),
        [](const ReplayEvent& event) { return event.kind == ReplayEvent::Kind::Round; });
    if (round != replay->events.rend()) recording.lastRound = round->round;
}

// The level a round line names by its level key's character code: 1 for
// the first level key of the game, and so on; "?" for a code of none.
std::string levelText(int code) {
    int number = 0;
    for (const GameKey& key : gameKeys()) {
        if (key.use != GameKeyUse::Level) continue;
        ++number;
        if (key.key.scan == 0 && key.key.code == code) return std::to_string(number);
    }
    return "?";
}

}  // namespace

std::string replayHistoryFolder(const UserEnvironment& env) {
    std::string data = userFolder(UserFolder::Data, env);
    if (data.empty()) return data;
    if (data.back() != '/') data += '/';
    return data + "plix3d/replays";
}

bool isHistoryName(std::string_view name) {
    if (!name.ends_with(kHistoryEnd)) return false;
    name.remove_suffix(kHistoryEnd.size());
    return name.size() > kPidAt && allDigits(name.substr(0, 8)) && name[8] == '-' &&
           allDigits(name.substr(9, 6)) && name[kStampBytes] == '-' &&
           allDigits(name.substr(kPidAt));
}

std::variant<std::vector<HistoryRecording>, std::string> historyRecordings(
    const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        std::error_code ignored;
        // A link is never the history's own: it makes none.
        const std::string name = entry->path().filename().string();
        if (entry->symlink_status(ignored).type() == fs::file_type::regular &&
            isHistoryName(name)) {
            names.push_back(name);
        }
    }
    if (error && error != std::errc::no_such_file_or_directory) {
        return "cannot read the replay history " + quotedPath(folder) + ": " + error.message();
    }
    std::sort(names.begin(), names.end(), newer);
    std::vector<HistoryRecording> recordings;
    for (const std::string& name : names) {
        HistoryRecording recording;
        recording.path = folder + "/" + name;
        recording.date = dateOf(name);
        readRecording(recording);
        recordings.push_back(std::move(recording));
    }
    return recordings;
}

std::string gameTimeText(std::uint64_t ticks) {
    const std::uint64_t seconds = static_cast<std::uint64_t>(ticksToHundredths(ticks)) / 100;
    const auto twoDigits = [](std::uint64_t value) {
        return std::string(value < 10 ? "0" : "") + std::to_string(value);
    };
    const std::string minutesAndSeconds =
        twoDigits(seconds / 60 % 60) + ":" + twoDigits(seconds % 60);
    if (seconds < 3600) return minutesAndSeconds;
    return std::to_string(seconds / 3600) + ":" + minutesAndSeconds;
}

std::string recordingSummary(const HistoryRecording& recording) {
    // The year goes: the history keeps the last runs, and a menu's line is short.
    std::string line = recording.date.substr(recording.date.size() > 5 ? 5 : 0) + "  ";
    if (!recording.problem.empty()) return line + std::string(recording.problem);
    line += gameTimeText(recording.lastTick);
    if (!recording.lastRound) return line + "  no round";
    return line + "  level " + levelText(recording.lastRound->level) + " round " +
           std::to_string(recording.lastRound->round);
}

std::string recordingsTable(const std::vector<HistoryRecording>& recordings,
                            const std::string& folder) {
    if (recordings.empty()) {
        return "the replay history " + shownPath(folder + "/") + " holds no recordings\n";
    }
    // The columns between the date and the file, right-aligned; a recording
    // that cannot say all of them says one word across those it cannot.
    constexpr std::size_t kLength = 0, kLevel = 1, kRound = 2, kColumns = 3;
    constexpr std::array<std::string_view, kColumns> kHeads{"LENGTH", "LEVEL", "ROUND"};
    struct Row {
        std::string date;
        std::array<std::string, kColumns> cells;
        std::string word;  // across the columns from `wordFrom` on
        std::size_t wordFrom = kColumns;
        std::string file;
    };
    std::vector<Row> rows;
    for (const HistoryRecording& recording : recordings) {
        Row row{recording.date, {}, {}, kColumns, shownPath(recording.path)};
        if (!recording.problem.empty()) {
            row.word = recording.problem;
            row.wordFrom = kLength;
        } else {
            row.cells[kLength] = gameTimeText(recording.lastTick);
            if (recording.lastRound) {
                row.cells[kLevel] = levelText(recording.lastRound->level);
                row.cells[kRound] = std::to_string(recording.lastRound->round);
            } else {
                row.word = "no round";
                row.wordFrom = kLevel;
            }
        }
        rows.push_back(std::move(row));
    }

    constexpr std::string_view kGap = "  ";
    std::size_t dateWidth = std::string_view("DATE").size();
    std::array<std::size_t, kColumns> widths{};
    for (std::size_t c = 0; c < kColumns; ++c) widths[c] = kHeads[c].size();
    for (const Row& row : rows) {
        dateWidth = std::max(dateWidth, row.date.size());
        for (std::size_t c = 0; c < row.wordFrom; ++c)
            widths[c] = std::max(widths[c], row.cells[c].size());
    }
    // The width from column `from` to the last, gaps included.
    const auto across = [&](std::size_t from) {
        std::size_t width = 0;
        for (std::size_t c = from; c < kColumns; ++c)
            width += widths[c] + (c > from ? kGap.size() : 0);
        return width;
    };
    for (const Row& row : rows) {
        if (row.wordFrom < kColumns && row.word.size() > across(row.wordFrom)) {
            widths[kRound] += row.word.size() - across(row.wordFrom);
        }
    }

    const auto padded = [](std::string_view text, std::size_t width, bool right) {
        const std::string blanks(width - std::min(width, text.size()), ' ');
        return right ? blanks + std::string(text) : std::string(text) + blanks;
    };
    std::string table = padded("DATE", dateWidth, false);
    for (std::size_t c = 0; c < kColumns; ++c)
        table += std::string(kGap) + padded(kHeads[c], widths[c], true);
    table += std::string(kGap) + "FILE\n";
    for (const Row& row : rows) {
        table += padded(row.date, dateWidth, false);
        for (std::size_t c = 0; c < row.wordFrom; ++c) {
            table += std::string(kGap) + padded(row.cells[c], widths[c], true);
        }
        if (row.wordFrom < kColumns) {
            table += std::string(kGap) + padded(row.word, across(row.wordFrom), false);
        }
        table += std::string(kGap) + row.file + "\n";
    }
    return table;
}

int printRecordings(RunMessages& messages) {
    const std::string folder = replayHistoryFolder(UserEnvironment::ofProcess());
    std::string text;
    if (folder.empty()) {
        text = "there is no replay history: neither XDG_DATA_HOME nor HOME is set\n";
    } else {
        auto found = historyRecordings(folder);
        if (const auto* problem = std::get_if<std::string>(&found)) {
            return finishRun(RunReport{std::nullopt, {*problem}}, messages);
        }
        text = recordingsTable(std::get<std::vector<HistoryRecording>>(found), folder);
    }
    errno = 0;
    std::fputs(text.c_str(), stdout);
    return finishPrinted(stdout, "standard output", messages);
}

}  // namespace plix
