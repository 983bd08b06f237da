#include "machine/machine.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "machine/clock.hpp"
#include "machine/pacing.hpp"

namespace plix {

namespace {

// A break taken by the entry about to be queued: silence, and the program ends.
[[noreturn, gnu::noinline, gnu::cold]] void takeBreakAtEntry(Keyboard& keyboard, NoteQueue& notes) {
    keyboard.clearBreak();
    notes.stop();
    throw FatalError{kBreakMessage, {}};
}

}  // namespace

// Inline here, so that Play's own loop over its entries carries no call.
inline void Machine::queueEntry(NoteEntry entry, const MachinePort& waitPort) {
    // The break is checked before each entry is stored and on every round of
    // the wait; an entry queued after a break ends the program.
    if (tapped_) [[unlikely]] {
        ++entries_;
        if (input_ != nullptr) input_->beforeEntry(entries_);
    }
    for (;;) {
        if (keyboard.breakPending()) {
            if (observer_ != nullptr) {
                observer_->breakTaken(BreakConsumer::QueueEntry, entries_, host_.now());
            }
            takeBreakAtEntry(keyboard, notes);
        }
        const bool room = music.background ? notes.waiting() < NoteQueue::kCapacity : notes.idle();
        if (room) break;
        host_.waitForNotePlayer(waitPort);
    }
    notes.append(entry);
}

void Machine::addEntry(NoteEntry entry) {
    queueEntry(entry, port());
}

void Machine::play(std::string_view musicString) {
    chargeService(pacing::kPlayCallNanos);
    if (trace_ != nullptr) tracePlay(musicString);
    // Strings of plain notes (the frame tone, most cues) are queued here note
    // by note, entry by entry, as the general reader would queue them. Until
    // Play returns, nothing charges machine time and the Plays stay as they
    // are, so one port serves every wait.
    std::array<std::uint8_t, kMaxPlainNotes> numbers;
    const int count = readPlainNotes(musicString, numbers);
    if (count > 0) {
        const MachinePort waitPort = port();
        const NoteTiming& timing = timing_.of(music);
        for (int at = 0; at < count; ++at) {
            const NoteEntries entries = noteEntries(numbers[static_cast<std::size_t>(at)], timing);
            queueEntry(entries.tone, waitPort);
            if (entries.rest.ticks > 0) queueEntry(entries.rest, waitPort);
        }
    } else if (!musicString.empty()) {
        interpretMusic(musicString, music, *this);
    }
    ++plays_;
    host_.playReturned(port());
}

std::string Machine::tappedReadKey() {
    ++reads_;
    if (input_ != nullptr) input_->beforeReadKey(reads_, host_.now());
    if (observer_ != nullptr) observer_->readKeyStarts(reads_, host_.now());
    const bool breakTaken = keyboard.breakPending();
    std::string text = keyboard.read();
    if (observer_ == nullptr) return text;
    if (breakTaken) {
        observer_->breakTaken(BreakConsumer::ReadKey, reads_, host_.now());
    } else if (!text.empty()) {
        const Key key = text.size() == 1 ? Key::character(static_cast<std::uint8_t>(text[0]))
                                         : Key::extended(static_cast<std::uint8_t>(text[1]));
        observer_->keyRead(reads_, key, host_.now());
    }
    return text;
}

std::string Machine::timeOfDay() {
    std::int64_t hundredths = host_.timeOfDayHundredths();
    if (tapped_) {
        ++timeCalls_;
        if (input_ != nullptr) hundredths = input_->timeOfDay(timeCalls_, hundredths, host_.now());
        if (observer_ != nullptr) observer_->timeOfDayRead(timeCalls_, hundredths, host_.now());
    }
    return formatTimeOfDay(hundredths);
}

void Machine::resetMusic() {
    notes.stop();
    music = MusicSettings{};
}

void Machine::pressBreak() {
    if (input_ != nullptr && !input_->takesBreak(host_.now())) return;
    if (observer_ != nullptr) observer_->breakArrived(host_.now());
    notes.stop();
    keyboard.pressBreak();
}

void Machine::fatalStop(const FatalError& error) {
    notes.stop();
    if (error.message == kBreakMessage) {
        screen.writeText("", TextEnding::LineEnd);
        screen.writeText(error.message, TextEnding::LineEnd);
    } else {
        screen.writeText("", TextEnding::LineEnd);
        screen.writeText(fatalStopText(error), TextEnding::LineEnd);
        screen.writeText("", TextEnding::LineEnd);
    }
    trace("fatal", {{"msg", error.message}});
}

void Machine::programEnded() {
    notes.stop();
    trace("end", {});
}

namespace {

// The trace line is written straight into room sized beforehand for the
// longest line its parts can make, so that no byte is checked for room.
char* put(char* out, std::string_view text) {
    // The parts are a few bytes each (names, the event): two overlapping
    // copies of a fixed size cover any length from that size to twice it,
    // reading and writing only the text's own bytes.
    const char* const from = text.data();
    const std::size_t size = text.size();
    const auto copyEnds = [&]<std::size_t kPiece>() {
        char first[kPiece];
        char last[kPiece];
        std::memcpy(first, from, kPiece);
        std::memcpy(last, from + size - kPiece, kPiece);
        std::memcpy(out, first, kPiece);
        std::memcpy(out + size - kPiece, last, kPiece);
    };
    if (size >= 16) {
        std::memcpy(out, from, size);
    } else if (size >= 8) {
        copyEnds.template operator()<8>();
    } else if (size >= 4) {
        copyEnds.template operator()<4>();
    } else if (size >= 2) {
        copyEnds.template operator()<2>();
    } else if (size == 1) {
        *out = *from;
    }
    return out + size;
}

// A piece whose length is known where it is written: one copy of that size.
template <std::size_t N>
char* putLiteral(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + (N - 1);
}

// The most characters a number of a trace field takes: a sign and 20 digits.
constexpr std::size_t kNumberRoom = 21;
constexpr std::size_t kMostDigits = 20;

// Two decimal digits of each number below 100, as text.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs[2 * n] = static_cast<char>('0' + n / 10);
        pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

// The decimal digits of `number`, as to_chars writes them: made two at a time
// from the right in a scratch row, then copied into place as a fixed 20
// bytes (the number's room), of which the line keeps the digits.
char* putNumber(char* out, std::uint64_t number) {
    char digits[2 * kMostDigits] = {};
    char* const end = digits + kMostDigits;
    char* at = end;
    while (number >= 100) {
        const auto pair = static_cast<std::size_t>(number % 100) * 2;
        number /= 100;
        at -= 2;
        std::memcpy(at, &kDigitPairs[pair], 2);
    }
    if (number >= 10) {
        at -= 2;
        std::memcpy(at, &kDigitPairs[static_cast<std::size_t>(number) * 2], 2);
    } else {
        *--at = static_cast<char>('0' + number);
    }
    std::memcpy(out, at, kMostDigits);
    return out + (end - at);
}

char* putNumber(char* out, std::int64_t number) {
    if (number >= 0) return putNumber(out, static_cast<std::uint64_t>(number));
    *out++ = '-';
    return putNumber(out, 0 - static_cast<std::uint64_t>(number));
}

// The most characters a text of `size` bytes takes as a JSON string literal:
// every byte escaped as \u00XX, and the quotes.
constexpr std::size_t jsonRoom(std::size_t size) {
    return 6 * size + 2;
}

// The bytes a JSON string literal holds as they are: printable ASCII but
// the quote and the backslash.
constexpr std::array<bool, 256> kStandsForItself = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

// `text` as a JSON string literal, quotes included, bytes outside printable
// ASCII escaped as \u00XX; `out` has jsonRoom(text.size()) characters of room.
char* putJsonString(char* out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '"';
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (kStandsForItself[c]) [[likely]] {
            *out++ = byte;
        } else if (c == '"' || c == '\\') {
            *out++ = '\\';
            *out++ = byte;
        } else {
            out = putLiteral(out, "\\u00");
            *out++ = kHex[c >> 4];
            *out++ = kHex[c & 0xF];
        }
    }
    *out++ = '"';
    return out;
}

}  // namespace

