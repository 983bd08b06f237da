#include "machine/music.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "machine/fatal.hpp"

namespace plix {

namespace {

// C8 to B8, equal-tempered around A = 440 Hz, in whole hertz: every note of
// the N command is one of these divided by a power of two.
constexpr std::array<int, 12> kTopOctaveHz = {4186, 4435, 4699, 4978, 5274, 5588,
                                              5920, 6272, 6645, 7040, 7459, 7902};

// The tick count that one whole note at one quarter note per minute lasts:
// d = 139776 div (tempo x length).
constexpr int kWholeNoteTicksAtTempoOne = 139776;

// The tone generator's period is taken from 1193180, not from the timer's
// 1193182 Hz: the pitches sit that hair off, as the player always set them.
constexpr int kPeriodDividend = 1193180;

constexpr int kMaxDigits = 5;

[[noreturn]] void fault() {
    illegalFunctionCall("Play");
}

// Hands out the characters of a music string one at a time, upper case, with
// blanks and ";" passed over wherever they stand.
class MusicReader {
  public:
    explicit MusicReader(std::string_view text) : text_(text) {}

    std::optional<char> peek() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ';')) ++pos_;
        if (pos_ == text_.size()) return std::nullopt;
        const char c = text_[pos_];
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }

    std::optional<char> take() {
        const std::optional<char> c = peek();
        if (c) ++pos_;
        return c;
    }

    // The decimal number after a command letter, if one follows. More than
    // five digits is a fault.
    std::optional<int> number() {
        int digits = 0;
        int value = 0;
        for (std::optional<char> c = peek(); c && *c >= '0' && *c <= '9'; c = peek()) {
            if (++digits > kMaxDigits) fault();
            value = value * 10 + (*c - '0');
            ++pos_;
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

    std::string_view text_;
    std::size_t pos_ = 0;
};

void queueNote(int n, const MusicSettings& settings, EntrySink& sink) {
    const int d = noteDuration(settings.tempo, settings.length);
    const auto ticks = [](int t) { return static_cast<std::uint16_t>(std::max(t, 1)); };
    if (n == 0) {
        sink.addEntry({ticks(d), 0});
        return;
    }
    const std::uint16_t period = notePeriod(n);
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
    sink.addEntry({ticks(tone), period});
    if (rest > 0) sink.addEntry({ticks(rest), 0});
}

// The letter after M: articulation or mode.
void applyMusicMode(std::optional<char> letter, MusicSettings& settings) {
    switch (letter.value_or('\0')) {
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

void interpretMusic(std::string_view text, MusicSettings& settings, EntrySink& sink) {
    MusicReader reader(text);
    while (const std::optional<char> command = reader.take()) {
        switch (*command) {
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
    const int octave = (n - 1) / 12;
    const int divisor = 1 << (6 - octave);
    // Nearest whole hertz, halves up; the top octave is the table itself.
    return (kTopOctaveHz[(n - 1) % 12] + divisor / 2) / divisor;
}

std::uint16_t notePeriod(int n) {
    const int f = noteFrequency(n);
    if (f == 0) return 0;
    return static_cast<std::uint16_t>(kPeriodDividend / f);
}

int noteDuration(int tempo, int length) {
    if (tempo <= 0 || length <= 0) return 0;
    return kWholeNoteTicksAtTempoOne / (tempo * length);
}

}  // namespace plix
