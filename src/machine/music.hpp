// The music-string interpreter: turns a string such as "O0T255L64MSMBN0" into
// settings changes and note-queue entries, in the notation of the PC's music
// statement (commands O, T, L, N, and MS/MB/MN/ML/MF).
#pragma once

#include <array>
#include <cstddef>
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

// The entries one note makes: its tone, then the rest that parts it from the
// next note. `rest.ticks` is 0 where there is no rest (legato, and note 0,
// which is a rest itself and goes in `tone`).
struct NoteEntries {
    NoteEntry tone;
    NoteEntry rest;
};

namespace music_detail {
// Tone generator period of each note 1..84; entry 0 is 0.
extern const std::array<std::uint16_t, 85> kNotePeriods;
// The tick count that one whole note at one quarter note per minute lasts.
inline constexpr int kWholeNoteTicksAtTempoOne = 139776;
}  // namespace music_detail

// Ticks of a note or silence of length L at tempo T: 139776 div (T x L).
inline int noteDuration(int tempo, int length) {
    if (tempo <= 0 || length <= 0) return 0;
    return music_detail::kWholeNoteTicksAtTempoOne / (tempo * length);
}

// How long the parts of a note last at some settings, in ticks. With
// d = 139776 div (tempo x length), a note sounds 7d div 8 and then rests
// d div 8 (normal), sounds 3d div 4 and rests d div 4 (staccato), or sounds
// all of d (legato); note 0 is d of silence. A tone or silence lasts at
// least a tick.
struct NoteTiming {
    std::uint16_t silence = 1;  // note 0
    std::uint16_t tone = 1;     // any other note's tone
    std::uint16_t rest = 0;     // and the rest after it; 0 for none
};

inline NoteTiming noteTiming(const MusicSettings& settings) {
    const int d = noteDuration(settings.tempo, settings.length);
    const auto ticks = [](int t) { return static_cast<std::uint16_t>(t > 1 ? t : 1); };
    int tone = d;
    int rest = 0;
    switch (settings.articulation) {
        case Articulation::Staccato:
            tone = 3 * d / 4;
            rest = d / 4;
            break;
        case Articulation::Normal:
            tone = 7 * d / 8;
            rest = d / 8;
            break;
        case Articulation::Legato:
            break;
    }
    return {ticks(d), ticks(tone), static_cast<std::uint16_t>(rest > 0 ? rest : 0)};
}

// The entries of note n (0..84) with `timing`.
inline NoteEntries noteEntries(int n, const NoteTiming& timing) {
    if (n == 0) return {{timing.silence, 0}, {0, 0}};
    return {{timing.tone, music_detail::kNotePeriods[static_cast<std::size_t>(n)]},
            {timing.rest, 0}};
}

// The most notes readPlainNotes takes from one string.
inline constexpr int kMaxPlainNotes = 16;

// Reads `text` when it is nothing but notes in their plainest form: "N" and
// one or two digits, naming 0..84, at most kMaxPlainNotes times, with nothing
// else between or around them (the frame tone "N40", the cue "N40N74N40N74").
// Puts the note numbers in `numbers` and returns how many; returns 0 for any
// other text. interpretMusic gives such a string the same entries, in the
// same order, as noteEntries does its notes one by one at the settings
// before the string: Play may queue them without the general reader.
inline int readPlainNotes(std::string_view text,
                          std::array<std::uint8_t, kMaxPlainNotes>& numbers) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t size = text.size();
    std::size_t at = 0;
    int count = 0;
    while (at < size) {
        if (text[at] != 'N' || count == kMaxPlainNotes) return 0;
        if (++at == size || !digit(text[at])) return 0;
        int n = text[at++] - '0';
        if (at < size && digit(text[at])) {
            n = n * 10 + (text[at++] - '0');
            if (n > 84 || (at < size && digit(text[at]))) return 0;
        }
        numbers[static_cast<std::size_t>(count++)] = static_cast<std::uint8_t>(n);
    }
    return count;
}

// Frequency in hertz of note n (1..84), halves rounded up.
int noteFrequency(int n);
// Tone generator period of note n: 1193180 div its frequency.
std::uint16_t notePeriod(int n);

}  // namespace plix
