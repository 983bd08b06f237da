// The emulated machine: screen, keyboard, music player, random source and
// time, as the game sees them. One Machine per run; it owns every service's
// state and reaches its backend only through Host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fatal.hpp"
#include "platform/host.hpp"
#include "platform/keyboard.hpp"
#include "platform/music.hpp"
#include "platform/note_queue.hpp"
#include "platform/random.hpp"
#include "platform/screen.hpp"

namespace plix {

class Machine final : private EntrySink {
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
    // Read key: never waits.
    std::string readKey();
    // Time of day, "HH:MM:SS".
    std::string timeOfDay();
    // The start-up reset's part of the music player: stop sound, then every
    // setting back to its default.
    void resetMusic();
    // End program: does not return.
    [[noreturn]] void endProgram() { throw ProgramEnd{}; }
    // The game's key waits call this each time they read no key.
    void keyWaitFoundNothing() { host_.keyWaitFoundNothing(*this); }

    // --- what backends deliver ---
    void pressKey(Key key) { keyboard.press(key); }
    // Ctrl+Break: silence and empty the queue at once, report it to the next read.
    void pressBreak();

    // --- the end of a run, called once at the top ---
    // The fatal error stop: silence, then the message on the screen.
    void fatalStop(const FatalError& error);
    // End program's sound stop and trace event (the caller then takes its
    // screenshot and switches the screen back to text mode).
    void programEnded();

    // --- trace events of the game ---
    void traceStart();
    void traceRound(int round, int levelDigit, int wallHeight, int seed);
    void traceCrash(int racer, int column, int row);
    void traceIdle();

    std::uint64_t plays() const { return plays_; }
    // Modelled machine time so far, in nanoseconds (pacing.hpp).
    std::uint64_t machineNanos() const { return screen.machineNanos + serviceNanos_; }
    Host& host() { return host_; }

  private:
    void addEntry(NoteEntry entry) override;
    void chargeService(std::uint64_t nanos);
    void trace(std::string_view event, std::string_view fields);

    Host& host_;
    TraceSink* trace_;
    std::uint64_t plays_ = 0;
    std::uint64_t serviceNanos_ = 0;
    std::uint64_t nextCatchUpNanos_ = 0;
};

// JSON string literal of `text` (quotes included), bytes outside printable
// ASCII escaped as \u00XX.
std::string jsonString(std::string_view text);

}  // namespace plix
