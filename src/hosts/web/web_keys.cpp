#include "hosts/web/web_keys.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "game/program.hpp"
#include "shared/laptop_keys.hpp"

namespace plix::web {

namespace {

struct NamePair {
    std::string_view domKey;
    std::string_view pcKey;  // a key name of key scripts
};

// Browser key names that differ from the key names of key scripts. F1..F12,
// Tab, Enter, Backspace, Home, End, Up and so on are the same in both or
// follow below.
constexpr std::array kRenamed{
    NamePair{" ", "Space"},        NamePair{"Escape", "Esc"},       NamePair{"Esc", "Esc"},
    NamePair{"Insert", "Ins"},     NamePair{"Delete", "Del"},       NamePair{"PageUp", "PgUp"},
    NamePair{"PageDown", "PgDn"},  NamePair{"ArrowUp", "Up"},       NamePair{"ArrowDown", "Down"},
    NamePair{"ArrowLeft", "Left"}, NamePair{"ArrowRight", "Right"},
};

static_assert(
    [] {
        for (const NamePair& pair : kRenamed) {
            if (!keyByName(pair.pcKey)) return false;
        }
        return true;
    }(),
    "every renamed browser key is a PC key name");

// The browser's name for the PC key `pcKey`.
constexpr std::string_view domKeyOf(std::string_view pcKey) {
    for (const NamePair& pair : kRenamed) {
        if (pair.pcKey == pcKey) return pair.domKey;
    }
    return pcKey;
}

// What `domKey` stands for as a laptop key: the browser names a key by the
// text it types, so a key that types text is known by its shifted text too.
std::optional<Key> laptopKeyOf(std::string_view domKey) {
    for (const LaptopKey& laptop : kLaptopKeys) {
        if (domKey == domKeyOf(laptop.key) ||
            (!laptop.shifted.empty() && domKey == laptop.shifted)) {
            return keyByName(laptop.standsFor);
        }
    }
    return std::nullopt;
}

// The keys the game reads: an ordinary key by its character, an extended
// key by its scan code.
bool gameReads(const Key& key) {
    for (const GameKey& read : gameKeys()) {
        if (read.key.code == 0 ? key.code == 0 && key.scan == read.key.scan
                               : key.code == read.key.code) {
            return true;
        }
    }
    return false;
}

std::optional<Key> keyOf(std::string_view domKey, bool laptopKeys) {
    if (laptopKeys) {
        if (const std::optional<Key> key = laptopKeyOf(domKey)) return key;
    }
    for (const auto& pair : kRenamed) {
        if (pair.domKey == domKey) return keyByName(pair.pcKey);
    }
    // Only plain ASCII means the same in the PC's character set, and only
    // one-character texts are typed text (longer ones name keys the PC lacks).
    if (domKey.size() == 1) {
        const auto c = static_cast<unsigned char>(domKey[0]);
        if (c < 32 || c >= 127) return std::nullopt;
        return Key::character(c);
    }
    const std::optional<Key> named = keyByName(domKey);
    // Named keys of key scripts that type text (Space) came above; here only
    // keys that type none: Tab, Enter, Backspace, Home, End, F1..F12.
    if (named && named->code >= 32 && named->code < 127) return std::nullopt;
    return named;
}

// Names alike but for the case of their letters (ASCII only: key names are).
bool sameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&lower](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string_view webKeyName(std::string_view domKey) {
    for (const NamePair& pair : kRenamed) {
        if (pair.domKey == domKey) return pair.pcKey;
    }
    if (domKey.size() == 1) {
        const auto c = static_cast<unsigned char>(domKey[0]);
        return c > 32 && c < 127 ? domKey : std::string_view();
    }
    return keyByName(domKey) ? domKey : std::string_view();
}

std::optional<Key> naturalKey(std::string_view domKey) {
    return keyOf(domKey, false);
}

bool pageOwnKey(std::string_view domKey) {
    for (std::string_view own : {"F1", "F5", "F11", "F12", "Tab"}) {
        if (domKey == own) return true;
    }
    return false;
}

std::optional<Key> boundKey(std::string_view bindings, std::string_view name) {
    std::optional<Key> bound;
    if (name.empty()) return bound;
    while (!bindings.empty()) {
        const std::size_t end = bindings.find('\n');
        const std::string_view line = bindings.substr(0, end);
        bindings.remove_prefix(end == std::string_view::npos ? bindings.size() : end + 1);
        // NAME is never empty, so an '=' first is the name itself ("==F10").
        const std::size_t equals = line.size() > 1 ? line.find('=', 1) : std::string_view::npos;
        if (equals == std::string_view::npos || !sameName(line.substr(0, equals), name)) continue;
        if (const std::optional<Key> key = keyByName(line.substr(equals + 1))) bound = key;
    }
    return bound;
}

WebKeyDown webKeyDown(std::string_view domKey, int flags, std::string_view bindings) {
    using Kind = WebKeyDown::Kind;
    const bool ctrl = (flags & key_flags::kCtrl) != 0;
    const bool repeat = (flags & key_flags::kRepeat) != 0;
    // Chromium names Ctrl+Pause "Cancel"; other browsers keep "Pause" with Ctrl.
    if (domKey == "Cancel" || (domKey == "Pause" && ctrl)) {
        return repeat ? WebKeyDown{} : WebKeyDown{Kind::Break, {}, true};
    }
    std::optional<Key> key = boundKey(bindings, webKeyName(domKey));
    if (!key) key = keyOf(domKey, (flags & key_flags::kLaptopKeys) != 0);
    if (!key) return {};
    // With Ctrl, Alt or Cmd held a character key is a shortcut, not typing
    // (AltGr, reported as Ctrl+Alt on some systems, types). Keys that type
    // nothing reach the game whatever is held, but keep their browser meaning.
    const bool shortcut = (flags & (key_flags::kCtrl | key_flags::kAlt | key_flags::kMeta)) != 0 &&
                          (flags & key_flags::kAltGraph) == 0;
    // Whether the key pressed types text is its own, not its binding's.
    const std::optional<Key> own = keyOf(domKey, false);
    const Key& typed = own ? *own : *key;
    const bool typesText = typed.code >= 32 && typed.code < 127;
    if (shortcut && typesText) return {};
    return WebKeyDown{Kind::Press, *key, !shortcut && gameReads(*key)};
}

std::int32_t encodeKeyDown(const WebKeyDown& result) {
    if (result.kind == WebKeyDown::Kind::Nothing) return -1;
    std::int32_t encoded = result.key.code | (result.key.scan << 8);
    if (result.kind == WebKeyDown::Kind::Break) encoded |= 1 << 16;
    if (result.gameKey) encoded |= 1 << 17;
    return encoded;
}

WebKeyDown decodeKeyDown(std::int32_t encoded) {
    if (encoded < 0) return {};
    WebKeyDown result;
    result.kind = (encoded & (1 << 16)) != 0 ? WebKeyDown::Kind::Break : WebKeyDown::Kind::Press;
    if (result.kind == WebKeyDown::Kind::Press) {
        result.key = Key{static_cast<std::uint8_t>(encoded & 0xFF),
                         static_cast<std::uint8_t>((encoded >> 8) & 0xFF)};
    }
    result.gameKey = (encoded & (1 << 17)) != 0;
    return result;
}

}  // namespace plix::web
