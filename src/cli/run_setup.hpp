// What every run is set up from, whichever program entry starts it: the
// output files its options ask for, named; the recording it replays; and the
// run config every host's config starts with.
#pragma once

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "cli/options.hpp"
#include "files/output_files.hpp"
#include "media/byte_sink.hpp"
#include "media/replay_file.hpp"
#include "replay/run_config.hpp"

namespace plix {

// The outputs of a run, each by what it is; null where none is made.
struct RunOutputs {
    ByteSink* trace = nullptr;
    ByteSink* screenshot = nullptr;
    ByteSink* wav = nullptr;
    ByteSink* gif = nullptr;
    ByteSink* record = nullptr;
};

// The output files `options` ask for; a window run without --record records
// into `historyFile` (empty: nowhere), a new file of the replay history and
// a side file of the run.
std::vector<OutputRequest> outputRequests(const Options& options, const std::string& historyFile);
// The sinks of `files`, opened from `requests`, by the option of each.
RunOutputs namedOutputs(OutputFiles& files, std::span<const OutputRequest> requests);

// The recording at `path`, read whole before anything runs; or the one line
// that says why it cannot be replayed.
std::variant<Replay, std::string> loadReplay(const std::string& path);

// What every run of `options` has: its sound, its speed, its outputs, the
// recording it replays (its owner keeps it). The settings in force are the
// window's to add, for its menu.
RunConfig runConfig(const Options& options, const RunOutputs& outputs, const Replay* replay);

}  // namespace plix
