/*
 * Runs many games side by side for Python and keeps their results in flat arrays, one slot a game.
 * A reset starts an episode in each game and writes its first observation; a step then applies one
 * action a game and fills in reward, events, end flags and observation. Both hold the pool's flag
 * for the whole call and split the games among the workers by index range, so no two pieces touch
 * the same slot. A game whose episode ends is restarted within the same step.
 */
#include "python/game_pool.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace plix::python {

namespace {

// Holds a pool for one call, refusing a second caller meanwhile (the
// module releases the interpreter's lock while games step, so two Python
// threads may call at once).
class InUse {
  public:
    // When the flag was already set, the constructor throws, so no destructor runs and the flag
    // stays with the call that holds it.
    explicit InUse(std::atomic_flag& flag) : flag_(flag) {
        if (flag_.test_and_set(std::memory_order_acquire)) {
            throw std::logic_error("the games are being stepped by another thread");
        }
    }
    // The release pairs with the acquire above: the next holder sees everything this call wrote.
    ~InUse() { flag_.clear(std::memory_order_release); }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

  private:
    std::atomic_flag& flag_;
};

}  // namespace

// Throws for a number outside 0 to 4, which lets `step` use it as a check as well as a conversion.
agent::Action actionOf(std::int64_t action) {
    switch (action) {
        case 0:
            return agent::Action::none();
        case 1:
            return agent::Action::turnLeft();
        case 2:
            return agent::Action::turnRight();
        case 3:
            return agent::Action::fastWall();
        case 4:
            return agent::Action::normalWall();
        default:
            throw std::invalid_argument("action " + std::to_string(action) +
                                        " is none of 0 (no key), 1 (left), 2 (right), "
                                        "3 (faster), 4 (normal wall speed)");
    }
}

Observation observationOf(std::string_view name) {
    if (name == "grid") return Observation::Grid;
    if (name == "screen") return Observation::Screen;
    if (name == "racers") return Observation::Racers;
    throw std::invalid_argument("observation '" + std::string(name) +
                                "' is none of 'grid', 'screen', 'racers'");
}

// The values are matched by position, so their order must follow the fields of EventsOut.
EventsOut eventsOut(const agent::Events& events) {
    return {events.frames,    events.racersOut, events.roundStarted, events.roundWon,
            events.roundLost, events.matchOver, events.programEnded};
}

// One point a frame, 100 more for a round won, 100 less when bit 0 of `racersOut` is set. A step
// of 4 frames gives 4, with a win 104, with that bit -96.
double defaultReward(const agent::Events& events) {
    double reward = events.frames;
    if (events.roundWon) reward += 100.0;
    if ((events.racersOut & 1u) != 0) reward -= 100.0;
    return reward;
}

std::size_t observationBytes(Observation observation) {
    switch (observation) {
        case Observation::Grid:
            return sizeof(std::int16_t) * agent::kGridRows * agent::kGridColumns;
        case Observation::Screen:
            return std::size_t{agent::kScreenWidth} * agent::kScreenHeight;
        case Observation::Racers:
            return sizeof(RacerRecordOut) * 5;
    }
    return 0;
}

// `out` needs observationBytes(observation) bytes of room. The copies go through memcpy, so `out`
// need not be aligned for the element type.
void writeObservation(const agent::Game& game, Observation observation, std::byte* out) {
    switch (observation) {
        case Observation::Grid: {
            const auto grid = game.grid();
            std::memcpy(out, grid.data(), grid.size_bytes());
            return;
        }
        case Observation::Screen: {
            const auto screen = game.screen();
            std::memcpy(out, screen.data(), screen.size_bytes());
            return;
        }
        case Observation::Racers: {
            for (int k = 0; k < 5; ++k) {
                const agent::RacerView racer = game.racer(k);
                const RacerRecordOut record{static_cast<std::int16_t>(racer.row),
                                            static_cast<std::int16_t>(racer.column),
                                            static_cast<std::int16_t>(racer.rowStep),
                                            static_cast<std::int16_t>(racer.columnStep), racer.in};
                std::memcpy(out + sizeof(RacerRecordOut) * static_cast<std::size_t>(k), &record,
                            sizeof record);
            }
            return;
        }
    }
}

