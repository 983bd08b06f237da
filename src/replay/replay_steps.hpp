// A run of a recording seen step by step, for whatever watches it go (the
// replay viewer, which paces it, shows it and seeks in it).
//
// A step is one pass of a frame loop (its frame tone played), a crash (the
// moment it is found), or, outside a round, one Read key call: the title,
// the attract countdown and the waits between rounds. Inside a round the player's own reads are no
// steps, so a step forward there is one frame. A round lasts from its setup to the first key wait
// that finds no key (the wait after the round's outcome).
//
// The steps are counted the same way in every run of the same recording,
// so a step's number names one moment of the run: a seek runs the
// recording from its start to the step it wants.
#pragma once

#include <cstdint>

#include "machine/machine.hpp"
#include "machine/run_observer.hpp"
#include "machine/screen.hpp"
#include "machine/synth.hpp"
#include "machine/trace.hpp"

namespace plix {

// Where a run stands at one of its steps.
struct ReplayStep {
    std::uint64_t index = 0;  // steps so far, this one included (the first is 1)
    std::uint64_t tick = 0;   // the note player's tick
    std::uint64_t reads = 0;  // Read key calls so far
    std::uint64_t plays = 0;  // Plays so far
    int round = 0;            // the round set up last; 0 before the first
    int level = 0;            // its level digit, 1 to 3; 0 before the first round
    bool inRound = false;     // a frame of a round
    // Since the step before: a round was set up; this step is a crash.
    bool roundStarted = false;
    bool crashed = false;
};

// What the watcher wants after a step.
struct StageCue {
    // Stop the run here (the watcher goes back, or leaves).
    bool stop = false;
    // Where the run's sound goes from here on; null: no sound is made.
    SampleSink* sound = nullptr;
};

// The host's sound, switched on and off as the stage asks.
class ReplaySoundSwitch {
  public:
    // From here on the run's sound is rendered into `sink`; null: not at all.
    virtual void soundInto(SampleSink* sink) = 0;

  protected:
    ~ReplaySoundSwitch() = default;
};

// Whoever watches a run of a recording.
class ReplayStage {
  public:
    // The run has come to `step`, the screen as the game left it.
    virtual StageCue atStep(const ReplayStep& step, const Screen& screen) = 0;

  protected:
    ~ReplayStage() = default;
};

// The observer of a run that counts its steps and hands each one to the
// stage; everything the run emits goes on to `next` (the replay player,
// which compares the checkpoints) and each trace event to `trace`, if any.
class ReplaySteps final : public RunObserver, public TraceSink {
  public:
    ReplaySteps(ReplayStage& stage, TraceSink* trace) : stage_(stage), trace_(trace) {}

    void forwardTo(RunObserver* next) { next_ = next; }
    // Neither the stage nor `next` hears of the end of a run the stage
    // stopped: that end is not the recording's.
    void stageStopped() { stopped_ = true; }
    bool stoppedByStage() const { return stopped_; }

    // Where the run stands: the last step, and its screen.
    const ReplayStep& last() const { return last_; }
    // The sound the stage asked for last.
    SampleSink* sound() const { return sound_; }

    // TraceSink: each crash is a step.
    void trace(const TraceEvent& event) override;

    // RunObserver
    void keyArrived(Key key, std::uint64_t tick) override;
    void breakArrived(std::uint64_t tick) override;
    void readKeyStarts(std::uint64_t call, std::uint64_t tick) override;
    void keyRead(std::uint64_t call, Key key, std::uint64_t tick) override;
    void breakTaken(BreakConsumer by, std::uint64_t index, std::uint64_t tick) override;
    void timeOfDayRead(std::uint64_t call, std::int64_t hundredths, std::uint64_t tick) override;
    void roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) override;
    void runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) override;
    void frameEnded(std::uint64_t tick) override;
    void keyWaitFoundNothing(std::uint64_t tick) override;

    // The machine whose steps these are, and the host's sound; set before the run.
    void watch(const Machine& machine) { machine_ = &machine; }
    void switchSoundWith(ReplaySoundSwitch* soundSwitch) { soundSwitch_ = soundSwitch; }

  private:
    void step(std::uint64_t tick, bool inRound);

    ReplayStage& stage_;
    TraceSink* trace_;
    RunObserver* next_ = nullptr;
    const Machine* machine_ = nullptr;
    ReplaySoundSwitch* soundSwitch_ = nullptr;
    ReplayStep last_;
    SampleSink* sound_ = nullptr;
    bool inRound_ = false;
    bool roundPending_ = false;
    bool crashPending_ = false;
    bool stopped_ = false;
};

}  // namespace plix
