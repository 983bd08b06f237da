// The note player's clock on the desktop, and the sound it makes.
//
// With a usable audio device, the device's sample clock is the note player's
// clock: the audio callback renders the square wave and ticks the note queue
// at exact sample boundaries. Without one (no device, or SDL's "dummy" and
// "disk" drivers, whose clocks do not keep real time) the steady clock runs
// the same note player silently from the game thread, so the game keeps
// exactly its pace either way.
//
// The audio callback shares only the note queue (which has its own lock)
// and the count of ticks it has applied (an atomic); the synthesiser is
// touched by the callback alone once the device runs.
#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "hosts/desktop/program_clock.hpp"
#include "hosts/realtime/sound_clock.hpp"
#include "hosts/realtime/steady_note_player.hpp"
#include "machine/note_queue.hpp"
#include "machine/synth.hpp"

namespace plix::desktop {

class SoundOutput final : public realtime::SoundClock {
  public:
    // Samples per device buffer: 512 at 48 kHz is 10.7 ms, so two buffers
    // in flight stay under 25 ms of output latency.
    static constexpr int kBufferSamples = 512;

    // Opens the audio device for `queue` and starts it, or falls back to the
    // steady clock; `warning` receives the one line that says so. Ticks
    // count from program start either way.
    SoundOutput(NoteQueue& queue, int volumePercent, Speaker speaker, const ProgramClock& clock,
                std::string& warning);
    // Stops the device before the queue it plays can go away.
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Game thread. The silent player applies the ticks begun by `nanos`
    // (steady time since program start); with a device this does nothing.
    void runUntil(std::uint64_t nanos) override;
    // Ticks of the note player so far.
    std::uint64_t ticks() const override;
    // The steady time by which the game should look again at a full queue:
    // the exact start of the next entry for the silent player, or soon for
    // the device, whose callback runs in bursts.
    std::uint64_t nextLookNanos(std::uint64_t nanos) const override;

  private:
    static void SDLCALL fill(void* self, Uint8* stream, int bytes);

    NoteQueue& queue_;
    realtime::SteadyNotePlayer silent_;
    Synth synth_;
    std::atomic<std::uint64_t> deviceTicks_{0};
    // Ticks since program start when the device began to play.
    std::uint64_t deviceStartTicks_ = 0;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace plix::desktop
