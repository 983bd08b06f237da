"""PLIX-3D as an environment for programs that play, in Gymnasium's shape.

    import plix3d
    env = plix3d.Env(level=1, observation="grid", seed=4320000)
    obs, info = env.reset()
    while True:
        obs, reward, terminated, truncated, info = env.step(0)
        if terminated or truncated:
            break

Actions (``ACTIONS``): 0 no key, 1 turn left (Ins), 2 turn right (Del),
3 fast walls (F10), 4 normal wall speed (F9); the level's rules apply, as
they do to the keys. A step is one decision of the player's racer (the
first Read key call of its step), as ``docs/AGENTS.md`` describes.

Observations are NumPy arrays over the game's own memory, read-only, valid
until the next step, reset or restore (they change in place): ``"grid"``
the 51 x 55 occupancy grid (int16, 1 = occupied), ``"screen"`` the
200 x 320 screen (uint8 palette indices 0 to 3), ``"racers"`` five records
(``racer_dtype``: row, column, row_step, column_step, in), 0 the player's.

The default reward (``default_reward``): +1 a frame survived, +100 a round
won, -100 when the player's racer runs into a wall. ``reward=`` replaces it.
"""

import os as _os

import numpy as _np

from ._plix3d import ACTIONS, EnvCore as _EnvCore, PoolCore as _PoolCore
from ._plix3d import Snapshot, events_dtype, racer_dtype

__all__ = [
    "ACTIONS",
    "ACTION_MEANINGS",
    "Box",
    "Discrete",
    "Env",
    "Snapshot",
    "VectorEnv",
    "default_reward",
    "events_dtype",
    "racer_dtype",
]

ACTION_MEANINGS = ("no key", "left", "right", "faster", "normal wall speed")

_OBSERVATIONS = {
    "grid": ((51, 55), _np.int16, 0, 1),
    "screen": ((200, 320), _np.uint8, 0, 3),
    "racers": ((5,), racer_dtype, None, None),
}

_SEED_LIMIT = 1 << 64


class Discrete:
    """The actions: whole numbers 0 to n - 1 (Gymnasium's Discrete, its attributes)."""

    def __init__(self, n):
        self.n = n
        self.shape = ()
        self.dtype = _np.dtype(_np.int64)
        self.start = 0

    def contains(self, x):
        try:
            return 0 <= int(x) < self.n and int(x) == x
        except (TypeError, ValueError):
            return False

    def sample(self):
        return int(_np.random.randint(self.n))

    def __repr__(self):
        return f"Discrete({self.n})"


class Box:
    """An observation's shape, element type and bounds (Gymnasium's Box, its attributes)."""

    def __init__(self, low, high, shape, dtype):
        self.shape = tuple(shape)
        self.dtype = _np.dtype(dtype)
        self.low = low
        self.high = high

    def contains(self, x):
        x = _np.asarray(x)
        if x.shape != self.shape or x.dtype != self.dtype:
            return False
        if self.low is None:
            return True
        return bool(_np.all(x >= self.low) and _np.all(x <= self.high))

    def __repr__(self):
        return f"Box({self.low}, {self.high}, {self.shape}, {self.dtype})"


try:  # Gymnasium's own spaces when it is installed (it is not in Debian)
    import gymnasium as _gym
except ImportError:  # pragma: no cover - depends on the machine
    _gym = None


def _spaces(observation):
    if observation not in _OBSERVATIONS:
        raise ValueError(
            f"observation {observation!r} is none of 'grid', 'screen', 'racers'")
    shape, dtype, low, high = _OBSERVATIONS[observation]
    if _gym is not None and low is not None:
        return (_gym.spaces.Discrete(ACTIONS),
                _gym.spaces.Box(low=low, high=high, shape=shape, dtype=dtype))
    return Discrete(ACTIONS), Box(low, high, shape, dtype)


def default_reward(events):
    """+1 a frame survived, +100 a round won, -100 when the player's racer
    runs into a wall (bit 0 of racers_out). `events` is a step's info dict,
    or a VectorEnv's structured array of events (then one reward a game)."""
    if isinstance(events, dict):
        return (float(events["frames"]) + 100.0 * bool(events["round_won"])
                - 100.0 * bool(events["racers_out"] & 1))
    return (events["frames"] + 100.0 * events["round_won"]
            - 100.0 * (events["racers_out"] & 1))


