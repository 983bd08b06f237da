// A watched replay's sound: the samples the replayed run renders as it goes,
// queued to an audio device in push mode (48 000 Hz, mono, 16 bits). The
// viewer paces the run on the steady clock, so the device only plays what
// it is given, at the window's volume. No device: the replay plays silently.
//
// The run renders ahead of real time: a recorded wait that the virtual
// clock passes in one step is seconds of silence at once. What the device
// has not yet been given waits in a backlog, long silences as their length
// alone, and the device is kept a little ahead of what it plays
// (kLeadSamples), topped up at every sample the run renders and every look
// at the viewer's input.
#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "hosts/desktop/volume_control.hpp"
#include "hosts/realtime/sample_backlog.hpp"
#include "machine/synth.hpp"

namespace plix::desktop {

// The volume applied to a sample: `percent` of it, rounded to the nearest,
// within the 16-bit range.
std::int16_t scaledSample(std::int16_t sample, int percent);

class ReplaySound final : public SampleSink, public VolumeControl {
  public:
    // Opens the device; `warn` gets the one line that says there is none
    // (the viewer then plays silently).
    ReplaySound(int volumePercent, const std::function<void(std::string_view)>& warn);
    ~ReplaySound();
    ReplaySound(const ReplaySound&) = delete;
    ReplaySound& operator=(const ReplaySound&) = delete;

    // Whether there is a device to play to.
    bool playing() const { return device_ != 0; }

    void takeSamples(std::span<const std::int16_t> samples) override;
    void setVolume(int percent) override { volume_ = percent; }
    bool playsSilently() const override { return !playing(); }

    // How far ahead of what it plays the device is given samples.
    static constexpr std::uint64_t kLeadSamples = Synth::kSampleRate / 10;

    // Gives the device what it needs to stay kLeadSamples ahead.
    void topUp();
    // Drops what the device has queued and not yet played, and the backlog.
    void drop();
    // Holds the device where it is (its queue kept), or lets it go on.
    void hold(bool held);

  private:
    SDL_AudioDeviceID device_ = 0;
    bool audioStarted_ = false;
    int volume_;
    bool held_ = false;
    std::vector<std::int16_t> scaled_;
    realtime::SampleBacklog backlog_;
    std::vector<std::int16_t> out_;
};

}  // namespace plix::desktop
