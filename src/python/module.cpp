// plix3d._plix3d: the step interface for Python. One game (EnvCore, behind
// plix3d.Env) whose observations are NumPy views of the game's own memory,
// and a pool of games (PoolCore, behind plix3d.VectorEnv) stepped in C++
// with the interpreter's lock released, into buffers filled in place. The
// pure-Python package (python/plix3d/) gives them Gymnasium's shape.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "agent/agent.hpp"
#include "python/game_pool.hpp"

namespace py = pybind11;

namespace plix::python {
namespace {

// Gives Python the place as a plain string. With no default case, a compiler that checks enum
// switches can point out a Place added later; a value outside the enum falls through to the empty
// string.
const char* placeName(agent::Place place) {
    switch (place) {
        case agent::Place::Title:
            return "title";
        case agent::Place::Step:
            return "step";
        case agent::Place::FollowUp:
            return "follow-up";
        case agent::Place::RoundEnd:
            return "round end";
        case agent::Place::MatchEnd:
            return "match end";
    }
    return "";
}

// The shape, strides and element type of one game's observation, and of n
// games' (n > 0: a leading axis of n).
py::array viewOf(Observation observation, void* data, py::handle owner, std::size_t games = 0) {
    // Shape and strides first describe a single game, strides in bytes: a grid row is kGridColumns
    // values of 2 bytes, a screen row kScreenWidth single bytes. The racers' stride is the
    // struct's size, so padding after `in` is stepped over.
    std::vector<py::ssize_t> shape;
    std::vector<py::ssize_t> strides;
    py::dtype dtype;
    switch (observation) {
        case Observation::Grid:
            shape = {agent::kGridRows, agent::kGridColumns};
            strides = {agent::kGridColumns * 2, 2};
            dtype = py::dtype::of<std::int16_t>();
            break;
        case Observation::Screen:
            shape = {agent::kScreenHeight, agent::kScreenWidth};
            strides = {agent::kScreenWidth, 1};
            dtype = py::dtype::of<std::uint8_t>();
            break;
        case Observation::Racers:
            shape = {5};
            strides = {static_cast<py::ssize_t>(sizeof(RacerRecordOut))};
            dtype = py::dtype::of<RacerRecordOut>();
            break;
    }
    // The games lie one after another, so the new first axis strides by one whole observation. A
    // pool of 8 games watching racers gives the shape (8, 5), and a pool of 1 still gives (1, 5);
    // only the default of 0 leaves the axis out.
    if (games > 0) {
        shape.insert(shape.begin(), static_cast<py::ssize_t>(games));
        strides.insert(strides.begin(), static_cast<py::ssize_t>(observationBytes(observation)));
    }
    // Passing an owner makes the array borrow `data` instead of copying it, and holds a reference
    // to the owner, so the memory outlives every view of it.
    return py::array(dtype, shape, strides, data, owner);
}

// A view that Python may read but not write: the memory is the game's.
py::array readOnly(py::array array) {
    // pybind11 marks an array over a non-array owner as writable, so the flag has to be cleared by
    // hand. This changes the array object alone, not the memory under it.
    py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return array;
}

// The keys are the same names that the events record type gets in the module definition below, so
// single games and pools report events alike. A field added to one belongs in the other.
py::dict eventsDict(const agent::Events& events) {
    py::dict dict;
    dict["frames"] = events.frames;
    dict["racers_out"] = events.racersOut;
    dict["round_started"] = events.roundStarted;
    dict["round_won"] = events.roundWon;
    dict["round_lost"] = events.roundLost;
    dict["match_over"] = events.matchOver;
    dict["program_ended"] = events.programEnded;
    return dict;
}

// A position of one EnvCore's game, with the episode's count of steps.
struct EnvSnapshot {
    // Holds what EnvCore needs besides the game's own state: the step count and the truncated flag
    // live outside agent::Game. `owner` is the address of the EnvCore that took the snapshot; it
    // is compared, never followed.
    agent::Snapshot snapshot;
    const void* owner = nullptr;
    std::uint64_t steps = 0;
    bool truncated = false;
};

// One game with its episode bookkeeping. After reset, step and restore alike, refresh brings the
// observation memory up to date, so an array fetched earlier through view shows the new position
// without being fetched again. A caller who wants to keep an observation has to copy it.
class EnvCore {
  public:
    EnvCore(int level, const std::string& observation, bool sound, std::uint64_t maxEpisodeSteps)
        : game_(agent::GameOptions{.sound = sound}),
          observation_(observationOf(observation)),
          level_(level),
          maxEpisodeSteps_(maxEpisodeSteps) {
        // observationOf has already run in the initializer list, so a bad observation name is
        // reported before a bad level.
        if (level < 1 || level > 3) {
            throw py::value_error("plix3d.Env: level " + std::to_string(level) +
                                  " is none of 1, 2, 3");
        }
    }

