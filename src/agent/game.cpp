#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

#include "agent/agent.hpp"
#include "agent/fiber.hpp"
#include "game/game_state.hpp"
#include "game/program.hpp"
#include "machine/clock.hpp"
#include "machine/fatal.hpp"
#include "machine/machine.hpp"
#include "media/png.hpp"
#include "media/trace_lines.hpp"
#include "replay/replay_writer.hpp"
#include "replay/run_recording.hpp"
#include "shared/pacing_mode.hpp"

namespace plix::agent {

static_assert(kScreenWidth == plix::kScreenWidth && kScreenHeight == plix::kScreenHeight);
static_assert(kGridRows == plix::kGridRows && kGridColumns == plix::kGridColumns);

namespace {

// The game's fixed stack: the deepest path (a fatal stop's unwinding with a
// trace and a recording written) uses well under half of it
// (tests/agent/stack_test.cpp).
constexpr std::size_t kStackBytes = 64 * 1024;

constexpr Key kSpace = Key::character(32);

enum class Status : std::uint8_t {
    None,      // no run yet
    Running,   // the game runs, on its own stack
    Deciding,  // held at a decision
    Over,      // held at a match's end: the episode is over
    Ended,     // the program ended or the run was stopped
};

bool isWait(Place place) {
    return place == Place::RoundEnd || place == Place::MatchEnd;
}

// An action's part that comes after its read: a break, or in a wait what
// comes once the clock has run (a key, a break, or nothing).
struct Deferred {
    bool pending = false;
    Action::Kind kind = Action::Kind::NoKey;
    Key key;
    bool waits = false;  // at keyWaitFoundNothing, after the clock has run to `tick`
    std::uint64_t tick = 0;
};

std::uint64_t later(std::uint64_t now, std::uint64_t ticks) {
    return ticks > UINT64_MAX - now ? UINT64_MAX : now + ticks;
}

}  // namespace

// Where a run stands, besides the game and the machine: the clock, the
// decision, and what the events of a step are found from. Plain values, so
// that a snapshot copies it whole.
struct Progress {
    std::uint64_t now = 0;  // the note player's tick
    std::int64_t startHundredths = 0;
    Place place = Place::Title;          // of the decision held
    Place lastReadPlace = Place::Title;  // of the last Read key call
    std::uint64_t readCall = 0;
    // The last read of a step found a key, so the step reads on.
    bool followUpPending = false;
    // The level's key is yet to be pressed at the title (none: 0 code, 0 scan).
    bool levelKeyDue = false;
    Key levelKey;
    bool spacePressed = false;  // in this wait, by the interface
    bool matchOverTold = false;
    // The round set up last is not yet decided.
    bool roundLive = false;
    std::int16_t playerScoreAtRound = 0;
    std::int16_t computerScoreAtRound = 0;
    std::int16_t lastPlayerScore = 0;
    std::int16_t lastComputerScore = 0;
    std::uint8_t inMask = 0;
    Deferred deferred;
    Events events;
};

struct Game::Run final : Host, RunInput, RunObserver {
    explicit Run(GameOptions gameOptions) : options(gameOptions), fiber(kStackBytes) {
        setNeedsCatchUp(false);
        machine.emplace(*this, nullptr);
    }
    ~Run() override {
        try {
            if (outputs.trace != nullptr || outputs.record != nullptr ||
                outputs.screenshot != nullptr) {
                stop();
            }
        } catch (...) {
            // A sink's failure at the end is its owner's to report.
        }
    }

