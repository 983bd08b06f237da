"""plix3d.VectorEnv: n games stepped in C++, buffers filled in place,
automatic resets with the final observation, independence of neighbours
and threads, and the errors of bad calls."""

import numpy as np
import pytest

import plix3d

SHAPES = [
    ("grid", (51, 55), np.dtype(np.int16)),
    ("screen", (200, 320), np.dtype(np.uint8)),
    ("racers", (5,), plix3d.racer_dtype),
]


def actions_for(steps, games, seed):
    draws = np.random.default_rng(seed).integers(0, 10, size=(steps, games))
    return np.where(draws == 0, 1, np.where(draws == 1, 2, 0)).astype(np.int64)


def trajectory(env, actions, game):
    """Copies of game `game`'s observation, reward, flags and final
    observation (where its episode ended) at each step."""
    rows = []
    for step_actions in actions:
        obs, rewards, terminated, truncated, info = env.step(step_actions)
        final = info["final_observation"][game].copy() if info.get(
            "_final_observation", np.zeros(env.num_envs, bool))[game] else None
        rows.append((obs[game].copy(), rewards[game], terminated[game], truncated[game], final))
    return rows


def same(one, two):
    def equal(a, b):
        if a is None or b is None:
            return a is b
        return np.array_equal(a, b)
    return len(one) == len(two) and all(
        all(equal(a, b) for a, b in zip(x, y)) for x, y in zip(one, two))


@pytest.mark.parametrize("observation,shape,dtype", SHAPES)
def test_buffers_have_the_shapes_and_are_filled_in_place(observation, shape, dtype):
    env = plix3d.VectorEnv(3, threads=2, observation=observation, seed=1)
    obs, info = env.reset()
    assert obs.shape == (3,) + shape and obs.dtype == dtype
    assert env.single_observation_space.shape == shape and env.single_action_space.n == 5
    assert info["events"].dtype == plix3d.events_dtype and info["events"].shape == (3,)
    before = obs.copy()
    for _ in range(8):
        result = env.step(np.zeros(3, np.int64))
    obs2, rewards, terminated, truncated, info = result
    assert obs2 is obs and env.step([0, 0, 0])[1] is rewards   # the same arrays each step
    assert rewards.dtype == np.float64 and rewards.shape == (3,)
    assert terminated.dtype == truncated.dtype == np.bool_ and terminated.shape == (3,)
    assert not obs.flags.writeable
    if observation != "screen":  # the screen of 8 steps may differ only in the walls
        assert (obs != before).any()
    assert (rewards == plix3d.default_reward(info["events"])).all()


def test_a_games_run_depends_neither_on_its_neighbours_nor_on_threads():
    steps = 400  # long enough for episodes to end and restart
    mine = actions_for(steps, 1, seed=11)
    crowd = np.concatenate([mine, actions_for(steps, 5, seed=12)], axis=1)
    other_crowd = np.concatenate([mine, actions_for(steps, 5, seed=13)], axis=1)
    alone = plix3d.VectorEnv(1, threads=1, seed=9, max_episode_steps=150)
    one_thread = plix3d.VectorEnv(6, threads=1, seed=9, max_episode_steps=150)
    three_threads = plix3d.VectorEnv(6, threads=3, seed=9, max_episode_steps=150)
    for env in (alone, one_thread, three_threads):
        env.reset()
    reference = trajectory(alone, mine, 0)
    assert any(row[4] is not None for row in reference)  # an episode ended on the way
    assert same(reference, trajectory(one_thread, crowd, 0))
    assert same(reference, trajectory(three_threads, other_crowd, 0))


