#include "machine/music.hpp"

#include <array>
#include <optional>

#include "machine/fatal.hpp"

namespace plix {

namespace {

// C8 to B8, equal-tempered around A = 440 Hz, in whole hertz: every note of
// the N command is one of these divided by a power of two.
constexpr std::array<int, 12> kTopOctaveHz = {4186, 4435, 4699, 4978, 5274, 5588,
                                              5920, 6272, 6645, 7040, 7459, 7902};

// The tone generator's period is taken from 1193180, not from the timer's
// 1193182 Hz: the pitches sit that hair off, as the player always set them.
constexpr int kPeriodDividend = 1193180;

constexpr int kMaxDigits = 5;

[[noreturn]] void fault() {
    illegalFunctionCall("Play");
}

// Hands out the characters of a music string one at a time, upper case, with
// blanks and ";" passed over wherever they stand; kEnd after the last one.
class MusicReader {
  public:
    static constexpr int kEnd = -1;

    explicit MusicReader(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()) {}

    int peek() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == ';')) ++at_;
        if (at_ == end_) return kEnd;
        const char c = *at_;
        return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : static_cast<unsigned char>(c);
    }

    int take() {
        const int c = peek();
        if (c != kEnd) ++at_;
        return c;
    }

    // The decimal number after a command letter, if one follows. More than
    // five digits is a fault.
    std::optional<int> number() {
        int digits = 0;
        int value = 0;
        for (int c = peek(); c >= '0' && c <= '9'; c = peek()) {
            if (++digits > kMaxDigits) fault();
            value = value * 10 + (c - '0');
            ++at_;
        }
        if (digits == 0) return std::nullopt;
        return value;
    }

    // A number that the command cannot do without, within [low, high].
    int requiredNumber(int low, int high) {
        const std::optional<int> value = number();
        if (!value) fault();
        return inRange(*value, low, high);
    }

    // A number the command may go without; if present, within [low, high].
    std::optional<int> optionalNumber(int low, int high) {
        const std::optional<int> value = number();
        if (!value) return std::nullopt;
        return inRange(*value, low, high);
    }

  private:
    static int inRange(int value, int low, int high) {
        if (value < low || value > high) fault();
        return value;
    }

    const char* at_;
    const char* end_;
};

constexpr int frequencyOf(int n) {
    const int octave = (n - 1) / 12;
    const int divisor = 1 << (6 - octave);
    // Nearest whole hertz, halves up; the top octave is the table itself.
    return (kTopOctaveHz[(n - 1) % 12] + divisor / 2) / divisor;
}

// The tone generator period of every note 1..84 (entry 0 unused), worked out
// once: a frame tone is a Play of one note.
constexpr std::array<std::uint16_t, 85> makePeriods() {
    std::array<std::uint16_t, 85> periods{};
    for (int n = 1; n <= 84; ++n) {
        periods[n] = static_cast<std::uint16_t>(kPeriodDividend / frequencyOf(n));
    }
    return periods;
}

void queueNote(int n, const MusicSettings& settings, EntrySink& sink) {
    const NoteEntries entries = noteEntries(n, noteTiming(settings));
    sink.addEntry(entries.tone);
    if (entries.rest.ticks > 0) sink.addEntry(entries.rest);
}

// The letter after M: articulation or mode.
void applyMusicMode(int letter, MusicSettings& settings) {
    switch (letter) {
        case 'N':
            settings.articulation = Articulation::Normal;
            break;
        case 'L':
            settings.articulation = Articulation::Legato;
            break;
        case 'S':
            settings.articulation = Articulation::Staccato;
            break;
        case 'F':
            settings.background = false;
            break;
        case 'B':
            settings.background = true;
            break;
        default:
            fault();
    }
}

}  // namespace

constinit const std::array<std::uint16_t, 85> music_detail::kNotePeriods = makePeriods();

void interpretMusic(std::string_view text, MusicSettings& settings, EntrySink& sink) {
    MusicReader reader(text);
    for (int command = reader.take(); command != MusicReader::kEnd; command = reader.take()) {
        switch (command) {
            case 'O':
                settings.octave = reader.requiredNumber(0, 6);
                break;
            case 'T':
                settings.tempo = reader.requiredNumber(32, 255);
                break;
            case 'L':
                // A bare L keeps the current length.
                settings.length = reader.optionalNumber(1, 64).value_or(settings.length);
                break;
            case 'M':
                applyMusicMode(reader.take(), settings);
                break;
            case 'N':
                queueNote(reader.requiredNumber(0, 84), settings, sink);
                break;
            default:
                fault();
        }
    }
}

int noteFrequency(int n) {
    if (n < 1 || n > 84) return 0;
    return frequencyOf(n);
}

std::uint16_t notePeriod(int n) {
    if (n < 1 || n > 84) return 0;
    return music_detail::kNotePeriods[n];
}

}  // namespace plix
