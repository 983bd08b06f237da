// The WAV file of a run's sound: a 44-byte RIFF header and little-endian
// samples, streamed into a sink and its sizes filled in at the end.
#include "media/wav.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/synth.hpp"
#include "support/memory_sink.hpp"

namespace plix {
namespace {

using testing::MemorySink;

std::vector<std::uint8_t> headerWithSizes(std::uint8_t riff0, std::uint8_t riff1,
                                          std::uint8_t riff2, std::uint8_t riff3,
                                          std::uint8_t data0, std::uint8_t data1,
                                          std::uint8_t data2, std::uint8_t data3) {
    return {'R',  'I',  'F',  'F', riff0, riff1, riff2, riff3,  // RIFF and the bytes that follow
            'W',  'A',  'V',  'E', 'f',   'm',   't',   ' ',
            16,   0,    0,    0,  // format block, 16 bytes
            1,    0,    1,    0,  // PCM, mono
            0x80, 0xBB, 0,    0,  // 48000 samples a second
            0x00, 0x77, 0x01, 0,  // 96000 bytes a second
            2,    0,    16,   0,  // 2 bytes per frame, 16 bits
            'd',  'a',  't',  'a', data0, data1, data2, data3};
}

TEST(Wav, MonoSixteenBitPcmWithItsSizesFilledInAtTheEnd) {
    MemorySink sink;
    WavWriter wav(sink, Synth::kSampleRate);
    const std::vector<std::int16_t> first = {0, 1, -2};
    const std::vector<std::int16_t> second = {32767, -32768};
    EXPECT_TRUE(wav.append(first));
    EXPECT_TRUE(wav.append(second));
    wav.finish();
    std::vector<std::uint8_t> expected = headerWithSizes(46, 0, 0, 0, 10, 0, 0, 0);
    expected.insert(expected.end(), {0, 0, 1, 0, 0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x80});
    EXPECT_EQ(sink.bytes, expected);
    EXPECT_EQ(wav.samplesWritten(), 5u);
    EXPECT_TRUE(sink.endedShort.empty());
}

TEST(Wav, NoSoundIsAHeaderOnly) {
    MemorySink sink;
    WavWriter wav(sink, Synth::kSampleRate);
    wav.finish();
    EXPECT_EQ(sink.bytes, headerWithSizes(36, 0, 0, 0, 0, 0, 0, 0));
}

// Into a pipe the header cannot be rewritten: it keeps the sizes a stream of
// unknown length carries, and the samples follow it as they come.
TEST(Wav, AStreamThatCannotBeRewrittenSaysUnknownLength) {
    MemorySink pipe(false);
    WavWriter wav(pipe, Synth::kSampleRate);
    const std::vector<std::int16_t> samples = {7, -7};
    wav.append(samples);
    wav.finish();
    std::vector<std::uint8_t> expected =
        headerWithSizes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF);
    expected.insert(expected.end(), {7, 0, 0xF9, 0xFF});
    EXPECT_EQ(pipe.bytes, expected);
}

// The largest file RIFF's 32-bit sizes allow, and a lowered limit standing in
// for it: the file fills to exactly the limit, the rest is dropped, the sink
// is told once, and the header's sizes are the limit's.
TEST(Wav, AtItsLargestSizeTheFileStaysValidAndTheSinkIsToldOnce) {
    EXPECT_EQ(WavWriter::kLargestDataBytes, 0xFFFFFFFFu - 36 - 1);

    MemorySink sink;
    WavWriter wav(sink, Synth::kSampleRate, 9);  // an odd limit holds whole samples only: 4
    const std::vector<std::int16_t> three = {1, 2, 3};
    EXPECT_TRUE(wav.append(three));
    EXPECT_FALSE(wav.full());
    EXPECT_FALSE(wav.append(three));
    EXPECT_TRUE(wav.full());
    EXPECT_FALSE(wav.append(three));
    wav.finish();

    EXPECT_EQ(wav.samplesWritten(), 4u);
    ASSERT_EQ(sink.bytes.size(), 44u + 8);
    std::vector<std::uint8_t> expected = headerWithSizes(44, 0, 0, 0, 8, 0, 0, 0);
    expected.insert(expected.end(), {1, 0, 2, 0, 3, 0, 1, 0});
    EXPECT_EQ(sink.bytes, expected);
    ASSERT_EQ(sink.endedShort.size(), 1u);
    EXPECT_EQ(sink.endedShort[0],
              "the sound reached the most a WAV file can hold; the file keeps its first "
              "0:00:00.00");

    // A sound that fills the file exactly has lost nothing.
    MemorySink exact;
    WavWriter exactWav(exact, Synth::kSampleRate, 6);
    EXPECT_TRUE(exactWav.append(three));
    EXPECT_TRUE(exact.endedShort.empty());
}

TEST(Wav, TheLineSaysHowMuchSoundTheFileKeeps) {
    MemorySink sink;
    // One hour, one minute, one and a half seconds of sound at 100 Hz.
    const std::uint64_t samples = (3600 + 60 + 1) * 100 + 50;
    WavWriter wav(sink, 100, samples * 2);
    std::vector<std::int16_t> piece(1000);
    while (wav.append(piece)) {
    }
    ASSERT_EQ(sink.endedShort.size(), 1u);
    EXPECT_EQ(sink.endedShort[0].substr(sink.endedShort[0].rfind(' ') + 1), "1:01:01.50");
    EXPECT_EQ(wav.samplesWritten(), samples);
}

}  // namespace
}  // namespace plix
