/*
 * Turns runs of 16-bit samples into a little-endian byte stream behind a fixed 44-byte header. The
 * constructor sends the header with placeholder sizes, each append adds samples up to an even byte
 * limit, and finish overwrites the two size fields from the running byte count. That count,
 * dataBytes_, is also what the room left and the reported duration are worked out from, so it must
 * match what went to the sink.
 */
#include "media/wav.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace plix {

namespace {

constexpr std::uint32_t kUnknownLength = 0xFFFFFFFF;
constexpr std::size_t kRiffSizeOffset = 4;
// The four bytes after the "data" tag, which header() puts at offset 36.
constexpr std::size_t kDataSizeOffset = 40;

void put16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value & 0xFF);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* out, std::uint32_t value) {
    for (int byte = 0; byte < 4; ++byte) out[byte] = static_cast<std::uint8_t>(value >> (8 * byte));
}

// Bytes not listed start as zero. The offsets from `at` are relative to byte 16, just after the
// "fmt " tag.
std::array<std::uint8_t, WavWriter::kHeaderBytes> header(int sampleRate) {
    std::array<std::uint8_t, WavWriter::kHeaderBytes> out{'R', 'I', 'F', 'F', 0,   0,   0,   0,
                                                          'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    std::uint8_t* at = out.data() + 4;
    put32(at, kUnknownLength);
    at = out.data() + 16;
    put32(at, 16);     // size of the PCM format block
    put16(at + 4, 1);  // PCM
    put16(at + 6, 1);  // mono
    put32(at + 8, static_cast<std::uint32_t>(sampleRate));
    put32(at + 12, static_cast<std::uint32_t>(sampleRate) * 2);  // bytes per second
    put16(at + 16, 2);                                           // bytes per sample frame
    put16(at + 18, 16);                                          // bits per sample
    std::copy_n("data", 4, out.data() + 36);
    put32(out.data() + kDataSizeOffset, kUnknownLength);
    return out;
}

// Seconds of sound as H:MM:SS.hh, for the line that says how much a file holds.
std::string duration(std::uint64_t samples, int sampleRate) {
    // Multiplying before dividing keeps the fraction: 66150 samples at 44100 Hz give 150
    // hundredths, printed as 0:00:01.50.
    const std::uint64_t hundredths = samples * 100 / static_cast<std::uint64_t>(sampleRate);
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%02llu",
                  static_cast<unsigned long long>(hundredths / 360000),
                  static_cast<unsigned long long>(hundredths / 6000 % 60),
                  static_cast<unsigned long long>(hundredths / 100 % 60),
                  static_cast<unsigned long long>(hundredths % 100));
    return text;
}

}  // namespace

WavWriter::WavWriter(ByteSink& sink, int sampleRate, std::uint64_t largestDataBytes)
    : sink_(sink),
      sampleRate_(sampleRate),
      largestDataBytes_(std::min(largestDataBytes, kLargestDataBytes) & ~std::uint64_t{1}) {
    // Checked before the header goes out, so a bad rate leaves the sink untouched; duration() also
    // divides by it.
    if (sampleRate <= 0) throw std::invalid_argument("WAV sample rate must be positive");
    sink_.write(header(sampleRate));
}

bool WavWriter::append(std::span<const std::int16_t> samples) {
    if (full_) return false;
    // Both counts are even and dataBytes_ stays within the limit, so this neither wraps nor splits
    // a sample. With a limit of 10 and 6 bytes written, room is 2: an append of 3 samples keeps 2.
    const std::uint64_t room = (largestDataBytes_ - dataBytes_) / 2;
    const std::size_t taken =
        static_cast<std::size_t>(std::min<std::uint64_t>(samples.size(), room));
    bytes_.resize(taken * 2);
    for (std::size_t i = 0; i < taken; ++i) {
        put16(bytes_.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
    }
    sink_.write(bytes_);
    dataBytes_ += bytes_.size();
    // Only a dropped sample marks the file full. An append that fits exactly still returns true,
    // and the next one with samples in it reports the end.
    if (taken < samples.size()) {
        full_ = true;
        sink_.endShort("the sound reached the most a WAV file can hold; the file keeps its first " +
                       duration(samplesWritten(), sampleRate_));
    }
    return !full_;
}

void WavWriter::finish() {
    if (!sink_.canRewrite()) return;
    std::array<std::uint8_t, 4> size{};
    // The RIFF size leaves out the first 8 bytes: 2000 data bytes give 2036. The limit on
    // dataBytes_ keeps this sum within 32 bits.
    put32(size.data(), static_cast<std::uint32_t>(kHeaderBytes - 8 + dataBytes_));
    sink_.rewrite(kRiffSizeOffset, size);
    put32(size.data(), static_cast<std::uint32_t>(dataBytes_));
    sink_.rewrite(kDataSizeOffset, size);
}

}  // namespace plix
