#include "soak/soak_host.hpp"

#include <algorithm>

#include "machine/clock.hpp"
#include "machine/fatal.hpp"

namespace plix::soak {

namespace {

// The PC's keyboard buffer holds 15 keys; the storm never types beyond that,
// so keys typed during a demo round (which nobody reads) cannot pile up.
constexpr std::size_t kBufferKeys = 15;
// Machine time with neither a Play nor a key wait: the countdown's 2100
// silent passes take about 10 s of it, so this means the game is stuck.
constexpr std::uint64_t kStallNanos = 600'000'000'000ULL;

bool isCueKey(Key key, Level level) {
    if (key.code != 0) return false;
    return key.scan == scan::kIns || key.scan == scan::kDel || key.scan == scan::kF10 ||
           (key.scan == scan::kF9 && level.allowsSlowWalls());
}

}  // namespace

std::int64_t SoakHost::timeOfDayHundredths() {
    return (startHundredths_ + ticksToHundredths(tick_)) % kHundredthsPerDay;
}

void SoakHost::advanceClock(std::uint64_t ticks) {
    machine_->notes.advance(ticks);
    tick_ += ticks;
}

void SoakHost::waitForNotePlayer(MachinePort machine) {
    const std::uint32_t untilNextStart = machine.notes.ticksUntilNextStart();
    advanceClock(std::max<std::uint32_t>(untilNextStart, 1));
    if (storm_.chance(2e-6)) pressBreak();
}

void SoakHost::keyWaitFoundNothing(MachinePort machine) {
    lastProgressNanos_ = machine.machineNanos;
    observeKeys();
    checkAlways();
    // Someone takes a moment to answer, so that the clock, and with it the
    // next round's seed, moves on.
    advanceClock(1 + static_cast<std::uint64_t>(storm_.below(3000)));
    if (storm_.chance(0.02)) {
        const int burst = 2 + storm_.below(5);
        for (int i = 0; i < burst; ++i) press(storm_.anyKey());
    } else {
        press(storm_.waitKey());
    }
    if (storm_.chance(0.001)) pressBreak();
}

void SoakHost::playReturned(MachinePort machine) {
    lastProgressNanos_ = machine.machineNanos;
    observeKeys();
    if (inRound_ && !roundDecided_) {
        checkRoundPlay();
    } else {
        checkAlways();
    }
    if (storm_.chance(1e-6)) pressBreak();
    if (totals_.frames >= totals_.frameTarget) throw RunStop{};
}

void SoakHost::catchUp(MachinePort machine) {
    if (machine.machineNanos - lastProgressNanos_ > kStallNanos) {
        fail("no Play and no key wait for 600 s of machine time");
    }
    if (planDone_ || inRound_ || state_->attractCounter < plan_.pass) return;
    planDone_ = true;
    for (const Key key : plan_.keys) press(key);
    if (plan_.choice == CountdownPlan::Choice::Break) pressBreak();
}

void SoakHost::trace(const TraceEvent& event) {
    switch (event.kind) {
        case TraceKind::Play:
            lastPlayString_.assign(event.music);
            break;
        case TraceKind::Crash:
            pendingCrash_ = event.racer;
            break;
        case TraceKind::Round:
            onRound();
            break;
        case TraceKind::Start:
            onStartUp();
            break;
        default:
            break;
    }
}

void SoakHost::onStartUp() {
    // The state still holds what the last match left, before the reset.
    if (state_->level.isBeyondLast()) {
        ++totals_.congratulations;
    } else if (state_->lossStreak >= 3) {
        ++totals_.threeLossEnds;
    }
    ++totals_.startUps;
    rimSet_ = false;
    inRound_ = false;
    plan_ = storm_.planCountdown();
    planDone_ = false;
}

void SoakHost::onRound() {
    observeKeys();
    // The keys read so far were read by the countdown and the waits.
    pendingKeyCue_ = false;
    pendingCrash_ = -1;
    rimSet_ = true;
    inRound_ = true;
    roundDecided_ = false;
    const Level level = state_->level;
    if (level.isLevel()) ++totals_.rounds[state_->demoFlag == 1 ? 1 : 0][level.index()];
}

void SoakHost::observeKeys() {
    const std::size_t waiting = machine_->keyboard.waiting();
    if (waiting > typed_.size()) fail("the keyboard holds keys nobody typed");
    const bool playerReads = inRound_ && !roundDecided_ && state_->demoFlag == 0;
    // Keys go in at the back and are read from the front. The player racer
    // reads one key per step; an extended key empties the buffer, and only
    // then, if it is a turn or speed key, is its cue played.
    bool extendedSeen = false;
    for (std::size_t read = typed_.size() - waiting; read > 0; --read) {
        const Key key = typed_.front();
        typed_.pop_front();
        if (playerReads && !extendedSeen && key.code == 0) {
            extendedSeen = true;
            if (isCueKey(key, state_->level)) pendingKeyCue_ = true;
        }
    }
}

void SoakHost::checkRoundPlay() {
    Look look;
    bool decided = false;
    if (pendingCrash_ >= 0) {
        look = {Moment::CrashCue, pendingCrash_};
        decided = pendingCrash_ == kPlayerRacer || state_->crashCount == state_->round;
        pendingCrash_ = -1;
        ++totals_.crashCues;
    } else if (pendingKeyCue_) {
        look = {Moment::KeyCue, -1};
        pendingKeyCue_ = false;
        ++totals_.keyCues;
    }
    if (auto problem = checkGrid(state_->grid, true)) fail(*problem);
    if (auto problem = checkRound(*state_, look)) fail(*problem);
    if (auto problem = screenWatch_.check(machine_->screen)) fail(*problem);
    if (decided) roundDecided_ = true;
    if (look.moment != Moment::FrameTone) return;

    const std::string& expected = state_->soundTable[state_->toneIndex];
    if (lastPlayString_ != expected) {
        fail("the frame tone was \"" + lastPlayString_ + "\", not the entry at tone index " +
             std::to_string(state_->toneIndex) + ", \"" + expected + "\"");
    }
    ++totals_.frames;
    if (auto problem = totals_.memory.sample(totals_.frames)) fail(*problem);
    if (state_->demoFlag == 1) {
        // Nobody reads during a demo round: a key typed now decides at the
        // round's end (a blank restarts, Esc ends, anything else goes on).
        if (storm_.chance(1.0 / 4000)) press(storm_.anyKey());
    } else {
        steer();
    }
}

void SoakHost::checkAlways() {
    if (auto problem = checkGrid(state_->grid, rimSet_)) fail(*problem);
    if (machine_->screen.inGraphicsMode()) {
        if (auto problem = screenWatch_.check(machine_->screen)) fail(*problem);
    }
}

void SoakHost::steer() {
    const GameState& state = *state_;
    const RacerRecord& player = state.racers[kPlayerRacer];
    // The next key is read where the racer next stands on a cell boundary:
    // here, or one cell on while it is between its two half-steps.
    const int cs = player.columnStep;
    const int rs = player.rowStep;
    const int standColumn = player.column + (state.phaseFlag == 1 ? cs : 0);
    const int standRow = player.row + (state.phaseFlag == 1 ? rs : 0);
    const auto blocked = [&state](int row, int column) {
        return row < 0 || row > kLastRow || column < 0 || column > kLastColumn ||
               state.grid.occupied(row, column);
    };
    if (blocked(standRow + rs, standColumn + cs) && storm_.chance(0.9)) {
        // Ins turns to (row step, -column step), Del to (-row step, column step).
        const bool leftFree = !blocked(standRow - cs, standColumn + rs);
        const bool rightFree = !blocked(standRow + cs, standColumn - rs);
        const bool left = leftFree == rightFree ? storm_.chance(0.5) : leftFree;
        press(Key::extended(left ? scan::kIns : scan::kDel));
        return;
    }
    if (storm_.chance(1.0 / 12)) press(storm_.roundKey());
    if (storm_.chance(1.0 / 500)) {
        const int burst = 2 + storm_.below(9);
        for (int i = 0; i < burst; ++i) press(storm_.anyKey());
    }
}

void SoakHost::press(Key key) {
    if (machine_->keyboard.waiting() >= kBufferKeys) return;
    machine_->pressKey(key);
    typed_.push_back(key);
    ++totals_.keysPressed;
}

void SoakHost::pressBreak() {
    machine_->pressBreak();
    breakPressed_ = true;
    ++totals_.breaks;
}

void SoakHost::fail(const std::string& what) const {
    throw SoakFailure{what + " (frame " + std::to_string(totals_.frames) + ", Play " +
                      std::to_string(machine_->plays()) + ", tick " + std::to_string(tick_) +
                      ", round " + std::to_string(state_->round) + ", level digit " +
                      std::to_string(state_->level.digit()) + ", demo " +
                      std::to_string(state_->demoFlag) + ")"};
}

}  // namespace plix::soak
