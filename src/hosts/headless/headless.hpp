// The headless run: the whole game on a virtual clock, with no window, no
// audio device and no waiting, writing only the outputs its config asks for.
#pragma once

#include <cstdint>
#include <string>

#include "game/program.hpp"
#include "machine/pacing_mode.hpp"
#include "machine/speaker.hpp"
#include "media/byte_sink.hpp"
#include "media/replay_file.hpp"
#include "media/wav.hpp"
#include "replay/run_report.hpp"

namespace plix {

// How a headless run goes. The outputs are sinks their owner opened before
// the run and reports on after it; a null sink means that output is not made.
struct HeadlessConfig {
    Pacing pacing = Pacing::Machine;
    int speedPercent = 100;                                 // scales the machine model (1..1000)
    int volumePercent = 100;                                // of the recorded sound (0..100)
    Speaker speaker = Speaker::Clean;                       // the recorded sound's colour
    std::int64_t startTimeHundredths = 12 * 60 * 60 * 100;  // time of day at program start
    std::string keysPath;                                   // the key script
    std::uint64_t stopAfterPlays = 0;                       // stop after that Play; 0 = never
    ByteSink* trace = nullptr;       // one JSON line per event, as the run goes
    ByteSink* screenshot = nullptr;  // the screen when the run stops or ends, as PNG
    ByteSink* wav = nullptr;         // the sound of the whole run, 48 000 Hz mono
    ByteSink* record = nullptr;      // the recording, written as the run goes
    std::string programVersion;      // for the recording's version line
    // A recording to replay instead of a key script; its owner keeps it.
    const Replay* replay = nullptr;
    // The WAV format's limit; only tests lower it.
    std::uint64_t largestWavDataBytes = WavWriter::kLargestDataBytes;
};

// Runs the program as `config` says, streaming the trace and the sound into
// their sinks as it goes and the screenshot at the end. A key script that
// cannot be read or parsed stops the run before anything runs (and before
// anything is written); what a sink could not write its owner reports.
RunReport runHeadless(const HeadlessConfig& config);

}  // namespace plix
