// The note player's clock on the desktop, and the sound it makes.
//
// With a usable audio device, the device's sample clock is the note player's
// clock: the audio callback renders the square wave and ticks the note queue
// at exact sample boundaries. Without one (no device, SDL's "dummy" and
// "disk" drivers, or a device found over its first few hundred milliseconds
// to take samples far from real time, as ALSA's null device does) the
// steady clock runs the same note player silently from the game thread, so
// the game keeps exactly its pace either way.
//
// The audio callback shares only the note queue (which has its own lock),
// and atomics: the ticks it has applied, the samples it has taken and when
// it first asked. The synthesiser is touched by the callback alone while the
// device runs.
#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "hosts/desktop/program_clock.hpp"
#include "hosts/desktop/volume_control.hpp"
#include "hosts/realtime/device_pace.hpp"
#include "hosts/realtime/sound_clock.hpp"
#include "hosts/realtime/steady_note_player.hpp"
#include "machine/note_queue.hpp"
#include "machine/speaker.hpp"
#include "machine/synth.hpp"

namespace plix::desktop {

class SoundOutput final : public realtime::SoundClock, public VolumeControl {
  public:
    // Samples per device buffer: 512 at 48 kHz is 10.7 ms, so two buffers
    // in flight stay under 25 ms of output latency.
    static constexpr int kBufferSamples = 512;

    // Opens the audio device for `queue` and starts it, or falls back to the
    // steady clock; `warn` receives the one line that says so, and with
    // `verbose` the device's format, its buffer and its lead. Ticks count
    // from program start either way. `warn` must outlive the output.
    SoundOutput(NoteQueue& queue, int volumePercent, Speaker speaker, const ProgramClock& clock,
                bool verbose, const std::function<void(std::string_view)>& warn);
    // Stops the device before the queue it plays can go away.
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Game thread. The silent player applies the ticks begun by `nanos`
    // (steady time since program start); with a device this judges, until
    // it has, whether the device keeps real time.
    void runUntil(std::uint64_t nanos) override;
    // Ticks of the note player so far.
    std::uint64_t ticks() const override;
    // The steady time by which the game should look again at a full queue:
    // the exact start of the next entry for the silent player, or soon for
    // the device, whose callback runs in bursts.
    std::uint64_t nextLookNanos(std::uint64_t nanos) const override;

    // ---- Pause and volume, from the game thread: the callback fades the
    // sound out and stops the note player; resume goes on from there.
    void pause() override { paused_.store(true, std::memory_order_release); }
    void resume() override { paused_.store(false, std::memory_order_release); }
    // 0 to 100, from the next buffer on.
    void setVolume(int percent) override { volume_.store(percent, std::memory_order_release); }
    // From the next buffer on, passing from the old speaker to the new one
    // over 5 ms (OutputStage::changeSpeaker).
    void setSpeaker(Speaker speaker) override {
        speaker_.store(speaker, std::memory_order_release);
    }
    // ---- (end of pause and volume)

    // No device, or the device closed once found to keep no real time: the
    // steady clock runs the note player and nothing is heard. Game thread.
    bool playsSilently() const override { return device_ == 0; }

  private:
    static void SDLCALL fill(void* self, Uint8* stream, int bytes);
    // Closes the device; the steady clock plays on from its ticks at `nanos`.
    void closeDevice(std::uint64_t nanos);

    NoteQueue& queue_;
    const ProgramClock& clock_;
    bool verbose_;
    const std::function<void(std::string_view)>& warn_;
    realtime::SteadyNotePlayer silent_;
    Synth synth_;
    std::string driver_;
    SDL_AudioDeviceID device_ = 0;
    // Ticks since program start when the device began to play.
    std::uint64_t deviceStartTicks_ = 0;
    std::uint64_t openedNanos_ = 0;
    bool paceJudged_ = false;

    // Written by the callback.
    std::atomic<std::uint64_t> deviceTicks_{0};
    std::atomic<std::uint64_t> takenSamples_{0};
    // Steady time of the first callback plus one; 0 until then.
    std::atomic<std::uint64_t> firstFillNanosPlusOne_{0};
    // Written by the game thread once the device is found to keep real
    // time: from then on the callback never holds it back (a sound card's
    // crystal and the steady clock part by a few milliseconds a minute).
    std::atomic<bool> keepsRealTime_{false};
    // Pause, volume and speaker: set by the game thread; the rest the callback's own.
    std::atomic<bool> paused_{false};
    std::atomic<int> volume_;
    int volumeApplied_;
    std::atomic<Speaker> speaker_;
    Speaker speakerApplied_;
    std::int16_t lastSample_ = 0;
};

}  // namespace plix::desktop
