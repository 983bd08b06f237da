#!/bin/sh
# Chooses Beginners, then answers what is no key name, saying so on stderr.
read -r hello
read -r title
echo 1
read -r round
echo "garbage.sh: answering nonsense" >&2
echo "turn left please"
cat >/dev/null
