#!/usr/bin/env python3
"""A well-behaved bot: reads every line of the protocol strictly, keeps the
grid from the round lines and the changed cells of the step lines, and turns
when a wall is ahead. Exits with status 9 (and a line on stderr) on a line it
does not understand, so that a malformed line fails the run. With LOG set,
appends each line's kind and length to that file."""
import os
import sys

ROWS, COLUMNS = 51, 55
log = open(os.environ["LOG"], "a") if os.environ.get("LOG") else None
grid = [0] * (ROWS * COLUMNS)


def bad(line):
    print("steer.py: cannot read " + repr(line[:80]), file=sys.stderr)
    sys.exit(9)


def racers(words, line):
    numbers = [int(w) for w in words[1:6]]
    count = numbers[0] + 1
    seen = []
    for word in words[6:6 + count]:
        parts = [int(p) for p in word.split(",")]
        if len(parts) != 5 or abs(parts[2]) + abs(parts[3]) != 1 or parts[4] not in (0, 1):
            bad(line)
        seen.append(parts)
    return numbers, seen, words[6 + count:]


def free(row, column):
    return 0 <= row < ROWS and 0 <= column < COLUMNS and grid[row * COLUMNS + column] == 0


def choose(me):
    row, column, dr, dc = me[:4]
    ahead = all(free(row + dr * k, column + dc * k) for k in (1, 2))
    if ahead:
        return ""
    left, right = (-dc, dr), (dc, -dr)
    if all(free(row + left[0] * k, column + left[1] * k) for k in (1, 2)):
        return "Ins"
    if all(free(row + right[0] * k, column + right[1] * k) for k in (1, 2)):
        return "Del"
    return ""


first = sys.stdin.readline()
if first != "plix3d-bot 1\n":
    bad(first)
if os.environ.get("PLIX_BOT_TEST") != "yes":
    print("steer.py: the game's environment did not reach the bot", file=sys.stderr)
    sys.exit(8)
for line in sys.stdin:
    words = line.split()
    if not line.endswith("\n") or not words:
        bad(line)
    if log:
        log.write("%s %d\n" % (words[0], len(line)))
    if words[0] == "title" and len(words) == 1:
        answer = "1"
    elif words[0] == "over" and len(words) == 3:
        answer = "Esc"
    elif words[0] == "round":
        numbers, seen, rest = racers(words, line)
        if len(rest) != 2 or rest[0] != "grid" or len(rest[1]) != 702:
            bad(line)
        bits = "".join(format(int(d, 16), "04b") for d in rest[1])
        grid = [int(b) for b in bits[:ROWS * COLUMNS]]
        answer = choose(seen[0])
    elif words[0] == "step":
        numbers, seen, rest = racers(words, line)
        if len(rest) < 2 or rest[0] != "cells" or len(rest) != 2 + int(rest[1]):
            bad(line)
        for cell in rest[2:]:
            r, c, v = (int(p) for p in cell.split(","))
            grid[r * COLUMNS + c] = v
        answer = choose(seen[0])
    else:
        bad(line)
    print(answer, flush=True)