def _fresh_seed():
    return int.from_bytes(_os.urandom(8), "little")


def _checked_seed(seed, who):
    if seed is None:
        return None
    if isinstance(seed, bool) or not isinstance(seed, (int, _np.integer)):
        raise TypeError(f"{who}: seed must be a whole number, not {type(seed).__name__}")
    seed = int(seed)
    if not 0 <= seed < _SEED_LIMIT:
        raise ValueError(f"{who}: seed {seed} is outside 0 to 2**64 - 1")
    return seed


def _checked_limit(limit, who):
    if limit is None:
        return 0
    if isinstance(limit, bool) or not isinstance(limit, (int, _np.integer)) or limit < 1:
        raise ValueError(f"{who}: max_episode_steps must be a whole number from 1, or None")
    return int(limit)


def _checked_reward(reward, who):
    if reward is not None and not callable(reward):
        raise TypeError(f"{who}: reward must be a function of the events, or None")
    return reward


class Env(_gym.Env if _gym is not None else object):
    """One game, one decision a step.

    Env(level=1, observation="grid", seed=None, sound=True,
        max_episode_steps=None, reward=None)

    `seed` is the time of day at program start in hundredths of a second
    (mod 8 640 000) for the first reset; a reset without a seed starts the
    next episode on a seed mixed from it and the episode's number. None:
    a fresh seed from the system. `reward(info) -> float` replaces the
    default reward. `truncated` turns true after max_episode_steps steps.
    info carries the step's events (frames, racers_out, round_started,
    round_won, round_lost, match_over, program_ended) and the game's round,
    level, scores, place and steps.
    """

    metadata = {"render_modes": []}
    render_mode = None

    def __init__(self, level=1, observation="grid", seed=None, sound=True,
                 max_episode_steps=None, reward=None):
        self.action_space, self.observation_space = _spaces(observation)
        self.observation = observation
        self._reward = _checked_reward(reward, "plix3d.Env")
        self._core = _EnvCore(int(level), observation, bool(sound),
                              _checked_limit(max_episode_steps, "plix3d.Env"))
        self._view = self._core.view()
        seed = _checked_seed(seed, "plix3d.Env")
        self._base_seed = _fresh_seed() if seed is None else seed
        self._episode = 0
        self._next_seed_explicit = seed is not None

    def reset(self, seed=None, options=None):
        """Starts an episode: (observation, info)."""
        seed = _checked_seed(seed, "plix3d.Env.reset")
        if seed is not None:
            self._base_seed, self._episode, self._next_seed_explicit = seed, 0, True
        if self._next_seed_explicit:
            start = self._base_seed
            self._next_seed_explicit = False
        else:
            start = _episode_seed(self._base_seed, self._episode)
        self._episode += 1
        self.seed_used = start
        self._core.reset(start)
        return self._view, self._core.info()

    def step(self, action):
        """Answers the decision: (observation, reward, terminated, truncated, info)."""
        info = self._core.step(_checked_action(action))
        reward = info["default_reward"] if self._reward is None else float(self._reward(info))
        return self._view, reward, info["terminated"], info["truncated"], info

    def observe(self):
        """The observation as it stands (the same view step returns)."""
        return self._view

    def snapshot(self):
        """The whole run as it stands, for restore() into this same Env."""
        return self._core.snapshot()

    def restore(self, snapshot):
        """Takes the game back to `snapshot`: (observation, info)."""
        if not isinstance(snapshot, Snapshot):
            raise TypeError("plix3d.Env.restore: not a plix3d.Snapshot")
        self._core.restore(snapshot)
        return self._view, self._core.info()

    def close(self):
        pass


def _checked_action(action):
    if isinstance(action, (bool, _np.bool_)):
        raise TypeError("plix3d: an action is a whole number 0 to 4, not a bool")
    try:
        value = int(action)
    except (TypeError, ValueError):
        raise TypeError(f"plix3d: an action is a whole number 0 to 4, not {action!r}") from None
    if value != action:
        raise TypeError(f"plix3d: an action is a whole number 0 to 4, not {action!r}")
    return value


def _mix(x):
    x = (x + 0x9E3779B97F4A7C15) % _SEED_LIMIT
    x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) % _SEED_LIMIT
    x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) % _SEED_LIMIT
    return x ^ (x >> 31)


