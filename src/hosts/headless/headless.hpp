// The headless run: the whole game on a virtual clock, with no window, no
// audio device and no waiting, writing only the outputs its config asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/program.hpp"
#include "media/byte_sink.hpp"
#include "media/wav.hpp"
#include "replay/run_config.hpp"
#include "replay/run_report.hpp"
#include "shared/pacing_mode.hpp"
#include "shared/span_time.hpp"

namespace plix {

// How a headless run goes: what every run has (its sound, its speed, the
// outputs every kind of run makes, a recording to replay instead of a key
// script), and what only a headless run has.
struct HeadlessConfig : RunConfig {
    Pacing pacing = Pacing::Machine;
    std::int64_t startTimeHundredths = 12 * 60 * 60 * 100;  // time of day at program start
    std::string keysPath;                                   // the key script
    std::uint64_t stopAfterPlays = 0;                       // stop after that Play; 0 = never
    ByteSink* wav = nullptr;  // the sound of the whole run, 48 000 Hz mono
    ByteSink* gif = nullptr;  // the screen as an animated GIF
    int gifScale = 1;
    // The span of a replay the outputs cover: the trace's lines, the sound,
    // the GIF, and the screenshot (the screen at its end). None: all of it.
    std::optional<SpanTime> from;
    std::optional<SpanTime> to;
    // Runs the program on the run's machine in place of runProgram: a
    // program in the player's seat (a bot), which attaches itself in front
    // of the machine's observer. `stopSoon` ends the run where a stop
    // option would, right after the next Play returns or at the next key
    // wait that finds no key, so that its recording replays to the same
    // end. None: runProgram.
    std::function<RunResult(Machine& machine, const std::function<void()>& stopSoon)> program;
    // The WAV format's limit; only tests lower it.
    std::uint64_t largestWavDataBytes = WavWriter::kLargestDataBytes;
};

// Runs the program as `config` says, streaming the trace and the sound into
// their sinks as it goes and the screenshot at the end. A key script that
// cannot be read or parsed stops the run before anything runs (and before
// anything is written); what a sink could not write its owner reports.
RunReport runHeadless(const HeadlessConfig& config);
// The same for a config with a replay (its keys are the recording's): no
// key script is read, so that a build without files (the page's) need not
// carry the reading of one.
RunReport runHeadlessReplay(const HeadlessConfig& config);

}  // namespace plix
