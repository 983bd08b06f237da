// How the sound reaches the ear: the square wave as the generator makes it,
// or through the gentle response of a small speaker.
#pragma once

#include <cstdint>

namespace plix {

// Clean (the default): the square wave itself, only kept centred. Classic:
// as a small speaker in a PC case gives it back, with little bass and soft
// highs.
enum class Speaker : std::uint8_t { Clean, Classic };

}  // namespace plix
