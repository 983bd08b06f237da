// The desktop backend's Host: the game thread's waits, on the steady clock.
//
// Everything the desktop does besides sounding notes happens on the game
// thread, whenever the game comes to one of its waits: the pacing sleep of
// the machine model, Play's wait for room in the note queue, and the key
// waits between rounds. There it takes the window's events (keys go into
// the keyboard buffer, a closed window ends the run) and presents the screen
// when a display refresh is due.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "hosts/desktop/key_map.hpp"
#include "hosts/desktop/program_clock.hpp"
#include "hosts/desktop/sound_output.hpp"
#include "hosts/desktop/window.hpp"
#include "hosts/realtime/pacer.hpp"
#include "machine/host.hpp"
#include "machine/machine.hpp"

namespace plix::desktop {

class DesktopHost final : public Host {
  public:
    DesktopHost(const ProgramClock& clock, Window& window, KeyTranslator keys, int speedPercent);

    // The note player's clock; set once the machine (whose queue it plays) exists.
    void attachSound(SoundOutput& sound) { sound_ = &sound; }

    std::uint64_t now() override;
    std::int64_t elapsedMillis() override;
    std::int64_t timeOfDayHundredths() override;
    void waitForNotePlayer(Machine& machine) override;
    void keyWaitFoundNothing(Machine& machine) override;
    void playReturned(Machine&, std::uint64_t) override {}
    void catchUp(Machine& machine) override;

    // After a fatal stop: shows the screen until the player presses a key
    // or closes the window.
    void showUntilDismissed(const Machine& machine);
    // Presents the screen as it stands, due or not.
    void presentNow(const Machine& machine);

  private:
    // Runs the silent note player, takes the window's events and presents
    // the screen if a refresh is due.
    void service(Machine& machine);
    // Sleeps until steady time `until`, servicing at least every refresh.
    void sleepServiced(Machine& machine, std::uint64_t until);
    void takeEvents(Machine& machine);
    void takeEvent(Machine& machine, const SDL_Event& event);
    // Window resizes, exposures and a lost renderer: redraws, never keys.
    void takeDisplayEvent(const SDL_Event& event);
    void presentIfDue(const Machine& machine, std::uint64_t now);
    std::uint64_t nextPresentNanos() const { return lastPresentNanos_ + window_.refreshNanos(); }

    const ProgramClock& clock_;
    Window& window_;
    KeyTranslator keys_;
    Pacer pacer_;
    SoundOutput* sound_ = nullptr;

    // What the last present showed, to skip presenting an unchanged screen.
    std::uint64_t lastPresentNanos_ = 0;
    bool presentedOnce_ = false;
    std::uint64_t presentedWrites_ = 0;
    std::array<Rgb, 4> presentedColours_{};
};

}  // namespace plix::desktop
