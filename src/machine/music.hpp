// The music-string interpreter: turns a string such as "O0T255L64MSMBN0" into
// settings changes and note-queue entries, in the notation of the PC's music
// statement (commands O, T, L, N, and MS/MB/MN/ML/MF).
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/clock.hpp"
#include "machine/note_queue.hpp"

namespace plix {

enum class Articulation { Normal, Staccato, Legato };

// The interpreter's settings, kept from one Play to the next.
struct MusicSettings {
    int octave = 4;
    int tempo = 120;
    int length = 4;
    Articulation articulation = Articulation::Normal;
    bool background = false;
};

// Receives each entry as soon as the interpreter has made it.
class EntrySink {
  public:
    virtual void addEntry(NoteEntry entry) = 0;

  protected:
    ~EntrySink() = default;
};

// Interprets `text` from left to right, changing `settings` and handing each
// entry to `sink` as it goes. A fault throws FatalError("Illegal function
// call") with whatever came before it already in effect.
void interpretMusic(std::string_view text, MusicSettings& settings, EntrySink& sink);

// Frequency in hertz of note n (1..84), halves rounded up.
int noteFrequency(int n);
// Tone generator period of note n: 1193180 div its frequency.
std::uint16_t notePeriod(int n);
// Ticks of a note or silence of length L at tempo T: 139776 div (T x L).
int noteDuration(int tempo, int length);

}  // namespace plix
