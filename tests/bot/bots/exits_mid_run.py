#!/usr/bin/env python3
"""Plays straight on for ANSWERS decisions (default 20), then exits."""
import os
import sys

left = int(os.environ.get("ANSWERS", "20"))
sys.stdin.readline()
for line in sys.stdin:
    if left == 0:
        sys.exit(0)
    left -= 1
    print("1" if line.startswith("title") else "", flush=True)