void Machine::runFinished(RunEnding ending, int playerScore, int computerScore) {
    if (observer_ == nullptr) return;
    observer_->runEnded(
        {ending, playerScore, computerScore, screenChecksum(screen.pixels()), reads_, plays_},
        host_.now());
}

inline char* Machine::traceRoom(std::size_t room) {
    // One buffer for every line of the run: it keeps the room of the longest
    // line so far, so building a line allocates nothing after the first few.
    if (traceLine_.size() < room) traceLine_.resize(std::max(room, 2 * traceLine_.size()));
    return traceLine_.data();
}

inline void Machine::endTraceLine(char* line, char* out) {
    const std::int64_t ms = host_.elapsedMillis();
    if (ms >= 0) {
        out = putLiteral(out, ",\"ms\":");
        out = putNumber(out, ms);
    }
    *out++ = '}';
    *out++ = '\n';
    trace_->traceLineWithNewline(std::string_view(line, static_cast<std::size_t>(out - line)));
}

void Machine::trace(std::string_view event, std::initializer_list<TraceField> fields) {
    if (trace_ == nullptr) return;
    // The fixed parts' lengths, their quotes and separators.
    constexpr std::size_t kStart = sizeof "{\"ev\":\"" - 1;
    constexpr std::size_t kTick = sizeof "\",\"tick\":" - 1;
    constexpr std::size_t kMillis = sizeof ",\"ms\":" - 1;
    constexpr std::size_t kNameQuotes = sizeof ",\"\":" - 1;
    std::size_t room = kStart + event.size() + kTick + kNumberRoom + kMillis + kNumberRoom + 2;
    for (const TraceField& field : fields) {
        room += field.name.size() + kNameQuotes +
                (field.isText ? jsonRoom(field.text.size()) : kNumberRoom);
    }
    char* const line = traceRoom(room);
    char* out = putLiteral(line, "{\"ev\":\"");
    out = put(out, event);
    out = putLiteral(out, "\",\"tick\":");
    out = putNumber(out, host_.now());
    for (const TraceField& field : fields) {
        out = putLiteral(out, ",\"");
        out = put(out, field.name);
        out = putLiteral(out, "\":");
        out = field.isText ? putJsonString(out, field.text) : putNumber(out, field.number);
    }
    endTraceLine(line, out);
}

// The play event, as trace("play", {{"s", musicString}}) writes it, with
// its fixed parts as one piece: most lines of a trace are this one.
void Machine::tracePlay(std::string_view musicString) {
    constexpr std::size_t kFixed = sizeof "{\"ev\":\"play\",\"tick\":,\"s\":,\"ms\":}\n" - 1;
    const std::size_t room = kFixed + 2 * kNumberRoom + jsonRoom(musicString.size());
    char* const line = traceRoom(room);
    char* out = putLiteral(line, "{\"ev\":\"play\",\"tick\":");
    out = putNumber(out, host_.now());
    out = putLiteral(out, ",\"s\":");
    out = putJsonString(out, musicString);
    endTraceLine(line, out);
}

std::string jsonString(std::string_view text) {
    std::string out(jsonRoom(text.size()), '\0');
    out.resize(static_cast<std::size_t>(putJsonString(out.data(), text) - out.data()));
    return out;
}

}  // namespace plix