    // --- the run's lifetime, on the caller's side ---
    void start(int level, std::uint64_t seed, const RunOutputs& runOutputs) {
        const int lowest = options.everyRead ? 0 : 1;
        if (level < lowest || level > 3) {
            throw std::invalid_argument("plix::agent::Game::reset: level " + std::to_string(level) +
                                        " is none of " + (options.everyRead ? "0, " : "") +
                                        "1, 2, 3");
        }
        // A run with outputs ends properly, so that they are whole; one
        // without is dropped where it stands.
        if (outputs.trace != nullptr || outputs.record != nullptr ||
            outputs.screenshot != nullptr) {
            stop();
        }
        outputs = runOutputs;
        writer.reset();
        trace.reset();
        if (outputs.trace != nullptr) trace.emplace(*outputs.trace, TraceLines::Flush::WhenFull);
        machine.reset();
        machine.emplace(*this, trace ? &*trace : nullptr);
        machine->notes.setOneThread();  // the virtual clock plays the notes on this thread
        if (outputs.record != nullptr) {
            writer.emplace(
                *outputs.record,
                ReplayHeader{outputs.programVersion, recordingStart("agent", Pacing::Queue, 100)});
        }
        machine->attachInput(this);
        machine->attachObserver(this);
        state = GameState{};
        progress = Progress{};
        progress.startHundredths = static_cast<std::int64_t>(seed % kHundredthsPerDay);
        if (level > 0) {
            const LevelRow& row = kLevelTable[static_cast<std::size_t>(level - 1)];
            progress.levelKey = Key::character(
                static_cast<std::uint8_t>(options.sound ? row.key : row.soundlessKey));
            progress.levelKeyDue = true;
        }
        stopping = false;
        failure = nullptr;
        status = Status::Running;
        fiber.start(&Run::body, this);
        resume();
    }

    const Events& step(Action chosen) {
        if (status != Status::Deciding) {
            throw std::logic_error(status == Status::None
                                       ? "plix::agent::Game::step before a reset"
                                       : "plix::agent::Game::step after the episode's end");
        }
        action = chosen;
        progress.events = Events{};
        status = Status::Running;
        resume();
        return progress.events;
    }

    // Ends a run held at a decision or a match's end: the read finds no key
    // and the run stops at the next Play's return or key wait.
    void stop() {
        if (status != Status::Deciding && status != Status::Over) return;
        stopping = true;
        progress.events = Events{};
        status = Status::Running;
        resume();
    }

    void resume() {
        fiber.resume();
        if (failure) {
            status = Status::Ended;
            std::exception_ptr thrown = failure;
            failure = nullptr;
            outputs = RunOutputs{};
            std::rethrow_exception(thrown);
        }
        if (status == Status::Ended) finishOutputs();
    }

    // The program has returned: the screenshot of the screen as it left it.
    void finishOutputs() {
        if (outputs.screenshot != nullptr) outputs.screenshot->write(encodePng(machine->screen));
        outputs = RunOutputs{};
    }

    // --- on the game's stack ---
    static void body(void* argument) {
        Run& run = *static_cast<Run*>(argument);
        try {
            runProgram(*run.machine, run.state);
        } catch (...) {
            run.failure = std::current_exception();
        }
        run.noteRound(Place::RoundEnd);
        run.progress.events.programEnded = true;
        run.status = Status::Ended;
        for (;;) run.fiber.yield();
    }

    // Holds the run at a decision until the caller answers it.
    void hold(Status holding) {
        status = holding;
        fiber.yield();
    }

    Place classify() const {
        if (state.round == 0) return Place::Title;
        // Every round ends with a score: the reads after it are a wait's.
        if (state.playerScore != progress.playerScoreAtRound ||
            state.computerScore != progress.computerScoreAtRound) {
            return state.lossStreak >= 3 || state.level.isBeyondLast() ? Place::MatchEnd
                                                                       : Place::RoundEnd;
        }
        return progress.followUpPending ? Place::FollowUp : Place::Step;
    }

    // The racers still in: bit 0 the player's, bits 1..round the computers'.
    std::uint8_t racersIn() const {
        unsigned mask = state.computerScore == progress.computerScoreAtRound ? 1u : 0u;
        for (int k = 1; k <= state.round && k < kRacerRecords; ++k) {
            if (state.racers[static_cast<std::size_t>(k)].state != kCrashed) mask |= 1u << k;
        }
        return static_cast<std::uint8_t>(mask);
    }

    // What the events of the step take from the state at a read (or the end).
    void noteRound(Place place) {
        Events& events = progress.events;
        if (progress.roundLive) {
            const std::uint8_t in = racersIn();
            events.racersOut =
                static_cast<std::uint8_t>(events.racersOut | (progress.inMask & ~in));
            progress.inMask = in;
            if (isWait(place)) progress.roundLive = false;
        }
        if (state.playerScore > progress.lastPlayerScore) events.roundWon = true;
        if (state.computerScore > progress.lastComputerScore) events.roundLost = true;
        progress.lastPlayerScore = state.playerScore;
        progress.lastComputerScore = state.computerScore;
        if (place == Place::MatchEnd && !progress.matchOverTold) {
            events.matchOver = true;
            progress.matchOverTold = true;
        }
    }

