// The rules of the window's events, in one place for whatever the window is
// doing: the game playing, the game paused, or a fatal stop waiting to be
// dismissed. A layer over the picture, when one is shown, is asked first
// about each key; then come the keys the window keeps for itself (full
// screen, screenshots, pause, volume), then the game's keys, the game
// controllers, the focus, the window's own events and the quit request.
//
// The pump decides; what it asks for is done by the window's services, so
// the rules hold without a display.
#pragma once

#include <SDL_events.h>

#include "hosts/desktop/key_map.hpp"
#include "hosts/desktop/overlay.hpp"
#include "machine/host.hpp"

namespace plix::desktop {

enum class PumpMode {
    Playing,     // keys reach the game; Pause or a lost focus pause it
    Paused,      // the game hears nothing; Pause or the focus back end it
    Dismissing,  // a fatal stop shown until any key or the window closes
};

// What an event did to the mode the window is in.
enum class PumpStep {
    GoOn,
    Pause,    // Playing: the player asked for a pause
    Resume,   // Paused: the pause is over
    Dismiss,  // Dismissing: the player's answer to the stop
    Quit,     // the window was closed, in any mode
};

// What the window does when the pump asks.
class PumpServices {
  public:
    virtual void saveScreenshot() = 0;
    virtual void changeVolume(int step) = 0;
    // Sound off, or back to where it was.
    virtual void toggleMute() = 0;
    virtual void toggleFullscreen() = 0;
    // A game controller came, went, or was pressed: its keys go into `keys`,
    // or nowhere when that is null.
    virtual void takePadEvent(const SDL_Event& event, KeyInput* keys) = 0;
    // Window resizes, exposures and a lost renderer.
    virtual void takeDisplayEvent(const SDL_Event& event) = 0;
    // The layer over the picture changed: the window is drawn again.
    virtual void redraw() = 0;

  protected:
    ~PumpServices() = default;
};

class EventPump {
  public:
    EventPump(KeyTranslator keys, PumpServices& services, bool pauseOnFocusLoss);

    // Takes one event in `mode`; the game's keys go into `keys` in Playing
    // alone. A step other than GoOn ends `mode`: the events after it are the
    // next mode's to take.
    PumpStep take(PumpMode mode, const SDL_Event& event, KeyInput& keys);

    // True from the event that asked for a pause until endPause.
    bool pauseAsked() const { return pauseAsked_; }
    void endPause() { pauseAsked_ = pausedByFocus_ = false; }

    // The layer over the picture, or null for none.
    void showOverlay(Overlay* overlay) { overlay_ = overlay; }
    Overlay* overlay() const { return overlay_; }

  private:
    PumpStep takeKeyDown(PumpMode mode, const SDL_KeyboardEvent& key, KeyInput& keys);
    PumpStep takeFocus(PumpMode mode, const SDL_WindowEvent& event);

    KeyTranslator keys_;
    PumpServices& services_;
    bool pauseOnFocusLoss_;
    Overlay* overlay_ = nullptr;
    // The last key down went to the layer: so does the text it typed.
    bool overlayTookKey_ = false;
    bool hadFocus_ = false;
    bool pauseAsked_ = false;
    bool pausedByFocus_ = false;
};

}  // namespace plix::desktop
