// The soak's host: time passes only where the game waits (queue pacing), the
// key storm types into the keyboard buffer, and at every Play of a round the
// game is checked; at every frame tone the heap is sampled as well.
//
// The trace tells the host where the game stands: a start-up, a round
// beginning, a crash found. Which Play of a round is the frame tone follows
// from that and from the keys the player racer has taken: a crash is
// followed by its cue, an Ins, Del, F10 or F9 read (F9 only below level 3)
// by its cue, and every other Play of a running round is the frame tone.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "game/game_state.hpp"
#include "machine/host.hpp"
#include "machine/machine.hpp"
#include "machine/trace.hpp"
#include "soak/invariants.hpp"
#include "soak/key_storm.hpp"
#include "soak/memory_watch.hpp"

namespace plix::soak {

// What went wrong, with where; thrown through the game to the soak's top.
struct SoakFailure {
    std::string what;
};

// Counts over all runs of one soak.
struct SoakTotals {
    explicit SoakTotals(std::uint64_t target, std::uint64_t warmUpFrames)
        : frameTarget(target), memory(warmUpFrames, 256 * 1024) {}

    std::uint64_t frameTarget;
    std::uint64_t frames = 0;
    std::uint64_t keyCues = 0;
    std::uint64_t crashCues = 0;
    std::uint64_t startUps = 0;
    std::uint64_t keysPressed = 0;
    std::uint64_t breaks = 0;
    // Rounds begun, by mode (0 normal, 1 demo) and level (49..51).
    std::uint64_t rounds[2][3] = {};
    std::uint64_t threeLossEnds = 0;
    std::uint64_t congratulations = 0;
    MemoryWatch memory;
};

class SoakHost final : public Host, public TraceSink {
  public:
    SoakHost(KeyStorm& storm, SoakTotals& totals, std::int64_t startHundredths)
        : storm_(storm), totals_(totals), startHundredths_(startHundredths) {}

    // The machine and state of the run, before it starts.
    void attach(Machine& machine, GameState& state) {
        machine_ = &machine;
        state_ = &state;
    }
    bool breakPressed() const { return breakPressed_; }

    std::uint64_t now() override { return tick_; }
    std::int64_t timeOfDayHundredths() override;
    void waitForNotePlayer(MachinePort machine) override;
    void keyWaitFoundNothing(MachinePort machine) override;
    void playReturned(MachinePort machine) override;
    void catchUp(MachinePort machine) override;
    void trace(const TraceEvent& event) override;

  private:
    void onStartUp();
    void onRound();
    // Takes the keys the game has read off the copy of the buffer; in a
    // running round of normal play, notes a cue key among them.
    void observeKeys();
    void checkRoundPlay();
    void checkAlways();
    void fail(const std::string& what) const;
    void press(Key key);
    void pressBreak();
    void advanceClock(std::uint64_t ticks);
    // Normal play, at a frame tone: turn away from a wall just ahead, or
    // type something at random.
    void steer();

    KeyStorm& storm_;
    SoakTotals& totals_;
    Machine* machine_ = nullptr;
    GameState* state_ = nullptr;
    std::int64_t startHundredths_;
    std::uint64_t tick_ = 0;

    bool rimSet_ = false;
    bool inRound_ = false;
    bool roundDecided_ = false;
    int pendingCrash_ = -1;
    bool pendingKeyCue_ = false;
    std::string lastPlayString_;  // the music string of the last Play

    // The keys typed and not yet read, oldest first, as the buffer holds them.
    std::deque<Key> typed_;
    CountdownPlan plan_;
    bool planDone_ = true;
    bool breakPressed_ = false;

    ScreenWatch screenWatch_;
    std::uint64_t lastProgressNanos_ = 0;
};

}  // namespace plix::soak