def _episode_seed(seed, episode, game=0):
    """The seed of a game's episode (splitmix64, as the C++ Batch mixes it)."""
    return _mix((_mix(seed ^ _mix(game)) + episode) % _SEED_LIMIT)


class VectorEnv:
    """n games stepped by one call, in C++, on `threads` threads, without
    the interpreter's lock.

    VectorEnv(n, threads=None, level=1, observation="grid", seed=None,
              sound=True, max_episode_steps=None, reward=None)

    threads None: as many as the process may run on, up to 4 (and up to n).

    step(actions) takes n actions (0 to 4) and returns (observations,
    rewards, terminated, truncated, info): the same NumPy arrays each call,
    filled in place (observations (n, ...), rewards float64 (n,), flags
    bool (n,)). A game whose episode ends starts its next at once
    (Gymnasium's convention): its row of observations is the new episode's
    first, and info["final_observation"] (n, ...) holds its last, where
    info["_final_observation"] is true. info["events"] is the step's events
    (``events_dtype``, one record a game). Game i's e-th episode plays on a
    seed mixed from `seed`, i and e, so its run does not depend on its
    neighbours or the thread count. `reward(events) -> n rewards` replaces
    the default reward.
    """

    def __init__(self, n, threads=None, level=1, observation="grid", seed=None,
                 sound=True, max_episode_steps=None, reward=None):
        if isinstance(n, bool) or not isinstance(n, (int, _np.integer)) or n < 1:
            raise ValueError("plix3d.VectorEnv: n must be a whole number of games from 1")
        if threads is None:
            threads = min(4, len(_os.sched_getaffinity(0)), int(n))
        if isinstance(threads, bool) or not isinstance(threads, (int, _np.integer)) \
                or threads < 1:
            raise ValueError("plix3d.VectorEnv: threads must be a whole number from 1")
        self.num_envs = int(n)
        self.single_action_space, self.single_observation_space = _spaces(observation)
        self.observation = observation
        self._reward = _checked_reward(reward, "plix3d.VectorEnv")
        seed = _checked_seed(seed, "plix3d.VectorEnv")
        self._core = _PoolCore(self.num_envs, int(threads), int(level), observation,
                               bool(sound), _fresh_seed() if seed is None else seed,
                               _checked_limit(max_episode_steps, "plix3d.VectorEnv"))
        shape = self.single_observation_space.shape
        self.observation_space = Box(None, None, (self.num_envs,) + shape,
                                     self.single_observation_space.dtype)
        self.action_space = Box(0, ACTIONS - 1, (self.num_envs,), _np.int64)
        core = self._core
        self._observations = _read_only(core.observations())
        self._final = _read_only(core.final_observations())
        self._rewards = core.rewards()
        self._terminated = _read_only(core.terminated())
        self._truncated = _read_only(core.truncated())
        self._ended = _read_only(core.ended())
        self._events = _read_only(core.events())
        self._info = {"events": self._events}
        self._info_ended = {"events": self._events, "final_observation": self._final,
                            "_final_observation": self._ended}
        self._started = False

    def reset(self, seed=None, options=None):
        """Starts every game's next episode (with `seed`: each game's first
        on it): (observations, info)."""
        seed = _checked_seed(seed, "plix3d.VectorEnv.reset")
        self._core.reset(seed)
        self._started = True
        return self._observations, self._info

    def step(self, actions):
        """Answers every game's decision: (observations, rewards,
        terminated, truncated, info)."""
        actions = _np.asarray(actions)
        if actions.dtype.kind not in "iu":
            raise TypeError("plix3d.VectorEnv.step: actions are whole numbers 0 to 4, "
                            f"not {actions.dtype}")
        ended = self._core.step(actions)
        if self._reward is not None:
            _np.copyto(self._rewards, self._reward(self._events), casting="same_kind")
        return (self._observations, self._rewards, self._terminated, self._truncated,
                self._info_ended if ended else self._info)

    def episodes(self, game):
        """How many episodes game `game` has started."""
        if not 0 <= game < self.num_envs:
            raise IndexError(f"plix3d.VectorEnv: no game {game}")
        return self._core.episodes(game)

    def close(self):
        pass


def _read_only(array):
    array.flags.writeable = False
    return array


if _gym is not None:  # pragma: no cover - depends on the machine
    try:
        _gym.register(id="plix3d/Plix3D-v0", entry_point="plix3d:Env")
    except Exception:  # already registered (a module imported twice)
        pass
