// The laptop keys: keys every keyboard has, standing in for the four keys the
// game steers with (Ins and Del turn, F9 and F10 set the wall speed), which
// many small keyboards lack or hide behind a function key. The window and the
// browser both offer this preset.
#pragma once

#include <array>
#include <string_view>

#include "machine/keyboard.hpp"

namespace plix {

struct LaptopKey {
    // The key the player presses, by its PC key name.
    std::string_view key;
    // The text that key types with Shift held, where it types text: a
    // browser names a key by that text, so it is the same key there.
    std::string_view shifted;
    // The PC key it stands for, by name.
    std::string_view standsFor;
};

inline constexpr std::array kLaptopKeys{
    LaptopKey{"Left", "", "Ins"},
    LaptopKey{"Right", "", "Del"},
    LaptopKey{"-", "_", "F9"},
    LaptopKey{"=", "+", "F10"},
};

static_assert(
    [] {
        for (const LaptopKey& laptop : kLaptopKeys) {
            if (!keyByName(laptop.key) || !keyByName(laptop.standsFor)) return false;
            if (!laptop.shifted.empty() && !keyByName(laptop.shifted)) return false;
        }
        return true;
    }(),
    "every laptop key is a PC key by name");

}  // namespace plix
