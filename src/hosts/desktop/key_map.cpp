#include "hosts/desktop/key_map.hpp"

#include <SDL_keyboard.h>

#include <array>

#include "shared/laptop_keys.hpp"
#include "shared/quoted.hpp"

namespace plix::desktop {

namespace {

struct DesktopKey {
    SDL_Keycode keycode;
    std::string_view pcKey;  // a PC key name (machine/keyboard.hpp)
};

// The desktop keys of the PC's named keys. The first key of a name is the
// one a binding of that name means; the keypad's Enter is Enter too.
constexpr std::array kDesktopKeys{
    DesktopKey{SDLK_SPACE, "Space"},  DesktopKey{SDLK_ESCAPE, "Esc"},
    DesktopKey{SDLK_RETURN, "Enter"}, DesktopKey{SDLK_KP_ENTER, "Enter"},
    DesktopKey{SDLK_TAB, "Tab"},      DesktopKey{SDLK_BACKSPACE, "Backspace"},
    DesktopKey{SDLK_INSERT, "Ins"},   DesktopKey{SDLK_DELETE, "Del"},
    DesktopKey{SDLK_HOME, "Home"},    DesktopKey{SDLK_END, "End"},
    DesktopKey{SDLK_PAGEUP, "PgUp"},  DesktopKey{SDLK_PAGEDOWN, "PgDn"},
    DesktopKey{SDLK_UP, "Up"},        DesktopKey{SDLK_DOWN, "Down"},
    DesktopKey{SDLK_LEFT, "Left"},    DesktopKey{SDLK_RIGHT, "Right"},
    DesktopKey{SDLK_F1, "F1"},        DesktopKey{SDLK_F2, "F2"},
    DesktopKey{SDLK_F3, "F3"},        DesktopKey{SDLK_F4, "F4"},
    DesktopKey{SDLK_F5, "F5"},        DesktopKey{SDLK_F6, "F6"},
    DesktopKey{SDLK_F7, "F7"},        DesktopKey{SDLK_F8, "F8"},
    DesktopKey{SDLK_F9, "F9"},        DesktopKey{SDLK_F10, "F10"},
    DesktopKey{SDLK_F11, "F11"},      DesktopKey{SDLK_F12, "F12"},
};

// The keypad without Num Lock is the PC's cursor block, as on the PC.
constexpr std::array kKeypadMoves{
    DesktopKey{SDLK_KP_0, "Ins"},   DesktopKey{SDLK_KP_PERIOD, "Del"},
    DesktopKey{SDLK_KP_1, "End"},   DesktopKey{SDLK_KP_2, "Down"},
    DesktopKey{SDLK_KP_3, "PgDn"},  DesktopKey{SDLK_KP_4, "Left"},
    DesktopKey{SDLK_KP_6, "Right"}, DesktopKey{SDLK_KP_7, "Home"},
    DesktopKey{SDLK_KP_8, "Up"},    DesktopKey{SDLK_KP_9, "PgUp"},
};

// Whether every key of `keys` maps to a PC key name: checked at compile time.
template <std::size_t N>
constexpr bool namesPcKeys(const std::array<DesktopKey, N>& keys) {
    for (const DesktopKey& desktop : keys) {
        if (!keyByName(desktop.pcKey)) return false;
    }
    return true;
}
static_assert(namesPcKeys(kDesktopKeys) && namesPcKeys(kKeypadMoves),
              "every desktop key maps to a PC key name");

// Keys whose character cannot stand as a key name in a settings file line.
constexpr std::array kWordNamedKeys{
    std::pair<SDL_Keycode, std::string_view>{SDLK_SEMICOLON, "Semicolon"},
};

struct WindowKey {
    SDL_Keycode keycode;
    std::string_view use;
};

// The window's own keys (the event pump's host keys that act without Ctrl,
// and the menu's F1).
constexpr std::array kWindowKeys{
    WindowKey{SDLK_F1, "it opens the menu"},
    WindowKey{SDLK_F12, "it saves a screenshot"},
    WindowKey{SDLK_PRINTSCREEN, "it saves a screenshot"},
    WindowKey{SDLK_PAUSE, "it pauses the game"},
};

// Desktop key codes of printable keys are their unshifted ASCII character.
bool typesText(SDL_Keycode keycode) {
    return keycode >= 32 && keycode < 127;
}

}  // namespace

std::optional<Key> pcKeyOf(SDL_Keycode keycode, bool numLock) {
    // Keys that type text (the space bar among them) reach the game as text.
    if (typesText(keycode)) return std::nullopt;
    for (const DesktopKey& desktop : kDesktopKeys) {
        if (desktop.keycode == keycode) return keyByName(desktop.pcKey);
    }
    if (!numLock) {
        for (const DesktopKey& desktop : kKeypadMoves) {
            if (desktop.keycode == keycode) return keyByName(desktop.pcKey);
        }
    }
    return std::nullopt;
}

std::optional<SDL_Keycode> desktopKeyByName(std::string_view name) {
    if (name.size() == 1 && name[0] > 32 && name[0] < 127) {
        const char c = name[0];
        // Letter keys are known by their lower-case character, whatever Shift does.
        return (c >= 'A' && c <= 'Z') ? SDL_Keycode{c - 'A' + 'a'} : SDL_Keycode{c};
    }
    for (const DesktopKey& desktop : kDesktopKeys) {
        if (desktop.pcKey == name) return desktop.keycode;
    }
    for (const auto& [wordKey, word] : kWordNamedKeys) {
        if (word == name) return wordKey;
    }
    const SDL_Keycode keycode = SDL_GetKeyFromName(std::string(name).c_str());
    if (keycode == SDLK_UNKNOWN) return std::nullopt;
    return keycode;
}

std::optional<std::string> desktopKeyName(SDL_Keycode keycode) {
    for (const auto& [wordKey, word] : kWordNamedKeys) {
        if (wordKey == keycode) return std::string(word);
    }
    for (const DesktopKey& desktop : kDesktopKeys) {
        // The first desktop key of a PC key's name is the one the name reads back to.
        if (desktop.keycode == keycode && desktopKeyByName(desktop.pcKey) == keycode) {
            return std::string(desktop.pcKey);
        }
    }
    std::string name;
    if (keycode > 32 && keycode < 127) {
        name = std::string(1, static_cast<char>(keycode));
    } else {
        const char* systemName = SDL_GetKeyName(keycode);
        if (systemName != nullptr) name = systemName;
    }
    // Only a name that brings the same key back, and that KEY=PCKEY and a
    // settings line keep whole: no blank at its ends, no ';' (a comment
    // there), and no '=' but the '=' key's own (which KEY=PCKEY takes first).
    const bool keptWhole = !name.empty() && name.front() != ' ' && name.back() != ' ' &&
                           name.find(';') == std::string::npos &&
                           (name == "=" || name.find('=') == std::string::npos);
    if (!keptWhole || desktopKeyByName(name) != keycode) return std::nullopt;
    return name;
}

std::optional<std::string_view> windowKeyUse(SDL_Keycode keycode) {
    for (const WindowKey& key : kWindowKeys) {
        if (key.keycode == keycode) return key.use;
    }
    return std::nullopt;
}

std::variant<KeyTranslator, std::string> KeyTranslator::make(
    bool laptopKeys, const std::vector<std::pair<std::string, Key>>& bindings) {
    KeyTranslator translator;
    if (laptopKeys) {
        // Desktop key codes are unshifted, so each key's shifted text needs no binding.
        for (const LaptopKey& laptop : kLaptopKeys) {
            translator.bind(*desktopKeyByName(laptop.key), *keyByName(laptop.standsFor));
        }
    }
    for (const auto& [name, key] : bindings) {
        const std::optional<SDL_Keycode> keycode = desktopKeyByName(name);
        if (!keycode) return "--bind: unknown key name " + quoted(name);
        if (const auto use = windowKeyUse(*keycode)) {
            return "--bind: " + quoted(name) + " is the window's key (" + std::string(*use) +
                   ") and cannot be bound";
        }
        translator.bind(*keycode, key);
    }
    return translator;
}

void KeyTranslator::bind(SDL_Keycode keycode, Key key) {
    for (auto& [boundCode, boundTo] : bound_) {
        if (boundCode == keycode) {
            boundTo = key;
            return;
        }
    }
    bound_.emplace_back(keycode, key);
}

const Key* KeyTranslator::boundKey(SDL_Keycode keycode) const {
    for (const auto& [boundCode, boundTo] : bound_) {
        if (boundCode == keycode) return &boundTo;
    }
    return nullptr;
}

KeyDownResult KeyTranslator::keyDown(SDL_Keycode keycode, std::uint16_t modifiers, bool repeat) {
    // Text input follows the key-down that typed it, before the next key
    // goes down; a new key-down means the swallowed key typed nothing.
    swallowText_ = false;
    using Kind = KeyDownResult::Kind;
    // The window's keys are the window's alone, even where the PC has the key.
    if (isWindowKey(keycode) && keycode != SDLK_PAUSE) return {};
    if (keycode == SDLK_PAUSE && (modifiers & KMOD_CTRL) != 0) {
        return repeat ? KeyDownResult{} : KeyDownResult{Kind::Break, {}};
    }
    if ((keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0) {
        return repeat ? KeyDownResult{} : KeyDownResult{Kind::ToggleFullscreen, {}};
    }
    if (const Key* key = boundKey(keycode)) {
        swallowText_ = typesText(keycode);
        return KeyDownResult{Kind::Press, *key};
    }
    // With Ctrl, Alt or Super held a character key is a shortcut of the
    // desktop's or the window's, not a character for the game: Ctrl+1 or
    // Alt+B must not choose a level. Its text, if any comes, is dropped too.
    if (typesText(keycode) && (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) {
        swallowText_ = true;
        return {};
    }
    if (const std::optional<Key> key = pcKeyOf(keycode, (modifiers & KMOD_NUM) != 0)) {
        return KeyDownResult{Kind::Press, *key};
    }
    return {};
}

std::vector<Key> KeyTranslator::textInput(std::string_view utf8) {
    std::vector<Key> keys;
    if (swallowText_) {
        swallowText_ = false;
        return keys;
    }
    // The game reads single bytes of the PC character set; only plain ASCII
    // means the same there, so other characters are left out.
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) keys.push_back(Key::character(byte));
    }
    return keys;
}

}  // namespace plix::desktop
