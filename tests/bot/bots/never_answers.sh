#!/bin/sh
# Writes its process id to $PIDFILE, then never reads or answers.
echo $$ >"$PIDFILE"
exec sleep 1000
