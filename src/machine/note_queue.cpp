/*
 * Does the queue's work while two threads share it: the UnderLock methods hold the mutex around
 * the bodies that one-thread mode runs directly, and the rest lock through Guard, which skips the
 * mutex once locking_ is false.
 */
#include "machine/note_queue.hpp"

namespace plix {

NoteQueue& NoteQueue::operator=(const NoteQueue& other) {
    if (this == &other) return *this;
    // Locks the source only; this queue's own mutex is neither taken nor copied.
    Guard guard(other);
    locking_ = other.locking_;
    ring_ = other.ring_;
    head_ = other.head_;
    count_ = other.count_;
    sounding_ = other.sounding_;
    remaining_ = other.remaining_;
    period_ = other.period_;
    return *this;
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
    // remaining_ is at least 1 while sounding, so the unsigned count cannot wrap: from 2, the
    // second tick starts the next entry.
    if (--remaining_ == 0) startNextLocked();
}

std::uint16_t NoteQueue::soundingPeriod() const {
    const Guard lock(*this);
    return sounding_ ? period_ : 0;
}

int NoteQueue::waitingUnderLock() const {
    const std::lock_guard lock(mutex_);
    return count_;
}

bool NoteQueue::idleUnderLock() const {
    const std::lock_guard lock(mutex_);
    return !sounding_;
}

void NoteQueue::appendUnderLock(NoteEntry entry) {
    const std::lock_guard lock(mutex_);
    // Calling append here instead would lock the non-recursive mutex twice.
    appendLocked(entry);
}

void NoteQueue::advanceUnderLock(std::uint64_t ticks) {
    const std::lock_guard lock(mutex_);
    advanceLocked(ticks);
}

void NoteQueue::endSoundingEntryUnderLock() {
    const std::lock_guard lock(mutex_);
    if (sounding_) startNextLocked();
}

std::uint32_t NoteQueue::ticksUntilNextStartUnderLock() const {
    const std::lock_guard lock(mutex_);
    return remaining_;
}

}  // namespace plix
