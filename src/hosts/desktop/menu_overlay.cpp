/*
 * Draws the in-game menu over the game's picture and turns keys, pad buttons and the mouse into
 * menu input. Input is passed to the rules in menu_, and the outcome they return goes through
 * act(), which calls the window's actions and closes the menu when asked. Each drawing takes a
 * fresh view of the menu, works out the layout from it and keeps that layout with the line count,
 * so pointer events are matched with the lines last drawn. Closing hands the changed settings to
 * the save action.
 */
#include "hosts/desktop/menu_overlay.hpp"

#include <SDL_keyboard.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "hosts/desktop/gamepad.hpp"
#include "hosts/desktop/key_map.hpp"
#include "hosts/desktop/timeline_overlay.hpp"

namespace plix::desktop {

namespace {

using realtime::MenuInput;
using realtime::MenuLine;
using realtime::MenuOutcome;
using realtime::MenuView;

// The game's four colours on its palette: black, cyan, magenta, light grey.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kCyan{0, 170, 170};
constexpr Rgb kMagenta{170, 0, 170};
constexpr Rgb kGrey{170, 170, 170};

// With a margin of one character on either side this makes 40 characters of 8 dots, the 320 dots
// layoutMenu counts for one unit of scale.
constexpr int kWidestColumns = 38;
constexpr int kHelpRows = 3;
// The marks of a page that scrolls and of a line that opens a page (the
// font holds the printable characters alone).
constexpr char kUpArrow = '^';
constexpr char kDownArrow = 'v';
constexpr char kOpens = '>';

// The menu's own key rows: what a key does while the menu is open.
struct MenuKey {
    SDL_Keycode key;
    MenuInput input;
};
// takeKey searches these rows after it has dealt with the window's keys and F1; a key without a
// row is taken and does nothing.
constexpr MenuKey kMenuKeys[] = {
    {SDLK_UP, MenuInput::Up},         {SDLK_DOWN, MenuInput::Down},
    {SDLK_LEFT, MenuInput::Left},     {SDLK_RIGHT, MenuInput::Right},
    {SDLK_RETURN, MenuInput::Choose}, {SDLK_KP_ENTER, MenuInput::Choose},
    {SDLK_SPACE, MenuInput::Choose},  {SDLK_ESCAPE, MenuInput::Back},
};

struct MenuButton {
    SDL_GameControllerButton button;
    MenuInput input;
};
// The guide button needs no row: takePadButton closes the menu on it before it looks here.
constexpr MenuButton kMenuButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, MenuInput::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, MenuInput::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, MenuInput::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, MenuInput::Right},
    {SDL_CONTROLLER_BUTTON_A, MenuInput::Choose},
    {SDL_CONTROLLER_BUTTON_B, MenuInput::Back},
    {SDL_CONTROLLER_BUTTON_BACK, MenuInput::Back},
};

// A key capture passes over these and goes on waiting, so none of them can be bound from the menu.
bool isModifier(SDL_Keycode key) {
    return key == SDLK_LSHIFT || key == SDLK_RSHIFT || key == SDLK_LCTRL || key == SDLK_RCTRL ||
           key == SDLK_LALT || key == SDLK_RALT || key == SDLK_LGUI || key == SDLK_RGUI ||
           key == SDLK_CAPSLOCK || key == SDLK_NUMLOCKCLEAR;
}

}  // namespace

// No scroll position is kept between calls; it follows from `selected` alone. A 320 x 200 picture
// gives unit 1, 38 columns and 76 pixels around the lines, which leaves 124 / 10 = 12 lines of
// room.
MenuLayout layoutMenu(ViewRect picture, std::size_t lines, std::size_t selected) {
    MenuLayout layout;
    // The smaller ratio decides, so the box suits both directions: 1000 x 500 gives min(3, 2) = 2.
    layout.unit = std::max(1, std::min(picture.width / 320, picture.height / 200));
    const int cell = 8 * layout.unit;
    layout.lineHeight = 10 * layout.unit;
    layout.columns = std::max(8, std::min(kWidestColumns, picture.width / cell - 2));
    // Title, a gap, the lines, a gap, the help, the note, and a margin round them.
    const int around = 2 * layout.lineHeight + (kHelpRows + 1) * layout.lineHeight + 2 * cell;
    const int room = std::max(layout.lineHeight, picture.height - around);
    // At least one row is laid out, even for an empty page, so draw and lineAt still check each
    // row against the number of lines.
    layout.shown = std::max<std::size_t>(
        1, std::min(lines, static_cast<std::size_t>(room / layout.lineHeight)));
    if (selected >= layout.shown) layout.first = selected - layout.shown + 1;
    const int width = (layout.columns + 2) * cell;
    const int height = around + static_cast<int>(layout.shown) * layout.lineHeight;
    // A box taller than the picture starts at the picture's top edge, so the title stays in view
    // and the excess falls at the bottom.
    layout.box = ViewRect{picture.x + (picture.width - width) / 2,
                          picture.y + std::max(0, (picture.height - height) / 2), width,
                          std::min(height, std::max(picture.height, height))};
    layout.left = layout.box.x + cell;
    layout.titleY = layout.box.y + cell;
    layout.linesY = layout.titleY + 2 * layout.lineHeight;
    layout.helpY =
        layout.linesY + static_cast<int>(layout.shown) * layout.lineHeight + layout.lineHeight;
    layout.helpRows = kHelpRows;
    layout.noteY = layout.helpY + kHelpRows * layout.lineHeight;
    return layout;
}

