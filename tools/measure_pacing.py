#!/usr/bin/env python3
"""Measures the pace of the machine model on headless runs with machine pacing.

The headless run with --pacing machine uses the same cost model as the window,
on a virtual clock, so these figures are the windowed game's pace:

  * the attract countdown: from the countdown's first Play (the music setup
    string, right after the title screen is finished) to the first frame tone
    of the demo, sound on, no key pressed;
  * round 1 at each level, sound on, normal wall speed, no key pressed: the
    frame rate (from the ticks of successive frame tones) and the player
    racer's speed in cells per second (one step per frame with one computer
    racer running; half a cell per step while the slow-wall flag is 1, as on
    levels 1 and 2, a whole cell on level 3), and the same at Average after
    F10 (fast walls: no slow-wall delays, a whole cell per step).

Several start times of day give several rounds (the time of day seeds each
round); the figures are medians over them.

usage: measure_pacing.py [PLIX3D_BINARY] [--speed PERCENT] [--runs N]
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

TICK_SECONDS = 2048 / 1193182
FRAME_TONE = re.compile(r"^N\d+$")
# Key script, name, and the cells the player racer makes per step: half a cell
# while the slow-wall flag is 1, a whole one after F10 and on level 3. "@2"
# is right after the match setup's Play, so F10 is read at the first step.
CASES = [
    ("0 1\n", "level 1 (Beginners)", 0.5),
    ("0 2\n", "level 2 (Average)", 0.5),
    ("0 3\n", "level 3 (Suicidal)", 1.0),
    ("0 2\n@2 F10\n", "level 2 (Average) after F10", 1.0),
]


def run(binary, workdir, name, extra):
    trace = os.path.join(workdir, name + ".jsonl")
    cmd = [binary, "--headless", "--pacing", "machine", "--trace", trace] + extra
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed with status {done.returncode}: {done.stderr.strip()}")
    with open(trace) as lines:
        return [json.loads(line) for line in lines]


def frame_ticks(events):
    """Ticks of the frame tones of the first round, up to its first crash."""
    ticks, in_round = [], False
    for event in events:
        if event["ev"] == "round":
            if in_round:
                break
            in_round = True
        elif in_round and event["ev"] == "crash":
            break
        elif in_round and event["ev"] == "play" and FRAME_TONE.match(event["s"]):
            ticks.append(event["tick"])
    return ticks


def countdown_seconds(events):
    start = next(e["tick"] for e in events if e["ev"] == "play")
    seen_round = False
    for event in events:
        if event["ev"] == "round":
            seen_round = True
        elif seen_round and event["ev"] == "play" and FRAME_TONE.match(event["s"]):
            return (event["tick"] - start) * TICK_SECONDS
    sys.exit("the demo never started")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default = os.path.join(os.path.dirname(__file__), "..", "build", "debug", "plix3d")
    parser.add_argument("binary", nargs="?", default=default)
    parser.add_argument("--speed", type=int, default=100)
    parser.add_argument("--runs", type=int, default=12)
    args = parser.parse_args()
    speed = ["--speed", str(args.speed)]

    with tempfile.TemporaryDirectory() as workdir:
        events = run(args.binary, workdir, "countdown", speed + ["--stop-after-plays", "3000"])
        print(f"attract countdown, sound on, no key: {countdown_seconds(events):.2f} s")

        print(f"round 1, sound on, no key, median over {args.runs} start times:")
        for case, (script_text, name, cells_per_step) in enumerate(CASES):
            keys = os.path.join(workdir, f"keys{case}.txt")
            with open(keys, "w") as script:
                script.write(script_text)
            rates, intervals, frames = [], [], 0
            for i in range(args.runs):
                start = f"12:{i * 7 % 60:02d}:{i * 13 % 60:02d}.00"
                events = run(args.binary, workdir, f"case{case}-{i}",
                             speed + ["--keys", keys, "--start-time", start,
                                      "--stop-after-plays", "5000"])
                ticks = frame_ticks(events)
                frames += len(ticks)
                intervals += [b - a for a, b in zip(ticks, ticks[1:])]
                if len(ticks) >= 2:
                    rates.append((len(ticks) - 1) / ((ticks[-1] - ticks[0]) * TICK_SECONDS))
            if not rates:
                print(f"  {name}: no frames")
                continue
            # A round's rate is its frames over its time; single frames vary
            # with what a frame draws and with the note queue's waits.
            fps = statistics.median(rates)
            frame_ms = statistics.median(intervals) * TICK_SECONDS * 1000
            print(f"  {name}: {fps:.1f} frames/s, player "
                  f"{fps * cells_per_step:.1f} cells/s ({len(rates)} rounds, {frames} frames, "
                  f"median frame {frame_ms:.1f} ms, rounds {min(rates):.1f} to "
                  f"{max(rates):.1f} frames/s)")


if __name__ == "__main__":
    main()
