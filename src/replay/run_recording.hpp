// Recording and replaying a run, wired the same way for every host: the host
// says which (a recording to replay, a sink to record into, or neither) and
// what its clock can do; this builds the player or the recorder, attaches it
// to the machine before the run, and tells the run's report what came of
// it after. A run that is played, not replayed, may have its player's games
// tallied too (in front of the recorder, if any) for the records.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "game/program.hpp"
#include "machine/machine.hpp"
#include "media/byte_sink.hpp"
#include "media/replay_file.hpp"
#include "replay/game_tally.hpp"
#include "replay/replay_player.hpp"
#include "replay/replay_writer.hpp"
#include "replay/run_report.hpp"
#include "shared/pacing_mode.hpp"

namespace plix {

// The recording a host was given, parsed; or the one error line that says
// why it cannot be replayed, naming it by `name` (its file) and the line at
// fault.
std::variant<Replay, std::string> parseRecording(std::string_view text, std::string_view name);

// The start line a host writes into its recordings: which host made the run
// and at what pace ("host=headless pacing=queue speed=100").
std::string recordingStart(std::string_view host, std::optional<Pacing> pacing, int speedPercent);

// What a start line says of the run that was recorded: the host that made
// it, its pacing (a headless run's) and its speed. Words it does not know
// are passed over, and a speed that is no number from 1 to 1000 reads as 100.
struct RecordingPace {
    std::string host;
    std::optional<Pacing> pacing;
    int speedPercent = 100;
};
RecordingPace readRecordingStart(std::string_view start);

class RunRecording {
  public:
    // Replays `replay` when given one (`clock` and `scriptedArrivals` as
    // ReplayPlayer takes them), else records into `record` when given one
    // under `header`, with `tally` (the caller's, for a run that keeps
    // records) in front of the recorder. Attaches to `machine` at once.
    RunRecording(Machine& machine, const Replay* replay, ByteSink* record,
                 const ReplayHeader& header, ReplayClock* clock = nullptr,
                 bool scriptedArrivals = false, GameTally* tally = nullptr);
    RunRecording(const RunRecording&) = delete;
    RunRecording& operator=(const RunRecording&) = delete;

    // The player of a replay, for a host that paces it; null otherwise.
    ReplayPlayer* player() { return player_ ? &*player_ : nullptr; }
    // After the run: a replay's first difference and its note, or a played
    // run's games, into `report`.
    void tell(RunReport& report) const;

  private:
    std::optional<ReplayPlayer> player_;
    std::optional<ReplayWriter> writer_;
    GameTally* tally_ = nullptr;
};

}  // namespace plix
