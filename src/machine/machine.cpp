#include "machine/machine.hpp"

#include <array>
#include <charconv>
#include <cstddef>

#include "machine/clock.hpp"
#include "machine/pacing.hpp"

namespace plix {

// The one place catch-up is asked for: Read key and Play, after their own
// cost. The screen's costs since the last catch-up come along with it.
void Machine::chargeService(std::uint64_t nanos) {
    serviceNanos_ += nanos;
    if (machineNanos() >= nextCatchUpNanos_) {
        host_.catchUp(port());
        nextCatchUpNanos_ = machineNanos() + pacing::kCatchUpNanos;
    }
}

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
    if (log_ != nullptr) log_->beforeEntry(++entries_);
    for (;;) {
        if (keyboard.breakPending()) {
            if (log_ != nullptr) log_->breakTaken(BreakConsumer::QueueEntry, entries_, host_.now());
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
    if (trace_ != nullptr) trace("play", {{"s", musicString}});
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

std::string Machine::readKey() {
    chargeService(pacing::kReadKeyNanos);
    if (log_ != nullptr) return loggedReadKey();
    return keyboard.read();
}

std::string Machine::loggedReadKey() {
    log_->beforeReadKey(++reads_, host_.now());
    const bool breakTaken = keyboard.breakPending();
    std::string text = keyboard.read();
    if (breakTaken) {
        log_->breakTaken(BreakConsumer::ReadKey, reads_, host_.now());
    } else if (!text.empty()) {
        const Key key = text.size() == 1 ? Key::character(static_cast<std::uint8_t>(text[0]))
                                         : Key::extended(static_cast<std::uint8_t>(text[1]));
        log_->keyRead(reads_, key, host_.now());
    }
    return text;
}

std::string Machine::timeOfDay() {
    std::int64_t hundredths = host_.timeOfDayHundredths();
    if (log_ != nullptr) hundredths = log_->timeOfDay(++timeCalls_, hundredths, host_.now());
    return formatTimeOfDay(hundredths);
}

void Machine::resetMusic() {
    notes.stop();
    music = MusicSettings{};
}

void Machine::pressBreak() {
    if (log_ != nullptr && !log_->breakPressed(host_.now())) return;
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

template <typename Number>
void appendNumber(std::string& out, Number number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

// `text` as a JSON string literal, quotes included, bytes outside printable
// ASCII escaped as \u00XX.
void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // Runs of characters that stand for themselves go in whole.
    std::size_t plain = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c != '"' && c != '\\' && c >= 0x20 && c < 0x7F) continue;
        out.append(text.data() + plain, at - plain);
        plain = at + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            out.append(escaped, sizeof escaped);
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

}  // namespace

void Machine::runFinished(RunEnding ending, int playerScore, int computerScore) {
    if (log_ == nullptr) return;
    log_->runEnded(
        {ending, playerScore, computerScore, screenChecksum(screen.pixels()), reads_, plays_},
        host_.now());
}

void Machine::trace(std::string_view event, std::initializer_list<TraceField> fields) {
    if (trace_ == nullptr) return;
    // One buffer for every line of the run: it keeps the room of the longest
    // line so far, so building a line allocates nothing after the first few.
    std::string& line = traceLine_;
    line.clear();
    line += "{\"ev\":\"";
    line += event;
    line += "\",\"tick\":";
    appendNumber(line, host_.now());
    for (const TraceField& field : fields) {
        line += ",\"";
        line += field.name;
        line += "\":";
        if (field.isText) {
            appendJsonString(line, field.text);
        } else {
            appendNumber(line, field.number);
        }
    }
    const std::int64_t ms = host_.elapsedMillis();
    if (ms >= 0) {
        line += ",\"ms\":";
        appendNumber(line, ms);
    }
    line += '}';
    trace_->traceLine(line);
}

std::string jsonString(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

}  // namespace plix