    void reset(std::uint64_t seed) {
        // The level is fixed at construction, and only the seed varies between episodes. started_
        // is set after the game's own reset, so if the first one throws, step still refuses to
        // run.
        game_.reset(level_, seed);
        steps_ = 0;
        truncated_ = false;
        started_ = true;
        refresh();
    }

    py::dict step(std::int64_t action) {
        agent::Action chosen;
        try {
            // The action is checked before any state is looked at or changed, so a bad number
            // leaves the episode as it was. The catch only puts the method's name in front of the
            // message.
            chosen = actionOf(action);
        } catch (const std::invalid_argument& error) {
            throw py::value_error(std::string("plix3d.Env.step: ") + error.what());
        }
        if (!started_) throw std::runtime_error("plix3d.Env.step: call reset() first");
        // The game knows nothing of the step limit and could go on after a cut, so truncated_ has
        // to be tested beside done().
        if (game_.done() || truncated_) {
            throw std::runtime_error("plix3d.Env.step: the episode is over; call reset()");
        }
        game_.step(chosen);
        ++steps_;
        // An episode that ends by itself on the very step that reaches the limit counts as
        // terminated, not truncated. With a limit of 100, the 100th step makes steps_ 100 and sets
        // the flag only if the game is not done; a limit of 0 never cuts.
        truncated_ = !game_.done() && maxEpisodeSteps_ != 0 && steps_ >= maxEpisodeSteps_;
        refresh();
        return info();
    }

    // The events of the last step (or reset), the default reward and the
    // game's counts.
    py::dict info() const {
        // Reads the state without changing it, so it can be called again between steps with the
        // same result.
        const agent::Events& events = game_.events();
        py::dict dict = eventsDict(events);
        dict["default_reward"] = defaultReward(events);
        dict["terminated"] = game_.done();
        dict["truncated"] = truncated_;
        dict["round"] = game_.round();
        dict["level"] = game_.level();
        dict["player_score"] = game_.playerScore();
        dict["computer_score"] = game_.computerScore();
        dict["place"] = placeName(game_.place());
        dict["steps"] = steps_;
        return dict;
    }

    // `self` is the Python object that wraps this EnvCore; as the array's owner it keeps the game
    // alive while the array exists. The const_casts are there because viewOf takes a plain void
    // pointer, and readOnly then keeps Python from writing through it.
    py::array view(py::handle self) {
        switch (observation_) {
            case Observation::Grid:
                return readOnly(
                    viewOf(observation_, const_cast<std::int16_t*>(game_.grid().data()), self));
            case Observation::Screen:
                return readOnly(
                    viewOf(observation_, const_cast<std::uint8_t*>(game_.screen().data()), self));
            case Observation::Racers:
                return readOnly(viewOf(observation_, racers_.data(), self));
        }
        return {};
    }

    EnvSnapshot snapshot() const {
        // Before the first reset there is no episode to save.
        if (!started_) throw std::runtime_error("plix3d.Env.snapshot: call reset() first");
        EnvSnapshot taken;
        game_.save(taken.snapshot);
        taken.owner = this;
        taken.steps = steps_;
        taken.truncated = truncated_;
        return taken;
    }

    void restore(const EnvSnapshot& taken) {
        // Checked before anything is touched, so a refused snapshot leaves the current episode in
        // place.
        if (taken.owner != this) {
            throw py::value_error("plix3d.Env.restore: the snapshot is not one of this game's");
        }
        game_.restore(taken.snapshot);
        // Both come back with the game: otherwise the limit would count from the abandoned line of
        // play, and a position saved before the cut would still be refused by step.
        steps_ = taken.steps;
        truncated_ = taken.truncated;
        refresh();
    }

