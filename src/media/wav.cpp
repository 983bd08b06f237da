#include "media/wav.hpp"

#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <vector>

namespace plix {

namespace {

constexpr std::size_t kWavHeaderBytes = 44;

void putText(std::vector<std::uint8_t>& out, const char (&text)[5]) {
    out.insert(out.end(), text, text + 4);
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

}  // namespace

std::vector<std::uint8_t> encodeWav(std::span<const std::int16_t> samples, int sampleRate) {
    // RIFF sizes are 32-bit: a sound too long for them cannot be written
    // whole, and a wrapped size would make a corrupt file.
    constexpr std::uint64_t kMaxDataBytes =
        std::numeric_limits<std::uint32_t>::max() - (kWavHeaderBytes - 8);
    const std::uint64_t dataBytes = std::uint64_t{samples.size()} * 2;
    if (dataBytes > kMaxDataBytes) throw std::length_error("sound too long for a WAV file");
    if (sampleRate <= 0) throw std::invalid_argument("WAV sample rate must be positive");

    std::vector<std::uint8_t> out;
    out.reserve(kWavHeaderBytes + dataBytes);
    putText(out, "RIFF");
    put32(out, static_cast<std::uint32_t>(kWavHeaderBytes - 8 + dataBytes));
    putText(out, "WAVE");
    putText(out, "fmt ");
    put32(out, 16);  // size of the PCM format block
    put16(out, 1);   // PCM
    put16(out, 1);   // mono
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate) * 2);  // bytes per second
    put16(out, 2);                                           // bytes per sample frame
    put16(out, 16);                                          // bits per sample
    putText(out, "data");
    put32(out, static_cast<std::uint32_t>(dataBytes));
    for (const std::int16_t sample : samples) put16(out, static_cast<std::uint16_t>(sample));
    return out;
}

}  // namespace plix
