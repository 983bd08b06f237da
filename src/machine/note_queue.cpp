#include "machine/note_queue.hpp"

namespace plix {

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
