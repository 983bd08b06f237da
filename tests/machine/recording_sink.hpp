// A note sink that keeps every entry it receives, and the settings the game
// runs under, for the music and note-player tests.
#pragma once

#include <utility>
#include <vector>

#include "machine/music.hpp"

namespace plix::test {

// An entry as (ticks, period), so lists of entries compare and print plainly.
using Entry = std::pair<int, int>;

struct RecordingSink final : EntrySink {
    void addEntry(NoteEntry entry) override { entries.emplace_back(entry.ticks, entry.period); }
    std::vector<Entry> entries;
};

// The settings after the game's music setup string "O0T255L64MSMBN0".
inline MusicSettings gameSettings() {
    return {.octave = 0,
            .tempo = 255,
            .length = 64,
            .articulation = Articulation::Staccato,
            .background = true};
}

}  // namespace plix::test
