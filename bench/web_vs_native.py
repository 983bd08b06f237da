#!/usr/bin/env python3
"""The WebAssembly build against the native one on the same work, side by
side in one run: plix_run_bench (bench/run_bench.cpp) natively, under node
(the web-node preset's build) and, with --chromium, in a page of Debian's
chromium (the web-page preset's build, through web/run_bench_page.mjs),
turn about, round after round, each pinned to one core; chromium, whose
page shares its process with the browser's other threads and talks to its
other processes, to that core and the next (on one core alone its times
vary by 2x from run to run).

A shared machine's speed drifts between runs, so each round's WebAssembly
times are divided by that round's native time; the medians of those ratios
are the figures, beside the median times.

  python3 bench/web_vs_native.py [--rounds N] [--core C] [--chromium] [--no-build]

Builds the three first (the bench preset, and the web presets' bench
targets) unless told --no-build.
"""

import argparse
import os
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NATIVE = os.path.join(ROOT, "build", "bench", "bench", "plix_run_bench")
NODE_JS = os.path.join(ROOT, "build", "web-node", "bench", "plix_run_bench.js")
PAGE_DIR = os.path.join(ROOT, "build", "web-page", "bench", "page")
FIGURES = ("demo_ms", "long_ms")


def build():
    steps = [
        ["cmake", "--preset", "bench"],
        ["cmake", "--build", "--preset", "bench", "-j5", "--target", "plix_run_bench"],
        ["cmake", "--preset", "web-node"],
        ["cmake", "--build", "--preset", "web-node", "-j5", "--target", "plix_run_bench"],
        ["cmake", "--preset", "web-page"],
        ["cmake", "--build", "--preset", "web-page", "-j5", "--target", "plix_run_bench_page"],
    ]
    for step in steps:
        if subprocess.run(step, cwd=ROOT, stdout=subprocess.DEVNULL).returncode != 0:
            sys.exit(f"web_vs_native: {' '.join(step)} failed")


def figures(command, cores):
    """Runs `command` pinned to `cores` and reads plix_run_bench's lines."""
    result = subprocess.run(["taskset", "-c", cores] + command, cwd=ROOT,
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit(f"web_vs_native: {' '.join(command)} exited with status "
                 f"{result.returncode}: {result.stderr.strip() or result.stdout.strip()}")
    read = {}
    for line in result.stdout.splitlines():
        name, _, value = line.partition(" ")
        if name in FIGURES:
            read[name] = float(value)
    if set(read) != set(FIGURES):
        sys.exit(f"web_vs_native: {' '.join(command)} printed {result.stdout!r}")
    return read


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[2].strip())
    parser.add_argument("--rounds", type=int, default=5, help="rounds of runs (default 5)")
    parser.add_argument("--core", type=int, default=3, help="the core to run on (default 3)")
    parser.add_argument("--chromium", action="store_true", help="the browser page too")
    parser.add_argument("--no-build", action="store_true", help="take the builds as they are")
    parser.add_argument("--node-js", default=NODE_JS, help="another node build's plix_run_bench.js")
    parser.add_argument("--page-dir", default=PAGE_DIR, help="another page build's bench page")
    options = parser.parse_args()
    if options.rounds < 1:
        parser.error("--rounds must be 1 or more")
    if not options.no_build:
        build()

    runners = {"native": [NATIVE], "node": ["node", options.node_js]}
    if options.chromium:
        runners["chromium"] = ["node", os.path.join(ROOT, "web", "run_bench_page.mjs"),
                              options.page_dir]
    times = {name: {figure: [] for figure in FIGURES} for name in runners}
    ratios = {name: {figure: [] for figure in FIGURES} for name in runners if name != "native"}
    for _ in range(options.rounds):
        native = None
        for name, command in runners.items():
            cores = f"{options.core},{options.core + 1}" if name == "chromium" else str(options.core)
            read = figures(command, cores)
            if native is None:
                native = read
            for figure in FIGURES:
                times[name][figure].append(read[figure])
                if name != "native":
                    ratios[name][figure].append(read[figure] / native[figure])

    print(f"medians of {options.rounds} rounds, core {options.core}"
          f"{f' (chromium {options.core} and {options.core + 1})' if options.chromium else ''}:")
    for name in runners:
        line = f"  {name:9}"
        for figure in FIGURES:
            line += f"  {figure} {statistics.median(times[name][figure]):9.4f}"
            if name != "native":
                each = ratios[name][figure]
                line += f" ({statistics.median(each):.2f}x native)"
        print(line)
    for name, figure_ratios in ratios.items():
        for figure, each in figure_ratios.items():
            print(f"  {name} {figure} each round: " + " ".join(f"{r:.2f}x" for r in each))


if __name__ == "__main__":
    main()
