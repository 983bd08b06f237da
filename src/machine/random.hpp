// The game's pseudo-random generator and the real-number conversions through
// which its draws become whole numbers.
//
// The generator is specified bit for bit: a 24-bit linear congruential state,
// 5 at program load, that only Random draw and Reseed touch (a restart keeps
// it, so a run after a restart continues the sequence). Reals are IEEE
// binary32; the build forbids contraction and fast-math so that products and
// sums round exactly once each.
#pragma once

#include <cstdint>

namespace plix {

class Random {
  public:
    static constexpr std::uint32_t kLoadState = 5;
    static constexpr std::uint32_t kMultiplier = 0x343FD;  // 214013
    static constexpr std::uint32_t kIncrement = 0x1A9EC3;  // 1744579
    static constexpr std::uint32_t kModulus = 1u << 24;

    // A real r, 0 <= r < 1, an exact multiple of 2^-24.
    float draw() {
        state = (state * kMultiplier + kIncrement) % kModulus;
        return static_cast<float>(state) / static_cast<float>(kModulus);
    }
    // The upper 16 bits take n's 16 bits; the lower 8 bits stay.
    void reseed(std::int16_t n) {
        state = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(n)) << 8) | (state & 0xFFu);
    }

    std::uint32_t state = kLoadState;
};

inline float realFromWhole(std::int16_t n) {
    return static_cast<float>(n);
}
// Toward minus infinity.
float roundDown(float x);
// Nearest whole number, halves away from zero; outside -32768..32767 throws
// FatalError("Overflow").
std::int16_t toWholeNumber(float x);
// The random sign of the computer racers: round down of r x 2, doubled, minus 1.
std::int16_t randomSign(Random& random);

}  // namespace plix
