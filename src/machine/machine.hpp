// The emulated machine: screen, keyboard, music player, random source and
// time, as the game sees them. One Machine per run; it owns every service's
// state and reaches its backend only through Host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/fatal.hpp"
#include "machine/host.hpp"
#include "machine/keyboard.hpp"
#include "machine/music.hpp"
#include "machine/note_queue.hpp"
#include "machine/pacing.hpp"
#include "machine/random.hpp"
#include "machine/run_input.hpp"
#include "machine/run_observer.hpp"
#include "machine/screen.hpp"
#include "machine/trace.hpp"

namespace plix {

class Machine final : public KeyInput, private EntrySink {
  public:
    explicit Machine(Host& host, TraceSink* trace = nullptr) : host_(host), trace_(trace) {}
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Screen screen;
    Keyboard keyboard;
    NoteQueue notes;
    MusicSettings music;
    Random random;

    // --- services the game calls ---
    // Play: interprets the music string, queuing its entries; waits while the
    // queue is full. An empty string returns at once.
    void play(std::string_view musicString);
    // Read key: never waits. Inline: the attract countdown reads a key
    // every pass, and most reads find none.
    std::string readKey() {
        chargeService(pacing::kReadKeyNanos);
        if (tapped_) [[unlikely]]
            return tappedReadKey();
        return keyboard.read();
    }
    // Time of day, "HH:MM:SS".
    std::string timeOfDay();
    // The start-up reset's part of the music player: stop sound, then every
    // setting back to its default.
    void resetMusic();
    // End program: does not return.
    [[noreturn]] void endProgram() { throw ProgramEnd{}; }
    // The game's key waits call this each time they read no key. A key wait
    // reads again right after it, with nothing in between.
    void keyWaitFoundNothing() {
        if (observer_ != nullptr) [[unlikely]]
            observer_->keyWaitFoundNothing(host_.now());
        host_.keyWaitFoundNothing(port());
    }
    // A frame loop's pass is over (its frame tone played): told to the
    // observer, for a watcher that steps a run frame by frame.
    void frameEnded() {
        if (observer_ != nullptr) [[unlikely]]
            observer_->frameEnded(host_.now());
    }
    // A game's matches begin (the demo's, if `demo`), and a round is over:
    // told to the observer, for a tally of the player's games.
    void gameStarted(bool demo) {
        if (observer_ != nullptr) [[unlikely]]
            observer_->gameStarted(demo, host_.now());
    }
    void roundEnded(bool won) {
        if (observer_ != nullptr) [[unlikely]]
            observer_->roundEnded(won, host_.now());
    }
    // Passes over the next `count` Read key calls of a key wait, which are
    // known to find no key (a replay knows which call its next key comes
    // with): they are counted and charged as if made one at a time, and the
    // host catches up where they would have had it catch up, once at their
    // end. Only while an input source is attached, from within the key
    // wait's keyWaitFoundNothing; `count` calls must fit the machine's clock
    // (readsFitTheClock).
    void passEmptyReads(std::uint64_t count);
    // Whether `count` more Read key calls can be charged without the machine
    // time running past what it can count.
    bool readsFitTheClock(std::uint64_t count) const {
        return count <= (UINT64_MAX - machineNanos()) / pacing::kReadKeyNanos;
    }

    // --- what backends deliver (KeyInput) ---
    void pressKey(Key key) override {
        if (tapped_) [[unlikely]] {
            if (input_ != nullptr && !input_->takesKey(key, host_.now())) return;
            if (observer_ != nullptr) observer_->keyArrived(key, host_.now());
        }
        keyboard.press(key);
    }
    // Ctrl+Break: silence and empty the queue at once, report it to the next read.
    void pressBreak() override;

    // --- the end of a run, called once at the top ---
    // The fatal error stop: silence, then the message on the screen.
    void fatalStop(const FatalError& error);
    // End program's sound stop and trace event (the caller then takes its
    // screenshot and switches the screen back to text mode).
    void programEnded();

    // --- the trace ---
    // One trace event: the machine stamps it with the note player's tick
    // (and the milliseconds where the host keeps real time) and hands it
    // to the sink. The machine makes its own events (play, fatal, end); the
    // game makes its own (start, round, crash, idle).
    void trace(TraceEvent event);

    // --- the run's input source and observer (run_input.hpp,
    // run_observer.hpp): neither is called when not attached ---
    void attachInput(RunInput* input) {
        input_ = input;
        tapped_ = input_ != nullptr || observer_ != nullptr;
    }
    void attachObserver(RunObserver* observer) {
        observer_ = observer;
        tapped_ = input_ != nullptr || observer_ != nullptr;
    }
    // The observer attached now (null: none), for a source that watches the
    // run in front of it.
    RunObserver* observer() const { return observer_; }
    // Round setup has reseeded: the round's checkpoint.
    void roundCheckpoint(const RoundCheckpoint& checkpoint) {
        if (observer_ != nullptr) observer_->roundSetUp(checkpoint, host_.now());
    }
    // The program's run is over (the game gives its scores): the end checkpoint.
    void runFinished(RunEnding ending, int playerScore, int computerScore);

    // --- snapshots of a run held in one of its Read key calls ---
    // Everything of the machine that the run's position depends on, by
    // value: every service's state and the counts. A run held by its input
    // source (a program deciding the player's keys) can be taken back to
    // such a state later, in this same machine: its host, trace, input
    // source and observer are the machine's own and stay as they are.
    struct State {
        Screen screen;
        Keyboard keyboard;
        NoteQueue notes;
        MusicSettings music;
        Random random;
        std::uint64_t plays = 0;
        std::uint64_t serviceNanos = 0;
        std::uint64_t nextCatchUpNanos = 0;
        std::uint64_t reads = 0;
        std::uint64_t entries = 0;
        std::uint64_t timeCalls = 0;
    };
    void saveState(State& into) const;
    void restoreState(const State& from);

    std::uint64_t plays() const { return plays_; }
    // Modelled machine time so far, in nanoseconds (pacing.hpp).
    std::uint64_t machineNanos() const { return screen.machineNanos() + serviceNanos_; }

  private:
    // What the host may reach during one of its calls.
    MachinePort port() { return {*this, notes, screen, machineNanos(), plays_}; }
    void addEntry(NoteEntry entry) override;
    // The one place catch-up is asked for: Read key and Play, after their own
    // cost. The screen's costs since the last catch-up come along with it.
    void chargeService(std::uint64_t nanos) {
        serviceNanos_ += nanos;
        if (machineNanos() >= nextCatchUpNanos_) {
            // A host that needs no catch-up keeps the same points, so the
            // calls are the same whenever it needs them again.
            if (host_.needsCatchUp()) host_.catchUp(port());
            nextCatchUpNanos_ = machineNanos() + pacing::kCatchUpNanos;
        }
    }
    // What addEntry does: waits for room (handing the host `waitPort`, the
    // machine as it stands), then queues `entry`.
    void queueEntry(NoteEntry entry, const MachinePort& waitPort);
    std::string tappedReadKey();

    Host& host_;
    TraceSink* trace_;
    std::uint64_t plays_ = 0;
    std::uint64_t serviceNanos_ = 0;
    std::uint64_t nextCatchUpNanos_ = 0;
    // The calls are counted only while an input source or an observer is
    // attached (`tapped_`).
    RunInput* input_ = nullptr;
    RunObserver* observer_ = nullptr;
    bool tapped_ = false;
    std::uint64_t reads_ = 0;
    std::uint64_t entries_ = 0;
    std::uint64_t timeCalls_ = 0;
};

}  // namespace plix
