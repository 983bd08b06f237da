#include "hosts/headless/headless_host.hpp"

#include <algorithm>

#include "machine/clock.hpp"
#include "machine/fatal.hpp"
#include "media/png.hpp"
#include "replay/run_recording.hpp"

namespace plix {

namespace {

// One tick is kTimerPeriodsPerTick / kTimerHz seconds. At speed p percent a
// nanosecond of machine time is 100 / p nanoseconds of virtual time, so
// n nanoseconds make n x 100 x kTimerHz / (p x kTimerPeriodsPerTick x 10^9)
// ticks; the fraction is kept exactly as a numerator over that denominator.
constexpr std::uint64_t kTickNumeratorPerNano = 100ULL * kTimerHz;
constexpr std::uint64_t kNanosPerSecond = 1'000'000'000ULL;
// Machine time up to this much is converted in 64 bits (the numerator stays
// below 2^64 with any remainder); more, as a passed-over key wait charges,
// in 128.
constexpr std::uint64_t kLargestPieceNanos = 10'000'000'000ULL;
// Sound is rendered this many ticks at a time (about 5 300 samples).
constexpr std::uint64_t kTicksPerSoundPiece = 64;

// The tick `ticks` after `now`. A run starts no later than the latest
// script tick and cannot come near 2^64, but should it ever, the clock stops
// at its end instead of wrapping back to the past.
std::uint64_t later(std::uint64_t now, std::uint64_t ticks) {
    return ticks > UINT64_MAX - now ? UINT64_MAX : now + ticks;
}

}  // namespace

KeyScript replayArrivalScript(const Replay& replay) {
    KeyScript script;
    for (const ReplayArrival& arrival : replayArrivals(replay)) {
        KeyLine line;
        line.at = std::min(arrival.tick, kLatestScriptTick);
        line.key = arrival.key;
        line.isBreak = arrival.isBreak;
        script.lines.push_back(line);
    }
    return script;
}

bool ticksAreTheRecordings(const HeadlessConfig& config, const Replay& replay) {
    return replay.start == recordingStart("headless", config.pacing, config.speedPercent);
}

HeadlessHost::HeadlessHost(const HeadlessConfig& options, KeyScript script)
    : pacing_(options.pacing),
      speedPercent_(static_cast<std::uint64_t>(std::max(options.speedPercent, 1))),
      startHundredths_(options.startTimeHundredths),
      stopAfterPlays_(options.stopAfterPlays),
      lines_(std::move(script.lines)),
      volumePercent_(options.volumePercent),
      speaker_(options.speaker) {
    noteFirstLine();
    if (options.wav != nullptr) {
        wav_.emplace(*options.wav, Synth::kSampleRate, options.largestWavDataBytes);
        // A span's sound starts afresh at the span's start.
        if (!options.from) makeSynth();
    }
    updateNeedsCatchUp();
}

void HeadlessHost::makeSynth() {
    synth_.emplace();
    synth_->setVolume(volumePercent_);
    synth_->setSpeaker(speaker_);
}

void HeadlessHost::setSpan(SpanEdge from, std::optional<SpanEdge> to, GifWriter* gif,
                           ByteSink* screenshot, const Screen& screen) {
    from_ = from;
    to_ = to;
    gif_ = gif;
    spanScreenshot_ = screenshot;
    screen_ = &screen;
    span_ = SpanPhase::Before;
    if (from_.event == 0 && now_ >= from_.tick) openSpan();
}

void HeadlessHost::openSpan() {
    span_ = SpanPhase::Open;
    spanStart_ = now_;
    samples_ = 0;
    if (wav_ && !synth_) {
        makeSynth();
        synth_->startAt(now_);
    }
}

void HeadlessHost::closeSpan() {
    sampleUntil(now_ + 1);
    span_ = SpanPhase::Closed;
    if (gif_ != nullptr) gif_->finish();
    if (spanScreenshot_ != nullptr) spanScreenshot_->write(encodePng(*screen_));
    if (wav_) synth_.reset();
}

void HeadlessHost::sampleUntil(std::uint64_t before) {
    if (gif_ == nullptr || span_ != SpanPhase::Open) return;
    // Sample k falls on the first tick at or after 2k hundredths from the
    // span's start: whole numbers from the start, so no rounding adds up.
    constexpr std::uint64_t kPerTick = 100ULL * kTimerPeriodsPerTick;
    for (;;) {
        const std::uint64_t due = spanStart_ + (samples_ * 2 * kTimerHz + kPerTick - 1) / kPerTick;
        if (due >= before) return;
        gif_->sample(*screen_, 2);
        ++samples_;
    }
}

std::uint64_t HeadlessHost::spanStop() const {
    if (span_ == SpanPhase::Before && from_.event == 0 && from_.tick > now_) return from_.tick;
    if (span_ == SpanPhase::Open && to_ && to_->event == 0 && to_->tick > now_) return to_->tick;
    return UINT64_MAX;
}

void HeadlessHost::roundSeen() {
    ++roundsSeen_;
    if (span_ == SpanPhase::Before && from_.event == roundsSeen_) openSpan();
}

void HeadlessHost::frameSeen() {
    ++framesSeen_;
    if (span_ == SpanPhase::Open && to_ && to_->event == framesSeen_) closeSpan();
}

bool HeadlessHost::endSpan() {
    if (span_ == SpanPhase::None || span_ == SpanPhase::Closed) return false;
    const bool cut = span_ == SpanPhase::Before || to_.has_value();
    if (span_ == SpanPhase::Before) openSpan();
    closeSpan();
    return cut;
}

void HeadlessHost::start(KeyInput& keys) {
    enterDueKeys(keys, 0);
}

std::int64_t HeadlessHost::timeOfDayHundredths() {
    return (startHundredths_ + ticksToHundredths(now_)) % kHundredthsPerDay;
}

void HeadlessHost::waitForNotePlayer(MachinePort machine) {
    // The common wait: no replay to tell, no machine time to catch up, no
    // sound to render and no key line due before the note player's next
    // start. Then the wait is what advanceTo below would do: the player alone
    // moves to that start (a later tick than now, as a stretch at the end of
    // the clock is never below dueTick_), and no key falls due on the way.
    if (replay_ == nullptr && pacing_ == Pacing::Queue && !synth_ && span_ == SpanPhase::None &&
        machine.plays < duePlays_) {
        const std::uint32_t untilNextStart = machine.notes.ticksUntilNextStart();
        const std::uint64_t next = later(now_, std::max<std::uint32_t>(untilNextStart, 1));
        if (next < dueTick_) {
            // An idle player (0 ticks to go) waits one tick and stays idle.
            machine.notes.endSoundingEntry();
            now_ = next;
            return;
        }
    }
    waitInFull(machine);
}

void HeadlessHost::waitInFull(MachinePort machine) {
    if (replay_ != nullptr) replay_->atHostCall();
    // Under the machine model the wait first lets the clock catch up with the
    // time the game has spent; if that moved it, the queue may have room now.
    if (pacing_ == Pacing::Machine && catchUpMachineTime(machine)) return;
    // The wait ends when the note player starts its next entry; a key due
    // sooner enters first, and the machine looks again (a break ends Play).
    const std::uint64_t untilNextStart =
        std::max<std::uint32_t>(machine.notes.ticksUntilNextStart(), 1);
    advanceTo(machine, later(now_, untilNextStart), true);
}

void HeadlessHost::keyWaitFoundNothing(MachinePort machine) {
    if (stopSoon_) [[unlikely]]
        throw RunStop{};
    // Catching up may itself bring a key; the wait reads that one next.
    const std::uint64_t keysBefore = keysEntered_;
    if (pacing_ == Pacing::Machine) catchUpMachineTime(machine);
    if (keysEntered_ != keysBefore) return;
    if (replay_ != nullptr) {
        replay_->atHostCall();
        // The next recorded key (or break) has arrived, or nothing is left
        // to arrive: it comes with a later read, and the clock waits for no
        // arrival before it (one due later belongs to a later read).
        if (replay_->keyAhead() && (lines_.empty() || replay_->nextReadArrivedBy(now_))) {
            replay_->passEmptyReads();
            if (pacing_ == Pacing::Machine) catchUpMachineTime(replayPort());
            return;
        }
    }
    if (lines_.empty()) throw RunStop{true};
    // Nobody presses a key the game waits for: the next line of the script
    // becomes due at once, a tick line after the clock has reached its tick.
    const KeyLine& line = lines_.front();
    if (line.when == KeyLine::When::Tick && line.at > now_) {
        advanceTo(machine, line.at, false);
        return;
    }
    enterNext(machine.keys);
    enterDueKeys(machine.keys, machine.plays);
}

void HeadlessHost::playReturned(MachinePort machine) {
    enterDueKeys(machine.keys, machine.plays);
    if (replay_ != nullptr) replay_->atHostCall();
    if ((stopAfterPlays_ != 0 && machine.plays == stopAfterPlays_) || stopSoon_) throw RunStop{};
}

// What this does decides updateNeedsCatchUp: the two change together.
void HeadlessHost::catchUp(MachinePort machine) {
    if (replay_ != nullptr) replay_->atHostCall();
    if (pacing_ == Pacing::Machine) catchUpMachineTime(machine);
}

bool HeadlessHost::catchUpMachineTime(MachinePort machine) {
    const std::uint64_t denominator = speedPercent_ * kTimerPeriodsPerTick * kNanosPerSecond;
    const std::uint64_t pending = machine.machineNanos - caughtUpNanos_;
    caughtUpNanos_ = machine.machineNanos;
    std::uint64_t ticks = 0;
    if (pending <= kLargestPieceNanos) {
        tickRemainder_ += pending * kTickNumeratorPerNano;
        ticks = tickRemainder_ / denominator;
        tickRemainder_ %= denominator;
    } else {
        // A key wait passed over in one piece: the same sum in 128 bits.
        __extension__ using Wide = unsigned __int128;
        const Wide total = Wide{tickRemainder_} + Wide{pending} * kTickNumeratorPerNano;
        ticks = static_cast<std::uint64_t>(total / denominator);
        tickRemainder_ = static_cast<std::uint64_t>(total % denominator);
    }
    if (ticks == 0) return false;
    advanceTo(machine, later(now_, ticks), false);
    return true;
}

bool HeadlessHost::advanceTo(MachinePort machine, std::uint64_t target, bool returnOnKey) {
    bool entered = false;
    while (now_ < target) {
        // Every line before the next one is in; only a tick line can fall due
        // as the clock moves, and it is always later than now.
        std::uint64_t stop = std::min(target, dueTick_);
        if (span_ != SpanPhase::None) {
            // The span's ends are ticks the clock stops at; it closes as
            // the clock leaves its last tick.
            if (span_ == SpanPhase::Open && to_ && to_->event == 0 && now_ >= to_->tick) {
                closeSpan();
            }
            stop = std::min(stop, spanStop());
            sampleUntil(stop);
        }
        advanceNotePlayer(machine.notes, stop - now_);
        now_ = stop;
        if (span_ == SpanPhase::Before && from_.event == 0 && now_ >= from_.tick) openSpan();
        if (enterDueKeys(machine.keys, machine.plays)) {
            entered = true;
            if (returnOnKey) break;
        }
    }
    return entered;
}

void HeadlessHost::advanceTo(std::uint64_t tick) {
    if (machine_ == nullptr || tick <= now_) return;
    advanceTo(replayPort(), tick, false);
}

MachinePort HeadlessHost::replayPort() {
    Machine& m = *machine_;
    return {m, m.notes, m.screen, m.machineNanos(), m.plays()};
}

void HeadlessHost::soundInto(SampleSink* sink) {
    if (wav_ || sink == live_) return;
    live_ = sink;
    if (live_ == nullptr) {
        synth_.reset();
        return;
    }
    synth_.emplace();
    synth_->setVolume(volumePercent_);
    synth_->setSpeaker(speaker_);
    synth_->startAt(now_);
}

void HeadlessHost::finishSound() {
    if (wav_) wav_->finish();
}

void HeadlessHost::advanceNotePlayer(NoteQueue& notes, std::uint64_t ticks) {
    if (!synth_) {
        notes.advance(ticks);
        return;
    }
    // The synthesiser's ticks are the clock's, now_, until the file is full.
    const std::uint64_t target = now_ + ticks;
    std::uint64_t at = now_;
    while (synth_ && at < target) {
        const std::uint64_t pieceEnd = at + std::min(target - at, kTicksPerSoundPiece);
        piece_.clear();
        synth_->renderToTick(notes, pieceEnd, piece_);
        at = pieceEnd;
        if (live_ != nullptr) {
            live_->takeSamples(piece_);
        } else if (!wav_->append(piece_)) {
            synth_.reset();
        }
    }
    notes.advance(target - at);
}

bool HeadlessHost::enterDueKeys(KeyInput& keys, std::uint64_t plays) {
    if (now_ < dueTick_ && plays < duePlays_) return false;
    return enterDueLines(keys, plays);
}

bool HeadlessHost::enterDueLines(KeyInput& keys, std::uint64_t plays) {
    bool entered = false;
    while (!lines_.empty()) {
        const KeyLine& line = lines_.front();
        const std::uint64_t reached = line.when == KeyLine::When::Tick ? now_ : plays;
        if (line.at > reached) break;
        enterNext(keys);
        entered = true;
    }
    return entered;
}

void HeadlessHost::enterNext(KeyInput& keys) {
    const KeyLine line = lines_.front();
    lines_.pop_front();
    noteFirstLine();
    ++keysEntered_;
    // A replay's lines are its recorded arrivals: they only wake the clock
    // at their ticks, and the player enters each key itself.
    if (replay_ != nullptr) {
        replay_->arrivalDue(line.isBreak);
    } else if (line.isBreak) {
        keys.pressBreak();
    } else {
        keys.pressKey(line.key);
    }
}

void HeadlessHost::noteFirstLine() {
    dueTick_ = UINT64_MAX;
    duePlays_ = UINT64_MAX;
    if (lines_.empty()) return;
    const KeyLine& line = lines_.front();
    (line.when == KeyLine::When::Tick ? dueTick_ : duePlays_) = line.at;
}

}  // namespace plix
