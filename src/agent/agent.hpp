// A program in the player's seat: the whole game, run one decision at a
// time by a program that calls it, exactly as it runs headless in queue
// pacing. docs/AGENTS.md describes the decisions, views, events, snapshots
// and their cost.
//
//     plix::agent::Game game;
//     game.reset(1, 4320000);                 // Beginners, program start at 12:00:00.00
//     while (!game.done()) {
//         const auto grid = game.grid();      // views: valid until the next step
//         game.step(choose(grid, game.racer(0)));
//     }
//
// A decision is a Read key call of the game's: by default the first one of
// each step of the player's racer (the program answers with a key, or none);
// the interface answers the step's follow-up reads ("no key"), presses the
// level's key on the title and Space in the waits between rounds, and a
// match's end is the episode's. With `GameOptions::everyRead` every Read key
// call is a decision, on the title and in the waits too.
//
// Each game is used by one thread at a time; games share nothing, so any
// number of them may run on as many threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "machine/keyboard.hpp"
#include "media/byte_sink.hpp"

namespace plix::agent {

// The screen: 320 x 200 palette indices 0..3, row by row.
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
// The occupancy grid: 51 rows x 55 columns, row by row, 1 = occupied.
inline constexpr int kGridRows = 51;
inline constexpr int kGridColumns = 55;

// Where the game is reading its key at a decision.
enum class Place : std::uint8_t {
    Title,     // the attract countdown on the title screen
    Step,      // the first read of a step of the player's racer
    FollowUp,  // a step's further reads, while the keyboard buffer empties
    RoundEnd,  // the wait after a round
    MatchEnd,  // the wait after a match's final message
};

// What a program does at a decision: presses a PC key, presses none, or
// presses Ctrl+Break. A key goes into the keyboard buffer just before the
// read, which finds it. Ctrl+Break is pressed just after the read (which
// finds no key): the break then goes to whichever comes first, the next
// music entry (the program ends with "*Break*") or the next Read key (code
// 3), as on the PC.
//
// In a wait (RoundEnd, MatchEnd) an action may name a tick of the note
// player to wait until, as a key script's line does: the read finds no key,
// the wait lets the clock run to that tick, and the key (or the break) comes
// then. An action with no key and no tick lets one tick pass there, so a
// wait's clock always moves. Outside the waits the tick is not looked at:
// the game does not wait there.
struct Action {
    enum class Kind : std::uint8_t { NoKey, Key, Break };
    Kind kind = Kind::NoKey;
    Key key;
    bool waits = false;  // in a wait: let the clock run to `tick` first
    std::uint64_t tick = 0;

    static constexpr Action none() { return {}; }
    static constexpr Action press(Key k) { return {Kind::Key, k, false, 0}; }
    static constexpr Action ctrlBreak() { return {Kind::Break, {}, false, 0}; }
    // `what` (a key, none or the break) at note-player tick `tick`, in a wait.
    static constexpr Action at(std::uint64_t tick, Action what) {
        what.waits = true;
        what.tick = tick;
        return what;
    }
    // The keys the player's racer acts on.
    static constexpr Action turnLeft() { return press(Key::extended(scan::kIns)); }
    static constexpr Action turnRight() { return press(Key::extended(scan::kDel)); }
    static constexpr Action fastWall() { return press(Key::extended(scan::kF10)); }
    static constexpr Action normalWall() { return press(Key::extended(scan::kF9)); }
};

// What happened between the last decision (or the reset) and this one.
// Rewards are the caller's to make of these.
struct Events {
    std::uint32_t frames = 0;    // frames survived: passes of a frame loop ended
    std::uint8_t racersOut = 0;  // bit k: racer k (0 the player's) ran into a wall
    bool roundStarted = false;   // a round was set up
    bool roundWon = false;       // the player scored
    bool roundLost = false;      // the computer scored
    bool matchOver = false;      // a match's final message is shown
    bool programEnded = false;   // End program, a fatal stop or the break ending, or a stop
};

// One racer as the game holds it: its cell, its heading (exactly one of the
// two steps is -1 or +1) and whether it is still in the round being played
// or just decided.
struct RacerView {
    int row = 0;
    int column = 0;
    int rowStep = 0;
    int columnStep = 0;
    bool in = false;
};

struct GameOptions {
    // The level's key with sound (its digit) or without (its letter). Without
    // sound every Play is empty, and no time passes in play.
    bool sound = true;
    // Every Read key call is a decision: the title's, the follow-up reads
    // and the waits' too, and a match's end is not the episode's.
    bool everyRead = false;
};

// What a run writes as it goes, as a headless run writes them: its trace
// (one JSON line an event), its recording (.replay) and, when it ends or is
// ended, a screenshot (PNG). Each sink is the caller's, kept until the run
// ends; null: not made.
struct RunOutputs {
    ByteSink* trace = nullptr;
    ByteSink* record = nullptr;
    ByteSink* screenshot = nullptr;
    std::string programVersion{};  // for the recording's version line
};

class Snapshot;

class Game {
  public:
    explicit Game(GameOptions options = {});
    ~Game();
    Game(Game&&) noexcept;
    Game& operator=(Game&&) noexcept;

