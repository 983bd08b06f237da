/*
 * Names a key so that keyByName finds it again, and turns the oldest buffered press into text.
 */
#include "machine/keyboard.hpp"

namespace plix {

bool isBreakName(std::string_view name) {
    return name == kBreakKeyName;
}

std::string keyName(Key key) {
    // Space, code 32, falls through to the table, which names it.
    if (key.code > 32 && key.code < 127) return std::string(1, static_cast<char>(key.code));
    for (const auto& named : kNamedKeys) {
        if (named.key == key) return std::string(named.name);
    }
    return {};
}

std::string Keyboard::readWaiting() {
    // A break overtakes waiting keys, which stay queued.
    if (breakPending_) {
        breakPending_ = false;
        return std::string(1, '\x03');
    }
    // read() has ruled out an empty queue, which front() needs.
    const Key key = waiting_.front();
    waiting_.pop_front();
    if (key.code != 0) return std::string(1, static_cast<char>(key.code));
    // Up becomes NUL and character 72.
    std::string text(2, '\0');
    text[1] = static_cast<char>(key.scan);
    return text;
}

}  // namespace plix