// A point above the lines has to be turned away before the division, which rounds toward zero: 5
// pixels above would give row 0. The margins beside a line count as part of it.
std::optional<std::size_t> lineAt(const MenuLayout& layout, std::size_t lines, int x, int y) {
    if (x < layout.box.x || x >= layout.box.x + layout.box.width || y < layout.linesY) {
        return std::nullopt;
    }
    const auto row = static_cast<std::size_t>((y - layout.linesY) / layout.lineHeight);
    if (row >= layout.shown || layout.first + row >= lines) return std::nullopt;
    return layout.first + row;
}

// The result is exactly `width` characters long. With 10 columns, "Volume" and "50" become
// "Volume", two spaces and "50".
std::string lineText(const MenuLine& line, int columns) {
    const auto width = static_cast<std::size_t>(std::max(1, columns));
    std::string value = line.opens ? std::string(1, kOpens) : line.value;
    std::string label = line.label;
    if (line.fromCommandLine) label += '*';
    // Two columns are held back from the value, one for the label and one for the space between
    // them.
    if (value.size() + 2 > width) value = value.substr(0, width > 2 ? width - 2 : 0);
    // This limit also keeps the unsigned subtraction in the last line from wrapping.
    const std::size_t labelRoom = value.empty() ? width : width - value.size() - 1;
    if (label.size() > labelRoom) label.resize(labelRoom);
    return label + std::string(width - label.size() - value.size(), ' ') + value;
}

MenuOverlay::MenuOverlay(realtime::GameMenu menu, Actions actions)
    : menu_(std::move(menu)), actions_(std::move(actions)) {}

// `under` is not owned and is still drawn after the menu closes, so it must outlive that use. The
// facts are set before the menu opens on them.
void MenuOverlay::open(Overlay* under) {
    under_ = under;
    open_ = true;
    if (actions_.refresh) menu_.setFacts(actions_.refresh());
    menu_.open();
}

// The early return keeps a second call from asking for another save.
void MenuOverlay::close() {
    if (!open_) return;
    open_ = false;
    const std::vector<SettingInForce> changed = menu_.takeChanged();
    if (changed.empty() || !actions_.save) return;
    if (std::optional<std::string> problem = actions_.save(changed)) menu_.setNote(*problem);
}

void MenuOverlay::draw(OverlayCanvas& canvas) {
    if (under_ != nullptr) under_->draw(canvas);
    if (!open_) return;
    // Must come before the view is taken, or the drawing would show the old values.
    if (actions_.showValues) actions_.showValues(menu_);
    const MenuView view = menu_.view();
    lineCount_ = view.lines.size();
    layout_ = layoutMenu(canvas.picture(), view.lines.size(), view.selected);
    const MenuLayout& l = layout_;
    const int u = l.unit;
    canvas.fill(l.box, kCyan);
    canvas.fill(ViewRect{l.box.x + u, l.box.y + u, l.box.width - 2 * u, l.box.height - 2 * u},
                kBlack);

    // The length is cast to int so that a title longer than the line gives a negative offset
    // instead of a huge one.
    const int titleX = l.left + (l.columns - static_cast<int>(view.title.size())) / 2 * 8 * u;
    drawText(canvas, titleX, l.titleY, u, view.title, kMagenta);
    for (std::size_t row = 0; row < l.shown && l.first + row < view.lines.size(); ++row) {
        const std::size_t index = l.first + row;
        const int y = l.linesY + static_cast<int>(row) * l.lineHeight;
        const std::string text = lineText(view.lines[index], l.columns);
        if (index == view.selected) {
            // The bar reaches half a character past the text on both sides and is as high as a
            // line, so it never covers a neighbouring row's text.
            canvas.fill(ViewRect{l.left - 4 * u, y - u, l.columns * 8 * u + 8 * u, 10 * u},
                        view.capturing ? kMagenta : kCyan);
            drawText(canvas, l.left, y, u, text, kBlack);
        } else {
            drawText(canvas, l.left, y, u, text, kGrey);
        }
    }
    // The arrow's 8 units end where the one-unit frame on the right begins.
    const int arrowX = l.box.x + l.box.width - 8 * u - u;
    if (l.first > 0) drawText(canvas, arrowX, l.linesY, u, std::string(1, kUpArrow), kCyan);
    if (l.first + l.shown < view.lines.size()) {
        const int y = l.linesY + static_cast<int>(l.shown - 1) * l.lineHeight;
        drawText(canvas, arrowX, y, u, std::string(1, kDownArrow), kCyan);
    }
    // Help that wraps to more rows than the layout has is cut off at the end.
    const std::vector<std::string> help = realtime::wrapMenuText(view.help, l.columns);
    for (int row = 0; row < l.helpRows && row < static_cast<int>(help.size()); ++row) {
        drawText(canvas, l.left, l.helpY + row * l.lineHeight, u,
                 help[static_cast<std::size_t>(row)], view.capturing ? kMagenta : kCyan);
    }
    if (!view.note.empty()) {
        std::string note = view.note;
        if (note.size() > static_cast<std::size_t>(l.columns)) {
            note.resize(static_cast<std::size_t>(l.columns));
        }
        drawText(canvas, l.left, l.noteY, u, note, kMagenta);
    }
}

