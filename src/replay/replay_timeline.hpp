// What a viewer knows of a recording before it shows any of it: one run to
// its end (no drawing, no sound) finds its length in steps and ticks, where
// each round starts and where each crash falls, which the recording itself
// does not hold, and the ticks along the way, so that a moment of game time
// names a step.
#pragma once

#include <cstdint>
#include <vector>

#include "replay/replay_runner.hpp"
#include "replay/replay_steps.hpp"

namespace plix {

// A step worth a mark on the timeline.
struct TimelineMark {
    std::uint64_t step = 0;
    std::uint64_t tick = 0;
    int round = 0;
    int level = 0;
};

struct ReplayTimeline {
    // The last step and its tick: the recording's length.
    std::uint64_t steps = 0;
    std::uint64_t endTick = 0;
    std::vector<TimelineMark> roundStarts;
    std::vector<TimelineMark> crashes;
    // The first step of each stretch of kSlotTicks ticks that has one: how
    // a moment of game time finds its step.
    static constexpr std::uint64_t kSlotTicks = 8;
    std::vector<TimelineMark> slots;

    // The first step at or after tick `tick` (the last step past the end).
    std::uint64_t firstStepFrom(std::uint64_t tick) const;
    // The last step at or before tick `tick` (the first step before the start).
    std::uint64_t lastStepUntil(std::uint64_t tick) const;
    // The tick of step `step`, as near as the slots know it: the tick of the
    // slot's first step at or before it.
    std::uint64_t tickOf(std::uint64_t step) const;
    // The round start before step `step` (not at it), the next one after
    // it, the next crash after it; 0 when there is none.
    std::uint64_t roundStartBefore(std::uint64_t step) const;
    std::uint64_t roundStartAfter(std::uint64_t step) const;
    std::uint64_t crashAfter(std::uint64_t step) const;
};

// A stage that writes down what a run passes: give it to a run, and it has
// the timeline when the run ends.
class TimelineScan final : public ReplayStage {
  public:
    StageCue atStep(const ReplayStep& step, const Screen& screen) override;
    const ReplayTimeline& timeline() const { return timeline_; }

  private:
    ReplayTimeline timeline_;
};

// "mm:ss" of a tick count, "h:mm:ss" from an hour on (whole seconds, rounded down).
std::string gameTimeText(std::uint64_t ticks);

}  // namespace plix
