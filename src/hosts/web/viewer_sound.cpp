#include "hosts/web/viewer_sound.hpp"

#include <algorithm>

#include "hosts/web/web_sound.hpp"

namespace plix::web {

void ViewerSound::takeSamples(std::span<const std::int16_t> samples) {
    if (samples.empty()) return;
    if (!started_) {
        started_ = true;
        originNanos_ = lastNanos_;
        handed_ = 0;
    }
    backlog_.append(samples);
    topUp(lastNanos_);
}

void ViewerSound::topUp(std::uint64_t nanos) {
    lastNanos_ = nanos;
    if (!started_ || held_) return;
    const std::uint64_t played = samplesAtNanos(nanos > originNanos_ ? nanos - originNanos_ : 0);
    // Run dry: what the output played meanwhile was silence, and the
    // sound goes on from now.
    if (backlog_.size() == 0) {
        handed_ = std::max(handed_, played);
        return;
    }
    const std::uint64_t due = played + kLeadSamples;
    if (handed_ >= due) return;
    out_.clear();
    backlog_.takeFront(due - handed_, out_);
    handed_ += out_.size();
    if (!out_.empty()) push_(out_);
}

void ViewerSound::drop() {
    backlog_.clear();
    started_ = false;
    handed_ = 0;
    dropQueued_();
}

void ViewerSound::hold(bool held, std::uint64_t nanos) {
    if (held == held_) return;
    held_ = held;
    lastNanos_ = nanos;
    if (held) {
        dropQueued_();
        return;
    }
    // What the output held went: it goes on from what was handed, as if
    // that had just played.
    originNanos_ = nanos - std::min(nanos, nanosAtSample(handed_));
}

}  // namespace plix::web
