// A note sink that keeps every entry it receives, and the settings the game
// runs under, for the music and note-player tests.
#pragma once

#include <vector>

#include "platform/music.hpp"

namespace plix::test {

struct RecordingSink final : EntrySink {
    void addEntry(NoteEntry entry) override { entries.push_back(entry); }
    std::vector<NoteEntry> entries;
};

// The settings after the game's music setup string "O0T255L64MSMBN0".
inline MusicSettings gameSettings() {
    return {.octave = 0,
            .tempo = 255,
            .length = 64,
            .articulation = Articulation::Staccato,
            .background = true};
}

inline bool operator==(NoteEntry a, NoteEntry b) {
    return a.ticks == b.ticks && a.period == b.period;
}

}  // namespace plix::test
