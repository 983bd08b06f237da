/*
 * One pass over a run fills three lists of marks, and the lookups then answer by binary search in
 * them. The scan appends marks as the steps go by and nothing sorts them later, so the searches
 * hold only while steps and ticks never go back. Slots are coarse: a lookup by tick lands on slot
 * boundaries, not on the exact step. The lookups of round starts and crashes return 0 for none.
 */
#include "replay/replay_timeline.hpp"

#include <algorithm>
#include <string>

#include "machine/clock.hpp"

namespace plix {

namespace {

bool stepBefore(const TimelineMark& mark, std::uint64_t step) {
    return mark.step < step;
}

}  // namespace

std::uint64_t ReplayTimeline::firstStepFrom(std::uint64_t tick) const {
    // Several steps may share the last tick: its moment is the last step.
    if (tick >= endTick) return steps;
    // The slots are in step order and their ticks never go back.
    const auto at = std::lower_bound(
        slots.begin(), slots.end(), tick,
        [](const TimelineMark& mark, std::uint64_t wanted) { return mark.tick < wanted; });
    // The end can lie past `tick` while the last slot's mark lies before it: with that mark at
    // tick 8 and the end at tick 14, tick 10 finds no slot and gets the last step.
    if (at == slots.end()) return steps;
    return at->step;
}

std::uint64_t ReplayTimeline::lastStepUntil(std::uint64_t tick) const {
    const auto after = std::upper_bound(
        slots.begin(), slots.end(), tick,
        [](std::uint64_t wanted, const TimelineMark& mark) { return wanted < mark.tick; });
    if (after == slots.begin()) return steps > 0 ? 1 : 0;
    // The slot's steps run up to the next slot's first: the last of them is
    // at or before `tick` as far as the slots know.
    if (after == slots.end()) return steps;
    // With marks at step 5, tick 8 and step 9, tick 17, asking for tick 10 gives step 8, which may
    // itself fall as late as tick 15.
    return std::max<std::uint64_t>(after->step - 1, std::prev(after)->step);
}

std::uint64_t ReplayTimeline::tickOf(std::uint64_t step) const {
    const auto after = std::upper_bound(
        slots.begin(), slots.end(), step,
        [](std::uint64_t wanted, const TimelineMark& mark) { return wanted < mark.step; });
    if (after == slots.begin()) return 0;
    return std::prev(after)->tick;
}

std::uint64_t ReplayTimeline::roundStartBefore(std::uint64_t step) const {
    const auto at = std::lower_bound(roundStarts.begin(), roundStarts.end(), step, stepBefore);
    return at == roundStarts.begin() ? 0 : std::prev(at)->step;
}

std::uint64_t ReplayTimeline::roundStartAfter(std::uint64_t step) const {
    // Searching from `step + 1` passes over a round that starts at `step` itself, so repeated
    // jumps move on.
    const auto at = std::lower_bound(roundStarts.begin(), roundStarts.end(), step + 1, stepBefore);
    return at == roundStarts.end() ? 0 : at->step;
}

std::uint64_t ReplayTimeline::crashAfter(std::uint64_t step) const {
    const auto at = std::lower_bound(crashes.begin(), crashes.end(), step + 1, stepBefore);
    return at == crashes.end() ? 0 : at->step;
}

StageCue TimelineScan::atStep(const ReplayStep& step, const Screen&) {
    const TimelineMark mark{step.index, step.tick, step.round, step.level};
    // Comparing with the last slot alone is enough, since ticks never go back. Ticks 8 and 15
    // share a slot and 16 opens the next; a stretch without a step gets no mark.
    if (timeline_.slots.empty() || step.tick / ReplayTimeline::kSlotTicks !=
                                       timeline_.slots.back().tick / ReplayTimeline::kSlotTicks) {
        timeline_.slots.push_back(mark);
    }
    if (step.roundStarted) timeline_.roundStarts.push_back(mark);
    if (step.crashed) timeline_.crashes.push_back(mark);
    // Overwritten at each step, so the length is right wherever the run stops.
    timeline_.steps = step.index;
    timeline_.endTick = step.tick;
    return {};
}

std::string gameTimeText(std::uint64_t ticks) {
    const std::uint64_t seconds = static_cast<std::uint64_t>(ticksToHundredths(ticks)) / 100;
    const std::uint64_t hours = seconds / 3600;
    // Under an hour the minutes stand alone: "59:59", then "1:00:00".
    const std::uint64_t minutes = seconds / 60 % 60;
    const std::uint64_t secs = seconds % 60;
    std::string text;
    const auto two = [&text](std::uint64_t value) {
        text += static_cast<char>('0' + value / 10);
        text += static_cast<char>('0' + value % 10);
    };
    // Hours are not padded: 3725 seconds give "1:02:05".
    if (hours > 0) {
        text += std::to_string(hours);
        text += ':';
    }
    two(minutes);
    text += ':';
    two(secs);
    return text;
}

}  // namespace plix
