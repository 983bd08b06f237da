#include "hosts/desktop/sound_output.hpp"

#include <SDL.h>

#include <span>
#include <string_view>

#include "machine/quoted.hpp"

namespace plix::desktop {

namespace {

// How often the game looks at a full queue while the device plays: the
// callback frees room a buffer at a time, so finer looks gain nothing.
constexpr std::uint64_t kDeviceLookNanos = 1'000'000;

// Drivers that open without error but keep no real time.
bool keepsRealTime(std::string_view driver) {
    return driver != "dummy" && driver != "disk";
}

}  // namespace

SoundOutput::SoundOutput(NoteQueue& queue, int volumePercent, Speaker speaker,
                         const ProgramClock& clock, std::string& warning)
    : queue_(queue), silent_(queue) {
    synth_.setVolume(volumePercent);
    synth_.setSpeaker(speaker);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warning = std::string("no audio device (") + SDL_GetError() +
                  "); the game plays silently at its normal pace";
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || !keepsRealTime(driver)) {
        warning = "audio driver " + quoted(driver ? driver : "none") +
                  " keeps no real time; the game plays silently at its normal pace";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = Synth::kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = &SoundOutput::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device needs, so the
    // callback always renders 48 kHz mono 16-bit in buffers of kBufferSamples.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        warning = std::string("no audio device (") + SDL_GetError() +
                  "); the game plays silently at its normal pace";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    deviceStartTicks_ = realtime::ticksAtNanos(clock.nanos());
    SDL_PauseAudioDevice(device_, 0);
}

SoundOutput::~SoundOutput() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback to finish
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SDLCALL SoundOutput::fill(void* self, Uint8* stream, int bytes) {
    auto& output = *static_cast<SoundOutput*>(self);
    std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                    static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
    output.synth_.render(output.queue_, samples);
    output.deviceTicks_.store(output.synth_.ticks(), std::memory_order_release);
}

void SoundOutput::runUntil(std::uint64_t nanos) {
    if (device_ == 0) silent_.runUntil(nanos);
}

std::uint64_t SoundOutput::ticks() const {
    return device_ != 0 ? deviceStartTicks_ + deviceTicks_.load(std::memory_order_acquire)
                        : silent_.ticks();
}

std::uint64_t SoundOutput::nextLookNanos(std::uint64_t nanos) const {
    return device_ != 0 ? nanos + kDeviceLookNanos : silent_.nextStartNanos(nanos);
}

}  // namespace plix::desktop
