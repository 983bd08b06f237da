// The window as the real-time host's frontend: SDL2's clock, events and
// window, and the fatal stop's wait for the player's dismissal.
//
// The game thread is the window's event thread: the host takes the window's
// events at each of its services (keys go into the keyboard buffer, a
// closed window ends the run) and presents the screen through here.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/desktop/gamepad.hpp"
#include "hosts/desktop/key_map.hpp"
#include "hosts/desktop/program_clock.hpp"
#include "hosts/desktop/sound_output.hpp"
#include "hosts/desktop/window.hpp"
#include "hosts/realtime/frontend.hpp"
#include "hosts/realtime/realtime_host.hpp"

namespace plix::desktop {

// What the window does for the player besides the game: game controllers,
// screenshots, pause, the volume keys.
struct Comfort {
    std::optional<PadKeys> pads;   // none: game controllers are ignored
    std::string screenshotFolder;  // empty: there is no pictures folder
    int screenshotScale = 1;
    bool pauseOnFocusLoss = true;
    int volumePercent = 100;
};

class SdlFrontend final : public realtime::Frontend {
  public:
    // The window's events wait in SDL's queue until the host polls them, so
    // the game never needs to give its thread away while it runs behind, and
    // it sleeps for any lead at all; an event ends its wait for input.
    static constexpr realtime::ThreadRules kThreadRules{0, false, true};

    SdlFrontend(const ProgramClock& clock, Window& window, KeyTranslator keys,
                Comfort comfort = {});
    ~SdlFrontend();
    SdlFrontend(const SdlFrontend&) = delete;
    SdlFrontend& operator=(const SdlFrontend&) = delete;

    // The sound whose volume the volume keys set.
    void attachSound(SoundOutput& sound) { sound_ = &sound; }

    std::uint64_t nanos() const override { return clock_.nanos(); }
    std::int64_t timeOfDayHundredths() const override;
    void sleep(std::uint64_t nanos) override;
    void takeInput(KeyInput& keys) override;
    // Waits for the next window event (whole milliseconds, at least one).
    void waitForInput(KeyInput& keys, std::uint64_t nanos) override;
    void present(const Screen& screen) override {
        shown_ = &screen;
        window_.present(screen);
    }
    std::uint64_t refreshNanos() const override { return window_.refreshNanos(); }
    bool needsRedraw() const override { return window_.needsRedraw(); }
    bool pauseRequested() const override { return pauseAsked_; }
    void waitWhilePaused(const Screen& screen) override;
    void keyWaiting(bool waiting) override;

    // After a fatal stop: shows the screen until the player presses a key
    // or closes the window.
    void showUntilDismissed(const Screen& screen);

  private:
    void takeEvent(KeyInput& keys, const SDL_Event& event);
    // Keys the window keeps for itself (screenshots, pause, volume): true
    // when the key was one of them and so does not reach the game.
    bool takeHostKey(const SDL_KeyboardEvent& key);
    void takePadEvent(KeyInput& keys, const SDL_Event& event);
    void takeFocus(const SDL_WindowEvent& event);
    void saveScreenshot();
    void changeVolume(int step);
    // The title: what the game waits for, or a brief note, which lapses.
    void showNote(const std::string& note);
    void setStatus(const char* status);
    void updateTitle();
    // Window resizes, exposures and a lost renderer: redraws, never keys.
    void takeDisplayEvent(const SDL_Event& event);

    const ProgramClock& clock_;
    Window& window_;
    KeyTranslator keys_;
    Comfort comfort_;
    SoundOutput* sound_ = nullptr;
    std::vector<SDL_GameController*> pads_;
    // The screen last presented, for a screenshot.
    const Screen* shown_ = nullptr;
    bool hadFocus_ = false;
    bool pauseAsked_ = false;
    bool pausedByFocus_ = false;
    int volume_ = 100;
    int volumeBeforeMute_ = 0;
    const char* status_ = nullptr;
    std::string note_;
    std::uint64_t noteEndsNanos_ = 0;
    std::string title_;
};

}  // namespace plix::desktop