def test_every_game_matches_an_env_on_its_episode_seed():
    """Game i's episode e is Env's on the seed mixed from the VectorEnv's
    seed, i and e: the same observations, rewards and ends, the final
    observation included, and the next episode starts in the same step."""
    games, seed, limit = 3, 21, 40
    env = plix3d.VectorEnv(games, threads=2, seed=seed, max_episode_steps=limit)
    env.reset()
    actions = actions_for(2 * limit + 5, games, seed=4)
    rows = [trajectory(env, actions, 0)]
    for game in range(1, games):
        again = plix3d.VectorEnv(games, threads=2, seed=seed, max_episode_steps=limit)
        again.reset()
        rows.append(trajectory(again, actions, game))
    for game in range(games):
        single = plix3d.Env(seed=plix3d._episode_seed(seed, 0, game), max_episode_steps=limit)
        single.reset()
        episode = 0
        for t, (obs, reward, terminated, truncated, final) in enumerate(rows[game]):
            o, r, te, tr, _ = single.step(actions[t][game])
            assert (r, te, tr) == (reward, terminated, truncated), (game, t)
            if te or tr:
                assert np.array_equal(final, o)
                episode += 1
                single = plix3d.Env(seed=plix3d._episode_seed(seed, episode, game),
                                    max_episode_steps=limit)
                o, _ = single.reset()
            assert np.array_equal(obs, o), (game, t)
        assert episode >= 2 and env.episodes(0) == 3


def test_ended_games_restart_with_the_final_observation_in_info():
    env = plix3d.VectorEnv(4, threads=2, seed=5)
    env.reset()
    ended_seen = 0
    for _ in range(400):
        obs, rewards, terminated, truncated, info = env.step(np.zeros(4, np.int64))
        if "_final_observation" in info:
            mask = info["_final_observation"]
            assert (mask == (terminated | truncated)).all() and mask.any()
            for game in np.flatnonzero(mask):
                assert info["events"][game]["match_over"]
                assert info["events"][game]["racers_out"] & 1
                assert not np.array_equal(info["final_observation"][game], obs[game])
            ended_seen += int(mask.sum())
        else:
            assert not terminated.any() and not truncated.any()
    assert ended_seen >= 4
    assert sum(env.episodes(g) for g in range(4)) == 4 + ended_seen


def test_seeds_reproduce_and_reset_with_a_seed_starts_again():
    actions = actions_for(150, 4, seed=8)
    one, two = plix3d.VectorEnv(4, seed=77), plix3d.VectorEnv(4, threads=1, seed=77)
    one.reset(), two.reset()
    first = [trajectory(one, actions, g) for g in range(1)]
    assert same(first[0], trajectory(two, actions, 0))
    one.reset(seed=77)
    assert same(first[0], trajectory(one, actions, 0))
    other = plix3d.VectorEnv(4, seed=78)
    other.reset()
    assert not same(first[0], trajectory(other, actions, 0))


def test_a_callers_reward_replaces_the_default():
    env = plix3d.VectorEnv(2, seed=3, reward=lambda events: 3.0 * events["frames"] - 1)
    env.reset()
    for _ in range(5):
        _, rewards, _, _, info = env.step([1, 2])
        assert (rewards == 3.0 * info["events"]["frames"] - 1).all()


def test_bad_calls():
    with pytest.raises(RuntimeError, match="reset"):
        plix3d.VectorEnv(2, seed=1).step([0, 0])
    env = plix3d.VectorEnv(2, threads=2, seed=1)
    obs, _ = env.reset()
    before = obs.copy()
    for actions, error in [([0, 5], ValueError), ([-1, 0], ValueError), ([0], ValueError),
                           ([0, 0, 0], ValueError), ([[0, 0]], ValueError),
                           ([0.5, 1.0], TypeError), ("ab", (TypeError, ValueError))]:
        with pytest.raises(error):
            env.step(actions)
        assert np.array_equal(obs, before)  # no game moved
    env.step(np.array([1, 2], dtype=np.int32))
    for kwargs in [{"n": 0}, {"n": 2, "threads": 0}, {"n": 2, "level": 9},
                   {"n": 2, "observation": "sound"}, {"n": 2, "seed": -5}]:
        with pytest.raises(ValueError):
            plix3d.VectorEnv(**kwargs)
    with pytest.raises(IndexError):
        env.episodes(2)


def test_python_threads_stepping_one_env_at_once_are_refused_not_crashed():
    import threading
    env = plix3d.VectorEnv(16, threads=2, seed=1)
    env.reset()
    refused, done = [], []

    def play():
        for _ in range(500):
            try:
                env.step(np.zeros(16, np.int64))
                done.append(1)
            except RuntimeError as error:
                refused.append(str(error))

    threads = [threading.Thread(target=play) for _ in range(3)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert len(done) + len(refused) == 1500 and done
    assert all("another thread" in message for message in refused)
