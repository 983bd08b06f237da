// The desktop keyboard as the PC keyboard the game expects.
//
// Printable characters come from the window's text input, so the layout and
// Shift decide them as they do on the player's keyboard. Keys that type no
// text arrive as key-down events and become the PC's control characters or
// its extended keys (NUL and the scan code). Ctrl+Pause is Ctrl+Break. A
// character key with Ctrl, Alt or Super held gives the game nothing. A few
// players lack Ins, Del or the function keys: bindings let any key stand in
// for a PC key, and the laptop preset binds the arrows and -/= to the four
// keys the game steers with.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "machine/keyboard.hpp"

namespace plix::desktop {

// What one key-down event means.
struct KeyDownResult {
    enum class Kind { Nothing, Press, Break, ToggleFullscreen };
    Kind kind = Kind::Nothing;
    Key key;  // for Press
    friend bool operator==(const KeyDownResult&, const KeyDownResult&) = default;
};

// The PC key of a key that types no text, by its desktop key code; nothing
// for keys that type text or that the PC does not have. `numLock` tells
// whether the keypad types digits (then they come as text) or moves.
std::optional<Key> pcKeyOf(SDL_Keycode keycode, bool numLock);

// A desktop key by the name a player gives on the command line: the key
// names of key scripts (a single character, Space, Esc, Ins, Left, F1 and so
// on), or any key name the window system knows ("Right Ctrl", "Keypad 5").
std::optional<SDL_Keycode> desktopKeyByName(std::string_view name);

// The name of a desktop key as a binding gives it, which desktopKeyByName
// reads back to the same key and a settings file line keeps as it is (';',
// which starts a comment there, is "Semicolon"); nothing for a key without
// such a name.
std::optional<std::string> desktopKeyName(SDL_Keycode keycode);

// What the window does with one of its own keys, which no binding may take
// and which never reaches the game: F1 (the menu), F12 and Print Screen (a
// screenshot), Pause. Nothing for any other key.
std::optional<std::string_view> windowKeyUse(SDL_Keycode keycode);
inline bool isWindowKey(SDL_Keycode keycode) {
    return windowKeyUse(keycode).has_value();
}

class KeyTranslator {
  public:
    // The preset first (when asked for), then the bindings in order, so a
    // later binding of the same key wins. Fails with a message naming the
    // first key name it does not know, or the first window key it is asked
    // to bind.
    static std::variant<KeyTranslator, std::string> make(
        bool laptopKeys, const std::vector<std::pair<std::string, Key>>& bindings);

    // A key-down event, repeats included (`repeat` true): the PC keyboard
    // repeats a held key too, but Ctrl+Break and the fullscreen toggle act
    // once per press. A window key gives the game nothing.
    KeyDownResult keyDown(SDL_Keycode keycode, std::uint16_t modifiers, bool repeat);

    // Text the key that went down typed: its printable ASCII characters, or
    // nothing when that key is bound to a PC key of its own.
    std::vector<Key> textInput(std::string_view utf8);

  private:
    KeyTranslator() = default;
    void bind(SDL_Keycode keycode, Key key);
    const Key* boundKey(SDL_Keycode keycode) const;

    std::vector<std::pair<SDL_Keycode, Key>> bound_;
    // The last key down was a bound key that types text: that text is not
    // the player's and must not reach the game.
    bool swallowText_ = false;
};

}  // namespace plix::desktop
