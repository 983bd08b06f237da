#include "hosts/realtime/realtime_host.hpp"

#include <algorithm>

namespace plix::realtime {

RealTimeHost::RealTimeHost(Frontend& frontend, ThreadRules rules, int speedPercent)
    : frontend_(frontend),
      rules_(rules),
      speedPercent_(std::max(speedPercent, 1)),
      pacer_(speedPercent) {}

std::uint64_t RealTimeHost::now() {
    return sound_ != nullptr ? sound_->ticks() : 0;
}

std::int64_t RealTimeHost::elapsedMillis() {
    return static_cast<std::int64_t>(frontend_.nanos() / 1'000'000);
}

std::int64_t RealTimeHost::timeOfDayHundredths() {
    return frontend_.timeOfDayHundredths();
}

void RealTimeHost::catchUp(MachinePort machine) {
    const std::int64_t due = pacer_.dueAt(machine.machineNanos);
    const std::uint64_t now = steadyNanos();
    if (due > 0 && static_cast<std::uint64_t>(due) >= now + rules_.shortestSleepNanos) {
        sleepServiced(machine, static_cast<std::uint64_t>(due));
    } else {
        service(machine);
        // Behind or nearly on time: go on, but let the frontend in now and then.
        if (rules_.yieldsWhileBehind && now >= lastYieldNanos_ + kServiceSliceNanos) sleep(0);
    }
    pacer_.caughtUp(machine.machineNanos, static_cast<std::int64_t>(steadyNanos()));
}

void RealTimeHost::waitForNotePlayer(MachinePort machine) {
    leaveKeyWait();
    service(machine);
    if (sound_ != nullptr) {
        const std::uint64_t now = steadyNanos();
        const std::uint64_t look = sound_->nextLookNanos(now);
        if (look > now) {
            sleepServiced(machine, look);
        } else {
            if (rules_.yieldsWhileBehind) sleep(0);
            service(machine);
        }
    }
    pacer_.waited(machine.machineNanos, static_cast<std::int64_t>(steadyNanos()));
}

void RealTimeHost::keyWaitFoundNothing(MachinePort machine) {
    if (!inKeyWait_) {
        inKeyWait_ = true;
        frontend_.keyWaiting(true);
    }
    service(machine);
    // Wait for input (a key, usually), but no longer than until the next
    // refresh when there is something to show, so the screen and the note
    // player keep going.
    const std::uint64_t now = steadyNanos();
    const bool idle = rules_.inputEndsWaits && !presentPending(machine.screen);
    std::uint64_t until = now + (idle ? kIdleKeyWaitNanos : kKeyWaitNanos);
    if (!idle && nextPresentNanos() > now) until = std::min(until, nextPresentNanos());
    frontend_.waitForInput(machine.keys, until - now);
    lastYieldNanos_ = steadyNanos();
    service(machine);
    pacer_.waited(machine.machineNanos, static_cast<std::int64_t>(steadyNanos()));
}

void RealTimeHost::sleepServiced(MachinePort machine, std::uint64_t until) {
    for (;;) {
        service(machine);
        const std::uint64_t now = steadyNanos();
        if (now >= until) return;
        // Wake for a present that is waiting for its refresh, and every slice
        // for the frontend's input. (An unchanged screen has nothing to
        // present: nothing changes it while the game sleeps.)
        std::uint64_t wake = std::min(until, now + kServiceSliceNanos);
        if (nextPresentNanos() > now) wake = std::min(wake, nextPresentNanos());
        sleep(wake - now);
    }
}

void RealTimeHost::sleep(std::uint64_t nanos) {
    frontend_.sleep(nanos);
    lastYieldNanos_ = steadyNanos();
}

void RealTimeHost::service(MachinePort machine) {
    if (sound_ != nullptr) sound_->runUntil(steadyNanos());
    frontend_.takeInput(machine.keys);
    pauseIfAsked(machine);
    presentIfDue(machine.screen, steadyNanos());
}

// ---- Pause
void RealTimeHost::pauseIfAsked(MachinePort machine) {
    if (!frontend_.pauseRequested()) return;
    if (sound_ != nullptr) sound_->pause();
    const std::uint64_t start = frontend_.nanos();
    frontend_.waitWhilePaused(machine.screen);
    pausedNanos_ += frontend_.nanos() - start;
    if (sound_ != nullptr) sound_->resume();
}
// ---- (end of pause)

bool RealTimeHost::presentPending(const Screen& screen) const {
    return !presentedOnce_ || screen.writeCount() != presentedWrites_ ||
           screen.shownColours() != presentedColours_ || frontend_.needsRedraw();
}

void RealTimeHost::presentIfDue(const Screen& screen, std::uint64_t now) {
    if (presentedOnce_ && now < nextPresentNanos()) return;
    if (!presentPending(screen)) return;
    presentNow(screen);
}

void RealTimeHost::presentNow(const Screen& screen) {
    frontend_.present(screen);
    lastPresentNanos_ = steadyNanos();
    presentedOnce_ = true;
    presentedWrites_ = screen.writeCount();
    presentedColours_ = screen.shownColours();
}

}  // namespace plix::realtime
