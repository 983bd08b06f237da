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

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    Open,     // a file was dropped onto the window, in any mode: droppedFile()
};

// The window system's keys by its own key codes (X's run from 8 to 255).
using SystemKeys = std::bitset<256>;

// What the window system itself says of the keyboard, in the events of its
// own that SDL passes on before its key events: the window took or lost the
// focus, the keys that were down as it did (`keys`), or a key of that code
// went down or up. SDL reports a key that was already down when the window
// took the focus as a new press when it repeats; these notes tell such a
// key from one pressed in the window.
struct SystemKeyNote {
    enum class Kind { Focused, Unfocused, KeysDown, Down, Up };
    Kind kind = Kind::Focused;
    int code = 0;
    SystemKeys keys;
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
    // The window system's note in one of its own events, if it is one.
    virtual std::optional<SystemKeyNote> systemKeyNote(const SDL_Event& event) = 0;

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
    void endPause() { pauseAsked_ = pausedByFocus_ = menuAsked_ = false; }
    // The pause asked is the menu's: F1, the pad's Guide button, or its
    // Start button held for kMenuHoldMillis (pads without a Guide button).
    bool menuAsked() const { return menuAsked_; }
    // In Playing: whether the Start button has now been held long enough
    // to ask for the menu (then a pause is asked, as F1 asks it).
    bool menuByHeldButton(std::uint64_t nowMillis);
    static constexpr std::uint64_t kMenuHoldMillis = 1000;
    // The pause asked was the lost focus's, not the Pause key's.
    bool pausedByFocus() const { return pausedByFocus_; }

    // The file dropped last (Open), taken once.
    std::optional<std::string> takeDroppedFile() { return std::exchange(dropped_, std::nullopt); }

    // The layer over the picture, or null for none.
    void showOverlay(Overlay* overlay) { overlay_ = overlay; }
    Overlay* overlay() const { return overlay_; }

    // Settings changed as the game runs.
    // The game's keys as `keys` says from the next key down on. A key held
    // down as they change presses nothing more (its repeats, its text)
    // until it comes up: it was pressed for the keys before.
    void replaceKeys(KeyTranslator keys);
    // Whether a held key repeats (true, as the PC's keyboard repeats it) or
    // presses once; the window's keys repeat as they do either way.
    void setKeyRepeat(bool repeat) { keyRepeat_ = repeat; }
    void setPauseOnFocusLoss(bool pause) { pauseOnFocusLoss_ = pause; }

  private:
    PumpStep takeKeyDown(PumpMode mode, const SDL_KeyboardEvent& key, KeyInput& keys);
    void takeKeyUp(const SDL_KeyboardEvent& key);
    PumpStep takeFocus(PumpMode mode, const SDL_WindowEvent& event);
    void takeMouse(const SDL_Event& event);
    void takeSystemKey(const SystemKeyNote& note);

    KeyTranslator keys_;
    PumpServices& services_;
    bool pauseOnFocusLoss_;
    Overlay* overlay_ = nullptr;
    std::optional<std::string> dropped_;
    // The last key down went to the layer: so does the text it typed.
    bool overlayTookKey_ = false;
    bool hadFocus_ = false;
    bool pauseAsked_ = false;
    bool pausedByFocus_ = false;
    bool menuAsked_ = false;
    // When the pad's Start button went down and is still held; 0: it is not.
    std::uint64_t startDownMillis_ = 0;
    // A key is a press only when it goes down while the window has the
    // focus: the keys down when the focus came, until they come up, and
    // whether the window system's last key down was one of them (then the
    // key event SDL makes of it is no press, nor is the text it types).
    SystemKeys downAtFocus_;
    bool systemFocus_ = false;
    bool awaitingKeysDown_ = false;
    bool nextDownHeld_ = false;
    bool heldKeyDown_ = false;
    // Key repeat, and the keys down now (by key code): those down when the
    // game's keys changed press nothing until they come up. The last key
    // down pressed nothing for either reason: nor does its text.
    bool keyRepeat_ = true;
    std::vector<SDL_Keycode> down_;
    std::vector<SDL_Keycode> downAtChange_;
    bool ignoredKeyDown_ = false;
};

}  // namespace plix::desktop
