#include "replay/run_recording.hpp"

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
    if (pacing) start += *pacing == Pacing::Queue ? " pacing=queue" : " pacing=machine";
    start += " speed=";
    start += std::to_string(speedPercent);
    return start;
}

RunRecording::RunRecording(Machine& machine, const Replay* replay, ByteSink* record,
                           const ReplayHeader& header, ReplayClock* clock, bool scriptedArrivals) {
    if (replay != nullptr) {
        player_.emplace(*replay, machine, clock, scriptedArrivals);
        machine.attachInput(&*player_);
        machine.attachObserver(&*player_);
    } else if (record != nullptr) {
        writer_.emplace(*record, header);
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
    if (!player_) return;
    report.replayDifference = player_->divergence();
    if (player_->note()) report.notes.push_back(*player_->note());
}

}  // namespace plix
