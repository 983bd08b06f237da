// The in-game menu as the window shows it: a box over the middle of the
// picture, drawn by the window alone after the game's screen (so a
// screenshot never holds it), in the game's own look: its 8 x 8 font and its
// four colours, scaled with the picture. Keys, pad buttons and the mouse
// drive it; what a choice does is the menu's rules (realtime/game_menu.hpp),
// what it asks of the window is done through the actions it is given.
//
// The layout (the box, its lines, the line under a point) is plain
// arithmetic, kept apart from the drawing so it can be checked without a
// display.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/desktop/overlay.hpp"
#include "hosts/desktop/view_layout.hpp"
#include "hosts/realtime/game_menu.hpp"

namespace plix::desktop {

struct MenuLayout {
    int unit = 1;     // physical pixels per dot of the font
    ViewRect box;     // the whole menu
    int columns = 0;  // characters a line holds
    int left = 0;     // where the lines' text starts
    int titleY = 0;
    int linesY = 0;  // the top of the first line shown
    int lineHeight = 0;
    std::size_t shown = 0;  // lines the box shows at once
    std::size_t first = 0;  // the first line shown (the page scrolls)
    int helpY = 0;
    int helpRows = 0;
    int noteY = 0;
};

// The menu's box over `picture` for a page of `lines` lines with `selected`
// chosen (shown, scrolling the page where it is longer than the box).
MenuLayout layoutMenu(ViewRect picture, std::size_t lines, std::size_t selected);

// The line under the point (x, y) (physical pixels), if any.
std::optional<std::size_t> lineAt(const MenuLayout& layout, std::size_t lines, int x, int y);

// A line's text: the label on the left, the value on the right, within
// `columns` characters; a long label gives way to the value.
std::string lineText(const realtime::MenuLine& line, int columns);

class MenuOverlay final : public Overlay {
  public:
    // What the menu asks of the window.
    struct Actions {
        // The settings in force changed: apply them now.
        std::function<void(const std::vector<SettingInForce>& settings)> apply;
        // The menu closed with these settings changed: save them; the line
        // that says why they were not saved, if they were not.
        std::function<std::optional<std::string>(const std::vector<SettingInForce>& changed)> save;
        std::function<void()> screenshot;
        std::function<void()> quit;
        std::function<void(std::size_t recording)> openRecording;
        // The facts the menu shows (recordings, records), asked as it opens.
        std::function<realtime::MenuFacts()> refresh;
        // Sets the values of settings that change outside the menu, before
        // each drawing.
        std::function<void(realtime::GameMenu& menu)> showValues;
        // Where a point of the window (as the mouse reports it) lies in pixels.
        std::function<std::pair<int, int>(int x, int y)> pixelsAt;
    };

    MenuOverlay(realtime::GameMenu menu, Actions actions);

    // Opens the menu over `under` (the layer shown before it, drawn beneath
    // it; null: none).
    void open(Overlay* under);
    // Closes it, saving what changed.
    void close();
    bool isOpen() const { return open_; }
    Overlay* under() const { return under_; }
    realtime::GameMenu& menu() { return menu_; }

    void draw(OverlayCanvas& canvas) override;
    bool takeKey(const SDL_KeyboardEvent& key) override;
    bool takePadButton(SDL_GameControllerButton button) override;
    void takePointer(const PointerEvent& pointer) override;

  private:
    void act(const realtime::MenuOutcome& outcome);

    realtime::GameMenu menu_;
    Actions actions_;
    Overlay* under_ = nullptr;
    bool open_ = false;
    MenuLayout layout_;
    std::size_t lineCount_ = 0;
};

}  // namespace plix::desktop
