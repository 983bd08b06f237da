// A layer the window shows over the game's picture (a replay's timeline, a
// menu). It is drawn after the game's screen, into the window alone, so
// traces, screenshots and recordings stay the game's; while it is shown it
// has the first say over every key that goes down, every game controller
// button and the mouse's left button.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include "hosts/desktop/view_layout.hpp"
#include "machine/screen.hpp"

namespace plix::desktop {

// Where a layer draws: the window's drawable area, in physical pixels.
class OverlayCanvas {
  public:
    virtual Size size() const = 0;
    // Where the game's picture lies in the window.
    virtual ViewRect picture() const = 0;
    // Fills `area` with `colour`; what falls outside the window is left out.
    virtual void fill(ViewRect area, Rgb colour) = 0;

  protected:
    ~OverlayCanvas() = default;
};

// The mouse's left button, in window points (not the drawable's pixels,
// which a high-density display has more of).
struct PointerEvent {
    enum class Kind { Press, Move, Release };
    Kind kind = Kind::Press;
    int x = 0;
    int y = 0;
    // Move: the left button is held.
    bool held = false;
};

class Overlay {
  public:
    // Draws the layer over the picture just drawn.
    virtual void draw(OverlayCanvas& canvas) = 0;
    // A key went down (repeats included): true when the layer took it, so
    // that neither the window nor the game sees it, nor the text it types.
    virtual bool takeKey(const SDL_KeyboardEvent& key) = 0;
    // A game controller's button went down: true when the layer took it,
    // so that it presses no key.
    virtual bool takePadButton(SDL_GameControllerButton) { return false; }
    // The mouse's left button went down or up, or the mouse moved.
    virtual void takePointer(const PointerEvent&) {}

  protected:
    ~Overlay() = default;
};

}  // namespace plix::desktop
