// Recorded sound as a WAV file image.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace plix {

// A mono 16-bit PCM WAV file image of `samples` at `sampleRate`. Throws
// std::length_error when the sound is longer than the format can hold.
std::vector<std::uint8_t> encodeWav(std::span<const std::int16_t> samples, int sampleRate);

}  // namespace plix
