// The replay viewer's sound in the page. The viewer's run renders ahead of
// real time (a recorded wait that the virtual clock passes in one step is
// seconds of silence at once), while the page's sound output plays what it
// is given as it comes, from a short queue. So the run's samples wait here
// and go on no further ahead of the page's clock than kLeadSamples.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "hosts/realtime/sample_backlog.hpp"
#include "machine/synth.hpp"

namespace plix::web {

class ViewerSound final : public SampleSink {
  public:
    static constexpr std::uint64_t kLeadSamples = Synth::kSampleRate / 10;
    // `push` hands samples on; `dropQueued` drops what the output holds.
    using Push = std::function<void(std::span<const std::int16_t> samples)>;
    using Drop = std::function<void()>;
    ViewerSound(Push push, Drop dropQueued)
        : push_(std::move(push)), dropQueued_(std::move(dropQueued)) {}

    void takeSamples(std::span<const std::int16_t> samples) override;
    // Hands on what is due at `nanos` on the page's clock.
    void topUp(std::uint64_t nanos);
    // What is kept and what the output holds go (a seek, a new speed).
    void drop();
    // Held: nothing more is handed on, and what the output holds goes;
    // let go, it goes on from where it held.
    void hold(bool held, std::uint64_t nanos);

    // Samples handed on since the sound last started (for tests).
    std::uint64_t handed() const { return handed_; }

  private:
    Push push_;
    Drop dropQueued_;
    realtime::SampleBacklog backlog_;
    std::vector<std::int16_t> out_;
    bool started_ = false;
    bool held_ = false;
    std::uint64_t originNanos_ = 0;  // when sample 0 of handed_ began to play
    std::uint64_t handed_ = 0;
    std::uint64_t lastNanos_ = 0;
};

}  // namespace plix::web