// Settings are applied before close() offers them for saving, and an outcome that also closes the
// menu has its changes saved before a quit or a recording is asked for. Each action is tested
// first because calling an empty std::function throws.
void MenuOverlay::act(const MenuOutcome& outcome) {
    if (outcome.settingsChanged && actions_.apply) actions_.apply(menu_.settings());
    if (outcome.screenshot && actions_.screenshot) actions_.screenshot();
    if (outcome.close) close();
    if (outcome.quit && actions_.quit) actions_.quit();
    if (outcome.openRecording && actions_.openRecording) {
        actions_.openRecording(*outcome.openRecording);
    }
}

bool MenuOverlay::takeKey(const SDL_KeyboardEvent& key) {
    if (!open_) return false;
    const SDL_Keycode code = key.keysym.sym;
    const MenuView view = menu_.view();
    // Here the next key is the one to bind. Once a clash awaits its answer, keys take the menu's
    // usual route below.
    if (view.capturing && !menu_.clashAwaited()) {
        // Without the test for repeats, holding the key that began the capture would bind that
        // key.
        if (key.repeat != 0 || isModifier(code)) return true;
        if (code == SDLK_ESCAPE) {
            act(menu_.cancelCapture());
            return true;
        }
        if (menu_.awaitsButton()) return true;
        const bool numLock = (key.keysym.mod & KMOD_NUM) != 0;
        std::optional<Key> natural = pcKeyOf(code, numLock);
        // pcKeyOf gives nothing for keys that type text, so a printable key code stands for its
        // own character: the A key gives 'a'.
        if (!natural && code >= 0x20 && code < 0x7f) {
            natural = Key::character(static_cast<std::uint8_t>(code));
        }
        // A key no binding can name stays unbound; the menu goes on waiting.
        if (const std::optional<std::string> name = desktopKeyName(code)) {
            act(menu_.keyPressed(*name, natural, isWindowKey(code)));
        }
        return true;
    }
    // The window's own keys go on: screenshots, the volume, Pause (which
    // ends the pause the menu holds, and so closes it).
    if (code == SDLK_F12 || code == SDLK_PRINTSCREEN || code == SDLK_PAUSE ||
        (key.keysym.mod & KMOD_CTRL) != 0) {
        return false;
    }
    if (code == SDLK_F1) {
        // Repeats are taken but ignored, so an F1 still held from opening the menu does not close
        // it again.
        if (key.repeat == 0) close();
        return true;
    }
    // Repeats are let through here, so a held arrow key keeps moving the selection.
    for (const MenuKey& row : kMenuKeys) {
        if (row.key == code) {
            act(menu_.press(row.input));
            return true;
        }
    }
    return true;
}

bool MenuOverlay::takePadButton(SDL_GameControllerButton button) {
    if (!open_) return false;
    if (button == SDL_CONTROLLER_BUTTON_GUIDE) {
        close();
        return true;
    }
    // Back cancels the capture and so cannot be bound here; a button without a name leaves the
    // menu waiting.
    if (menu_.awaitsButton() && !menu_.clashAwaited()) {
        if (button == SDL_CONTROLLER_BUTTON_BACK) {
            act(menu_.cancelCapture());
        } else if (const std::optional<std::string_view> name = padButtonName(button)) {
            act(menu_.buttonPressed(std::string(*name)));
        }
        return true;
    }
    for (const MenuButton& row : kMenuButtons) {
        if (row.button == button) {
            act(menu_.press(row.input));
            return true;
        }
    }
    return true;
}

void MenuOverlay::takePointer(const PointerEvent& pointer) {
    if (!open_ || pointer.kind == PointerEvent::Kind::Release || !actions_.pixelsAt) return;
    const auto [x, y] = actions_.pixelsAt(pointer.x, pointer.y);
    const std::optional<std::size_t> line = lineAt(layout_, lineCount_, x, y);
    // The mouse is ignored during a capture, so moving it cannot change the line being bound.
    if (!line || menu_.view().capturing) return;
    menu_.select(*line);
    if (pointer.kind == PointerEvent::Kind::Press) act(menu_.press(MenuInput::Choose));
}

}  // namespace plix::desktop
