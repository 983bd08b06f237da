#!/bin/sh
# Chooses Beginners, then takes a second over every answer.
read -r hello
read -r title
echo 1
while read -r line; do
    sleep 1
    echo
done
