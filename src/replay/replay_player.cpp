/*
 * Splits a recording's events into one list per consumer and feeds them back as the machine makes
 * its calls, each list read through its own cursor. A hook such as beforeReadKey enters the next
 * event and marks it consumed; the observer call that follows checks that event's tick. Hooks
 * first ask stopIfDone whether the replay is over, and a stop in mid-run is thrown as RunStop.
 * What remains is judged in runEnded, and the outcome is left in divergence_ or note_ for the
 * host.
 */
#include "replay/replay_player.hpp"

#include <algorithm>
#include <charconv>

#include "machine/fatal.hpp"

namespace plix {

namespace {

std::string roundText(const RoundCheckpoint& round) {
    std::string text = "round " + std::to_string(round.round);
    text += " level ";
    text += std::to_string(round.level);
    text += " wall ";
    text += std::to_string(round.wallHeight);
    text += " seed ";
    text += std::to_string(round.seed);
    return text;
}

std::string endText(const EndCheckpoint& end, bool withScreen) {
    std::string text(endingName(end.ending));
    text += ", scores ";
    text += std::to_string(end.playerScore);
    text += ':';
    text += std::to_string(end.computerScore);
    if (withScreen) {
        // 16 lowercase hexadecimal digits, as the recording writes them.
        char digits[16];
        // The shortest form is written, without leading zeros, so the count of digits is known
        // only from the returned end.
        const auto last = std::to_chars(digits, digits + sizeof digits, end.screenChecksum, 16).ptr;
        text += ", screen ";
        // Pads to the full width: a checksum of 0x1a2b takes 4 digits, so 16 - 4 = 12 zeros go in
        // front.
        text.append(static_cast<std::size_t>(digits + sizeof digits - last), '0');
        text.append(digits, last);
    }
    return text;
}

}  // namespace

// The lists hold pointers into replay.events, so the recording must outlive the player and its
// event vector must not change meanwhile.
ReplayPlayer::ReplayPlayer(const Replay& replay, Machine& machine, ReplayClock* clock,
                           bool scriptedArrivals)
    : replay_(replay), machine_(machine), clock_(clock), scripted_(scriptedArrivals) {
    for (const ReplayEvent& event : replay.events) {
        switch (event.kind) {
            case ReplayEvent::Kind::Key:
                reads_.push_back(&event);
                break;
            case ReplayEvent::Kind::Break:
                (event.consumer == BreakConsumer::ReadKey ? reads_ : entries_).push_back(&event);
                // A break is listed twice because it has two moments: its arrival, counted through
                // breaks_, and its taking, found through reads_ or entries_.
                breaks_.push_back(&event);
                break;
            case ReplayEvent::Kind::Time:
                times_.push_back(&event);
                break;
            case ReplayEvent::Kind::Round:
                rounds_.push_back(&event);
                break;
        }
    }
}

std::vector<ReplayArrival> replayArrivals(const Replay& replay) {
    std::vector<ReplayArrival> list;
    for (const ReplayEvent& event : replay.events) {
        if (event.kind == ReplayEvent::Kind::Key)
            list.push_back({event.pressTick, false, event.key});
        if (event.kind == ReplayEvent::Kind::Break) list.push_back({event.pressTick, true, {}});
    }
    // Keys arrive in the order they are read; a break's line comes where it
    // was taken, which may be after keys that arrived later.
    std::stable_sort(list.begin(), list.end(), [](const ReplayArrival& a, const ReplayArrival& b) {
        // Only ticks are compared, so with the stable sort arrivals that share a tick keep the
        // recording's order.
        return a.tick < b.tick;
    });
    return list;
}

// Both members are set before the throw: stopping_ keeps later hooks from throwing again, and
// runEnded returns at once when divergence_ is set, so the first difference is the one reported.
void ReplayPlayer::diverged(std::string line) {
    divergence_ = std::move(line);
    stopping_ = true;
    throw RunStop{};
}

std::uint64_t ReplayPlayer::firstLeftLine() const {
    std::uint64_t line = replay_.lastLine;
    const auto left = [&line](const std::vector<const ReplayEvent*>& list, std::size_t next) {
        if (next < list.size()) line = std::min(line, list[next]->line);
    };
    left(reads_, nextRead_);
    left(entries_, nextEntry_);
    left(times_, nextTime_);
    left(rounds_, nextRound_);
    return line;
}

// The count, over all kinds of event, is what tells whether the recording is used up; the pointer
// lets takenAt find the event whose tick is being reported.
void ReplayPlayer::consumed(const ReplayEvent& event) {
    ++consumedEvents_;
    lastLineConsumed_ = event.line;
    lastConsumed_ = &event;
}

void ReplayPlayer::checkTick(std::string_view what, std::uint64_t line, std::uint64_t recorded,
                             std::uint64_t replayed) {
    if (!compareTicks_ || recorded == replayed) return;
    diverged("the replay differs at the " + std::string(what) + " of line " + std::to_string(line) +
             ": recorded tick " + std::to_string(recorded) + ", replayed tick " +
             std::to_string(replayed));
}

void ReplayPlayer::takenAt(std::uint64_t tick) {
    // An observer call can come before any event was consumed, and after a divergence another
    // throw would replace its text.
    if (lastConsumed_ == nullptr || divergence_) return;
    const ReplayEvent& event = *lastConsumed_;
    const char* what = event.kind == ReplayEvent::Kind::Key     ? "key"
                       : event.kind == ReplayEvent::Kind::Break ? "break"
                                                                : "time of day";
    checkTick(what, event.line, event.tick, tick);
}

std::string ReplayPlayer::noEndNote() const {
    return "the recording has no end line: replayed to its last event (line " +
           std::to_string(replay_.lastLine) + ") and stopped there";
}

void ReplayPlayer::stopIfDone() {
    // The stop is thrown once; hooks called after it must pass quietly.
    if (stopping_) return;
    if (escaped_) {
        stopping_ = true;
        note_ = "Esc ended the replay";
        throw RunStop{};
    }
    if (!replay_.end) {
        // With no end line the run goes on until every event is consumed, and stops at the next
        // look, so the last event still takes effect.
        if (consumedEvents_ < replay_.events.size()) return;
        stopping_ = true;
        note_ = noEndNote();
        throw RunStop{};
    }
    const EndCheckpoint& end = *replay_.end;
    // The first look at or after the point where the recorded run was
    // stopped: the counts only grow, and an empty Play passes no hook.
    if ((end.ending == RunEnding::Stopped || end.ending == RunEnding::Idle) &&
        readCalls_ >= end.reads && machine_.plays() >= end.plays) {
        stopping_ = true;
        recordedStop_ = true;
        // With a recorded stop at 120 reads and 300 Plays, a look that finds 120 and 300 is exact;
        // one that finds 120 and 302 still stops the run, but its screen is a later one.
        exactStop_ = readCalls_ == end.reads && machine_.plays() == end.plays;
        throw RunStop{end.ending == RunEnding::Idle};
    }
}

bool ReplayPlayer::takesKey(Key key, std::uint64_t) {
    // Under scripted arrivals the keys that come in are the recording's own, and a recorded Esc
    // must not end the replay. Otherwise Esc only sets the flag here, and the next stopIfDone
    // throws.
    if (!scripted_ && key == Key::character(27)) escaped_ = true;
    return false;
}

bool ReplayPlayer::takesBreak(std::uint64_t) {
    return false;
}

void ReplayPlayer::arrivalDue(bool isBreak) {
    if (isBreak && breaksArrived_ < breaks_.size()) {
        // The break's arrival cuts the sound where it did; it becomes
        // pending only just before the call that took it.
        machine_.notes.stop();
        ++breaksArrived_;
    }
}

void ReplayPlayer::pressBreakFor(const ReplayEvent& event) {
    // The break's place among the arrivals: once breaksArrived_ is greater than it, arrivalDue has
    // already entered this arrival.
    const auto at = static_cast<std::size_t>(std::find(breaks_.begin(), breaks_.end(), &event) -
                                             breaks_.begin());
    if (breaksArrived_ <= at && clock_ != nullptr) clock_->advanceTo(event.pressTick);
    // Tested again because letting the clock advance may have brought the arrival in through
    // arrivalDue, and the sound must not be cut twice.
    if (breaksArrived_ <= at) {
        waitForTick(event.pressTick);
        machine_.notes.stop();
        breaksArrived_ = at + 1;
    }
    // Arrival and taking are waited for separately: with pressTick 500 and tick 520 the sound is
    // cut at 500 and the break is made pending at 520.
    waitForTick(event.tick);
    machine_.keyboard.pressBreak();
}

void ReplayPlayer::waitForTick(std::uint64_t tick) {
    if (pace_ == nullptr) return;
    // The pace returns false now and then so that an Esc that came in through takesKey is seen
    // between waits.
    while (!escaped_ && !pace_->waitTowards(tick)) {
    }
    // This throws, so the key or break being held back is never pressed.
    if (escaped_) stopIfDone();
}

void ReplayPlayer::beforeReadKey(std::uint64_t call, std::uint64_t) {
    // Comes before readCalls_ is updated, so the look sees the calls already made: for a recorded
    // stop at 120 reads, the hook of call 121 still counts 120.
    stopIfDone();
    readCalls_ = call;
    // A call with no recorded event gets nothing pressed; the cursor waits for the call whose
    // number matches.
    if (nextRead_ == reads_.size() || reads_[nextRead_]->index != call) return;
    const ReplayEvent& event = *reads_[nextRead_++];
    if (event.kind == ReplayEvent::Kind::Key) {
        waitForTick(event.tick);
        machine_.keyboard.press(event.key);
    } else {
        pressBreakFor(event);
    }
    // Counted only after the press, so a wait broken off by Esc leaves the event unconsumed.
    consumed(event);
}

void ReplayPlayer::passEmptyReads() {
    if (nextRead_ == reads_.size()) return;
    const std::uint64_t call = reads_[nextRead_]->index;
    // The recorded call is the very next one, or already reached, so there is nothing to pass
    // over; the subtraction below then cannot wrap below zero.
    if (call <= readCalls_ + 1) return;
    // With 10 calls made and the next recorded at call 50, 39 are passed and readCalls_ becomes
    // 49, so that the next call is the recorded one.
    const std::uint64_t passed = call - 1 - readCalls_;
    // Asked before anything is passed, so a count the clock cannot hold ends in a divergence and
    // not in a wrong tick.
    if (!machine_.readsFitTheClock(passed)) {
        diverged("the replay cannot reach Read key call " + std::to_string(call) + " of line " +
                 std::to_string(reads_[nextRead_]->line) + ": the key wait's " +
                 std::to_string(passed) + " calls before it would take longer than the " +
                 "machine's clock can count");
    }
    machine_.passEmptyReads(passed);
    readCalls_ = call - 1;
}

void ReplayPlayer::beforeEntry(std::uint64_t entry) {
    stopIfDone();
    if (nextEntry_ == entries_.size() || entries_[nextEntry_]->index != entry) return;
    const ReplayEvent& event = *entries_[nextEntry_++];
    // Every event in entries_ is a break, so its kind needs no test.
    pressBreakFor(event);
    consumed(event);
}

std::int64_t ReplayPlayer::timeOfDay(std::uint64_t call, std::int64_t, std::uint64_t) {
    // A recording cut short may end with the time of day calls of a round
    // setup that it does not have.
    stopIfDone();
    if (nextTime_ == times_.size()) {
        diverged("the replay reads the time of day once more (call " + std::to_string(call) +
                 ") than the recording has");
    }
    // Calls are matched by order alone, and the host's own time is ignored. The event is consumed
    // before the return so that timeOfDayRead checks the tick against it.
    const ReplayEvent& event = *times_[nextTime_++];
    consumed(event);
    return event.hundredths;
}

void ReplayPlayer::roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) {
    stopIfDone();
    if (nextRound_ == rounds_.size()) {
        diverged("the replay sets up a round the recording does not have: " +
                 roundText(checkpoint));
    }
    const ReplayEvent& event = *rounds_[nextRound_++];
    if (!(event.round == checkpoint)) {
        diverged("the replay differs at the round checkpoint of line " +
                 std::to_string(event.line) + ": recorded " + roundText(event.round) +
                 ", replayed " + roundText(checkpoint));
    }
    // Checked after the contents, so a round that differs is reported as such and not merely as a
    // late or early tick.
    checkTick("round checkpoint", event.line, event.tick, tick);
    consumed(event);
}

