// Measurements of rendered sound, shared by the audio tests and the audio
// report: a radix-2 FFT, the strongest alias product of a tone, and its pitch.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "machine/synth.hpp"

namespace plix::spectrum {

inline constexpr std::size_t kFftSize = 1 << 15;

// In place; the size is a power of two.
inline void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> root =
            std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < len / 2; ++k, w *= root) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The strongest component that is no multiple of the tone's frequency, in dB
// against the fundamental, over a Blackman-Harris window (side lobes -92 dB).
inline double worstAliasDb(const std::vector<std::int16_t>& samples, double hertz) {
    std::vector<std::complex<double>> bins(kFftSize);
    for (std::size_t i = 0; i < kFftSize; ++i) {
        const double x =
            2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(kFftSize);
        const double window =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        bins[i] = samples[i] * window;
    }
    fft(bins);
    const double binHz = static_cast<double>(Synth::kSampleRate) / kFftSize;
    double fundamental = 0;
    double worst = 1e-12;
    for (std::size_t k = 1; k < kFftSize / 2; ++k) {
        const double hz = static_cast<double>(k) * binHz;
        const double harmonic = std::round(hz / hertz);
        const double level = std::abs(bins[k]);
        if (harmonic >= 1 && std::abs(hz - harmonic * hertz) <= 6 * binHz) {
            if (harmonic == 1) fundamental = std::max(fundamental, level);
            continue;
        }
        worst = std::max(worst, level);
    }
    return 20 * std::log10(worst / fundamental);
}

// Pitch from the rising zero crossings of a steady stretch, placed between
// samples by linear interpolation.
inline double measuredHertz(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            const double at = static_cast<double>(i - 1) +
                              static_cast<double>(-s[i - 1]) / static_cast<double>(s[i] - s[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * Synth::kSampleRate / (last - first);
}

}  // namespace plix::spectrum