// Members are initialized in the order the class declares them, so `bytesEach_` must stand before
// the two buffers sized from it. The worker count is kept between 1 and the number of games: 8
// threads for 3 games become 3. The inner max keeps the upper bound at 1 for zero games, as
// std::clamp needs; the body then refuses that count.
GamePool::GamePool(const PoolOptions& options)
    : options_(options),
      bytesEach_(observationBytes(options.observation)),
      observations_(bytesEach_ * options.games),
      finalObservations_(bytesEach_ * options.games),
      rewards_(std::make_unique<double[]>(options.games)),
      terminated_(std::make_unique<bool[]>(options.games)),
      truncated_(std::make_unique<bool[]>(options.games)),
      ended_(std::make_unique<bool[]>(options.games)),
      events_(std::make_unique<EventsOut[]>(options.games)),
      episodes_(options.games),
      steps_(options.games),
      workers_(
          std::clamp<std::size_t>(options.threads, 1, std::max<std::size_t>(options.games, 1))) {
    if (options.games == 0) throw std::invalid_argument("a VectorEnv needs at least one game");
    if (options.level < 1 || options.level > 3) {
        throw std::invalid_argument("level " + std::to_string(options.level) +
                                    " is none of 1, 2, 3");
    }
    games_.reserve(options.games);
    for (std::size_t i = 0; i < options.games; ++i) {
        games_.emplace_back(agent::GameOptions{.sound = options.sound});
    }
}

// The seed is taken from the count before it goes up, so a game's first episode is number 0 and
// each restart gets the next number.
void GamePool::startEpisode(std::size_t i) {
    games_[i].reset(options_.level, agent::Batch::episodeSeed(options_.seed, i, episodes_[i]));
    ++episodes_[i];
    steps_[i] = 0;
}

void GamePool::reset(const std::uint64_t* seed) {
    const InUse held(inUse_);
    // Without a seed the episode counts run on, so the games go to new episodes. With one they
    // start again at 0, which repeats the same series of episode seeds.
    if (seed != nullptr) {
        options_.seed = *seed;
        std::fill(episodes_.begin(), episodes_.end(), 0);
    }
    workers_.run([this](std::size_t piece) {
        const std::size_t pieces = workers_.pieces();
        // Neighbouring pieces share their bound, so every game falls in exactly one: 10 games in 4
        // pieces give 0-1, 2-4, 5-6 and 7-9.
        for (std::size_t i = piece * size() / pieces; i < (piece + 1) * size() / pieces; ++i) {
            startEpisode(i);
            writeObservation(games_[i], options_.observation,
                             observations_.data() + i * bytesEach_);
            rewards_[i] = 0;
            terminated_[i] = truncated_[i] = ended_[i] = false;
            events_[i] = eventsOut(games_[i].events());
        }
    });
    endedCount_ = 0;
    started_ = true;
}

void GamePool::stepGame(std::size_t i, std::int64_t action) {
    agent::Game& game = games_[i];
    const agent::Events& events = game.step(actionOf(action));
    // Copied out before a restart below can reset the game these events belong to.
    events_[i] = eventsOut(events);
    rewards_[i] = defaultReward(events);
    ++steps_[i];
    terminated_[i] = game.done();
    // A limit of 0 means none. With a limit of 100 the 100th step truncates, unless the game ended
    // on that very step, which counts as terminated alone.
    truncated_[i] =
        !terminated_[i] && options_.maxEpisodeSteps != 0 && steps_[i] >= options_.maxEpisodeSteps;
    ended_[i] = terminated_[i] || truncated_[i];
    std::byte* const observation = observations_.data() + i * bytesEach_;
    // The last observation must be saved before the restart replaces the game's state. The
    // ordinary slot then shows the new episode's start, while reward, events and flags still
    // describe the step that ended the old one.
    if (ended_[i]) {
        writeObservation(game, options_.observation, finalObservations_.data() + i * bytesEach_);
        startEpisode(i);
    }
    writeObservation(game, options_.observation, observation);
}

void GamePool::step(std::span<const std::int64_t> actions) {
    const InUse held(inUse_);
    if (!started_) throw std::logic_error("the games have not been reset: call reset() first");
    if (actions.size() != size()) {
        throw std::invalid_argument(std::to_string(actions.size()) + " actions for " +
                                    std::to_string(size()) + " games");
    }
    // Every action is checked before any game moves, so a bad one throws here with all games and
    // results unchanged, not halfway through in a worker.
    for (const std::int64_t action : actions) actionOf(action);
    workers_.run([this, actions](std::size_t piece) {
        const std::size_t pieces = workers_.pieces();
        for (std::size_t i = piece * size() / pieces; i < (piece + 1) * size() / pieces; ++i) {
            stepGame(i, actions[i]);
        }
    });
    endedCount_ = static_cast<std::size_t>(std::count(ended_.get(), ended_.get() + size(), true));
}

}  // namespace plix::python