    bool started() const { return started_; }

  private:
    // Brings the screen up to date (a pending block put goes in) and the
    // racers' records, so that the views show this decision.
    void refresh() {
        // Called for its effect, and the result is dropped. The grid needs no such step, as its
        // view lies directly on the game's grid.
        if (observation_ == Observation::Screen) static_cast<void>(game_.screen());
        if (observation_ == Observation::Racers) {
            // The records are copied into racers_, whose address stays the same, so racer views
            // already handed out follow the game.
            writeObservation(game_, observation_, reinterpret_cast<std::byte*>(racers_.data()));
        }
    }

    agent::Game game_;
    Observation observation_;
    int level_;
    std::uint64_t maxEpisodeSteps_;
    std::array<RacerRecordOut, 5> racers_{};
    std::uint64_t steps_ = 0;
    bool truncated_ = false;
    bool started_ = false;
};

PoolOptions poolOptions(std::size_t games, std::size_t threads, int level,
                        const std::string& observation, bool sound, std::uint64_t seed,
                        std::uint64_t maxEpisodeSteps) {
    // py::value_error derives from std::runtime_error, not std::invalid_argument, so the handlers
    // here and in the PoolCore constructor let it pass and the prefix is not added twice.
    if (threads == 0) throw py::value_error("plix3d.VectorEnv: threads must be at least 1");
    try {
        return {games, threads, level, observationOf(observation), sound, seed, maxEpisodeSteps};
    } catch (const std::invalid_argument& error) {
        throw py::value_error(std::string("plix3d.VectorEnv: ") + error.what());
    }
}

// A one-dimensional view with one element per game. The stride is sizeof(T), which for EventsOut
// includes the padding at its end. The view is writable and shares the pool's memory, so what
// Python writes lands in the pool's own buffer.
template <typename T>
py::array bufferView(T* data, std::size_t games, py::handle owner) {
    return py::array_t<T>({static_cast<py::ssize_t>(games)}, {static_cast<py::ssize_t>(sizeof(T))},
                          data, owner);
}

}  // namespace
}  // namespace plix::python

using plix::python::EnvCore;
using plix::python::EnvSnapshot;
using plix::python::EventsOut;
using plix::python::GamePool;
using plix::python::RacerRecordOut;

