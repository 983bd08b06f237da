// The note queue and the note player: the one piece of state the game thread
// shares with the clock that sounds the notes (the audio thread on the desktop,
// the virtual clock when headless).
//
// The game thread appends entries; the note player takes them out one tick at
// a time. Every member function is safe to call from either thread.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace plix {

// One tone or silence. `period` is the tone generator's period in timer
// periods (1193180 div f); 0 means silence. `ticks` is at least 1.
struct NoteEntry {
    std::uint16_t ticks = 0;
    std::uint16_t period = 0;
};

class NoteQueue {
  public:
    static constexpr int kCapacity = 256;  // background mode's ring

    // --- game thread ---
    // Entries waiting to be sounded; the sounding entry does not count.
    int waiting() const;
    // True when nothing is sounding (and therefore nothing is waiting).
    bool idle() const;
    // Appends an entry; the caller has made sure that fewer than kCapacity wait.
    // An idle note player starts it at once.
    void append(NoteEntry entry);
    // Silences the tone at once, drops every entry and leaves the player idle.
    void stop();

    // --- note player's clock ---
    // One tick: the sounding entry's count goes down by one; at 0 the next
    // entry starts on the same tick, or the player goes idle.
    void tick();
    // `ticks` ticks at once (same result as calling tick() that many times).
    void advance(std::uint64_t ticks);
    // Ticks until the sounding entry ends and the next one would start;
    // 0 when idle.
    std::uint32_t ticksUntilNextStart() const;
    // Period of the tone now sounding; 0 while silent or idle.
    std::uint16_t soundingPeriod() const;

  private:
    void startNextLocked();

    mutable std::mutex mutex_;
    std::array<NoteEntry, kCapacity> ring_{};
    int head_ = 0;   // oldest waiting entry
    int count_ = 0;  // entries waiting
    bool sounding_ = false;
    std::uint32_t remaining_ = 0;
    std::uint16_t period_ = 0;
};

}  // namespace plix
