// A minimal host for unit tests of the game and the machine: time stands
// still except where Play waits (then the note player runs to its next
// entry), and a key wait with no key ends the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/fatal.hpp"
#include "machine/host.hpp"
#include "machine/machine.hpp"

namespace plix::testing {

class FakeHost final : public Host, public TraceSink {
  public:
    std::uint64_t now() override { return tick; }
    std::int64_t timeOfDayHundredths() override { return timeOfDay; }
    void waitForNotePlayer(MachinePort machine) override {
        std::uint32_t step = machine.notes.ticksUntilNextStart();
        if (step == 0) step = 1;
        machine.notes.advance(step);
        tick += step;
    }
    void keyWaitFoundNothing(MachinePort) override { throw RunStop{true}; }
    void playReturned(MachinePort machine) override {
        if (stopAfterPlays != 0 && machine.plays >= stopAfterPlays) throw RunStop{};
    }
    void catchUp(MachinePort) override {}
    void traceLine(std::string_view line) override { lines.emplace_back(line); }

    std::uint64_t tick = 0;
    std::int64_t timeOfDay = 12 * 60 * 60 * 100;
    std::uint64_t stopAfterPlays = 0;
    std::vector<std::string> lines;
};

}  // namespace plix::testing