PYBIND11_MODULE(_plix3d, module) {
    module.doc() = "PLIX-3D's step interface: the game as an environment for programs that play";
    // Both record types must be registered before the first dtype::of on them: pybind11 throws for
    // a struct it has no description of, and the attributes below would then fail the import.
    PYBIND11_NUMPY_DTYPE_EX(RacerRecordOut, row, "row", column, "column", rowStep, "row_step",
                            columnStep, "column_step", in, "in");
    PYBIND11_NUMPY_DTYPE_EX(EventsOut, frames, "frames", racersOut, "racers_out", roundStarted,
                            "round_started", roundWon, "round_won", roundLost, "round_lost",
                            matchOver, "match_over", programEnded, "program_ended");
    module.attr("ACTIONS") = plix::python::kActions;
    module.attr("racer_dtype") = py::dtype::of<RacerRecordOut>();
    module.attr("events_dtype") = py::dtype::of<EventsOut>();

    // No constructor is bound, so Python gets a Snapshot only from EnvCore.snapshot.
    py::class_<EnvSnapshot>(module, "Snapshot", "A position of one Env's game");

    py::class_<EnvCore>(module, "EnvCore")
        .def(py::init<int, const std::string&, bool, std::uint64_t>(), py::arg("level"),
             py::arg("observation"), py::arg("sound"), py::arg("max_episode_steps"))
        .def("reset", &EnvCore::reset, py::arg("seed"))
        .def("step", &EnvCore::step, py::arg("action"))
        .def("info", &EnvCore::info)
        .def("view", [](py::object self) { return self.cast<EnvCore&>().view(self); })
        .def("snapshot", &EnvCore::snapshot)
        .def("restore", &EnvCore::restore, py::arg("snapshot"))
        .def_property_readonly("started", &EnvCore::started);

    py::class_<GamePool>(module, "PoolCore")
        .def(py::init([](std::size_t games, std::size_t threads, int level,
                         const std::string& observation, bool sound, std::uint64_t seed,
                         std::uint64_t maxEpisodeSteps) {
                 try {
                     return std::make_unique<GamePool>(plix::python::poolOptions(
                         games, threads, level, observation, sound, seed, maxEpisodeSteps));
                 } catch (const std::invalid_argument& error) {
                     throw py::value_error(std::string("plix3d.VectorEnv: ") + error.what());
                 }
             }),
             py::arg("games"), py::arg("threads"), py::arg("level"), py::arg("observation"),
             py::arg("sound"), py::arg("seed"), py::arg("max_episode_steps"))
        .def(
            "reset",
            [](GamePool& pool, std::optional<std::uint64_t> seed) {
                // `seed` is a local copy, so the pointer stays valid for the whole call, and no
                // Python object is touched while the lock is released. None becomes a null
                // pointer, which leaves the pool on its present seed.
                py::gil_scoped_release unlocked;
                pool.reset(seed ? &*seed : nullptr);
            },
            py::arg("seed"))
        .def(
            "step",
            [](GamePool& pool, const py::array_t<std::int64_t, py::array::c_style>& actions) {
                // The c_style flag guarantees the contiguous memory that the span below needs. As
                // forcecast is not given, an array of floats is refused instead of being cut to
                // integers. The shape must be exactly (games,).
                if (actions.ndim() != 1 ||
                    static_cast<std::size_t>(actions.size()) != pool.size()) {
                    throw py::value_error(
                        "plix3d.VectorEnv.step: " + std::to_string(actions.size()) +
                        " actions for " + std::to_string(pool.size()) + " games");
                }
                if (!pool.started()) {
                    throw std::runtime_error("plix3d.VectorEnv.step: call reset() first");
                }
                const std::span<const std::int64_t> chosen(actions.data(), pool.size());
                try {
                    // The release is scoped inside the try, so the lock is held again before a
                    // handler runs or an exception reaches Python. The span stays valid because
                    // the `actions` argument holds its array throughout the call.
                    py::gil_scoped_release unlocked;
                    pool.step(chosen);
                } catch (const std::invalid_argument& error) {
                    throw py::value_error(std::string("plix3d.VectorEnv.step: ") + error.what());
                }
                return pool.endedCount();
            },
            py::arg("actions"))
        .def("observations",
             [](py::object self) {
                 GamePool& pool = self.cast<GamePool&>();
                 // Each call makes a new array over the same buffer. Since the buffers last as
                 // long as the pool, one view fetched at the start shows every later step.
                 return plix::python::viewOf(pool.options().observation, pool.observations(), self,
                                             pool.size());
             })
        .def("final_observations",
             [](py::object self) {
                 GamePool& pool = self.cast<GamePool&>();
                 return plix::python::viewOf(pool.options().observation, pool.finalObservations(),
                                             self, pool.size());
             })
        .def("rewards",
             [](py::object self) {
                 GamePool& pool = self.cast<GamePool&>();
                 return plix::python::bufferView(pool.rewards(), pool.size(), self);
             })
        .def("terminated",
             [](py::object self) {
                 GamePool& pool = self.cast<GamePool&>();
                 return plix::python::bufferView(pool.terminated(), pool.size(), self);
             })
        .def("truncated",
             [](py::object self) {
                 GamePool& pool = self.cast<GamePool&>();
                 return plix::python::bufferView(pool.truncated(), pool.size(), self);
             })
        .def("ended",
             [](py::object self) {
                 GamePool& pool = self.cast<GamePool&>();
                 return plix::python::bufferView(pool.ended(), pool.size(), self);
             })
        .def("events",
             [](py::object self) {
                 GamePool& pool = self.cast<GamePool&>();
                 return plix::python::bufferView(pool.events(), pool.size(), self);
             })
        .def("episodes", &GamePool::episodes, py::arg("game"))
        .def_property_readonly("size", &GamePool::size);
}
