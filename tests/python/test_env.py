"""plix3d.Env: Gymnasium's calls and shapes, views of the game's memory,
seeds, snapshots, rewards and the errors of bad calls."""

import numpy as np
import pytest

import plix3d

NOON = 4320000

SHAPES = [
    ("grid", (51, 55), np.dtype(np.int16)),
    ("screen", (200, 320), np.dtype(np.uint8)),
    ("racers", (5,), plix3d.racer_dtype),
]


def turns(steps, seed=3):
    """Actions that turn now and then, as a program might."""
    draws = np.random.default_rng(seed).integers(0, 10, size=steps)
    return [1 if d == 0 else 2 if d == 1 else 0 for d in draws]


def play(env, actions):
    """Copies of each step's observation, with its reward and flags."""
    record = []
    for action in actions:
        obs, reward, terminated, truncated, _ = env.step(action)
        record.append((obs.copy(), reward, terminated, truncated))
        if terminated or truncated:
            break
    return record


@pytest.mark.parametrize("observation,shape,dtype", SHAPES)
def test_reset_and_step_give_gymnasium_shapes(observation, shape, dtype):
    env = plix3d.Env(observation=observation, seed=NOON)
    assert env.action_space.n == 5 and env.action_space.shape == ()
    assert env.observation_space.shape == shape and env.observation_space.dtype == dtype
    result = env.reset()
    assert isinstance(result, tuple) and len(result) == 2
    obs, info = result
    assert obs.shape == shape and obs.dtype == dtype and isinstance(info, dict)
    assert info["round"] == 1 and info["place"] == "step" and info["round_started"]
    result = env.step(0)
    assert isinstance(result, tuple) and len(result) == 5
    obs, reward, terminated, truncated, info = result
    assert obs.shape == shape and obs.dtype == dtype
    assert isinstance(reward, float)
    assert terminated is False and truncated is False
    assert set(info) >= {"frames", "racers_out", "round_started", "round_won", "round_lost",
                         "match_over", "program_ended"}
    if observation != "racers":
        assert env.observation_space.contains(obs)


def test_grid_view_is_the_games_memory_changing_in_place():
    env = plix3d.Env(observation="grid", seed=NOON)
    obs, _ = env.reset()
    before = obs.copy()
    assert set(np.unique(obs)) == {0, 1}
    for _ in range(10):
        later, *_ = env.step(0)
    assert later is obs                      # the same view, filled by the game
    assert not obs.flags.writeable and not obs.flags.owndata
    assert (obs != before).any()             # trails were laid
    assert ((obs == 1) | (before == 0)).all()  # nothing taken was freed in a round
    with pytest.raises(ValueError):
        obs[0, 0] = 0


def test_racers_and_screen_views_follow_the_game():
    racers = plix3d.Env(observation="racers", seed=NOON)
    grid = plix3d.Env(observation="grid", seed=NOON)
    screen = plix3d.Env(observation="screen", seed=NOON)
    for env in (racers, grid, screen):
        env.reset()
    pictures = [screen.observe().copy()]
    for action in turns(30):
        for env in (racers, grid, screen):
            env.step(action)
        pictures.append(screen.observe().copy())
        me = racers.observe()[0]
        assert me["in"] and abs(int(me["row_step"])) + abs(int(me["column_step"])) == 1
        assert grid.observe()[me["row"], me["column"]] == 1  # the player's own cell is taken
    assert set(np.unique(pictures[-1])) <= {0, 1, 2, 3}
    assert any((a != b).any() for a, b in zip(pictures, pictures[1:]))


def test_seeds_reproduce_and_differ():
    actions = turns(400)
    first = play(plix3d.Env(seed=NOON), [])
    one, two, other = plix3d.Env(seed=NOON), plix3d.Env(seed=NOON), plix3d.Env(seed=NOON + 6100)
    runs = []
    for env in (one, two, other):
        env.reset()
        runs.append(play(env, actions))
    assert first == []
    same = all((a[0] == b[0]).all() and a[1:] == b[1:] for a, b in zip(runs[0], runs[1]))
    assert same and len(runs[0]) == len(runs[1])
    assert any((a[0] != b[0]).any() for a, b in zip(runs[0], runs[2]))
    # A reset with the seed again plays the same episode again.
    one.reset(seed=NOON)
    again = play(one, actions)
    assert all((a[0] == b[0]).all() and a[1:] == b[1:] for a, b in zip(runs[0], again))
    # Resets without a seed go on to new episodes, the same for the same seed.
    one.reset(), two.reset(seed=NOON), two.reset()
    assert one.seed_used == two.seed_used != NOON


