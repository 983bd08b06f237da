#include "machine/note_queue.hpp"

#include <algorithm>

namespace plix {

void NoteQueue::append(NoteEntry entry) {
    // An entry lasts at least one tick; a zero count would never reach its end.
    entry.ticks = std::max<std::uint16_t>(entry.ticks, 1);
    const Guard lock(*this);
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
    ring_[(head_ + count_) % kCapacity] = entry;
    ++count_;
}

void NoteQueue::stop() {
    const Guard lock(*this);
    head_ = 0;
    count_ = 0;
    sounding_ = false;
    remaining_ = 0;
    period_ = 0;
}

void NoteQueue::tick() {
    const Guard lock(*this);
    if (!sounding_) return;
    if (--remaining_ == 0) startNextLocked();
}

void NoteQueue::advance(std::uint64_t ticks) {
    const Guard lock(*this);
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

std::uint32_t NoteQueue::ticksUntilNextStart() const {
    const Guard lock(*this);
    return sounding_ ? remaining_ : 0;
}

std::uint16_t NoteQueue::soundingPeriod() const {
    const Guard lock(*this);
    return sounding_ ? period_ : 0;
}

// The sounding entry has ended: the oldest waiting one starts on the same
// tick, or the player falls silent and idle.
void NoteQueue::startNextLocked() {
    if (count_ == 0) {
        sounding_ = false;
        remaining_ = 0;
        period_ = 0;
        return;
    }
    const NoteEntry next = ring_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    sounding_ = true;
    remaining_ = next.ticks;
    period_ = next.period;
}

}  // namespace plix
