// The browser's keyboard as the PC keyboard the game expects.
//
// A keydown event names its key by the text it types ("a", "A", "2", " ")
// or by a key name ("Insert", "ArrowLeft", "F9", "Escape"). Both become the
// keys of key scripts (machine/keyboard.hpp) and from there the PC's
// character codes and extended keys, so the page delivers exactly what the
// desktop does. Ctrl+Pause is Ctrl+Break. With the laptop keys on, Left and
// Right stand for Ins and Del and - and = for F9 and F10, as on the desktop.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/keyboard.hpp"

namespace plix::web {

// Modifier and repeat flags of a keydown event, as the page passes them.
namespace key_flags {
inline constexpr int kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8, kRepeat = 16, kLaptopKeys = 32,
                     kAltGraph = 64;
}

struct WebKeyDown {
    enum class Kind { Nothing, Press, Break };
    Kind kind = Kind::Nothing;
    Key key;
    // The game acts on this key: the page keeps it from the browser (no
    // scrolling on Space, no leaving the page on Esc). Every other key,
    // F5, F11, F12 and the Ctrl and Cmd shortcuts among them, keeps its
    // browser meaning, and may still reach the game.
    bool gameKey = false;
    friend bool operator==(const WebKeyDown&, const WebKeyDown&) = default;
};

// `bindings`: the player's key bindings, NAME=PCKEY lines as the --bind
// setting's values ('\n' between them): a key whose name (webKeyName) a
// binding names presses that binding's PC key, the last binding winning,
// ahead of the laptop keys and of its own meaning.
WebKeyDown webKeyDown(std::string_view domKey, int flags, std::string_view bindings = {});

// The name a binding gives a keydown's key by: the key scripts' name
// ("Left" for ArrowLeft, "Space", "Ins", "F9", "z"); empty for a key no
// binding can name (a modifier alone, a key the PC lacks).
std::string_view webKeyName(std::string_view domKey);

// What the key presses with no binding and no laptop keys, if anything.
std::optional<Key> naturalKey(std::string_view domKey);

// The page's and the browser's own keys, which no binding may take: F1
// opens the page's menu, F5 reloads, F11 is the browser's full screen,
// F12 its tools, Tab moves the focus.
bool pageOwnKey(std::string_view domKey);

// The PC key of the last NAME=PCKEY line of `bindings` whose NAME is
// `name` (letters in either case), if any.
std::optional<Key> boundKey(std::string_view bindings, std::string_view name);

// The one number through which a key-down result crosses to the page and
// back: -1 for nothing; else the character code in bits 0-7, the scan code
// in bits 8-15, bit 16 for a break, bit 17 for a game key.
std::int32_t encodeKeyDown(const WebKeyDown& result);
WebKeyDown decodeKeyDown(std::int32_t encoded);

}  // namespace plix::web