    // Starts the program anew, a run that `seed` and the actions decide:
    // the time of day at program start is `seed` mod 8 640 000 hundredths
    // of a second (each round's random start follows from the time of day by
    // the game's own rule). Presses the key of `level` (1 Beginners, 2
    // Average, 3 Suicidal) at the title's first Read key, and returns at the
    // first decision: by default the first step of round 1. With everyRead a
    // `level` of 0 presses nothing, and the title's first read is the first
    // decision. A run still going is ended first (its outputs finished).
    void reset(int level, std::uint64_t seed, const RunOutputs& outputs = {});
    // Answers the decision and runs the game to the next one (or to the end
    // of the episode). Throws std::logic_error when there is no decision to
    // answer (before a reset, after the episode's end).
    const Events& step(Action action);
    // Ends the run where it stands, as a headless run stops: the decision's
    // read finds no key, and the run stops right after the next Play returns
    // or in a wait that finds no key (then as idle). Its outputs are then
    // whole. Does nothing when no run is going.
    void endRun();

    // The episode is over: the match is over (by default), or the program
    // has ended, or the run was ended.
    bool done() const;
    // The program has ended, or the run was ended: nothing more can happen.
    bool ended() const;
    Place place() const;
    // The events of the last step (or of the reset).
    const Events& events() const;
    // The Read key call of this decision (from 1) and the note player's tick.
    std::uint64_t readCall() const;
    std::uint64_t tick() const;

    // Views of what a program may observe: valid until the next step, reset
    // or restore, and never copied.
    std::span<const std::uint8_t, kScreenWidth * kScreenHeight> screen() const;
    std::span<const std::int16_t, kGridRows * kGridColumns> grid() const;
    // Racer `k`: 0 the player's, 1 to 4 the computer racers.
    RacerView racer(int k) const;
    int round() const;          // 1 to 4; 0 on the title
    int level() const;          // 1 to 3; 4 once the last is beaten; 0 before one is chosen
    int wallHeight() const;     // pixels: 22, 14 or 6
    int playerScore() const;    // rounds won since the program started
    int computerScore() const;  // rounds lost

    // Snapshots: the whole run as it stands at this decision, into
    // `snapshot` (whose memory is reused from one save to the next), and
    // back into this same game later, which then stands at that decision
    // again. A run being recorded cannot be taken back (the recording has
    // gone on): restore throws std::logic_error then, and for a snapshot of
    // another game or none.
    void save(Snapshot& snapshot) const;
    void restore(const Snapshot& snapshot);

    // The deepest the game's fixed stack has been, and its size, in bytes.
    std::size_t stackDeepestUse() const;
    std::size_t stackBytes() const;

  private:
    struct Run;
    std::unique_ptr<Run> run_;
};

class Snapshot {
  public:
    Snapshot();
    ~Snapshot();
    Snapshot(Snapshot&&) noexcept;
    Snapshot& operator=(Snapshot&&) noexcept;
    bool empty() const;
    // The memory it holds: the live part of the stack, the game state and
    // the machine's state (a copy of the screen among them).
    std::size_t bytes() const;

  private:
    friend class Game;
    struct Data;
    std::unique_ptr<Data> data_;
};

// N games stepped by one call, on the caller's thread. A game whose episode
// ends in a step starts its next at once, on its next seed, so every game
// stands at a decision after each call; `done` says which ones started anew.
class Batch {
  public:
    // Game i's e-th episode (from 0) has the seed mixed from `seed`, i and e
    // (splitmix64), so each game's runs depend on its own actions alone.
    Batch(std::size_t games, int level, std::uint64_t seed, GameOptions options = {});

    std::size_t size() const { return games_.size(); }
    Game& game(std::size_t i) { return games_[i]; }
    const Game& game(std::size_t i) const { return games_[i]; }

    // Steps game i with actions[i] (as many actions as games).
    void step(std::span<const Action> actions);
    // Of the last step: game i's events, and 1 where its episode ended (its
    // views then show the new episode's first decision).
    std::span<const Events> events() const { return events_; }
    std::span<const std::uint8_t> done() const { return done_; }
    // The episodes each game has started.
    std::uint64_t episodes(std::size_t i) const { return episodes_[i]; }
    static std::uint64_t episodeSeed(std::uint64_t seed, std::size_t game, std::uint64_t episode);

  private:
    void startEpisode(std::size_t i);

    std::vector<Game> games_;
    std::vector<Events> events_;
    std::vector<std::uint8_t> done_;
    std::vector<std::uint64_t> episodes_;
    int level_;
    std::uint64_t seed_;
};

}  // namespace plix::agent
