#include "machine/keyboard.hpp"

#include <array>

namespace plix {

namespace {

struct NamedKey {
    std::string_view name;
    Key key;
};

constexpr std::array kNamedKeys{
    NamedKey{"Space", Key::character(32)},
    NamedKey{"Esc", Key::character(27)},
    NamedKey{"Enter", Key::character(13)},
    NamedKey{"Tab", Key::character(9)},
    NamedKey{"Backspace", Key::character(8)},
    NamedKey{"Ins", Key::extended(scan::kIns)},
    NamedKey{"Del", Key::extended(scan::kDel)},
    NamedKey{"Home", Key::extended(scan::kHome)},
    NamedKey{"End", Key::extended(scan::kEnd)},
    NamedKey{"PgUp", Key::extended(scan::kPgUp)},
    NamedKey{"PgDn", Key::extended(scan::kPgDn)},
    NamedKey{"Up", Key::extended(scan::kUp)},
    NamedKey{"Down", Key::extended(scan::kDown)},
    NamedKey{"Left", Key::extended(scan::kLeft)},
    NamedKey{"Right", Key::extended(scan::kRight)},
    NamedKey{"F1", Key::extended(59)},
    NamedKey{"F2", Key::extended(60)},
    NamedKey{"F3", Key::extended(61)},
    NamedKey{"F4", Key::extended(62)},
    NamedKey{"F5", Key::extended(63)},
    NamedKey{"F6", Key::extended(64)},
    NamedKey{"F7", Key::extended(65)},
    NamedKey{"F8", Key::extended(66)},
    NamedKey{"F9", Key::extended(scan::kF9)},
    NamedKey{"F10", Key::extended(scan::kF10)},
    NamedKey{"F11", Key::extended(scan::kF11)},
    NamedKey{"F12", Key::extended(scan::kF12)},
};

}  // namespace

std::optional<Key> keyByName(std::string_view name) {
    if (name.size() == 1 && name[0] > 32 && name[0] < 127) {
        return Key::character(static_cast<std::uint8_t>(name[0]));
    }
    for (const auto& named : kNamedKeys) {
        if (named.name == name) return named.key;
    }
    return std::nullopt;
}

bool isBreakName(std::string_view name) {
    return name == "Break";
}

std::string keyName(Key key) {
    if (key.code > 32 && key.code < 127) return std::string(1, static_cast<char>(key.code));
    for (const auto& named : kNamedKeys) {
        if (named.key == key) return std::string(named.name);
    }
    return {};
}

std::string Keyboard::read() {
    if (breakPending_) {
        breakPending_ = false;
        return std::string(1, '\x03');
    }
    if (waiting_.empty()) return {};
    const Key key = waiting_.front();
    waiting_.pop_front();
    if (key.code != 0) return std::string(1, static_cast<char>(key.code));
    std::string text(2, '\0');
    text[1] = static_cast<char>(key.scan);
    return text;
}

}  // namespace plix
