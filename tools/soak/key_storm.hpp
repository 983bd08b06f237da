// The soak's player: random keys from the whole PC key table, in bursts and
// singly, with the space bar and Esc in the waits and the break key now and
// then. In normal play it mostly turns away from a wall just ahead, so that
// rounds last, rounds are won and matches reach the later levels.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "machine/keyboard.hpp"

namespace plix::soak {

// What the player does with one attract countdown.
struct CountdownPlan {
    enum class Choice { LevelKey, Demo, Escape, Break };
    Choice choice = Choice::Demo;
    int pass = 0;           // the countdown pass at which the keys go in
    std::vector<Key> keys;  // junk first, then the level key or Esc
};

class KeyStorm {
  public:
    explicit KeyStorm(std::uint64_t seed);

    bool chance(double probability) { return std::bernoulli_distribution(probability)(engine_); }
    int below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(engine_); }

    // Any key of the PC table: every printable character, Space, Esc, Enter,
    // Tab, Backspace and every extended key.
    Key anyKey();
    // Any key the countdown ignores: neither a level key nor Esc.
    Key ignoredInCountdown();
    // A key during normal play: mostly Ins and Del, then F9 and F10, then
    // anything else.
    Key roundKey();
    // A key in the end-of-round or match-end wait: mostly the space bar.
    Key waitKey();

    CountdownPlan planCountdown();

  private:
    std::mt19937_64 engine_;
    std::vector<Key> table_;
};

}  // namespace plix::soak
