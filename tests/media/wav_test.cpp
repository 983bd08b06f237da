// The WAV image of a run's sound: a 44-byte RIFF header and little-endian samples.
#include "media/wav.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/synth.hpp"

namespace plix {
namespace {

TEST(Wav, MonoSixteenBitPcmImage) {
    const std::vector<std::int16_t> samples = {0, 1, -2, 32767, -32768};
    const std::vector<std::uint8_t> expected = {
        'R',  'I',  'F',  'F', 46,   0,    0,    0,  // RIFF, 36 + 10 bytes follow
        'W',  'A',  'V',  'E', 'f',  'm',  't',  ' ',  16,   0,   0, 0,  // format block of 16 bytes
        1,    0,    1,    0,                                             // PCM, mono
        0x80, 0xBB, 0,    0,                                             // 48000 samples per second
        0x00, 0x77, 0x01, 0,                                             // 96000 bytes per second
        2,    0,    16,   0,                         // 2 bytes per frame, 16 bits
        'd',  'a',  't',  'a', 10,   0,    0,    0,  // 10 bytes of samples
        0,    0,    1,    0,   0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x80};
    EXPECT_EQ(encodeWav(samples, Synth::kSampleRate), expected);
}

TEST(Wav, NoSoundIsAHeaderOnly) {
    const std::vector<std::uint8_t> image = encodeWav({}, Synth::kSampleRate);
    ASSERT_EQ(image.size(), 44u);
    EXPECT_EQ(image[4], 36);  // RIFF size
    EXPECT_EQ(image[40], 0);  // data size
}

}  // namespace
}  // namespace plix