    // A deferred key or break comes now (the wait's clock, if any, has run).
    void fireDeferred() {
        Deferred& deferred = progress.deferred;
        if (!deferred.pending) return;
        deferred.pending = false;
        if (deferred.kind == Action::Kind::Key) {
            machine->pressKey(deferred.key);
        } else if (deferred.kind == Action::Kind::Break) {
            machine->pressBreak();
        }
    }

    void defer(const Action& chosen, bool inWait) {
        Deferred& deferred = progress.deferred;
        deferred.pending = true;
        deferred.kind = chosen.kind;
        deferred.key = chosen.key;
        deferred.waits = inWait;
        deferred.tick = chosen.waits ? chosen.tick : progress.now;
    }

    void apply(const Action& chosen, Place place) {
        const bool inWait = isWait(place);
        switch (chosen.kind) {
            case Action::Kind::Key:
                if (inWait && chosen.waits) {
                    defer(chosen, true);
                } else {
                    machine->pressKey(chosen.key);
                }
                break;
            case Action::Kind::NoKey:
                // In a wait the clock runs: to the tick, or one tick on.
                if (inWait) defer(chosen, true);
                break;
            case Action::Kind::Break:
                defer(chosen, inWait);
                break;
        }
    }

    // The interface's own answer where the program does not decide.
    void answer(Place place) {
        switch (place) {
            case Place::Title:
                if (progress.levelKeyDue) {
                    progress.levelKeyDue = false;
                    machine->pressKey(progress.levelKey);
                }
                break;
            case Place::RoundEnd:
                if (!progress.spacePressed) {
                    progress.spacePressed = true;
                    machine->pressKey(kSpace);
                }
                break;
            case Place::MatchEnd:
                hold(Status::Over);
                break;
            case Place::Step:
            case Place::FollowUp:
                break;
        }
    }

    bool decides(Place place) const {
        if (options.everyRead) return !(place == Place::Title && progress.levelKeyDue);
        return place == Place::Step;
    }

    // --- RunInput ---
    bool takesKey(Key, std::uint64_t) override { return true; }
    bool takesBreak(std::uint64_t) override { return true; }
    void beforeReadKey(std::uint64_t call, std::uint64_t) override {
        progress.readCall = call;
        fireDeferred();
        const Place place = classify();
        progress.lastReadPlace = place;
        if (place == Place::Step || place == Place::FollowUp) progress.followUpPending = false;
        noteRound(place);
        if (stopping) return;
        if (!decides(place)) {
            answer(place);
            return;
        }
        progress.place = place;
        hold(Status::Deciding);
        if (!stopping) apply(action, place);
    }
    void beforeEntry(std::uint64_t) override {
        const Deferred& deferred = progress.deferred;
        if (deferred.pending && deferred.kind == Action::Kind::Break && !deferred.waits) {
            fireDeferred();
        }
    }
    std::int64_t timeOfDay(std::uint64_t, std::int64_t hostHundredths, std::uint64_t) override {
        return hostHundredths;
    }

