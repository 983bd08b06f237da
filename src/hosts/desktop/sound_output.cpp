#include "hosts/desktop/sound_output.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "shared/quoted.hpp"

namespace plix::desktop {

namespace {

using realtime::DevicePace;
using realtime::DevicePaceRule;

// How often the game looks at a full queue while the device plays: the
// callback frees room a buffer at a time, so finer looks gain nothing.
constexpr std::uint64_t kDeviceLookNanos = 1'000'000;

// Drivers that open without error but keep no real time.
bool keepsRealTime(std::string_view driver) {
    return driver != "dummy" && driver != "disk";
}

// The ALSA library writes its own errors on standard error (eight lines
// when there is no sound card at all) before SDL reports the failure in its
// one line. SDL loads the library itself, so its error handler is set in
// the copy SDL loaded, when it has loaded one; the type is the library's
// snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (alsa == nullptr) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto* set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&ignoreAlsaError);
    }
    dlclose(alsa);  // SDL keeps its own hold on the library
}

std::string millis(std::int64_t nanos) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(nanos) / 1e6);
    return text;
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", value);
    return text;
}

constexpr const char* kPlaysSilently = "; the game plays silently at its normal pace";

}  // namespace

SoundOutput::SoundOutput(NoteQueue& queue, int volumePercent, Speaker speaker,
                         const ProgramClock& clock, bool verbose,
                         const std::function<void(std::string_view)>& warn)
    : queue_(queue),
      clock_(clock),
      verbose_(verbose),
      warn_(warn),
      silent_(queue),
      volume_(volumePercent),
      volumeApplied_(volumePercent),
      speaker_(speaker),
      speakerApplied_(speaker) {
    synth_.setVolume(volumePercent);
    synth_.setSpeaker(speaker);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::string line = "no audio device (";
        line += SDL_GetError();
        line += ")";
        line += kPlaysSilently;
        warn_(line);
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver != nullptr ? driver : "none";
    if (!keepsRealTime(driver_)) {
        warn_("audio driver " + quoted(driver_) + " keeps no real time" + kPlaysSilently);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    if (driver_ == "alsa") quietAlsa();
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
        std::string line = "no audio device (";
        line += SDL_GetError();
        line += ")";
        line += kPlaysSilently;
        warn_(line);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    if (verbose_) {
        std::string line = "sound: driver " + quoted(driver_);
        line += ", " + std::to_string(obtained.freq) + " Hz, ";
        line += std::to_string(obtained.channels) + " channel, ";
        line += std::to_string(SDL_AUDIO_BITSIZE(obtained.format)) + "-bit, buffers of ";
        line += std::to_string(obtained.samples) + " samples (";
        line += millis(std::int64_t{obtained.samples} * 1'000'000'000 / obtained.freq);
        line += ")";
        warn_(line);
    }
    openedNanos_ = clock.nanos();
    deviceStartTicks_ = realtime::ticksAtNanos(openedNanos_);
    SDL_PauseAudioDevice(device_, 0);
}

SoundOutput::~SoundOutput() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for a running callback to finish
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL SoundOutput::fill(void* self, Uint8* stream, int bytes) {
    auto& output = *static_cast<SoundOutput*>(self);
    std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                    static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
    // Paused: the last level fades to silence over 5 ms (no click), and
    // the note player stands still.
    if (output.paused_.load(std::memory_order_acquire)) {
        constexpr std::size_t kFadeSamples = Synth::kSampleRate / 200;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const long fade = i < kFadeSamples ? static_cast<long>(kFadeSamples - i) : 0;
            samples[i] = static_cast<std::int16_t>(output.lastSample_ * fade /
                                                   static_cast<long>(kFadeSamples));
        }
        output.lastSample_ = 0;
        return;
    }
    const int volume = output.volume_.load(std::memory_order_acquire);
    if (volume != output.volumeApplied_) {
        output.synth_.setVolume(volume);
        output.volumeApplied_ = volume;
    }
    const Speaker speaker = output.speaker_.load(std::memory_order_acquire);
    if (speaker != output.speakerApplied_) {
        output.synth_.changeSpeaker(speaker);
        output.speakerApplied_ = speaker;
    }
    const std::uint64_t now = output.clock_.nanos();
    std::uint64_t firstPlusOne = output.firstFillNanosPlusOne_.load(std::memory_order_relaxed);
    if (firstPlusOne == 0) {
        firstPlusOne = now + 1;
        output.firstFillNanosPlusOne_.store(firstPlusOne, std::memory_order_release);
    }
    // Only the callback writes the count.
    const std::uint64_t taken =
        output.takenSamples_.load(std::memory_order_relaxed) + samples.size();
    const std::int64_t lead = realtime::leadNanos(taken, Synth::kSampleRate, firstPlusOne - 1, now);
    if (lead > DevicePaceRule::kFarNanos &&
        !output.keepsRealTime_.load(std::memory_order_relaxed)) {
        // No device that keeps real time runs this far ahead: until the game
        // thread closes this one, it hears silence and the note player keeps
        // to real time.
        std::fill(samples.begin(), samples.end(), std::int16_t{0});
    } else {
        output.synth_.render(output.queue_, samples);
        if (!samples.empty()) output.lastSample_ = samples.back();
        output.deviceTicks_.store(output.synth_.ticks(), std::memory_order_release);
    }
    output.takenSamples_.store(taken, std::memory_order_release);
}

void SoundOutput::closeDevice(std::uint64_t nanos) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    silent_.resumeFrom(nanos, deviceStartTicks_ + deviceTicks_.load(std::memory_order_acquire));
}

void SoundOutput::runUntil(std::uint64_t nanos) {
    if (device_ == 0) {
        silent_.runUntil(nanos);
        return;
    }
    if (paceJudged_) return;
    const std::uint64_t firstPlusOne = firstFillNanosPlusOne_.load(std::memory_order_acquire);
    const std::optional<std::uint64_t> firstFill =
        firstPlusOne == 0 ? std::nullopt : std::optional<std::uint64_t>(firstPlusOne - 1);
    const std::uint64_t taken = takenSamples_.load(std::memory_order_acquire);
    const DevicePace pace =
        realtime::judgeDevicePace(openedNanos_, firstFill, taken, Synth::kSampleRate, nanos);
    if (pace == DevicePace::Undecided) return;
    paceJudged_ = true;
    const std::uint64_t since = firstFill.value_or(openedNanos_);
    if (pace == DevicePace::RealTime) {
        keepsRealTime_.store(true, std::memory_order_relaxed);
        if (verbose_) {
            const std::int64_t lead = realtime::leadNanos(taken, Synth::kSampleRate, since, nanos);
            std::string line = "sound: the device keeps real time; the samples it took run ";
            line += millis(lead) + " ahead of the steady clock";
            warn_(line);
        }
        return;
    }
    std::string line =
        "the audio device of driver " + quoted(driver_) + " keeps no real time (it took ";
    line += seconds(static_cast<double>(taken) / Synth::kSampleRate) + " of sound in ";
    line += millis(static_cast<std::int64_t>(nanos - since)) + ")";
    line += kPlaysSilently;
    closeDevice(nanos);
    warn_(line);
    silent_.runUntil(nanos);
}

std::uint64_t SoundOutput::ticks() const {
    return device_ != 0 ? deviceStartTicks_ + deviceTicks_.load(std::memory_order_acquire)
                        : silent_.ticks();
}

std::uint64_t SoundOutput::nextLookNanos(std::uint64_t nanos) const {
    return device_ != 0 ? nanos + kDeviceLookNanos : silent_.nextStartNanos(nanos);
}

}  // namespace plix::desktop
