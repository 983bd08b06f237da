// The keyboard buffer: keys waiting to be read, oldest first, and the pending
// break of Ctrl+Break.
#pragma once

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

// Scan codes of the extended keys the PC table names.
namespace scan {
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                              kDown = 80, kPgDn = 81, kIns = 82, kDel = 83, kF1 = 59, kF9 = 67,
                              kF10 = 68, kF11 = 133, kF12 = 134;
}

// A key by its name in key scripts and key bindings: a single printable
// character, or Space, Esc, Enter, Tab, Backspace, Ins, Del, Home, End, PgUp,
// PgDn, Up, Down, Left, Right, F1..F12. (Break is not a key; see isBreakName.)
std::optional<Key> keyByName(std::string_view name);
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
    std::string read();

  private:
    std::deque<Key> waiting_;
    bool breakPending_ = false;
};

}  // namespace plix