    // --- RunObserver: what a step's events need, then the recorder ---
    void keyArrived(Key key, std::uint64_t tick) override {
        if (writer) writer->keyArrived(key, tick);
    }
    void breakArrived(std::uint64_t tick) override {
        if (writer) writer->breakArrived(tick);
    }
    void readKeyStarts(std::uint64_t call, std::uint64_t tick) override {
        if (writer) writer->readKeyStarts(call, tick);
    }
    void keyRead(std::uint64_t call, Key key, std::uint64_t tick) override {
        // A step acts on an extended key and then empties the keyboard
        // buffer; the emptying reads on while a read finds anything.
        if (progress.lastReadPlace == Place::Step) {
            progress.followUpPending = key.code == 0 && key.scan != 0;
        } else if (progress.lastReadPlace == Place::FollowUp) {
            progress.followUpPending = true;
        }
        if (writer) writer->keyRead(call, key, tick);
    }
    void breakTaken(BreakConsumer by, std::uint64_t index, std::uint64_t tick) override {
        if (by == BreakConsumer::ReadKey && progress.lastReadPlace == Place::FollowUp) {
            progress.followUpPending = true;
        }
        if (writer) writer->breakTaken(by, index, tick);
    }
    void timeOfDayRead(std::uint64_t call, std::int64_t hundredths, std::uint64_t tick) override {
        if (writer) writer->timeOfDayRead(call, hundredths, tick);
    }
    void roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) override {
        progress.roundLive = true;
        progress.playerScoreAtRound = state.playerScore;
        progress.computerScoreAtRound = state.computerScore;
        progress.inMask = racersIn();
        progress.spacePressed = false;
        progress.matchOverTold = false;
        progress.events.roundStarted = true;
        if (writer) writer->roundSetUp(checkpoint, tick);
    }
    void runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) override {
        if (writer) writer->runEnded(checkpoint, tick);
    }
    void frameEnded(std::uint64_t) override { ++progress.events.frames; }

    // --- Host: the virtual clock of a queue-paced headless run ---
    std::uint64_t now() override { return progress.now; }
    std::int64_t timeOfDayHundredths() override {
        return (progress.startHundredths + ticksToHundredths(progress.now)) % kHundredthsPerDay;
    }
    void waitForNotePlayer(MachinePort port) override {
        // The clock jumps to the note player's next start; an idle player
        // waits one tick and stays idle.
        const std::uint32_t untilNextStart = port.notes.ticksUntilNextStart();
        port.notes.endSoundingEntry();
        progress.now = later(progress.now, std::max<std::uint32_t>(untilNextStart, 1));
    }
    void keyWaitFoundNothing(MachinePort port) override {
        if (stopping) throw RunStop{true};
        Deferred& deferred = progress.deferred;
        std::uint64_t target = later(progress.now, 1);
        if (deferred.pending && deferred.waits) {
            target = std::max(deferred.tick, progress.now);
            if (deferred.kind == Action::Kind::NoKey)
                target = std::max(target, later(progress.now, 1));
        } else if (deferred.pending) {
            // A break pressed after the read: the wait reads again at once.
            target = progress.now;
        }
        if (target > progress.now) {
            port.notes.advance(target - progress.now);
            progress.now = target;
        }
        fireDeferred();
    }
    void playReturned(MachinePort) override {
        if (stopping) throw RunStop{};
    }
    void catchUp(MachinePort) override {}

    GameOptions options;
    Fiber fiber;
    std::optional<TraceLines> trace;
    std::optional<Machine> machine;
    GameState state;
    Progress progress;
    Status status = Status::None;
    Action action;
    bool stopping = false;
    std::exception_ptr failure;
    RunOutputs outputs;
    std::optional<ReplayWriter> writer;
};

// --- Game ---

Game::Game(GameOptions options) : run_(std::make_unique<Run>(options)) {}
Game::~Game() = default;
Game::Game(Game&&) noexcept = default;
Game& Game::operator=(Game&&) noexcept = default;

void Game::reset(int level, std::uint64_t seed, const RunOutputs& outputs) {
    run_->start(level, seed, outputs);
}

const Events& Game::step(Action action) {
    return run_->step(action);
}

void Game::endRun() {
    run_->stop();
}

bool Game::done() const {
    return run_->status == Status::Over || run_->status == Status::Ended;
}

bool Game::ended() const {
    return run_->status == Status::Ended;
}

Place Game::place() const {
    return run_->progress.place;
}

const Events& Game::events() const {
    return run_->progress.events;
}

std::uint64_t Game::readCall() const {
    return run_->progress.readCall;
}

std::uint64_t Game::tick() const {
    return run_->progress.now;
}

std::span<const std::uint8_t, kScreenWidth * kScreenHeight> Game::screen() const {
    return run_->machine->screen.pixels();
}

std::span<const std::int16_t, kGridRows * kGridColumns> Game::grid() const {
    return run_->state.grid.cells;
}

