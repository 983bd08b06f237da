/*
 * Narrows reals to 16-bit whole numbers and turns draws into signs.
 */
#include "machine/random.hpp"

#include <cmath>

#include "machine/fatal.hpp"

namespace plix {

float roundDown(float x) {
    return std::floor(x);
}

std::int16_t toWholeNumber(float x) {
    const float rounded = std::round(x);  // halves away from zero
    // NaN fails these comparisons, so the negated test makes it throw too.
    if (!(rounded >= -32768.0f && rounded <= 32767.0f)) {
        throw FatalError{kOverflow, "To whole number"};
    }
    return static_cast<std::int16_t>(rounded);
}

std::int16_t randomSign(Random& random) {
    const float r = random.draw();
    // r = 0.75 gives 1.5, 1, then 1; 0.25 gives 0.5, 0, then -1.
    const float product = r * 2.0f;
    return static_cast<std::int16_t>(toWholeNumber(roundDown(product) * 2.0f - 1.0f));
}

}  // namespace plix
