// Fuzzes the music-string interpreter with any bytes. A string either plays
// or ends in the fatal error stop with "Illegal function call"; nothing else
// may happen. Every entry it makes is a real tone or silence of at least one
// tick, the settings never leave their ranges, even at a fault, and the stop
// leaves the sound silent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "machine/fatal.hpp"
#include "machine/host.hpp"
#include "machine/machine.hpp"
#include "machine/music.hpp"

namespace plix {
namespace {

// The tone generator periods of notes 1..84.
const std::array<std::uint16_t, 84>& notePeriods() {
    static const std::array<std::uint16_t, 84> periods = [] {
        std::array<std::uint16_t, 84> table{};
        for (int n = 1; n <= 84; ++n) table[n - 1] = notePeriod(n);
        return table;
    }();
    return periods;
}

void require(bool holds) {
    if (!holds) std::abort();
}

class CheckingSink final : public EntrySink {
  public:
    void addEntry(NoteEntry entry) override {
        require(entry.ticks >= 1);
        if (entry.period == 0) return;
        for (const std::uint16_t period : notePeriods()) {
            if (period == entry.period) return;
        }
        std::abort();
    }
};

void requireSettingsInRange(const MusicSettings& settings) {
    require(settings.octave >= 0 && settings.octave <= 6);
    require(settings.tempo >= 32 && settings.tempo <= 255);
    require(settings.length >= 1 && settings.length <= 64);
}

// Time passes only while Play waits: the note player runs to its next entry.
class QueueHost final : public Host {
  public:
    std::uint64_t now() override { return tick_; }
    std::int64_t timeOfDayHundredths() override { return 0; }
    void waitForNotePlayer(MachinePort machine) override {
        const std::uint32_t step = machine.notes.ticksUntilNextStart();
        machine.notes.advance(step == 0 ? 1 : step);
        tick_ += step == 0 ? 1 : step;
    }
    void keyWaitFoundNothing(MachinePort) override { throw RunStop{true}; }
    void playReturned(MachinePort) override {}
    void catchUp(MachinePort) override {}

  private:
    std::uint64_t tick_ = 0;
};

}  // namespace
}  // namespace plix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plix;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    CheckingSink sink;
    MusicSettings settings;
    try {
        interpretMusic(text, settings, sink);
    } catch (const FatalError& error) {
        require(std::string_view(error.message) == kIllegalFunctionCall);
    }
    requireSettingsInRange(settings);

    // The same string twice through Play, as the game plays its strings one
    // after the other on the settings the last one left; a fault is stopped
    // as the program stops it.
    QueueHost host;
    Machine machine(host);
    try {
        machine.play(text);
        machine.play(text);
    } catch (const FatalError& error) {
        require(std::string_view(error.message) == kIllegalFunctionCall);
        machine.fatalStop(error);
        require(machine.notes.idle());
    }
    requireSettingsInRange(machine.music);
    return 0;
}
