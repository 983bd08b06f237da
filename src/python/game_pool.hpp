// Games stepped side by side for the Python module's VectorEnv: n games of
// the step interface, their observations, rewards, flags and events in
// buffers allocated once and filled in place by each step, the games split
// among a fixed set of threads. A game whose episode ends (or is cut at the
// step limit) leaves its last observation in the final buffer and starts
// its next episode at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "agent/agent.hpp"
#include "python/workers.hpp"

namespace plix::python {

// The actions a program takes, by number: 0 no key, 1 turn left (Ins),
// 2 turn right (Del), 3 fast walls (F10), 4 normal wall speed (F9).
inline constexpr int kActions = 5;
agent::Action actionOf(std::int64_t action);

// What an observation is: the occupancy grid, the screen, or the racers.
enum class Observation : std::uint8_t { Grid, Screen, Racers };
// "grid", "screen" or "racers"; throws std::invalid_argument for any other.
Observation observationOf(std::string_view name);

// One racer as an observation holds it (a NumPy structured record).
struct RacerRecordOut {
    std::int16_t row;
    std::int16_t column;
    std::int16_t rowStep;
    std::int16_t columnStep;
    bool in;
};

// A step's events as a NumPy structured record.
struct EventsOut {
    std::uint32_t frames;
    std::uint8_t racersOut;
    bool roundStarted;
    bool roundWon;
    bool roundLost;
    bool matchOver;
    bool programEnded;
};
EventsOut eventsOut(const agent::Events& events);

// The reward given when the caller gives none: +1 a frame survived, +100 a
// round won, -100 when the player's racer runs into a wall.
double defaultReward(const agent::Events& events);

// Bytes of one game's observation, and its element size.
std::size_t observationBytes(Observation observation);

// Copies game's current observation to `out` (observationBytes long).
void writeObservation(const agent::Game& game, Observation observation, std::byte* out);

struct PoolOptions {
    std::size_t games = 1;
    std::size_t threads = 1;
    int level = 1;
    Observation observation = Observation::Grid;
    bool sound = true;
    std::uint64_t seed = 0;
    std::uint64_t maxEpisodeSteps = 0;  // 0: no limit
};

class GamePool {
  public:
    explicit GamePool(const PoolOptions& options);

    std::size_t size() const { return games_.size(); }
    const PoolOptions& options() const { return options_; }

    // Starts every game's next episode (std::logic_error while another
    // thread steps or resets the pool) (with `seed`, each game's first on
    // the new seed), writes the observations and clears the flags.
    void reset(const std::uint64_t* seed);
    // Steps game i with actions[i] (each 0 to 4, checked before any game
    // moves: std::invalid_argument), on the pool's threads. Call with the
    // interpreter's lock released; one call at a time (another thread's
    // meanwhile: std::logic_error).
    void step(std::span<const std::int64_t> actions);
    bool started() const { return started_; }

    // The buffers, each one allocation for the pool's life.
    std::byte* observations() { return observations_.data(); }
    std::byte* finalObservations() { return finalObservations_.data(); }
    double* rewards() { return rewards_.get(); }
    bool* terminated() { return terminated_.get(); }
    bool* truncated() { return truncated_.get(); }
    bool* ended() { return ended_.get(); }  // terminated or truncated: reset
    EventsOut* events() { return events_.get(); }
    // How many of the last step's games ended their episode.
    std::size_t endedCount() const { return endedCount_; }
    std::uint64_t episodes(std::size_t i) const { return episodes_[i]; }

  private:
    void startEpisode(std::size_t i);
    void stepGame(std::size_t i, std::int64_t action);

    PoolOptions options_;
    std::size_t bytesEach_;
    std::vector<agent::Game> games_;
    std::vector<std::byte> observations_;
    std::vector<std::byte> finalObservations_;
    std::unique_ptr<double[]> rewards_;
    std::unique_ptr<bool[]> terminated_;
    std::unique_ptr<bool[]> truncated_;
    std::unique_ptr<bool[]> ended_;
    std::unique_ptr<EventsOut[]> events_;
    std::vector<std::uint64_t> episodes_;
    std::vector<std::uint64_t> steps_;
    std::size_t endedCount_ = 0;
    bool started_ = false;
    std::atomic_flag inUse_;
    Workers workers_;
};

}  // namespace plix::python
