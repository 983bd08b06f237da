// The headless run: the whole game on a virtual clock, with no window, no
// audio device and no waiting, writing only the outputs its config asks for.
#pragma once

#include <cstdint>
#include <string>

#include "game/program.hpp"
#include "machine/pacing_mode.hpp"

namespace plix {

// How a headless run goes; an empty path means that output is not made.
struct HeadlessConfig {
    Pacing pacing = Pacing::Machine;
    int speedPercent = 100;                                 // scales the machine model (1..1000)
    int volumePercent = 100;                                // of the recorded sound (0..100)
    std::int64_t startTimeHundredths = 12 * 60 * 60 * 100;  // time of day at program start
    std::string keysPath;                                   // the key script
    std::uint64_t stopAfterPlays = 0;                       // stop after that Play; 0 = never
    std::string tracePath;                                  // one JSON line per event
    std::string screenshotPath;  // the screen when the run stops or ends, as PNG
    std::string wavPath;         // the sound of the whole run, 48 000 Hz mono
};

// Runs the program as `config` says and writes the outputs it asks for. A
// key script that cannot be read or parsed stops the run before anything
// runs and before any file is made; an output that cannot be written is
// left out (never half written) and named among the problems.
RunReport runHeadless(const HeadlessConfig& config);

}  // namespace plix
