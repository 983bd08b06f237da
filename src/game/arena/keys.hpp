// The keys as the game reads them: the character codes its waits and its
// level choice act on, and the emptying of the keyboard buffer that the
// player racer's steps and the end-of-round wait share.
#pragma once

#include <cstdint>

#include "machine/keyboard.hpp"
#include "machine/machine.hpp"

namespace plix {

namespace keycode {
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
}  // namespace keycode

// The extended keys that steer the player's racer, by scan code.
namespace steering {
inline constexpr std::uint8_t kTurnLeft = scan::kIns;
inline constexpr std::uint8_t kTurnRight = scan::kDel;
inline constexpr std::uint8_t kFastWall = scan::kF10;
inline constexpr std::uint8_t kNormalWall = scan::kF9;
}  // namespace steering

// Reads keys until none is waiting, dropping every one of them.
inline void discardWaitingKeys(Machine& machine) {
    while (!machine.readKey().empty()) {
    }
}

}  // namespace plix
