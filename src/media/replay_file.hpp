// A recording of a run: a small text file, one line an event, from which a
// replay reproduces the run exactly. docs/REPLAYS.md describes the format.
//
//   plix3d-replay 1
//   version 1.4.0
//   start host=headless pacing=machine speed=100
//   time 1 4323700 812
//   round 1 1 22 3700 812
//   key 5 Ins 900 904
//   break 1310 entry 4471 1316
//   end ended 0 1 9c4f3d2a17b0e855 233 9610 20512
//
// Here the format alone: the text of each line, and the parser, which reads
// a whole recording and names the first bad line. Recording a run and
// replaying one are the replay room's (replay/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "machine/keyboard.hpp"
#include "machine/run_observer.hpp"

namespace plix {

// The first line, "plix3d-replay 1": the format's name and its version.
inline constexpr std::string_view kReplayFormatName = "plix3d-replay";
inline constexpr std::string_view kReplayFormatVersion = "1";
inline constexpr std::string_view kReplayFirstLine = "plix3d-replay 1";

// One input of the run, or a round setup's checkpoint, in the order it happened.
struct ReplayEvent {
    enum class Kind : std::uint8_t { Key, Break, Time, Round };

    Kind kind = Kind::Key;
    // Key: the Read key call that returned it. Break: the call that took it
    // (a Read key call or a queue entry, as `consumer` says). Time: the Time
    // of day call. Round: unused.
    std::uint64_t index = 0;
    Key key;
    BreakConsumer consumer = BreakConsumer::ReadKey;
    // Key and Break: the note-player tick at which it arrived.
    std::uint64_t pressTick = 0;
    // The note-player tick at which it was read, taken or reported.
    std::uint64_t tick = 0;
    std::int64_t hundredths = 0;  // Time: the value the game got
    RoundCheckpoint round;        // Round
    std::uint64_t line = 0;       // where it stands in the file, from 1
};

struct Replay {
    std::string version;  // of the program that recorded it
    // The start line's words after "start": how the run was made. The game
    // sees none of it.
    std::string start;
    std::vector<ReplayEvent> events;
    // The end line; nothing for a recording cut short (a crashed run).
    std::optional<EndCheckpoint> end;
    std::uint64_t endLine = 0;
    std::uint64_t endTick = 0;   // the end line's tick
    std::uint64_t lastLine = 0;  // the last line read
};

// What the recorder writes before the first event.
struct ReplayHeader {
    std::string version;
    std::string start;  // e.g. "host=headless pacing=machine speed=100"
};

// The lines a recording starts with, before its first event: the first
// line, the version line and the start line, each with its line end.
std::string replayHead(const ReplayHeader& header);

// The text of one line of a recording, without its line end.
std::string replayLine(const ReplayEvent& event);
std::string replayEndLine(const EndCheckpoint& end, std::uint64_t tick);
// The word of an ending on the end line.
std::string_view endingName(RunEnding ending);
// How a key is written: its key name, or CODE/SCAN for a key without one.
std::string replayKeyName(Key key);

// The most a recording may hold: the reader refuses a larger file, and the
// recorder stops recording before it would write one.
inline constexpr std::uint64_t kLargestRecordingBytes = std::uint64_t{64} << 20;  // 64 MiB

struct ReplayLimits {
    std::uint64_t fileBytes = kLargestRecordingBytes;
    std::size_t lineBytes = 1024;
};

// A recording's size limit in words: "64 MiB" for whole mebibytes, else
// "4096 bytes".
std::string recordingSizeText(std::uint64_t bytes);

// What is wrong with a recording, and on which line (0: the file as a whole).
struct ReplayError {
    std::uint64_t lineNumber = 0;
    std::string message;
};

// Parses a whole recording. Blank lines and '#' comment lines are skipped;
// everything else must be in order: the first line, version, start, events
// whose calls count up and whose ticks never go back, at most one end line
// and nothing after it.
std::variant<Replay, ReplayError> parseReplay(std::string_view text, ReplayLimits limits = {});

}  // namespace plix
