// Recorded sound as a WAV file, written as it is made: the samples go
// straight to the sink, and the header's sizes are filled in at the end.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "media/byte_sink.hpp"

namespace plix {

// A mono 16-bit PCM WAV file of the samples appended to it.
class WavWriter {
  public:
    static constexpr std::uint64_t kHeaderBytes = 44;
    // RIFF sizes are 32-bit and count the bytes after the first 8: the most
    // sample bytes a file can hold, rounded down to whole samples.
    static constexpr std::uint64_t kLargestDataBytes =
        (std::uint64_t{0xFFFFFFFF} - (kHeaderBytes - 8)) & ~std::uint64_t{1};

    // Writes the header at once. Its sizes say "unknown length", as a WAV
    // streamed into a pipe says; `finish` puts the real ones in where the
    // sink can rewrite. `largestDataBytes` lowers the limit (for tests).
    WavWriter(ByteSink& sink, int sampleRate, std::uint64_t largestDataBytes = kLargestDataBytes);

    // Appends samples until the file is full; the samples that do not fit
    // are dropped and the sink is told, once. False once the file is full.
    bool append(std::span<const std::int16_t> samples);
    bool full() const { return full_; }
    std::uint64_t samplesWritten() const { return dataBytes_ / 2; }

    // Fills in the sizes of the header, where the sink can rewrite it.
    void finish();

  private:
    ByteSink& sink_;
    int sampleRate_;
    std::uint64_t largestDataBytes_;
    std::uint64_t dataBytes_ = 0;
    bool full_ = false;
    std::vector<std::uint8_t> bytes_;  // the samples of one append, little-endian
};

}  // namespace plix
