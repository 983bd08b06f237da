/*
 * Plays a run of the game with another process choosing the keys. Before each Read key, `classify`
 * judges from the game's state what the read is for, and `beforeReadKey` then asks the bot,
 * presses Space or does nothing. What the read finds comes back through `keyRead` and
 * `breakTaken`, which decide whether the next read belongs to the same step. `roundSetUp` stores
 * the scores and clears the flags that all this rests on. `play` must come first, as it sets the
 * machine, the stop function and the next observer.
 */
#include "bot/bot_seat.hpp"

#include <utility>
#include <variant>

#include "game/arena/racer.hpp"

namespace plix::bot {

RunResult BotSeat::play(Machine& machine, std::function<void()> stopSoon) {
    machine_ = &machine;
    stopSoon_ = std::move(stopSoon);
    // Fetched before this seat is attached as the observer, so that `next_` is the run's earlier
    // one.
    next_ = machine.observer();
    machine.attachInput(this);
    machine.attachObserver(this);
    // Only queued: it goes out ahead of the first question.
    process_.tell(LineWriter::hello());
    return runProgram(machine, state_);
}

// The order of the tests matters: title and demo are ruled out before scores are compared. With 2
// and 1 stored at set-up, 3 and 1 now means the round is over, and the loss streak or level then
// tells a match's end from a round's.
BotSeat::Place BotSeat::classify() const {
    if (state_.round == 0) return Place::Title;
    if (state_.demoFlag != 0) return Place::Demo;
    // Every round ends with a score: the reads after it are a wait's.
    if (state_.playerScore != playerScoreAtRound_ ||
        state_.computerScore != computerScoreAtRound_) {
        return state_.lossStreak >= 3 || state_.level.isBeyondLast() ? Place::MatchEnd
                                                                     : Place::RoundEnd;
    }
    return followUpPending_ ? Place::FollowUp : Place::Step;
}

RoundSeen BotSeat::seen() const {
    RoundSeen seen{.grid = state_.grid.cells};
    seen.round = state_.round;
    // The bot's levels count from 1; 0 stands for a state that is no level.
    seen.level = state_.level.isLevel() ? state_.level.index() + 1 : 0;
    seen.wallHeight = state_.wallHeight;
    seen.playerScore = state_.playerScore;
    seen.computerScore = state_.computerScore;
    // Round 2 gives records 0, 1 and 2; `kRacerRecords` caps the count in later rounds.
    for (int k = 0; k <= state_.round && k < kRacerRecords; ++k) {
        const RacerRecord& record = state_.racers[static_cast<std::size_t>(k)];
        // The player's racer is in at every step it takes.
        const bool in = k == 0 || record.state != kCrashed;
        seen.racers.push_back({record.row, record.column, record.rowStep, record.columnStep, in});
    }
    return seen;
}

void BotSeat::ask(const std::string& line) {
    std::variant<std::string, BotProcess::Fault> answer = process_.ask(line, timeout_);
    if (auto* fault = std::get_if<BotProcess::Fault>(&answer)) {
        fault_ = std::move(fault->line);
        stopSoon_();
        return;
    }
    Answer key = parseAnswer(std::get<std::string>(answer));
    if (auto* wrong = std::get_if<std::string>(&key)) {
        // Unlike after a Fault, the process may still be running here, so it is ended before the
        // run is stopped.
        process_.end(true);
        fault_ = "the bot answered " + *wrong;
        stopSoon_();
        return;
    }
    // An answer can be valid and name no key; then nothing is pressed.
    if (const std::optional<Key>& pressed = std::get<std::optional<Key>>(key)) {
        machine_->pressKey(*pressed);
    }
}

void BotSeat::beforeReadKey(std::uint64_t, std::uint64_t) {
    if (fault_) return;
    const Place place = classify();
    const Place before = lastPlace_;
    // Set before the read happens, because `keyRead` and `breakTaken` use it to know which read
    // they report. The old value lets the title be asked about only on arrival.
    lastPlace_ = place;
    switch (place) {
        case Place::Title:
            if (before != Place::Title) ask(LineWriter::title());
            break;
        case Place::Step:
            followUpPending_ = false;
            ask(roundTold_ ? lines_.step(seen()) : lines_.roundStart(seen()));
            roundTold_ = true;
            break;
        case Place::FollowUp:
            // Cleared on each follow-up read and set again only if that read finds something, so
            // the first empty one makes the next read a new step.
            followUpPending_ = false;
            break;
        case Place::RoundEnd:
            // The wait may read many times, but gets one Space until `roundSetUp` clears the flag.
            if (!waitAnswered_) {
                waitAnswered_ = true;
                machine_->pressKey(Key::character(' '));
            }
            break;
        case Place::MatchEnd:
            if (!waitAnswered_) {
                waitAnswered_ = true;
                ask(LineWriter::over(state_.playerScore, state_.computerScore));
            }
            break;
        case Place::Demo:
            break;
    }
}

void BotSeat::keyArrived(Key key, std::uint64_t tick) {
    if (next_ != nullptr) next_->keyArrived(key, tick);
}
void BotSeat::breakArrived(std::uint64_t tick) {
    if (next_ != nullptr) next_->breakArrived(tick);
}
void BotSeat::readKeyStarts(std::uint64_t call, std::uint64_t tick) {
    if (next_ != nullptr) next_->readKeyStarts(call, tick);
}
void BotSeat::keyRead(std::uint64_t call, Key key, std::uint64_t tick) {
    // A step acts on an extended key and then empties the keyboard buffer;
    // the emptying reads on while a read finds anything.
    if (lastPlace_ == Place::Step) {
        // An extended key has code 0 and a scan code that is not 0; a plain key leads to no
        // follow-up.
        followUpPending_ = key.code == 0 && key.scan != 0;
    } else if (lastPlace_ == Place::FollowUp) {
        followUpPending_ = true;
    }
    if (next_ != nullptr) next_->keyRead(call, key, tick);
}
void BotSeat::breakTaken(BreakConsumer by, std::uint64_t index, std::uint64_t tick) {
    // A break taken by the read counts as something found, so the emptying goes on.
    if (by == BreakConsumer::ReadKey && lastPlace_ == Place::FollowUp) followUpPending_ = true;
    if (next_ != nullptr) next_->breakTaken(by, index, tick);
}
void BotSeat::timeOfDayRead(std::uint64_t call, std::int64_t hundredths, std::uint64_t tick) {
    if (next_ != nullptr) next_->timeOfDayRead(call, hundredths, tick);
}
void BotSeat::roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) {
    // These are the scores `classify` compares with, so they must be taken before the round
    // changes them.
    playerScoreAtRound_ = state_.playerScore;
    computerScoreAtRound_ = state_.computerScore;
    roundTold_ = false;
    waitAnswered_ = false;
    followUpPending_ = false;
    if (next_ != nullptr) next_->roundSetUp(checkpoint, tick);
}
void BotSeat::runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) {
    if (next_ != nullptr) next_->runEnded(checkpoint, tick);
}
void BotSeat::frameEnded(std::uint64_t tick) {
    if (next_ != nullptr) next_->frameEnded(tick);
}
void BotSeat::keyWaitFoundNothing(std::uint64_t tick) {
    if (next_ != nullptr) next_->keyWaitFoundNothing(tick);
}
void BotSeat::gameStarted(bool demo, std::uint64_t tick) {
    if (next_ != nullptr) next_->gameStarted(demo, tick);
}
void BotSeat::roundEnded(bool won, std::uint64_t tick) {
    if (next_ != nullptr) next_->roundEnded(won, tick);
}

}  // namespace plix::bot