def test_snapshot_and_restore_replay_the_same_future():
    env = plix3d.Env(observation="grid", seed=NOON)
    env.reset()
    for action in turns(20, seed=5):
        env.step(action)
    snapshot = env.snapshot()
    future = turns(60, seed=6)
    first = play(env, future)
    obs, info = env.restore(snapshot)
    assert info["steps"] == 20
    second = play(env, future)
    assert len(first) == len(second)
    assert all((a[0] == b[0]).all() and a[1:] == b[1:] for a, b in zip(first, second))
    # As often as asked, and after the episode's end too.
    done = second[-1][2]
    while not done:
        done = env.step(0)[2]
    env.restore(snapshot)
    assert env.step(future[0])[1] == first[0][1]


def test_snapshot_goes_back_only_into_its_own_env():
    env, other = plix3d.Env(seed=NOON), plix3d.Env(seed=NOON)
    env.reset(), other.reset()
    with pytest.raises(ValueError, match="not one of this game's"):
        other.restore(env.snapshot())
    with pytest.raises(TypeError):
        env.restore("a position")
    with pytest.raises(RuntimeError):
        plix3d.Env(seed=NOON).snapshot()


def test_default_reward_and_a_callers_reward():
    seen = []

    def reward(info):
        seen.append(info)
        return 2.5 * info["frames"]

    plain, custom = plix3d.Env(seed=NOON), plix3d.Env(seed=NOON, reward=reward)
    plain.reset(), custom.reset()
    totals = []
    while True:
        _, r, terminated, _, info = plain.step(0)
        _, r2, *_ = custom.step(0)
        assert r == plix3d.default_reward(info)
        assert r2 == 2.5 * info["frames"]
        totals.append(r)
        if terminated:
            break
    assert len(seen) == len(totals)
    assert info["racers_out"] & 1 and totals[-1] <= -99   # the crash's penalty
    assert sum(1 for r in totals if r > 0) > len(totals) // 2  # frames survived


def test_episode_ends_and_step_limit():
    env = plix3d.Env(seed=NOON, max_episode_steps=7)
    env.reset()
    flags = [env.step(0)[2:4] for _ in range(7)]
    assert flags == [(False, False)] * 6 + [(False, True)]
    with pytest.raises(RuntimeError, match="episode is over"):
        env.step(0)
    env.reset()
    assert env.step(0)[3] is False


@pytest.mark.parametrize("action,error", [
    (5, ValueError), (-1, ValueError), (1 << 40, ValueError),
    (1.5, TypeError), ("1", TypeError), (None, TypeError), (True, TypeError),
])
def test_bad_actions(action, error):
    env = plix3d.Env(seed=NOON)
    env.reset()
    obs = env.observe().copy()
    with pytest.raises(error):
        env.step(action)
    assert (env.observe() == obs).all()
    env.step(np.int64(1))  # NumPy's whole numbers are whole numbers


@pytest.mark.parametrize("kwargs,error", [
    ({"observation": "pixels"}, ValueError),
    ({"level": 0}, ValueError),
    ({"level": 4}, ValueError),
    ({"seed": -1}, ValueError),
    ({"seed": 1 << 64}, ValueError),
    ({"seed": "noon"}, TypeError),
    ({"max_episode_steps": 0}, ValueError),
    ({"reward": 3}, TypeError),
])
def test_bad_arguments(kwargs, error):
    with pytest.raises(error):
        plix3d.Env(**kwargs)


def test_step_before_reset_and_after_the_end():
    env = plix3d.Env(seed=NOON)
    with pytest.raises(RuntimeError, match="reset"):
        env.step(0)
    env.reset()
    while not env.step(0)[2]:
        pass
    for _ in range(2):
        with pytest.raises(RuntimeError, match="episode is over"):
            env.step(0)
    env.reset()
    env.step(0)
