// A replay: the run's input source is a recording, fed back into the
// machine, and its observer compares the run's checkpoints with the
// recorded ones.
//
// Each recorded key goes into the keyboard buffer just before the Read key
// call that returned it, each Time of day call gets its recorded value, and
// a break is made pending just before the call that took it. So the game
// makes the same calls in the same order and reaches the same state however
// the replay's clock runs; the recorded ticks only shape the waits (a host
// that keeps a virtual clock wakes at the arrivals' ticks). Keys
// and breaks from the host's own input are ignored, except that Esc ends
// the replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.hpp"
#include "machine/run_input.hpp"
#include "machine/run_observer.hpp"
#include "media/replay_file.hpp"

namespace plix {

// The virtual clock of a host that can let time pass on request: a break
// taken by a queue entry arrived during that entry's wait, at its tick.
class ReplayClock {
  public:
    virtual void advanceTo(std::uint64_t tick) = 0;

  protected:
    ~ReplayClock() = default;
};

// The clock of a host whose time runs on its own (a window): a recorded
// key or break takes effect only once the note player has reached the tick
// it was recorded at, so the replay's waits last as long as the recording's.
class ReplayPace {
  public:
    // Lets time pass towards note-player tick `tick`, taking the host's input
    // meanwhile: true once the tick is reached (at once when it already has
    // been), false after a while short of it, so that the player can look at
    // what the input asked for (Esc) before waiting on.
    virtual bool waitTowards(std::uint64_t tick) = 0;

  protected:
    ~ReplayPace() = default;
};

// One recorded arrival: a key or a break at its tick.
struct ReplayArrival {
    std::uint64_t tick = 0;
    bool isBreak = false;
    Key key;
};
// The recording's arrivals in the order they came.
std::vector<ReplayArrival> replayArrivals(const Replay& replay);

class ReplayPlayer final : public RunInput, public RunObserver {
  public:
    // `clock`: null where time is real (a window). With `scriptedArrivals`,
    // the host wakes at each recorded arrival's tick (replayArrivals) and
    // says so (arrivalDue); else every key the host enters is the player's.
    ReplayPlayer(const Replay& replay, Machine& machine, ReplayClock* clock, bool scriptedArrivals);

    // The host's clock has reached the next recorded arrival: a key's needs
    // nothing (the player enters each key once, just before the Read key
    // call that returned it), a break's cuts the sound there.
    void arrivalDue(bool isBreak);

    // Compares the tick of every event and checkpoint with the recorded one:
    // for a host whose clock runs as the recording's did (a headless replay
    // of a headless recording, at the same pacing and speed).
    void compareTicks() { compareTicks_ = true; }

    // Holds each recorded key and break back until `pace` has reached its
    // tick (a break's arrival, which cuts the sound, at its arrival tick).
    void attachPace(ReplayPace* pace) { pace_ = pace; }

    // Called by the host at each of its calls: stops the run where the
    // recording stopped, where it was cut short, or when Esc was pressed.
    void atHostCall() { stopIfDone(); }
    // A key wait found nothing: false when no recorded key or break is left
    // for it, so that it would wait for ever (the replay then stops).
    bool keyAhead() const { return nextRead_ < reads_.size(); }
    // The next recorded key or break a Read key call takes arrived by `tick`.
    bool nextReadArrivedBy(std::uint64_t tick) const {
        return keyAhead() && reads_[nextRead_]->pressTick <= tick;
    }
    // A key wait found nothing and nothing recorded is left to arrive before
    // the next recorded key (or break) is read: the calls before that one
    // find nothing, and are passed over at once (Machine::passEmptyReads),
    // so that a replay's key wait lasts as long as its recording's work,
    // however high the call's number.
    void passEmptyReads();

    // What the host says after the run: the first difference (exit status
    // 4), or that the recording had no end line; nothing when all agreed.
    const std::optional<std::string>& divergence() const { return divergence_; }
    const std::optional<std::string>& note() const { return note_; }
    bool escaped() const { return escaped_; }

    // The input source: the recording's keys, breaks and times.
    bool takesKey(Key key, std::uint64_t tick) override;
    bool takesBreak(std::uint64_t tick) override;
    void beforeReadKey(std::uint64_t call, std::uint64_t tick) override;
    void beforeEntry(std::uint64_t entry) override;
    std::int64_t timeOfDay(std::uint64_t call, std::int64_t hostHundredths,
                           std::uint64_t tick) override;

    // The observer: the checkpoints, compared with the recording's, and the
    // ticks of the inputs taken (compareTicks).
    void keyArrived(Key, std::uint64_t) override {}
    void breakArrived(std::uint64_t) override {}
    void readKeyStarts(std::uint64_t, std::uint64_t) override {}
    void keyRead(std::uint64_t, Key, std::uint64_t tick) override { takenAt(tick); }
    void breakTaken(BreakConsumer, std::uint64_t, std::uint64_t tick) override { takenAt(tick); }
    void timeOfDayRead(std::uint64_t, std::int64_t, std::uint64_t tick) override { takenAt(tick); }
    void roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) override;
    void runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) override;

  private:
    [[noreturn]] void diverged(std::string line);
    void consumed(const ReplayEvent& event);
    // The input last consumed was taken at `tick`.
    void takenAt(std::uint64_t tick);
    void checkTick(std::string_view what, std::uint64_t line, std::uint64_t recorded,
                   std::uint64_t replayed);
    std::string noEndNote() const;
    std::uint64_t firstLeftLine() const;
    void stopIfDone();
    void pressBreakFor(const ReplayEvent& event);
    // Waits on the pace, if any, until note-player tick `tick`; Esc pressed
    // meanwhile ends the replay there.
    void waitForTick(std::uint64_t tick);

    const Replay& replay_;
    Machine& machine_;
    ReplayClock* clock_;
    ReplayPace* pace_ = nullptr;
    bool scripted_;
    // The events by what consumes them, each in order.
    std::vector<const ReplayEvent*> reads_;    // keys, and breaks taken by Read key
    std::vector<const ReplayEvent*> entries_;  // breaks taken by a queue entry
    std::vector<const ReplayEvent*> times_;
    std::vector<const ReplayEvent*> rounds_;
    std::vector<const ReplayEvent*> breaks_;  // every break, in order of arrival
    std::size_t nextRead_ = 0, nextEntry_ = 0, nextTime_ = 0, nextRound_ = 0;
    std::size_t consumedEvents_ = 0;
    std::uint64_t lastLineConsumed_ = 0;
    const ReplayEvent* lastConsumed_ = nullptr;
    bool compareTicks_ = false;
    // The breaks whose arrival (the sound stop) has been entered.
    std::size_t breaksArrived_ = 0;
    std::uint64_t readCalls_ = 0;
    bool stopping_ = false;
    bool recordedStop_ = false;
    // The replay stopped with the recorded counts of Read key calls and
    // Plays, so that the screen there is the recorded stop's.
    bool exactStop_ = false;
    bool escaped_ = false;
    std::optional<std::string> divergence_;
    std::optional<std::string> note_;
};

}  // namespace plix
