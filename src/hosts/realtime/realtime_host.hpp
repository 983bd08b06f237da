// The Host of a real-time run, the window's and the browser's alike: the
// game's waits on a steady clock.
//
// Everything besides the game itself happens whenever the game comes to one
// of its waits: the pacing sleep of the machine model (catch-up), Play's
// wait for room in the note queue, and the key waits between rounds. There
// the host lets the note player run to the present moment, takes the
// frontend's input (keys into the keyboard buffer) and presents the screen
// when a display refresh is due and the picture changed. Sleeps are cut into
// slices of at most kServiceSliceNanos, each followed by the same service,
// so that a long modelled operation never holds the window or the page still.
//
// Who decides what. The host owns every rule both share: the slices, the key
// wait's bound (kKeyWaitNanos or the next refresh, whichever comes first),
// presenting at most once per refresh and skipping an unchanged screen. The
// two ways the browser differs from the window are ThreadRules, given by
// each frontend: the shortest lead worth a sleep, and whether the game must
// hand the thread over while it runs behind. The frontend decides only how
// to carry out a call: how to sleep, how to wait for input (the window in
// SDL's event wait, the page by sleeping), how long a refresh is, and
// whether its picture needs a redraw.
#pragma once

#include <array>
#include <cstdint>

#include "hosts/realtime/frontend.hpp"
#include "hosts/realtime/pacer.hpp"
#include "hosts/realtime/sound_clock.hpp"
#include "machine/host.hpp"
#include "machine/machine.hpp"
#include "machine/screen.hpp"

namespace plix::realtime {

// How a frontend shares its thread with the game: the two rules in which the
// window and the browser differ.
struct ThreadRules {
    // The pacing sleeps only when the game is at least this far ahead of its
    // machine time. A browser sleep lasts a few milliseconds at least, and a
    // shorter lead is made up by the pacer at the next catch-up anyway.
    std::uint64_t shortestSleepNanos = 0;
    // The frontend takes input and draws only while the game sleeps (the
    // browser's one thread): the game then gives the thread away at least
    // every kServiceSliceNanos even while it runs behind, and at a wait for
    // the note player that has nothing left to sleep for. A window's events
    // wait in its queue and are polled at every service instead.
    bool yieldsWhileBehind = false;
    // The frontend's wait for input ends as soon as input arrives (SDL's
    // event wait): a key wait with nothing to present then waits up to
    // kIdleKeyWaitNanos, so an idle window wakes a few times a second, not
    // a hundred. A frontend that only sleeps waits kKeyWaitNanos at most.
    bool inputEndsWaits = false;
};

class RealTimeHost final : public Host {
  public:
    // The longest any sleep goes without a service, and the longest the game
    // runs behind without giving the thread away where the rules ask for it.
    static constexpr std::uint64_t kServiceSliceNanos = 16'000'000;
    // The longest a key wait waits for input before the game looks at the
    // keyboard buffer again; input wakes it sooner.
    static constexpr std::uint64_t kKeyWaitNanos = 10'000'000;
    // The longest key wait of a frontend whose input ends its waits.
    static constexpr std::uint64_t kIdleKeyWaitNanos = 100'000'000;

    // `speedPercent` scales the machine model (Pacer).
    RealTimeHost(Frontend& frontend, ThreadRules rules, int speedPercent);

    // The note player's clock; set once the machine (whose queue it plays) exists.
    void attachSound(SoundClock& sound) { sound_ = &sound; }

    std::uint64_t now() override;
    std::int64_t elapsedMillis() override;
    std::int64_t timeOfDayHundredths() override;
    void waitForNotePlayer(MachinePort machine) override;
    void keyWaitFoundNothing(MachinePort machine) override;
    void playReturned(MachinePort) override { leaveKeyWait(); }
    void catchUp(MachinePort machine) override;

    // Presents the screen as it stands, due or not.
    void presentNow(const Screen& screen);

  private:
    // ---- Pause: the host's steady time is the frontend's less every pause,
    // so the note player and the pacing go on as if no time had passed.
    std::uint64_t steadyNanos() const { return frontend_.nanos() - pausedNanos_; }
    void pauseIfAsked(MachinePort machine);
    // A key wait reads keys, which catch up now and then; it ends when the
    // game plays or waits for the note player again.
    void leaveKeyWait() {
        if (!inKeyWait_) return;
        inKeyWait_ = false;
        frontend_.keyWaiting(false);
    }
    std::uint64_t pausedNanos_ = 0;
    bool inKeyWait_ = false;
    // ---- (end of pause)

    // Runs the note player to now, takes the frontend's input and presents
    // the screen if a refresh is due.
    void service(MachinePort machine);
    // Sleeps until steady time `until`, servicing at least every slice and
    // at every refresh.
    void sleepServiced(MachinePort machine, std::uint64_t until);
    void sleep(std::uint64_t nanos);
    void presentIfDue(const Screen& screen, std::uint64_t now);
    // Whether the screen differs from what the last present showed, or the
    // frontend lost its picture.
    bool presentPending(const Screen& screen) const;
    std::uint64_t nextPresentNanos() const { return lastPresentNanos_ + frontend_.refreshNanos(); }

    Frontend& frontend_;
    ThreadRules rules_;
    int speedPercent_;
    Pacer pacer_;
    SoundClock* sound_ = nullptr;
    std::uint64_t lastYieldNanos_ = 0;

    // What the last present showed, to skip presenting an unchanged screen.
    std::uint64_t lastPresentNanos_ = 0;
    bool presentedOnce_ = false;
    std::uint64_t presentedWrites_ = 0;
    std::array<Rgb, 4> presentedColours_{};
};

}  // namespace plix::realtime
