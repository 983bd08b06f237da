// A policy for tests that play: at each decision it turns left or right now
// and then (xorshift, fixed seed), or presses nothing.
#pragma once

#include <cstdint>

#include "agent/agent.hpp"

namespace plix::agent::testing {

class RandomPolicy {
  public:
    explicit RandomPolicy(std::uint64_t seed) : state_(seed | 1) {}

    // Turns with probability 1 in `oneIn`, left or right alike.
    Action next(unsigned oneIn = 8) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        const std::uint64_t draw = state_ >> 32;
        if (draw % oneIn != 0) return Action::none();
        return (draw / oneIn) % 2 == 0 ? Action::turnLeft() : Action::turnRight();
    }

  private:
    std::uint64_t state_;
};

}  // namespace plix::agent::testing
