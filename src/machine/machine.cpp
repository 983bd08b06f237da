#include "machine/machine.hpp"

#include <array>
#include <cstddef>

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
    if (trace_ != nullptr) trace({.kind = TraceKind::Play, .music = musicString});
    // Strings of plain notes (the frame tone, most cues) are queued here note
    // by note, entry by entry, as the general reader would queue them. Until
    // Play returns, nothing charges machine time and the Plays stay as they
    // are, so one port serves every wait.
    std::array<std::uint8_t, kMaxPlainNotes> numbers;
    const int count = readPlainNotes(musicString, numbers);
    if (count > 0) {
        const MachinePort waitPort = port();
        const NoteTiming timing = noteTiming(music);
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

void Machine::passEmptyReads(std::uint64_t count) {
    if (count == 0) return;
    reads_ += count;
    // One call at a time, call k (from 1) would bring the machine time to
    // start + k x r and catch up whenever that reached the next point, which
    // then lies a catch-up's time after it: the first point falls at call
    // `first`, and after it one every `period` calls.
    constexpr std::uint64_t r = pacing::kReadKeyNanos;
    constexpr std::uint64_t period = (pacing::kCatchUpNanos + r - 1) / r;
    const std::uint64_t start = machineNanos();
    const std::uint64_t first =
        nextCatchUpNanos_ > start ? (nextCatchUpNanos_ - start + r - 1) / r : 1;
    serviceNanos_ += count * r;
    if (first > count) return;
    const std::uint64_t last = first + (count - first) / period * period;
    nextCatchUpNanos_ = start + last * r + pacing::kCatchUpNanos;
    if (host_.needsCatchUp()) host_.catchUp(port());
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
    trace({.kind = TraceKind::Fatal, .message = error.message});
}

void Machine::programEnded() {
    notes.stop();
    trace({.kind = TraceKind::End});
}

void Machine::runFinished(RunEnding ending, int playerScore, int computerScore) {
    if (observer_ == nullptr) return;
    observer_->runEnded(
        {ending, playerScore, computerScore, screenChecksum(screen.pixels()), reads_, plays_},
        host_.now());
}

void Machine::saveState(State& into) const {
    into.screen = screen;
    into.keyboard = keyboard;
    into.notes = notes;
    into.music = music;
    into.random = random;
    into.plays = plays_;
    into.serviceNanos = serviceNanos_;
    into.nextCatchUpNanos = nextCatchUpNanos_;
    into.reads = reads_;
    into.entries = entries_;
    into.timeCalls = timeCalls_;
}

void Machine::restoreState(const State& from) {
    screen = from.screen;
    keyboard = from.keyboard;
    notes = from.notes;
    music = from.music;
    random = from.random;
    plays_ = from.plays;
    serviceNanos_ = from.serviceNanos;
    nextCatchUpNanos_ = from.nextCatchUpNanos;
    reads_ = from.reads;
    entries_ = from.entries;
    timeCalls_ = from.timeCalls;
}

void Machine::trace(TraceEvent event) {
    if (trace_ == nullptr) return;
    event.tick = host_.now();
    event.millis = host_.elapsedMillis();
    trace_->trace(event);
}

}  // namespace plix
