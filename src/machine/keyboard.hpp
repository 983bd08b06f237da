// The PC's keys and their names, and the keyboard buffer: keys waiting to be
// read, oldest first, and the pending break of Ctrl+Break.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace plix {

// One key press as the PC delivers it: an ordinary key has its character code;
// an extended key has code 0 and its scan code.
struct Key {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;

    static constexpr Key character(std::uint8_t c) { return Key{c, 0}; }
    static constexpr Key extended(std::uint8_t scanCode) { return Key{0, scanCode}; }
    friend bool operator==(const Key&, const Key&) = default;
};

// Scan codes of the extended keys the table below names.
namespace scan {
inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                              kF8 = 66, kF9 = 67, kF10 = 68, kHome = 71, kUp = 72, kPgUp = 73,
                              kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82,
                              kDel = 83, kF11 = 133, kF12 = 134;
}

// A PC key that has a name of its own: what key scripts, key bindings and
// the hosts' key mappings call it, and what the PC delivers for it.
struct NamedKey {
    std::string_view name;
    Key key;
};

// The PC's named keys, the one place their codes are written. Every other
// printable character is a key too, named by itself.
inline constexpr std::array kNamedKeys{
    NamedKey{"Space", Key::character(32)},          NamedKey{"Esc", Key::character(27)},
    NamedKey{"Enter", Key::character(13)},          NamedKey{"Tab", Key::character(9)},
    NamedKey{"Backspace", Key::character(8)},       NamedKey{"Ins", Key::extended(scan::kIns)},
    NamedKey{"Del", Key::extended(scan::kDel)},     NamedKey{"Home", Key::extended(scan::kHome)},
    NamedKey{"End", Key::extended(scan::kEnd)},     NamedKey{"PgUp", Key::extended(scan::kPgUp)},
    NamedKey{"PgDn", Key::extended(scan::kPgDn)},   NamedKey{"Up", Key::extended(scan::kUp)},
    NamedKey{"Down", Key::extended(scan::kDown)},   NamedKey{"Left", Key::extended(scan::kLeft)},
    NamedKey{"Right", Key::extended(scan::kRight)}, NamedKey{"F1", Key::extended(scan::kF1)},
    NamedKey{"F2", Key::extended(scan::kF2)},       NamedKey{"F3", Key::extended(scan::kF3)},
    NamedKey{"F4", Key::extended(scan::kF4)},       NamedKey{"F5", Key::extended(scan::kF5)},
    NamedKey{"F6", Key::extended(scan::kF6)},       NamedKey{"F7", Key::extended(scan::kF7)},
    NamedKey{"F8", Key::extended(scan::kF8)},       NamedKey{"F9", Key::extended(scan::kF9)},
    NamedKey{"F10", Key::extended(scan::kF10)},     NamedKey{"F11", Key::extended(scan::kF11)},
    NamedKey{"F12", Key::extended(scan::kF12)},
};

// A key by its name in key scripts and key bindings: a single printable
// character, or a name of kNamedKeys. (Break is not a key; see isBreakName.)
// Usable at compile time, so that tables of key names can be checked there.
constexpr std::optional<Key> keyByName(std::string_view name) {
    if (name.size() == 1 && name[0] > 32 && name[0] < 127) {
        return Key::character(static_cast<std::uint8_t>(name[0]));
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.name == name) return named.key;
    }
    return std::nullopt;
}
// Ctrl+Break, which key scripts name as a key though the PC delivers no key for it.
inline constexpr std::string_view kBreakKeyName = "Break";
bool isBreakName(std::string_view name);
// The name keyByName knows `key` by; empty for a key that has none.
std::string keyName(Key key);

class Keyboard {
  public:
    void press(Key key) { waiting_.push_back(key); }
    // Ctrl+Break: reported once to the next read (the caller also stops the sound).
    void pressBreak() { breakPending_ = true; }
    bool breakPending() const { return breakPending_; }
    // The music player's next entry consumes a pending break (and ends the program).
    void clearBreak() { breakPending_ = false; }
    std::size_t waiting() const { return waiting_.size(); }

    // Read key: code 3 for a pending break, else the empty text, one character,
    // or NUL and the scan code. Never waits.
    std::string read() {
        // Most reads find nothing: that answer is made here, in line.
        if (!breakPending_ && waiting_.empty()) return {};
        return readWaiting();
    }

  private:
    // Read key with a break pending or a key waiting.
    std::string readWaiting();

    std::deque<Key> waiting_;
    bool breakPending_ = false;
};

}  // namespace plix
