// What every host's config holds: how a run sounds and how fast it goes,
// the outputs every kind of run can make, and the recording it plays back.
// The headless run's config and the window's both start with it, and the
// program fills it once for either.
#pragma once

#include <string>
#include <vector>

#include "machine/speaker.hpp"
#include "media/byte_sink.hpp"
#include "media/replay_file.hpp"
#include "shared/option_description.hpp"

namespace plix {

struct RunConfig {
    int speedPercent = 100;            // scales the machine model (1..1000)
    int volumePercent = 100;           // 0..100
    Speaker speaker = Speaker::Clean;  // the sound's colour
    // The outputs: sinks their owner opened before the run and reports on
    // after it; a null sink means that output is not made.
    ByteSink* trace = nullptr;       // one JSON line per event, as the run goes
    ByteSink* screenshot = nullptr;  // the screen when the run stops or ends, as PNG
    ByteSink* record = nullptr;      // the recording, written as the run goes
    std::string programVersion;      // for the recording's version line
    // A recording to play back instead of the player's keys; its owner keeps it.
    const Replay* replay = nullptr;
    // The player's settings as they stand for this run, in the order of the
    // option table: what a menu shows and may change.
    std::vector<SettingInForce> settings;
    // The same settings as no one has set them: the option table's defaults.
    std::vector<SettingInForce> settingDefaults;
    // Count the player's games of a played run for the records (the
    // window's runs: a headless run keeps no records, and the page neither).
    bool tallyGames = false;
};

}  // namespace plix
