// The note queue and the note player: the one piece of state the game thread
// shares with the clock that sounds the notes (the audio thread on the desktop,
// the virtual clock when headless).
//
// The game thread appends entries; the note player takes them out one tick at
// a time. Every member function is safe to call from either thread, unless
// the host has said that one thread does both (setOneThread).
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

    NoteQueue() = default;
    // A copy holds the same entries and the same state of the note player,
    // and shares nothing with its original (a snapshot of a run): it is
    // taken under the original's lock while that is shared, and is made
    // into a queue that no other thread is using.
    NoteQueue(const NoteQueue& other) { *this = other; }
    NoteQueue& operator=(const NoteQueue& other);

    // Called by a host whose note player runs on the game's own thread (the
    // headless run), before anything is queued: from then on no call takes
    // the lock, since no other thread can be inside one at the same time.
    void setOneThread() { locking_ = false; }

    // Each call below does its work directly in the one-thread mode, and out
    // of line under the lock otherwise, so that the direct path stays short.

    // --- game thread ---
    // Entries waiting to be sounded; the sounding entry does not count.
    int waiting() const { return locking_ ? waitingUnderLock() : count_; }
    // True when nothing is sounding (and therefore nothing is waiting).
    bool idle() const { return locking_ ? idleUnderLock() : !sounding_; }
    // Appends an entry; the caller has made sure that fewer than kCapacity wait.
    // An idle note player starts it at once.
    void append(NoteEntry entry) {
        if (locking_) return appendUnderLock(entry);
        appendLocked(entry);
    }
    // Silences the tone at once, drops every entry and leaves the player idle.
    void stop();

    // --- note player's clock ---
    // One tick: the sounding entry's count goes down by one; at 0 the next
    // entry starts on the same tick, or the player goes idle.
    void tick();
    // `ticks` ticks at once (same result as calling tick() that many times).
    void advance(std::uint64_t ticks) {
        if (locking_) return advanceUnderLock(ticks);
        advanceLocked(ticks);
    }
    // The rest of the sounding entry passes at once: the same as
    // advance(ticksUntilNextStart()), and nothing when idle.
    void endSoundingEntry() {
        if (locking_) return endSoundingEntryUnderLock();
        if (sounding_) startNextLocked();
    }
    // Ticks until the sounding entry ends and the next one would start;
    // 0 when idle (an idle player keeps no ticks remaining).
    std::uint32_t ticksUntilNextStart() const {
        return locking_ ? ticksUntilNextStartUnderLock() : remaining_;
    }
    // Period of the tone now sounding; 0 while silent or idle.
    std::uint16_t soundingPeriod() const;

  private:
    // Holds the mutex for its lifetime while the queue is shared between threads.
    class Guard {
      public:
        explicit Guard(const NoteQueue& queue) : mutex_(queue.locking_ ? &queue.mutex_ : nullptr) {
            if (mutex_ != nullptr) mutex_->lock();
        }
        ~Guard() {
            if (mutex_ != nullptr) mutex_->unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

      private:
        std::mutex* mutex_;
    };

    int waitingUnderLock() const;
    bool idleUnderLock() const;
    void appendUnderLock(NoteEntry entry);
    void advanceUnderLock(std::uint64_t ticks);
    void endSoundingEntryUnderLock();
    std::uint32_t ticksUntilNextStartUnderLock() const;

    // The bodies of append and advance, with the lock held or not needed;
    // inline, as the headless game calls them a few times a frame.
    void appendLocked(NoteEntry entry) {
        // An entry lasts at least one tick; a zero count would never reach its end.
        if (entry.ticks == 0) entry.ticks = 1;
        if (!sounding_) {
            // Nothing sounds, so nothing waits either: the new entry is the oldest
            // and starts at once, under the same lock the player stops itself with.
            sounding_ = true;
            remaining_ = entry.ticks;
            period_ = entry.period;
            return;
        }
        // The caller waits for room; a full ring drops the entry rather than
        // overwrite the oldest one still to be sounded.
        if (count_ >= kCapacity) return;
        ring_[(head_ + count_) & kIndexMask] = entry;
        ++count_;
    }
    void advanceLocked(std::uint64_t ticks) {
        // Whole entries at a time, so a long stretch costs one step per entry.
        while (ticks > 0 && sounding_) {
            if (ticks < remaining_) {
                remaining_ -= static_cast<std::uint32_t>(ticks);
                return;
            }
            ticks -= remaining_;
            startNextLocked();
        }
    }
    // The sounding entry has ended: the oldest waiting one starts on the same
    // tick, or the player falls silent and idle. Called only while an entry
    // sounds, so a next entry leaves the player sounding as it was.
    void startNextLocked() {
        if (count_ == 0) {
            sounding_ = false;
            remaining_ = 0;
            period_ = 0;
            return;
        }
        const NoteEntry next = ring_[head_];
        head_ = (head_ + 1) & kIndexMask;
        --count_;
        remaining_ = next.ticks;
        period_ = next.period;
    }

    // The ring's size is a power of two, so an index wraps with a mask.
    static_assert((kCapacity & (kCapacity - 1)) == 0);
    static constexpr int kIndexMask = kCapacity - 1;

    mutable std::mutex mutex_;
    bool locking_ = true;
    std::array<NoteEntry, kCapacity> ring_{};
    int head_ = 0;   // oldest waiting entry
    int count_ = 0;  // entries waiting
    bool sounding_ = false;
    std::uint32_t remaining_ = 0;
    std::uint16_t period_ = 0;
};

}  // namespace plix
