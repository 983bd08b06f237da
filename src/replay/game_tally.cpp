/*
 * Sits in the chain of run observers, keeping a tally of the player's games while passing each
 * event to next_. gameStarted opens a game unless it is a demo, roundSetUp creates its record and
 * moves it forward, and roundEnded counts wins. The next gameStarted or runEnded files the record
 * in games_.
 */
#include "replay/game_tally.hpp"

namespace plix {

void GameTally::keyArrived(Key key, std::uint64_t tick) {
    if (next_ != nullptr) next_->keyArrived(key, tick);
}

void GameTally::breakArrived(std::uint64_t tick) {
    if (next_ != nullptr) next_->breakArrived(tick);
}

void GameTally::readKeyStarts(std::uint64_t call, std::uint64_t tick) {
    if (next_ != nullptr) next_->readKeyStarts(call, tick);
}

void GameTally::keyRead(std::uint64_t call, Key key, std::uint64_t tick) {
    if (next_ != nullptr) next_->keyRead(call, key, tick);
}

void GameTally::breakTaken(BreakConsumer by, std::uint64_t index, std::uint64_t tick) {
    if (next_ != nullptr) next_->breakTaken(by, index, tick);
}

void GameTally::timeOfDayRead(std::uint64_t call, std::int64_t hundredths, std::uint64_t tick) {
    if (next_ != nullptr) next_->timeOfDayRead(call, hundredths, tick);
}

void GameTally::roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) {
    if (playing_) {
        // The checkpoint gives the level by its digit key, '1' to '3'.
        const int level = checkpoint.level - '0';
        // Only the first round creates the record, so startLevel stays put. After rounds at '1'
        // and then '2', startLevel is 1 and bestLevel 2.
        if (!game_) game_ = PlayedGame{.startLevel = level, .bestLevel = level};
        // Rounds only go forward within a game: the last one set up is the
        // furthest.
        game_->bestLevel = level;
        game_->bestRound = checkpoint.round;
    }
    if (next_ != nullptr) next_->roundSetUp(checkpoint, tick);
}

void GameTally::runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) {
    // Filed before the event goes on, so the next observer already finds the last game in games().
    endGame();
    if (next_ != nullptr) next_->runEnded(checkpoint, tick);
}

void GameTally::frameEnded(std::uint64_t tick) {
    if (next_ != nullptr) next_->frameEnded(tick);
}

void GameTally::keyWaitFoundNothing(std::uint64_t tick) {
    if (next_ != nullptr) next_->keyWaitFoundNothing(tick);
}

void GameTally::gameStarted(bool demo, std::uint64_t tick) {
    endGame();
    playing_ = !demo;
    if (next_ != nullptr) next_->gameStarted(demo, tick);
}

void GameTally::roundEnded(bool won, std::uint64_t tick) {
    // During a demo game_ is empty, so its wins are not counted.
    if (game_ && won) ++game_->roundsWon;
    if (next_ != nullptr) next_->roundEnded(won, tick);
}

void GameTally::endGame() {
    // A game left before its first round was set up has no record and adds nothing; a repeated
    // call is harmless too.
    if (game_) games_.push_back(*game_);
    game_.reset();
    playing_ = false;
}

}  // namespace plix
