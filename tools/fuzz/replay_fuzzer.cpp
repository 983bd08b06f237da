// Fuzzes the recording parser with any text. A recording is either refused
// with a printable message naming one of its lines, or parsed into events
// whose calls count up and whose ticks never go back; a parsed recording
// written out again line by line parses to the very same events and end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "media/replay_file.hpp"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

bool sameEvent(const plix::ReplayEvent& a, const plix::ReplayEvent& b) {
    return a.kind == b.kind && a.index == b.index && a.key == b.key && a.consumer == b.consumer &&
           a.pressTick == b.pressTick && a.tick == b.tick && a.hundredths == b.hundredths &&
           a.round == b.round;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plix;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // At most one line more than the text has line ends (a CR, a LF, or both).
    std::uint64_t lineCount = 1;
    for (const char c : text) lineCount += c == '\n' || c == '\r' ? 1 : 0;

    // Limits low enough for the fuzzer to reach.
    const ReplayLimits limits{4096, 128};
    const auto parsed = parseReplay(text, limits);
    if (const auto* error = std::get_if<ReplayError>(&parsed)) {
        require(error->lineNumber <= lineCount);
        // Line 0 is the file as a whole: an empty one, or one over the size limit.
        require(error->lineNumber != 0 || size == 0 || size > limits.fileBytes);
        require(!error->message.empty());
        for (const char c : error->message) require(c >= 0x20 && c < 0x7f);
        return 0;
    }
    const Replay& replay = std::get<Replay>(parsed);
    std::uint64_t lastTick = 0, lastRead = 0;
    for (const ReplayEvent& event : replay.events) {
        require(event.tick >= lastTick);
        lastTick = event.tick;
        if (event.kind == ReplayEvent::Kind::Key ||
            (event.kind == ReplayEvent::Kind::Break && event.consumer == BreakConsumer::ReadKey)) {
            require(event.index > lastRead);
            lastRead = event.index;
        }
        if (event.kind == ReplayEvent::Kind::Key || event.kind == ReplayEvent::Kind::Break) {
            require(event.pressTick <= event.tick);
        }
    }

    std::string again(kReplayFirstLine);
    again += "\nversion " + replay.version + "\nstart " + replay.start + "\n";
    for (const ReplayEvent& event : replay.events) again += replayLine(event) + "\n";
    if (replay.end) again += replayEndLine(*replay.end, lastTick) + "\n";
    const auto reparsed = parseReplay(again);
    const auto* second = std::get_if<Replay>(&reparsed);
    require(second != nullptr && second->events.size() == replay.events.size());
    for (std::size_t i = 0; i < replay.events.size(); ++i) {
        require(sameEvent(replay.events[i], second->events[i]));
    }
    require(second->end.has_value() == replay.end.has_value());
    if (replay.end) {
        require(second->end->ending == replay.end->ending);
        require(second->end->screenChecksum == replay.end->screenChecksum);
        require(second->end->reads == replay.end->reads);
        require(second->end->plays == replay.end->plays);
        require(second->end->playerScore == replay.end->playerScore);
    }
    return 0;
}
