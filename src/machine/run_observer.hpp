// What a run emits, as the machine sees it: every value from outside that
// the game's state depends on (each key a Read key returns, each Time of day,
// where a Ctrl+Break is taken), the moments keys and breaks arrive, the
// checkpoints the game reports (each round setup, the end), and what it
// tells of its games (a game's start, a round's outcome).
//
// The machine calls an attached observer at each of these points; with none
// attached (and no input source, machine/run_input.hpp) it calls nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "machine/keyboard.hpp"
#include "machine/screen.hpp"

namespace plix {

// Which call took a pending break: the next Read key (which returned code 3)
// or the next queued music entry (which ended the program with "*Break*").
enum class BreakConsumer : std::uint8_t { ReadKey, QueueEntry };

// What round setup has decided, reported by the game after reseeding.
struct RoundCheckpoint {
    int round = 0;
    int level = 0;  // the level's digit, 1 to 3
    int wallHeight = 0;
    int seed = 0;
    friend bool operator==(const RoundCheckpoint&, const RoundCheckpoint&) = default;
};

// How the program's run ended.
enum class RunEnding : std::uint8_t {
    Ended,    // End program
    Fatal,    // a fatal error stop or the break ending
    Stopped,  // the host stopped the run
    Idle,     // the host stopped the run: a key wait would never get a key
};

// The run as it ended: the scores, the screen (FNV-1a of its 64 000 pixel
// bytes, before an ended program's switch back to text mode) and how far the
// game had come, in Read key calls and Plays.
struct EndCheckpoint {
    RunEnding ending = RunEnding::Ended;
    int playerScore = 0;
    int computerScore = 0;
    std::uint64_t screenChecksum = 0;
    std::uint64_t reads = 0;
    std::uint64_t plays = 0;
};

// What a run emits that decides it or checks it: the keys and breaks that
// reached the machine, each Read key and what it returned, each Time of day
// the game got, where a break was taken, and the checkpoints (each round
// setup, the end). A recorder writes these down; a replay compares the
// checkpoints with its recording's. Observing changes nothing of the run.
class RunObserver {
  public:
    // A key from the host reached the keyboard at note-player tick `tick`.
    virtual void keyArrived(Key key, std::uint64_t tick) = 0;
    // Ctrl+Break from the host reached the machine.
    virtual void breakArrived(std::uint64_t tick) = 0;
    // Read key call number `call` (from 1) is about to read the keyboard.
    virtual void readKeyStarts(std::uint64_t call, std::uint64_t tick) = 0;
    // Read key call `call` returned `key` (never called for a read that found
    // nothing or took a break).
    virtual void keyRead(std::uint64_t call, Key key, std::uint64_t tick) = 0;
    // A pending break was taken by Read key call or queue entry `index`.
    virtual void breakTaken(BreakConsumer by, std::uint64_t index, std::uint64_t tick) = 0;
    // Time of day call `call` (from 1) gave the game `hundredths` since midnight.
    virtual void timeOfDayRead(std::uint64_t call, std::int64_t hundredths, std::uint64_t tick) = 0;
    virtual void roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) = 0;
    virtual void runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) = 0;
    // One pass of a frame loop (a round's or the attract demo's) is over:
    // its frame tone has been played. What decides or checks a run never
    // needs it; a watcher that steps through a run frame by frame does.
    virtual void frameEnded(std::uint64_t tick) { (void)tick; }
    // A key wait read no key and is about to wait (between rounds, at a
    // match's end): the round, if any, is over.
    virtual void keyWaitFoundNothing(std::uint64_t tick) { (void)tick; }
    // A game's matches begin: the player's, from the level chosen at the
    // title, or (`demo`) the demo the game plays by itself. The rounds that
    // follow are that game's until the next one begins or the run ends.
    // Neither this nor roundEnded decides or checks a run; a tally of the
    // player's games needs them.
    virtual void gameStarted(bool demo, std::uint64_t tick) {
        (void)demo;
        (void)tick;
    }
    // A round is over: the player's racer outlasted the others (`won`) or
    // crashed.
    virtual void roundEnded(bool won, std::uint64_t tick) {
        (void)won;
        (void)tick;
    }

  protected:
    ~RunObserver() = default;
};

// FNV-1a, 64 bits, of the screen's pixel bytes row by row.
inline std::uint64_t screenChecksum(std::span<const std::uint8_t> pixels) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const std::uint8_t byte : pixels) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace plix
