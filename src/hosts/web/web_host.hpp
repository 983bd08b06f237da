// The browser's Host: the game's waits, on the page's steady clock.
//
// The game runs on the page's one thread. Whenever it waits (the pacing
// sleep of the machine model, Play's wait for room in the note queue, the
// key waits between rounds) it hands the thread back to the browser with an
// asynchronous sleep, so the page keeps drawing and taking events; and it
// never runs longer than a display refresh without doing so, so the tab
// never freezes. At each wait it plays the sound that time has covered,
// takes the keys the page has collected and presents the screen when a
// display refresh is due and the picture changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/realtime/pacer.hpp"
#include "hosts/web/web_sound.hpp"
#include "machine/host.hpp"
#include "machine/machine.hpp"

namespace plix::web {

class WebHost final : public Host {
  public:
    explicit WebHost(int speedPercent);

    // The note player's clock; set once the machine (whose queue it plays) exists.
    void attachSound(WebSound& sound) { sound_ = &sound; }

    std::uint64_t now() override;
    std::int64_t elapsedMillis() override;
    std::int64_t timeOfDayHundredths() override;
    void waitForNotePlayer(Machine& machine) override;
    void keyWaitFoundNothing(Machine& machine) override;
    void playReturned(Machine&, std::uint64_t) override {}
    void catchUp(Machine& machine) override;

    // Presents the screen as it stands, due or not.
    void presentNow(const Machine& machine);

  private:
    std::uint64_t clockNanos() const;
    // Plays the sound due, takes the page's keys and presents if a refresh is due.
    void service(Machine& machine);
    // Sleeps until steady time `until`, servicing at least every refresh.
    void sleepServiced(Machine& machine, std::uint64_t until);
    // Hands the thread to the browser for about `nanos` (at least once round its event loop).
    void yieldFor(std::uint64_t nanos);
    void takeKeys(Machine& machine);
    void presentIfDue(const Machine& machine, std::uint64_t now);
    std::uint64_t nextPresentNanos() const { return lastPresentNanos_ + kRefreshNanos; }

    // Browsers draw at the display's refresh, 60 Hz on most.
    static constexpr std::uint64_t kRefreshNanos = 1'000'000'000 / 60;

    double startMillis_;
    desktop::Pacer pacer_;
    WebSound* sound_ = nullptr;
    std::uint64_t lastYieldNanos_ = 0;

    // What the last present showed, to skip presenting an unchanged screen.
    std::uint64_t lastPresentNanos_ = 0;
    bool presentedOnce_ = false;
    std::uint64_t presentedWrites_ = 0;
    std::array<Rgb, 4> presentedColours_{};
    std::vector<std::uint8_t> rgba_;
};

}  // namespace plix::web
