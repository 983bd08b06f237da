/*
 * Joins a run to its recording, either played back or being written, and converts the recording's
 * text and its start words. A replay drives the machine as its input and watches it as an
 * observer; otherwise a writer, a tally or both observe. recordingStart and readRecordingStart are
 * a pair: a word written by one must be understood by the other. After the run, tell() copies what
 * these parts found into the report.
 */
#include "replay/run_recording.hpp"

#include <charconv>
#include <system_error>

#include "shared/quoted.hpp"

namespace plix {

std::variant<Replay, std::string> parseRecording(std::string_view text, std::string_view name) {
    std::variant<Replay, ReplayError> parsed = parseReplay(text);
    if (auto* error = std::get_if<ReplayError>(&parsed)) {
        return fileLineMessage(name, error->lineNumber, error->message);
    }
    return std::get<Replay>(std::move(parsed));
}

std::string recordingStart(std::string_view host, std::optional<Pacing> pacing, int speedPercent) {
    std::string start = "host=";
    start += host;
    // Without a pacing the word is left out, and reading the text back leaves the pacing at its
    // default.
    if (pacing) start += *pacing == Pacing::Queue ? " pacing=queue" : " pacing=machine";
    start += " speed=";
    start += std::to_string(speedPercent);
    return start;
}

RecordingPace readRecordingStart(std::string_view start) {
    RecordingPace pace;
    while (!start.empty()) {
        const std::size_t blank = start.find(' ');
        const std::string_view word = start.substr(0, blank);
        // The last word has no blank after it: `word` then takes all that is left, and emptying
        // `start` ends the loop. Two blanks in a row give an empty word, which is passed over for
        // want of an equals sign.
        start = blank == std::string_view::npos ? std::string_view() : start.substr(blank + 1);
        const std::size_t equals = word.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = word.substr(0, equals);
        const std::string_view value = word.substr(equals + 1);
        if (name == "host") {
            pace.host = value;
        } else if (name == "pacing" && (value == "queue" || value == "machine")) {
            pace.pacing = value == "queue" ? Pacing::Queue : Pacing::Machine;
        } else if (name == "speed") {
            int speed = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), speed);
            // The whole value must be a number in range: "100x" stops short of the end, and 0 and
            // 1001 are out of range. In each case the speed keeps the value it had.
            if (error == std::errc{} && end == value.data() + value.size() && speed >= 1 &&
                speed <= 1000) {
                pace.speedPercent = speed;
            }
        }
    }
    return pace;
}

RunRecording::RunRecording(Machine& machine, const Replay* replay, ByteSink* record,
                           const ReplayHeader& header, ReplayClock* clock, bool scriptedArrivals,
                           GameTally* tally)
    : tally_(replay == nullptr ? tally : nullptr) {
    // A replay returns before any writer is made, so `record` goes unused and no games are
    // tallied. The machine is handed the address of the player held here, so this object must stay
    // in place while the machine uses it.
    if (replay != nullptr) {
        player_.emplace(*replay, machine, clock, scriptedArrivals);
        machine.attachInput(&*player_);
        machine.attachObserver(&*player_);
        return;
    }
    if (record != nullptr) writer_.emplace(*record, header);
    if (tally_ != nullptr) {
        // With both present the machine is given the tally alone, and the writer gets its events
        // through it.
        if (writer_) tally_->forwardTo(&*writer_);
        machine.attachObserver(tally_);
    } else if (writer_) {
        machine.attachObserver(&*writer_);
    }
}

void RunRecording::tell(RunReport& report) const {
    if (writer_ && writer_->fullAtLine()) {
        report.notes.push_back(
            "the recording reached the " + recordingSizeText(writer_->largestBytes()) +
            " a recording may hold: it ends at line " + std::to_string(*writer_->fullAtLine()) +
            " with a comment saying so, and the run went on unrecorded");
    }
    // The tally was set to null for a replay, so the games of a replayed run are not reported.
    if (tally_ != nullptr) report.games = tally_->games();
    if (!player_) return;
    report.replayDifference = player_->divergence();
    if (player_->note()) report.notes.push_back(*player_->note());
}

}  // namespace plix
