#!/usr/bin/env python3
"""Steps a second of plix3d.VectorEnv from Python: 64 games (by default),
the grid view, Beginners, actions drawn at random (a turn one step in
eight), episodes restarting; the median of several timed rounds.

    cmake --preset release && cmake --build --preset release -j4
    PYTHONPATH=build/release/python python3 bench/python_vector_env.py [--games 64]
        [--threads N] [--steps 20000] [--rounds 5] [--observation grid]
"""

import argparse
import statistics
import sys
import time

import numpy as np

import plix3d


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--games", type=int, default=64)
    parser.add_argument("--threads", type=int, default=None, help="default: VectorEnv's own")
    parser.add_argument("--steps", type=int, default=20000, help="calls of step a round")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--observation", default="grid", choices=("grid", "screen", "racers"))
    parser.add_argument("--goal", type=float, default=1e6, help="steps a second to reach")
    args = parser.parse_args()

    env = plix3d.VectorEnv(args.games, threads=args.threads, observation=args.observation,
                           seed=1)
    env.reset()
    # The actions, drawn before the clock runs: a policy's cost is not the
    # environment's. Each call takes one row.
    draws = np.random.default_rng(1).integers(0, 16, size=(1024, args.games))
    table = np.where(draws == 0, 1, np.where(draws == 1, 2, 0)).astype(np.int64)
    for row in range(200):  # warm up: caches, the threads' first wake-ups
        env.step(table[row % len(table)])
    rates = []
    for _ in range(args.rounds):
        start = time.perf_counter()
        for row in range(args.steps):
            env.step(table[row & 1023])
        seconds = time.perf_counter() - start
        rates.append(args.steps * args.games / seconds)
    median = statistics.median(rates)
    print(f"VectorEnv({args.games}, threads={args.threads or 'default'}), {args.observation} view: "
          f"median {median / 1e6:.2f} M steps/s over {args.rounds} rounds "
          f"(each {args.steps} calls; from {min(rates) / 1e6:.2f} to {max(rates) / 1e6:.2f})")
    return 0 if median >= args.goal else 1


if __name__ == "__main__":
    sys.exit(main())
