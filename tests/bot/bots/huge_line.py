#!/usr/bin/env python3
"""Chooses Beginners, then answers with a line of 5000 bytes."""
import sys

sys.stdin.readline()
sys.stdin.readline()
print("1", flush=True)
sys.stdin.readline()
print("Ins" + "x" * 4997, flush=True)
sys.stdin.read()
