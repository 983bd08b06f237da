#!/bin/sh
# Ignores its input and floods its output with Beginners' key.
echo $$ >"$PIDFILE"
exec yes 1
