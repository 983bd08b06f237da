/*
 * Turns a run's events into numbered steps and hands each to the stage with the machine's screen.
 * Events go on to the next observer or trace sink first, and marks for a new round or a crash wait
 * until the following step carries them. The stage's answer is carried out at once: the sound is
 * switched, or the run is stopped by throwing RunStop.
 */
#include "replay/replay_steps.hpp"

#include "machine/fatal.hpp"

namespace plix {

void ReplaySteps::trace(const TraceEvent& event) {
    if (trace_ != nullptr) trace_->trace(event);
    // A crash is a step of its own, the moment it is found: the frame it
    // ends shows the racer at the wall, before the round's outcome.
    if (event.kind == TraceKind::Crash) {
        crashPending_ = true;
        step(event.tick, inRound_);
    }
}

void ReplaySteps::keyArrived(Key key, std::uint64_t tick) {
    if (next_ != nullptr) next_->keyArrived(key, tick);
}

void ReplaySteps::breakArrived(std::uint64_t tick) {
    if (next_ != nullptr) next_->breakArrived(tick);
}

void ReplaySteps::readKeyStarts(std::uint64_t call, std::uint64_t tick) {
    if (next_ != nullptr) next_->readKeyStarts(call, tick);
    // Kept up to date inside a round too, where no step follows, so that the next frame's step
    // carries the right count.
    last_.reads = call;
    if (!inRound_) step(tick, false);
}

void ReplaySteps::keyRead(std::uint64_t call, Key key, std::uint64_t tick) {
    if (next_ != nullptr) next_->keyRead(call, key, tick);
}

void ReplaySteps::breakTaken(BreakConsumer by, std::uint64_t index, std::uint64_t tick) {
    if (next_ != nullptr) next_->breakTaken(by, index, tick);
}

void ReplaySteps::timeOfDayRead(std::uint64_t call, std::int64_t hundredths, std::uint64_t tick) {
    if (next_ != nullptr) next_->timeOfDayRead(call, hundredths, tick);
}

void ReplaySteps::roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) {
    // Goes first: the replay player throws when the checkpoint differs, and the round is then not
    // marked as begun.
    if (next_ != nullptr) next_->roundSetUp(checkpoint, tick);
    inRound_ = true;
    roundPending_ = true;
    last_.round = checkpoint.round;
    // The checkpoint holds the level key's character code, '1' to '3'.
    last_.level = checkpoint.level - '0';
}

void ReplaySteps::runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) {
    if (stopped_) return;
    if (next_ != nullptr) next_->runEnded(checkpoint, tick);
}

void ReplaySteps::frameEnded(std::uint64_t tick) {
    step(tick, inRound_);
}

void ReplaySteps::keyWaitFoundNothing(std::uint64_t tick) {
    (void)tick;
    inRound_ = false;
}

// Reads machine_ without a test, so watch() must have been called before the run.
void ReplaySteps::step(std::uint64_t tick, bool inRound) {
    ++last_.index;
    last_.tick = tick;
    last_.inRound = inRound;
    last_.plays = machine_->plays();
    last_.roundStarted = roundPending_;
    last_.crashed = crashPending_;
    // Each mark is spent on one step: after a round's setup the first step has roundStarted set,
    // the second has not.
    roundPending_ = crashPending_ = false;
    const StageCue cue = stage_.atStep(last_, machine_->screen);
    // The switch hears of changes only; sound_ starts as null, which stands for no sound.
    if (cue.sound != sound_) {
        sound_ = cue.sound;
        if (soundSwitch_ != nullptr) soundSwitch_->soundInto(sound_);
    }
    if (cue.stop) {
        stopped_ = true;
        throw RunStop{};
    }
}

}  // namespace plix
