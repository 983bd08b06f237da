#include "hosts/realtime/sample_backlog.hpp"

#include <algorithm>

namespace plix::realtime {

namespace {

// A run of zeros at least this long is kept as its length.
constexpr std::size_t kShortestSilence = 256;

}  // namespace

void SampleBacklog::append(std::span<const std::int16_t> samples) {
    for (const std::int16_t sample : samples) {
        if (sample == 0 && first_ < runs_.size() && runs_.back().silent != 0) {
            ++runs_.back().silent;
            ++silentSamples_;
            continue;
        }
        if (first_ == runs_.size() || runs_.back().silent != 0) {
            runs_.push_back({});
            trailingZeros_ = 0;
        }
        Run& last = runs_.back();
        last.sound.push_back(sample);
        ++soundSamples_;
        trailingZeros_ = sample == 0 ? trailingZeros_ + 1 : 0;
        if (trailingZeros_ < kShortestSilence) continue;
        // The zeros that end a run of sound become a run of silence, unless
        // some of them have gone to the device already.
        trailingZeros_ = 0;
        const std::size_t kept = last.sound.size() - kShortestSilence;
        if (&last == &runs_[first_] && firstTaken_ > kept) continue;
        last.sound.resize(kept);
        soundSamples_ -= kShortestSilence;
        silentSamples_ += kShortestSilence;
        if (last.sound.empty()) {
            last.silent = kShortestSilence;
        } else {
            runs_.push_back({kShortestSilence, {}});
        }
    }
    // Past the most it holds, the oldest goes, silence before it with it.
    while (soundSamples_ > kMostSoundSamples && first_ < runs_.size()) {
        const Run& front = runs_[first_];
        const std::uint64_t length = front.silent != 0 ? front.silent : front.sound.size();
        if (front.silent != 0) {
            silentSamples_ -= length - firstTaken_;
            firstTaken_ = length;
        } else {
            const std::uint64_t dropped =
                std::min(soundSamples_ - kMostSoundSamples, length - firstTaken_);
            soundSamples_ -= dropped;
            firstTaken_ += dropped;
        }
        if (firstTaken_ == length) {
            ++first_;
            firstTaken_ = 0;
        }
    }
}

void SampleBacklog::takeFront(std::uint64_t count, std::vector<std::int16_t>& out) {
    while (count > 0 && first_ < runs_.size()) {
        const Run& front = runs_[first_];
        const std::uint64_t length = front.silent != 0 ? front.silent : front.sound.size();
        const std::uint64_t taken = std::min(count, length - firstTaken_);
        if (front.silent != 0) {
            out.insert(out.end(), static_cast<std::size_t>(taken), 0);
            silentSamples_ -= taken;
        } else {
            const auto from = front.sound.begin() + static_cast<std::ptrdiff_t>(firstTaken_);
            out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(taken));
            soundSamples_ -= taken;
        }
        count -= taken;
        firstTaken_ += taken;
        if (firstTaken_ == length) {
            ++first_;
            firstTaken_ = 0;
        }
    }
    // The runs given away go, once they are a good part of what is kept.
    if (first_ > 64 && first_ * 2 > runs_.size()) {
        runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(first_));
        first_ = 0;
    }
}

void SampleBacklog::clear() {
    runs_.clear();
    trailingZeros_ = 0;
    first_ = 0;
    firstTaken_ = 0;
    soundSamples_ = silentSamples_ = 0;
}

}  // namespace plix::realtime