RacerView Game::racer(int k) const {
    if (k < 0 || k > 4)
        throw std::out_of_range("plix::agent::Game::racer: no racer " + std::to_string(k));
    const Run& run = *run_;
    const RacerRecord& record = run.state.racers[static_cast<std::size_t>(k)];
    const bool inRound = run.state.round >= 1 && k <= run.state.round;
    return {record.row, record.column, record.rowStep, record.columnStep,
            inRound && (run.racersIn() & (1u << k)) != 0};
}

int Game::round() const {
    return run_->state.round;
}

int Game::level() const {
    const Level level = run_->state.level;
    if (level.isLevel()) return level.index() + 1;
    return level.isBeyondLast() ? 4 : 0;
}

int Game::wallHeight() const {
    return run_->state.wallHeight;
}

int Game::playerScore() const {
    return run_->state.playerScore;
}

int Game::computerScore() const {
    return run_->state.computerScore;
}

std::size_t Game::stackDeepestUse() const {
    return run_->fiber.deepestUse();
}

std::size_t Game::stackBytes() const {
    return run_->fiber.stackBytes();
}

// --- snapshots ---

struct Snapshot::Data {
    const void* owner = nullptr;
    Fiber::Saved stack;
    Machine::State machine;
    GameState state;
    Progress progress;
    Status status = Status::None;
};

Snapshot::Snapshot() = default;
Snapshot::~Snapshot() = default;
Snapshot::Snapshot(Snapshot&&) noexcept = default;
Snapshot& Snapshot::operator=(Snapshot&&) noexcept = default;

bool Snapshot::empty() const {
    return data_ == nullptr || data_->owner == nullptr;
}

std::size_t Snapshot::bytes() const {
    return data_ == nullptr ? 0 : sizeof(Data) + data_->stack.bytes.size();
}

void Game::save(Snapshot& snapshot) const {
    const Run& run = *run_;
    if (run.status != Status::Deciding && run.status != Status::Over) {
        throw std::logic_error("plix::agent::Game::save: the game stands at no decision");
    }
    if (!snapshot.data_) snapshot.data_ = std::make_unique<Snapshot::Data>();
    Snapshot::Data& data = *snapshot.data_;
    data.owner = &run;
    run.fiber.save(data.stack);
    run.machine->saveState(data.machine);
    data.state = run.state;
    data.progress = run.progress;
    data.status = run.status;
}

void Game::restore(const Snapshot& snapshot) {
    Run& run = *run_;
    if (snapshot.empty() || snapshot.data_->owner != &run) {
        throw std::logic_error(
            "plix::agent::Game::restore: the snapshot is not one of this game's");
    }
    if (run.writer) {
        throw std::logic_error("plix::agent::Game::restore: the run is being recorded");
    }
    const Snapshot::Data& data = *snapshot.data_;
    run.fiber.restore(data.stack);
    run.machine->restoreState(data.machine);
    run.state = data.state;
    run.progress = data.progress;
    run.status = data.status;
    run.stopping = false;
    run.failure = nullptr;
}

// --- Batch ---

namespace {

std::uint64_t splitmix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

}  // namespace

std::uint64_t Batch::episodeSeed(std::uint64_t seed, std::size_t game, std::uint64_t episode) {
    return splitmix64(splitmix64(seed ^ splitmix64(game)) + episode);
}

Batch::Batch(std::size_t games, int level, std::uint64_t seed, GameOptions options)
    : events_(games), done_(games), episodes_(games), level_(level), seed_(seed) {
    games_.reserve(games);
    for (std::size_t i = 0; i < games; ++i) {
        games_.emplace_back(options);
        startEpisode(i);
    }
}

void Batch::startEpisode(std::size_t i) {
    games_[i].reset(level_, episodeSeed(seed_, i, episodes_[i]));
    ++episodes_[i];
}

void Batch::step(std::span<const Action> actions) {
    if (actions.size() != games_.size()) {
        throw std::invalid_argument("plix::agent::Batch::step: " + std::to_string(actions.size()) +
                                    " actions for " + std::to_string(games_.size()) + " games");
    }
    for (std::size_t i = 0; i < games_.size(); ++i) {
        events_[i] = games_[i].step(actions[i]);
        done_[i] = games_[i].done() ? 1 : 0;
        if (done_[i] != 0) startEpisode(i);
    }
}

}  // namespace plix::agent
