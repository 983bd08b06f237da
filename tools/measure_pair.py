#!/usr/bin/env python3
"""Times two commands turn about: the CPU time (user + system) of each run of
A, then of B, pinned to one core, many times over.

A shared machine's speed drifts between runs (other tenants, clock changes),
so two commands timed in separate batches can differ by more than the change
being measured. Taken turn about, each pair of runs sees the same machine, and
the median of the pairs' B / A ratios is steady where the times themselves
are not.

  python3 tools/measure_pair.py [--runs N] [--core C] -- COMMAND_A... -- COMMAND_B...

Prints the median and least CPU time of each command, in seconds, and the
median B / A ratio. The commands' own output is discarded; a command that
fails stops the measurement with its exit status.

Example, the cost of writing a trace (README, Performance):

  python3 tools/measure_pair.py --runs 15 -- \\
      build/release/plix3d --headless --pacing queue --stop-after-plays 400000 -- \\
      build/release/plix3d --headless --pacing queue --stop-after-plays 400000 --trace /tmp/t.jsonl
"""

import argparse
import resource
import statistics
import subprocess
import sys


def cpu_seconds(command, core):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run(["taskset", "-c", str(core)] + command,
                            stdout=subprocess.DEVNULL, check=False)
    if result.returncode != 0:
        sys.exit(f"measure_pair: {' '.join(command)} exited with status {result.returncode}")
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(
        usage="measure_pair.py [--runs N] [--core C] -- COMMAND_A... -- COMMAND_B...")
    parser.add_argument("--runs", type=int, default=11, help="pairs of runs (default 11)")
    parser.add_argument("--core", type=int, default=1, help="the core to run on (default 1)")
    arguments = sys.argv[1:]
    if arguments.count("--") != 2:
        parser.error("give two commands, each after a --")
    first = arguments.index("--")
    second = arguments.index("--", first + 1)
    options = parser.parse_args(arguments[:first])
    command_a = arguments[first + 1:second]
    command_b = arguments[second + 1:]
    if not command_a or not command_b:
        parser.error("a command after -- is empty")
    if options.runs < 1:
        parser.error("--runs must be 1 or more")

    times_a, times_b, ratios = [], [], []
    for _ in range(options.runs):
        a = cpu_seconds(command_a, options.core)
        b = cpu_seconds(command_b, options.core)
        times_a.append(a)
        times_b.append(b)
        ratios.append(b / a if a > 0 else float("nan"))
    print(f"A: median {statistics.median(times_a):.4f} s, least {min(times_a):.4f} s")
    print(f"B: median {statistics.median(times_b):.4f} s, least {min(times_b):.4f} s")
    print(f"B / A: median {statistics.median(ratios):.3f} over {options.runs} pairs")


if __name__ == "__main__":
    main()
