/*
 * Lets a viewer play, hold and seek in a recording. A first run through scan_ builds the timeline;
 * after that the recording is run with the theatre itself as the stage, and atStep paces the
 * steps, shows them and takes input. Input comes back through act and the seek methods, which only
 * change state such as paused_, target_ and the speed; the loops in atStep and holdAtEnd act on
 * it. A seek forward lets steps go by unshown, while a seek back stops the run, and run() starts
 * it again with target_ still set.
 */
#include "replay/replay_theatre.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "machine/clock.hpp"

namespace plix {

namespace {

// How often a seek that runs long looks at the viewer's input.
constexpr std::uint64_t kSeekInputNanos = 50'000'000;
// How often a run that goes as fast as it can, or is behind, looks at it.
constexpr std::uint64_t kBusyInputNanos = 5'000'000;
// The longest a held run waits for input before it looks again.
constexpr std::uint64_t kHeldWaitNanos = 100'000'000;
// The viewer's jumps, in seconds of game time.
constexpr std::uint64_t kShortJumpSeconds = 5;
constexpr std::uint64_t kLongJumpSeconds = 30;

constexpr std::uint64_t ticksOfSeconds(std::uint64_t seconds) {
    // Multiplying before dividing keeps the loss from rounding below one tick.
    return seconds * kTimerHz / kTimerPeriodsPerTick;
}

// Nanoseconds that `ticks` ticks last at the game's own pace.
std::uint64_t nanosOfTicks(std::uint64_t ticks) {
    constexpr std::uint64_t kNanosPerTimerHzTicks =
        std::uint64_t{kTimerPeriodsPerTick} * 1'000'000'000;
    // kTimerHz ticks last exactly kTimerPeriodsPerTick seconds, so whole groups of them are
    // converted first and the rest apart. Multiplying the full tick count by nanoseconds could
    // overflow in a long recording.
    return ticks / kTimerHz * kNanosPerTimerHzTicks +
           ticks % kTimerHz * kNanosPerTimerHzTicks / kTimerHz;
}

// Ticks begun in `nanos` nanoseconds at the game's own pace (to a tick,
// for the timeline's clock).
std::uint64_t ticksOfNanos(std::uint64_t nanos) {
    constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;
    // Whole seconds and the rest are converted apart to keep the products small. Both round down,
    // so the sum can be one tick less than rounding the whole would give.
    return nanos / kNanosPerSecond * kTimerHz / kTimerPeriodsPerTick +
           nanos % kNanosPerSecond * kTimerHz / kTimerPeriodsPerTick / kNanosPerSecond;
}

std::uint64_t wholeSeconds(std::uint64_t ticks) {
    return static_cast<std::uint64_t>(ticksToHundredths(ticks)) / 100;
}

std::size_t nearestSpeed(int speedPercent) {
    std::size_t best = 2;
    int bestGap = -1;
    for (std::size_t i = 0; i < kTheatreSpeeds.size(); ++i) {
        // Speed 0 means as fast as it goes and is no distance from a percentage. On a tie the
        // speed listed first wins, as only a smaller gap replaces the best.
        if (kTheatreSpeeds[i] == 0) continue;
        const int gap = std::abs(kTheatreSpeeds[i] - speedPercent);
        if (bestGap < 0 || gap < bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    return best;
}

}  // namespace

std::string theatreSpeedText(int speedPercent) {
    switch (speedPercent) {
        case 0:
            return "max";
        case 25:
            return "1/4x";
        case 50:
            return "1/2x";
        default:
            // Whole multiples only: 200 gives 2x.
            return std::to_string(speedPercent / 100) + "x";
    }
}

ReplayTheatre::ReplayTheatre(ReplayRunner& runner, TheatreFrontend& frontend, int speedPercent)
    : runner_(runner), frontend_(frontend), speedIndex_(nearestSpeed(speedPercent)) {
    // Points at the scan's own timeline, which is filled later by the first run.
    view_.timeline = &scan_.timeline();
}

RunReport ReplayTheatre::run() {
    const ReplayRunEnd scanned = runner_.run(scan_);
    // A run with problems is reported as it is, before anything is shown.
    if (!scanned.report.problems.empty()) return scanned.report;
    const std::optional<std::string>& difference = scanned.report.replayDifference;
    restartClock(0);
    lastActNanos_ = frontend_.nanos();
    RunReport ended;
    bool endedItself = false;
    while (!leaving_) {
        // Cleared for each run: a viewer who reached the end, went back and then left gets the
        // report of leaving, not that of the earlier end.
        endedItself = false;
        const ReplayRunEnd end = runner_.run(*this);
        if (leaving_) break;
        // Stopped by the viewer: a seek back, whose target is set.
        if (end.stoppedByStage) continue;
        position_ = end.last;
        ended = end.report;
        endedItself = true;
        // A difference the viewer came to ends it, as a replay's does.
        if (end.report.replayDifference) break;
        reachedEnd_ = true;
        // Returns when the viewer leaves or has set a target; in the second case the loop runs the
        // recording again up to it.
        holdAtEnd(runner_.lastScreen());
    }
    RunReport report;
    if (endedItself) {
        report = ended;
    } else {
        report.program = RunResult{RunOutcome::Stopped, {}};
        const ReplayTimeline& line = timeline();
        // Where the viewer stood: in a wait, the time passed in it.
        updateView();
        report.notes.push_back(
            std::string(closed_ ? "the window closed the replay" : "Esc ended the replay") +
            " at " + gameTimeText(view_.tick) + " of " + gameTimeText(line.endTick));
    }
    // The difference comes from the scan, so it is reported even when the viewer left before
    // reaching it.
    if (difference) {
        report.replayDifference = difference;
    } else if (reachedEnd_) {
        report.notes.push_back("the replay agreed with the recording");
    }
    return report;
}

void ReplayTheatre::act(TheatreAction action) {
    const ReplayTimeline& line = timeline();
    const std::uint64_t at = position_.index;
    const std::uint64_t tick = position_.tick;
    lastActNanos_ = frontend_.nanos();
    changed_ = true;
    switch (action) {
        case TheatreAction::PlayPause:
            if (atEnd_) {
                // The recording is over, so playing on means starting again from the first step.
                paused_ = false;
                seekTo(1);
                return;
            }
            paused_ = !paused_;
            frontend_.holdSound(paused_);
            // The time spent held must not count as time played, or the run would rush to catch up
            // on resuming.
            restartClock(tick);
            return;
        case TheatreAction::FrameBack:
            paused_ = true;
            seekTo(at > 1 ? at - 1 : 1);
            return;
        case TheatreAction::FrameForward:
            paused_ = true;
            // No step follows the end, so the last one is sought instead: the recording runs again
            // and is held there.
            seekTo(atEnd_ ? at : at + 1);
            return;
        case TheatreAction::Back:
        case TheatreAction::LongBack: {
            const std::uint64_t jump = ticksOfSeconds(
                action == TheatreAction::Back ? kShortJumpSeconds : kLongJumpSeconds);
            // The test keeps the unsigned subtraction from wrapping when less than the jump has
            // been played.
            std::uint64_t step = line.lastStepUntil(tick > jump ? tick - jump : 0);
            // A jump back moves at least one step, down to the first.
            if (step >= at) step = at > 1 ? at - 1 : 1;
            seekTo(step);
            return;
        }
        case TheatreAction::Forward:
        case TheatreAction::LongForward: {
            const std::uint64_t jump = ticksOfSeconds(
                action == TheatreAction::Forward ? kShortJumpSeconds : kLongJumpSeconds);
            std::uint64_t step = line.firstStepFrom(tick + jump);
            // A jump forward moves at least one step as well, unless the run is already held at
            // its end.
            if (step <= at && !atEnd_) step = at + 1;
            seekTo(step);
            return;
        }
        case TheatreAction::ToStart:
            seekTo(1);
            return;
        case TheatreAction::ToEnd:
            seekTo(line.steps);
            return;
        case TheatreAction::PreviousRound: {
            // Within the first moments of a round, its start is behind: the
            // round before is meant.
            std::uint64_t step = line.roundStartBefore(at);
            // With a round begun at step 100, the viewer at step 100 or 101 is taken to the round
            // before; from 102 on, to step 100.
            if (step != 0 && at - step <= 1) step = line.roundStartBefore(step);
            seekTo(step != 0 ? step : 1);
            return;
        }
        case TheatreAction::NextRound:
            // A step of 0 means there is no later round, and the viewer stays where it is.
            if (const std::uint64_t step = line.roundStartAfter(at)) seekTo(step);
            return;
        case TheatreAction::NextCrash:
            if (const std::uint64_t step = line.crashAfter(at)) seekTo(step);
            return;
        case TheatreAction::Slower:
            // As fast as it goes is the last speed: one slower is the fastest.
            if (speedIndex_ > 0) --speedIndex_;
            frontend_.dropSound();
            // Without a new origin, time already passed would be counted at the new speed: 10
            // seconds played at 100 percent would become 20 at 200.
            restartClock(tick);
            return;
        case TheatreAction::Faster:
            if (speedIndex_ + 1 < kTheatreSpeeds.size()) ++speedIndex_;
            frontend_.dropSound();
            restartClock(tick);
            return;
        case TheatreAction::Leave:
            leaving_ = true;
            return;
        case TheatreAction::Close:
            leaving_ = closed_ = true;
            return;
    }
}

void ReplayTheatre::seekToTick(std::uint64_t tick) {
    lastActNanos_ = frontend_.nanos();
    changed_ = true;
    seekTo(timeline().firstStepFrom(tick));
}

void ReplayTheatre::seekToStep(std::uint64_t step) {
    // Unlike seekToTick, which leaves playing or holding as it was, this holds the run at the step
    // it finds.
    paused_ = true;
    seekTo(step);
}

// Only notes the target; the run or the hold at the end sees it after the input call returns.
void ReplayTheatre::seekTo(std::uint64_t step) {
    // At least 1, since std::clamp needs its upper bound not below the lower even when the
    // timeline has no steps.
    const std::uint64_t last = std::max<std::uint64_t>(timeline().steps, 1);
    target_ = std::clamp<std::uint64_t>(step, 1, last);
    view_.seeking = true;
    frontend_.dropSound();
}

// Pairs the present moment with a tick; due times and the clock shown are measured from this pair.
void ReplayTheatre::restartClock(std::uint64_t tick) {
    originNanos_ = frontend_.nanos();
    originTick_ = tick;
}

std::uint64_t ReplayTheatre::dueNanos(std::uint64_t tick) const {
    // Due at once, for a step at or before the origin and at the speed that does not wait.
    if (tick <= originTick_ || speed() == 0) return originNanos_;
    // Ten seconds' worth of ticks past the origin fall due after 5 seconds at 200 percent and
    // after 20 at 50.
    return originNanos_ +
           nanosOfTicks(tick - originTick_) * 100 / static_cast<std::uint64_t>(speed());
}

void ReplayTheatre::updateView() {
    view_.step = position_.index;
    view_.tick = position_.tick;
    // While the run waits for its step's moment, the clock shows the time
    // that has passed, not the moment it waits for.
    if (waiting_ && speed() != 0) {
        const std::uint64_t now = frontend_.nanos();
        const std::uint64_t passed =
            now > originNanos_
                ? ticksOfNanos((now - originNanos_) * static_cast<std::uint64_t>(speed()) / 100)
                : 0;
        // The clock shown stays between the step before and the one waited for; the inner minimum
        // keeps the bounds in order, as std::clamp requires.
        view_.tick = std::clamp(originTick_ + passed, std::min(previousTick_, position_.tick),
                                position_.tick);
    }
    view_.round = position_.round;
    view_.level = position_.level;
    view_.speedPercent = speed();
    view_.paused = paused_;
    view_.seeking = target_.has_value();
    view_.atEnd = atEnd_;
    view_.timelineShown = paused_ || view_.seeking || atEnd_ ||
                          frontend_.nanos() < lastActNanos_ + kTimelineLingerNanos;
}

void ReplayTheatre::showIfDue(const Screen& screen, bool force) {
    const std::uint64_t now = frontend_.nanos();
    updateView();
    const bool pending = !shownOnce_ || changed_ || position_.index != lastShownStep_ ||
                         view_.timelineShown != lastTimelineShown_ ||
                         (view_.timelineShown && wholeSeconds(view_.tick) != lastShownSecond_) ||
                         frontend_.stale();
    if (!pending) return;
    // Returning here leaves the record of what was last shown untouched, so the change is still
    // pending at the next call. A forced call skips only this limit, not the test for a change.
    if (!force && shownOnce_ && now < lastShowNanos_ + frontend_.refreshNanos()) return;
    frontend_.show(screen, view_);
    shownOnce_ = true;
    changed_ = false;
    lastShowNanos_ = now;
    lastShownStep_ = position_.index;
    lastShownSecond_ = wholeSeconds(view_.tick);
    lastTimelineShown_ = view_.timelineShown;
}

StageCue ReplayTheatre::atStep(const ReplayStep& step, const Screen& screen) {
    // A new run begins with lower step numbers than the old position; the old tick then says
    // nothing about this wait, so the step's own is taken.
    previousTick_ = step.index > position_.index ? position_.tick : step.tick;
    position_ = step;
    waiting_ = false;
    atEnd_ = false;
    if (target_) {
        if (step.index < *target_) {
            // A long seek still hears the viewer now and then.
            const std::uint64_t now = frontend_.nanos();
            if (now >= lastInputNanos_ + kSeekInputNanos) {
                lastInputNanos_ = now;
                // Taking input can call act and so change target_ or leaving_, which is why both
                // are looked at again below.
                frontend_.takeInput(*this, 0);
                if (leaving_) return {true, nullptr};
                // While seeking 900 at step 500, a new target of 300 lies behind and stops the
                // run; one of 700 lets it go on.
                if (target_ && *target_ <= step.index) return {true, nullptr};
            }
            return {};
        }
        target_.reset();
        view_.seeking = false;
        // Play goes on from here at its normal pace, as if the steps passed over had taken no
        // time.
        restartClock(step.tick);
        frontend_.dropSound();
        changed_ = true;
        showIfDue(screen, true);
    }
    for (;;) {
        if (leaving_) return {true, nullptr};
        if (target_) {
            // On in this run, or from the start again for a step behind.
            if (*target_ > step.index) return {};
            if (*target_ == step.index) {
                // Sought to the step it waits at: it is there now.
                target_.reset();
                view_.seeking = false;
                restartClock(step.tick);
                changed_ = true;
                continue;
            }
            // The target is behind, and a run cannot go backwards. target_ stays set for the run
            // that follows.
            return {true, nullptr};
        }
        const std::uint64_t now = frontend_.nanos();
        if (paused_) {
            waiting_ = false;
            showIfDue(screen, false);
            frontend_.takeInput(*this, kHeldWaitNanos);
            continue;
        }
        const std::uint64_t due = dueNanos(step.tick);
        if (now >= due) {
            waiting_ = false;
            showIfDue(screen, false);
            // A run that is behind would lose more time by taking input at each step, so it does
            // so only at intervals.
            if (now >= lastInputNanos_ + kBusyInputNanos) {
                lastInputNanos_ = now;
                frontend_.takeInput(*this, 0);
                // The input changed what is to be done, so the loop decides afresh before the step
                // is let go.
                if (leaving_ || target_ || paused_) continue;
            }
            break;
        }
        waiting_ = true;
        showIfDue(screen, false);
        const std::uint64_t nextShow = lastShowNanos_ + frontend_.refreshNanos();
        std::uint64_t wake = due;
        // Wakes for the step or the next redraw, whichever is sooner, so the clock moves during a
        // long wait: with the step due in 100 ms and a redraw in 16, the wait is 16.
        if (nextShow > now) wake = std::min(wake, nextShow);
        lastInputNanos_ = now;
        frontend_.takeInput(*this, wake - now);
    }
    // Sound is made only at the game's own pace; at other speeds the run is silent.
    return {false, speed() == 100 ? frontend_.sound() : nullptr};
}

void ReplayTheatre::holdAtEnd(const Screen& screen) {
    // Set while input is taken, since act treats play, frame forward and jumps differently at the
    // end.
    atEnd_ = true;
    waiting_ = false;
    changed_ = true;
    while (!leaving_ && !target_) {
        showIfDue(screen, false);
        frontend_.takeInput(*this, kHeldWaitNanos);
    }
    atEnd_ = false;
}

}  // namespace plix
