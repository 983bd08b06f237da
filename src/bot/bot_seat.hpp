// The player's seat taken by a bot: an input source and observer of a run
// that, at each decision, writes the bot a line of the game's state and
// presses the key its answer names. The decisions are the step interface's:
// the first Read key of each step of the player's racer; besides, the bot
// chooses at the title (its first read each time the title is shown) and
// at a match's end. The seat presses Space itself after each round, and
// the demo the game plays by itself asks nothing.
//
// A bot that fails (exits, closes its output, answers what is no key name,
// sends a line too long, is too slow) has its read find no key, and the
// host ends the run at its next stopping place; `fault` says what it did.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "bot/bot_process.hpp"
#include "bot/protocol.hpp"
#include "game/game_state.hpp"
#include "game/program.hpp"
#include "machine/machine.hpp"
#include "machine/run_input.hpp"
#include "machine/run_observer.hpp"

namespace plix::bot {

class BotSeat final : public RunInput, public RunObserver {
  public:
    BotSeat(BotProcess& process, std::chrono::milliseconds timeout)
        : process_(process), timeout_(timeout) {}

    // Runs the program on `machine` with the bot in the player's seat; the
    // machine's observer (the recorder, if any) goes on seeing everything.
    // After a fault the seat asks nothing more and calls `stopSoon`, the
    // host's way to end the run where a stop option would.
    RunResult play(Machine& machine, std::function<void()> stopSoon);
    // What the bot did wrong, in one line; none if it did nothing wrong.
    const std::optional<std::string>& fault() const { return fault_; }

    // --- RunInput ---
    bool takesKey(Key, std::uint64_t) override { return true; }
    bool takesBreak(std::uint64_t) override { return true; }
    void beforeReadKey(std::uint64_t call, std::uint64_t tick) override;
    void beforeEntry(std::uint64_t) override {}
    std::int64_t timeOfDay(std::uint64_t, std::int64_t hostHundredths, std::uint64_t) override {
        return hostHundredths;
    }

    // --- RunObserver: all of it goes on to the run's own observer ---
    void keyArrived(Key key, std::uint64_t tick) override;
    void breakArrived(std::uint64_t tick) override;
    void readKeyStarts(std::uint64_t call, std::uint64_t tick) override;
    void keyRead(std::uint64_t call, Key key, std::uint64_t tick) override;
    void breakTaken(BreakConsumer by, std::uint64_t index, std::uint64_t tick) override;
    void timeOfDayRead(std::uint64_t call, std::int64_t hundredths, std::uint64_t tick) override;
    void roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) override;
    void runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) override;
    void frameEnded(std::uint64_t tick) override;
    void keyWaitFoundNothing(std::uint64_t tick) override;
    void gameStarted(bool demo, std::uint64_t tick) override;
    void roundEnded(bool won, std::uint64_t tick) override;

  private:
    enum class Place : std::uint8_t { Title, Step, FollowUp, RoundEnd, MatchEnd, Demo };
    Place classify() const;
    RoundSeen seen() const;
    // Asks the bot; presses the key it names. A fault stops the run.
    void ask(const std::string& line);

    BotProcess& process_;
    std::chrono::milliseconds timeout_;
    Machine* machine_ = nullptr;
    std::function<void()> stopSoon_;
    RunObserver* next_ = nullptr;
    GameState state_;
    LineWriter lines_;
    std::optional<std::string> fault_;

    Place lastPlace_ = Place::Demo;  // of the last Read key call
    bool followUpPending_ = false;   // the last step's read found a key
    bool roundTold_ = false;         // this round's first line has gone
    bool waitAnswered_ = false;      // this wait has had its key or question
    std::int16_t playerScoreAtRound_ = 0;
    std::int16_t computerScoreAtRound_ = 0;
};

}  // namespace plix::bot
