#!/usr/bin/env bash
# Start-up cost of a run, spawn to exit: the median wall time of many runs
# and the peak resident memory of the child, for a command and, side by side,
# for a trivial C++ program linked with libstdc++ and libpng (the least a
# program of this kind costs to start).
#
#   bash tools/measure_start.sh [RUNS] [PATH/TO/plix3d | -- COMMAND...]
#
# Default: 200 runs of `plix3d --headless --pacing queue --stop-after-plays 1`
# with the release build. With `-- COMMAND...`, that command is timed instead
# of the headless run (e.g. a window run that fails for want of a display:
# `bash tools/measure_start.sh 200 -- env -u DISPLAY -u WAYLAND_DISPLAY build/release/plix3d`).
# Needs a C++ compiler and libpng's headers; builds its two helpers in a
# scratch folder. Prints one line per command: median and the 10th and 90th
# percentiles in ms, the child's median CPU time (user + system, less
# disturbed by other load than the wall time), and the largest peak RSS of
# the child in KiB.
set -euo pipefail

runs=${1:-200}
shift $(($# < 1 ? $# : 1))
if [[ "${1:-}" == -- ]]; then
    shift
    command=("$@")
else
    command=("${1:-build/release/plix3d}" --headless --pacing queue --stop-after-plays 1)
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cxx=${CXX:-c++}

# The reference: a C++ program that uses libstdc++ and libpng, so that both
# are loaded and relocated as they are for plix3d.
cat >"$scratch/trivial.cpp" <<'CPP'
#include <png.h>
#include <cstdio>
#include <string>
int main() {
    const std::string version = png_get_libpng_ver(nullptr);
    return version.empty() ? 1 : 0;
}
CPP
"$cxx" -O2 -o "$scratch/trivial" "$scratch/trivial.cpp" -lpng

# The timer: spawns the command RUNS times, one after another, with its
# output discarded, and takes each run's wall time around spawn and wait and
# the child's peak RSS from wait4.
cat >"$scratch/spawn_time.cpp" <<'CPP'
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>
extern char** environ;
int main(int argc, char** argv) {
    const int runs = std::atoi(argv[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<double> ms, cpu;
    long maxRss = 0;
    for (int i = 0; i < runs; ++i) {
        timespec start{}, end{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        pid_t child = 0;
        if (posix_spawnp(&child, argv[2], &actions, nullptr, argv + 2, environ) != 0) {
            std::perror("spawn");
            return 1;
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        clock_gettime(CLOCK_MONOTONIC, &end);
        if (!WIFEXITED(status)) {
            std::fprintf(stderr, "the command did not exit normally\n");
            return 1;
        }
        ms.push_back((end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6);
        maxRss = std::max(maxRss, usage.ru_maxrss);
        const auto millis = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
        cpu.push_back(millis(usage.ru_utime) + millis(usage.ru_stime));
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    const auto at = [](const std::vector<double>& v, double q) {
        return v[static_cast<std::size_t>(q * (v.size() - 1))];
    };
    std::printf("median %.3f ms  (p10 %.3f, p90 %.3f)  CPU median %.3f ms  peak RSS %ld KiB\n",
                at(ms, 0.5), at(ms, 0.1), at(ms, 0.9), at(cpu, 0.5), maxRss);
    return 0;
}
CPP
"$cxx" -O2 -o "$scratch/spawn_time" "$scratch/spawn_time.cpp"

# A few warm-up runs each, so that both start from the page cache.
"$scratch/spawn_time" 5 "${command[@]}" >/dev/null
"$scratch/spawn_time" 5 "$scratch/trivial" >/dev/null
printf '%-22s' "command:"
"$scratch/spawn_time" "$runs" "${command[@]}"
printf '%-22s' "libstdc++ + libpng:"
"$scratch/spawn_time" "$runs" "$scratch/trivial"
