// The window as the real-time host's frontend: SDL2's clock, events and
// window, and the fatal stop's wait for the player's dismissal.
//
// The game thread is the window's event thread: the host takes the window's
// events at each of its services (keys go into the keyboard buffer, a
// closed window ends the run) and presents the screen through here.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "hosts/desktop/key_map.hpp"
#include "hosts/desktop/program_clock.hpp"
#include "hosts/desktop/window.hpp"
#include "hosts/realtime/frontend.hpp"
#include "hosts/realtime/realtime_host.hpp"

namespace plix::desktop {

class SdlFrontend final : public realtime::Frontend {
  public:
    // The window's events wait in SDL's queue until the host polls them, so
    // the game never needs to give its thread away while it runs behind, and
    // it sleeps for any lead at all; an event ends its wait for input.
    static constexpr realtime::ThreadRules kThreadRules{0, false, true};

    SdlFrontend(const ProgramClock& clock, Window& window, KeyTranslator keys);

    std::uint64_t nanos() const override { return clock_.nanos(); }
    std::int64_t timeOfDayHundredths() const override;
    void sleep(std::uint64_t nanos) override;
    void takeInput(KeyInput& keys) override;
    // Waits for the next window event (whole milliseconds, at least one).
    void waitForInput(KeyInput& keys, std::uint64_t nanos) override;
    void present(const Screen& screen) override { window_.present(screen); }
    std::uint64_t refreshNanos() const override { return window_.refreshNanos(); }
    bool needsRedraw() const override { return window_.needsRedraw(); }

    // After a fatal stop: shows the screen until the player presses a key
    // or closes the window.
    void showUntilDismissed(const Screen& screen);

  private:
    void takeEvent(KeyInput& keys, const SDL_Event& event);
    // Window resizes, exposures and a lost renderer: redraws, never keys.
    void takeDisplayEvent(const SDL_Event& event);

    const ProgramClock& clock_;
    Window& window_;
    KeyTranslator keys_;
};

}  // namespace plix::desktop
