/*
 * Scales a replay's samples to the window's volume, stores them in a backlog and feeds SDL's queue
 * from it in small portions. Samples go from takeSamples through the backlog to topUp, which must
 * also be called between batches or the queue runs dry. Without a device the object stays usable
 * and the calls that feed or control it have no audible effect.
 */
#include "hosts/desktop/replay_sound.hpp"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace plix::desktop {

std::int16_t scaledSample(std::int16_t sample, int percent) {
    const int volume = std::clamp(percent, 0, 100);
    // At 50 percent, 5 becomes 250, then 300 / 100 = 3, and -5 becomes -3. The result never
    // exceeds the sample in magnitude, so the cast back loses nothing.
    const int scaled = sample * volume;
    // Rounded half away from zero, so that a sound at one volume is the
    // mirror image of its negative.
    const int rounded = scaled >= 0 ? (scaled + 50) / 100 : (scaled - 50) / 100;
    return static_cast<std::int16_t>(rounded);
}

ReplaySound::ReplaySound(int volumePercent, const std::function<void(std::string_view)>& warn)
    : volume_(volumePercent) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warn(std::string("no audio device (") + SDL_GetError() +
             "); the replay plays silently at its normal pace");
        return;
    }
    // Set before the device is opened, so that the destructor shuts the subsystem down even when
    // opening fails.
    audioStarted_ = true;
    SDL_AudioSpec want{};
    want.freq = Synth::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = nullptr;  // push mode: SDL_QueueAudio
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        warn(std::string("no audio device (") + SDL_GetError() +
             "); the replay plays silently at its normal pace");
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

ReplaySound::~ReplaySound() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void ReplaySound::takeSamples(std::span<const std::int16_t> samples) {
    if (device_ == 0 || samples.empty()) return;
    scaled_.resize(samples.size());
    std::transform(samples.begin(), samples.end(), scaled_.begin(),
                   [this](std::int16_t sample) { return scaledSample(sample, volume_); });
    // The volume is already applied here, so a later setVolume changes only samples still to come.
    backlog_.append(scaled_);
    topUp();
}

void ReplaySound::topUp() {
    if (device_ == 0 || held_) return;
    // SDL counts bytes, the lead counts samples: with 4800 wanted and 1800 queued, at most 3000
    // are taken.
    const std::uint64_t queued = SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t);
    if (queued >= kLeadSamples || backlog_.size() == 0) return;
    out_.clear();
    backlog_.takeFront(kLeadSamples - queued, out_);
    SDL_QueueAudio(device_, out_.data(), static_cast<Uint32>(out_.size() * sizeof(std::int16_t)));
}

void ReplaySound::drop() {
    backlog_.clear();
    if (device_ != 0) SDL_ClearQueuedAudio(device_);
}

void ReplaySound::hold(bool held) {
    held_ = held;
    if (device_ != 0) SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

}  // namespace plix::desktop