// The tests go from ends that allow no comparison to ever finer ones, and each returns once it has
// an answer, so their order decides which message is given. Differences are stored and not thrown,
// because the run is already over.
void ReplayPlayer::runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) {
    // A stop of the replay's own, or of the host's (--stop-after-plays, a
    // closed window), compares nothing.
    if (divergence_ || note_) return;
    if (checkpoint.ending == RunEnding::Stopped && !recordedStop_) return;
    // A recording cut short after its last event: however the program went
    // on from there, it went as far as the recording goes.
    if (!replay_.end && consumedEvents_ == replay_.events.size()) {
        note_ = noEndNote();
        return;
    }
    if (checkpoint.ending == RunEnding::Idle && !recordedStop_) {
        // The game waits for a key where the recorded run did not: it went
        // another way since the last checkpoint.
        std::string line = "the replay differs before the ";
        if (nextRound_ < rounds_.size()) {
            line += "round checkpoint of line " + std::to_string(rounds_[nextRound_]->line) +
                    ": recorded " + roundText(rounds_[nextRound_]->round);
        } else if (replay_.end) {
            line += "end checkpoint of line " + std::to_string(replay_.endLine) + ": recorded " +
                    endText(*replay_.end, false);
        } else {
            line += "recording's last line " + std::to_string(replay_.lastLine) + ": recorded more";
        }
        line += ", replayed a key wait with no recorded key left (after line " +
                std::to_string(lastLineConsumed_) + ")";
        divergence_ = std::move(line);
        return;
    }
    if (!replay_.end) {
        divergence_ = "the replay ended (" + endText(checkpoint, false) +
                      ") before the recording's last event (line " +
                      std::to_string(replay_.lastLine) + ")";
        return;
    }
    const EndCheckpoint& end = *replay_.end;
    // A stop is compared in full only where the replay stopped with the
    // recorded counts: elsewhere the screen is another moment's.
    const bool withScreen = end.ending != RunEnding::Stopped || exactStop_;
    // The screen counts only where both runs stopped at the same moment; ending and scores are
    // compared in any case.
    const bool same = end.ending == checkpoint.ending &&
                      end.playerScore == checkpoint.playerScore &&
                      end.computerScore == checkpoint.computerScore &&
                      (!withScreen || end.screenChecksum == checkpoint.screenChecksum);
    if (!same || consumedEvents_ < replay_.events.size()) {
        std::string line = "the replay differs at the end checkpoint of line " +
                           std::to_string(replay_.endLine) + ": recorded " +
                           endText(end, withScreen) + ", replayed " +
                           endText(checkpoint, withScreen);
        // The end agrees but events are left over, so the message names the first of them, since
        // both sides of a comparison would read alike.
        if (same) {
            line = "the replay ended (" + endText(checkpoint, withScreen) +
                   ") with recorded events left from line " + std::to_string(firstLeftLine());
        }
        divergence_ = std::move(line);
        return;
    }
    // Ending and scores agree here, so stopping late is a note and not a difference.
    if (recordedStop_ && !exactStop_) {
        note_ = "the replay stopped at Read key call " + std::to_string(readCalls_) + " and Play " +
                std::to_string(checkpoint.plays) + ", not at the recorded stop (" +
                std::to_string(end.reads) + " and " + std::to_string(end.plays) +
                "): the screen there was not compared";
        return;
    }
    // Reached only when all else agreed. checkTick is not used, since it would throw.
    if (compareTicks_ && replay_.endTick != tick) {
        divergence_ = "the replay differs at the end checkpoint of line " +
                      std::to_string(replay_.endLine) + ": recorded tick " +
                      std::to_string(replay_.endTick) + ", replayed tick " + std::to_string(tick);
    }
}

}  // namespace plix
