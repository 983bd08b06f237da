/*
 * Draws the soak's random keys and countdown plans from one seeded engine and a key table built
 * once in the constructor. Every draw advances that same engine, so a run repeats only with the
 * same seed and the same order of calls; one draw more or less shifts all that follow.
 */
#include "soak/key_storm.hpp"

#include <array>
#include <string>
#include <string_view>

namespace plix::soak {

namespace {

constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kSpace = 32;

// Taken from the keyboard's own names, so the storm presses exactly the keys
// a key script can name.
std::vector<Key> pcKeyTable() {
    std::vector<Key> table;
    // Codes 33 to 126 are the printable characters without the space, which comes by name below.
    // Each result is dereferenced unchecked, so keyByName must know every name used here.
    for (char c = 33; c < 127; ++c) table.push_back(*keyByName(std::string(1, c)));
    constexpr std::array<std::string_view, 27> kNames{
        "Space", "Esc",  "Enter", "Tab",  "Backspace", "Ins",   "Del", "Home", "End",
        "PgUp",  "PgDn", "Up",    "Down", "Left",      "Right", "F1",  "F2",   "F3",
        "F4",    "F5",   "F6",    "F7",   "F8",        "F9",    "F10", "F11",  "F12"};
    for (std::string_view name : kNames) table.push_back(*keyByName(name));
    return table;
}

bool isLevelKey(Key key) {
    const int c = key.code;
    return (c >= '1' && c <= '3') || (c >= 'A' && c <= 'C') || (c >= 'a' && c <= 'c');
}

}  // namespace

KeyStorm::KeyStorm(std::uint64_t seed) : engine_(seed), table_(pcKeyTable()) {}

Key KeyStorm::anyKey() {
    return table_[below(static_cast<int>(table_.size()))];
}

Key KeyStorm::ignoredInCountdown() {
    // Draws again until a key fits, so the number of draws varies; the table has plenty of other
    // keys, so the loop ends.
    for (;;) {
        const Key key = anyKey();
        if (!isLevelKey(key) && key.code != kEscape) return key;
    }
}

Key KeyStorm::roundKey() {
    // The limits are cumulative: 30% Ins, 30% Del, 8% F10, 8% F9, and 24% from the whole table.
    const int roll = below(100);
    if (roll < 30) return Key::extended(scan::kIns);
    if (roll < 60) return Key::extended(scan::kDel);
    if (roll < 68) return Key::extended(scan::kF10);
    if (roll < 76) return Key::extended(scan::kF9);
    return anyKey();
}

Key KeyStorm::waitKey() {
    const int roll = below(100);
    if (roll < 85) return Key::character(kSpace);
    if (roll < 86) return Key::character(kEscape);
    return anyKey();
}

CountdownPlan KeyStorm::planCountdown() {
    CountdownPlan plan;
    // Passes 2101 on sound their tones, so choices there meet a filling queue.
    plan.pass = chance(0.3) ? 2101 + below(400) : 1 + below(2500);
    // Junk must not end the countdown before the choice is made, hence the filtered keys.
    const int junk = chance(0.5) ? below(6) : 0;
    for (int i = 0; i < junk; ++i) plan.keys.push_back(ignoredInCountdown());
    // Gives 3% Esc, 1% break, 16% demo and 80% a level key. Break and demo add no key, so the
    // caller must go by choice, not by keys.
    const int roll = below(100);
    if (roll < 3) {
        plan.choice = CountdownPlan::Choice::Escape;
        plan.keys.push_back(Key::character(kEscape));
    } else if (roll < 4) {
        plan.choice = CountdownPlan::Choice::Break;
    } else if (roll < 20) {
        plan.choice = CountdownPlan::Choice::Demo;
    } else {
        constexpr std::array<char, 9> kLevelKeys{'1', '2', '3', 'a', 'b', 'c', 'A', 'B', 'C'};
        plan.choice = CountdownPlan::Choice::LevelKey;
        plan.keys.push_back(Key::character(static_cast<std::uint8_t>(kLevelKeys[below(9)])));
    }
    return plan;
}

}  // namespace plix::soak
