#include "hosts/desktop/key_map.hpp"

#include <SDL_keyboard.h>

#include <array>

#include "machine/quoted.hpp"

namespace plix::desktop {

namespace {

struct KeyCodePair {
    SDL_Keycode keycode;
    Key key;
};

// Keys that type no text, with what the PC keyboard delivers for them.
constexpr std::array kPcKeys{
    KeyCodePair{SDLK_ESCAPE, Key::character(27)},
    KeyCodePair{SDLK_RETURN, Key::character(13)},
    KeyCodePair{SDLK_KP_ENTER, Key::character(13)},
    KeyCodePair{SDLK_BACKSPACE, Key::character(8)},
    KeyCodePair{SDLK_TAB, Key::character(9)},
    KeyCodePair{SDLK_INSERT, Key::extended(scan::kIns)},
    KeyCodePair{SDLK_DELETE, Key::extended(scan::kDel)},
    KeyCodePair{SDLK_HOME, Key::extended(scan::kHome)},
    KeyCodePair{SDLK_END, Key::extended(scan::kEnd)},
    KeyCodePair{SDLK_PAGEUP, Key::extended(scan::kPgUp)},
    KeyCodePair{SDLK_PAGEDOWN, Key::extended(scan::kPgDn)},
    KeyCodePair{SDLK_UP, Key::extended(scan::kUp)},
    KeyCodePair{SDLK_LEFT, Key::extended(scan::kLeft)},
    KeyCodePair{SDLK_RIGHT, Key::extended(scan::kRight)},
    KeyCodePair{SDLK_DOWN, Key::extended(scan::kDown)},
    KeyCodePair{SDLK_F1, Key::extended(59)},
    KeyCodePair{SDLK_F2, Key::extended(60)},
    KeyCodePair{SDLK_F3, Key::extended(61)},
    KeyCodePair{SDLK_F4, Key::extended(62)},
    KeyCodePair{SDLK_F5, Key::extended(63)},
    KeyCodePair{SDLK_F6, Key::extended(64)},
    KeyCodePair{SDLK_F7, Key::extended(65)},
    KeyCodePair{SDLK_F8, Key::extended(66)},
    KeyCodePair{SDLK_F9, Key::extended(scan::kF9)},
    KeyCodePair{SDLK_F10, Key::extended(scan::kF10)},
    KeyCodePair{SDLK_F11, Key::extended(scan::kF11)},
    KeyCodePair{SDLK_F12, Key::extended(scan::kF12)},
};

// The keypad without Num Lock is the PC's cursor block, as on the PC.
constexpr std::array kKeypadMoves{
    KeyCodePair{SDLK_KP_0, Key::extended(scan::kIns)},
    KeyCodePair{SDLK_KP_PERIOD, Key::extended(scan::kDel)},
    KeyCodePair{SDLK_KP_1, Key::extended(scan::kEnd)},
    KeyCodePair{SDLK_KP_2, Key::extended(scan::kDown)},
    KeyCodePair{SDLK_KP_3, Key::extended(scan::kPgDn)},
    KeyCodePair{SDLK_KP_4, Key::extended(scan::kLeft)},
    KeyCodePair{SDLK_KP_6, Key::extended(scan::kRight)},
    KeyCodePair{SDLK_KP_7, Key::extended(scan::kHome)},
    KeyCodePair{SDLK_KP_8, Key::extended(scan::kUp)},
    KeyCodePair{SDLK_KP_9, Key::extended(scan::kPgUp)},
};

struct NamedKeycode {
    std::string_view name;
    SDL_Keycode keycode;
};

// The named keys of key scripts, as desktop keys.
constexpr std::array kNamedKeycodes{
    NamedKeycode{"Space", SDLK_SPACE},
    NamedKeycode{"Esc", SDLK_ESCAPE},
    NamedKeycode{"Enter", SDLK_RETURN},
    NamedKeycode{"Tab", SDLK_TAB},
    NamedKeycode{"Backspace", SDLK_BACKSPACE},
    NamedKeycode{"Ins", SDLK_INSERT},
    NamedKeycode{"Del", SDLK_DELETE},
    NamedKeycode{"Home", SDLK_HOME},
    NamedKeycode{"End", SDLK_END},
    NamedKeycode{"PgUp", SDLK_PAGEUP},
    NamedKeycode{"PgDn", SDLK_PAGEDOWN},
    NamedKeycode{"Up", SDLK_UP},
    NamedKeycode{"Down", SDLK_DOWN},
    NamedKeycode{"Left", SDLK_LEFT},
    NamedKeycode{"Right", SDLK_RIGHT},
    NamedKeycode{"F1", SDLK_F1},
    NamedKeycode{"F2", SDLK_F2},
    NamedKeycode{"F3", SDLK_F3},
    NamedKeycode{"F4", SDLK_F4},
    NamedKeycode{"F5", SDLK_F5},
    NamedKeycode{"F6", SDLK_F6},
    NamedKeycode{"F7", SDLK_F7},
    NamedKeycode{"F8", SDLK_F8},
    NamedKeycode{"F9", SDLK_F9},
    NamedKeycode{"F10", SDLK_F10},
    NamedKeycode{"F11", SDLK_F11},
    NamedKeycode{"F12", SDLK_F12},
};

// Desktop key codes of printable keys are their unshifted ASCII character.
bool typesText(SDL_Keycode keycode) {
    return keycode >= 32 && keycode < 127;
}

}  // namespace

std::optional<Key> pcKeyOf(SDL_Keycode keycode, bool numLock) {
    for (const auto& pair : kPcKeys) {
        if (pair.keycode == keycode) return pair.key;
    }
    if (!numLock) {
        for (const auto& pair : kKeypadMoves) {
            if (pair.keycode == keycode) return pair.key;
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
    for (const auto& named : kNamedKeycodes) {
        if (named.name == name) return named.keycode;
    }
    const SDL_Keycode keycode = SDL_GetKeyFromName(std::string(name).c_str());
    if (keycode == SDLK_UNKNOWN) return std::nullopt;
    return keycode;
}

std::variant<KeyTranslator, std::string> KeyTranslator::make(
    bool laptopKeys, const std::vector<std::pair<std::string, Key>>& bindings) {
    KeyTranslator translator;
    if (laptopKeys) {
        translator.bind(SDLK_LEFT, Key::extended(scan::kIns));
        translator.bind(SDLK_RIGHT, Key::extended(scan::kDel));
        translator.bind(SDLK_MINUS, Key::extended(scan::kF9));
        translator.bind(SDLK_EQUALS, Key::extended(scan::kF10));
    }
    for (const auto& [name, key] : bindings) {
        const std::optional<SDL_Keycode> keycode = desktopKeyByName(name);
        if (!keycode) return "--bind: unknown key name " + quoted(name);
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
