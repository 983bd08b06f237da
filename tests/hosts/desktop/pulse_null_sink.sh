# Sourced by the tests that play the window's sound through PulseAudio's null
# sink: a sound server of the test's own, with a real clock and no sound card.
#
#   start_pulse_null_sink DIR   starts it with its socket and state in DIR and
#                               exports PULSE_SERVER; returns 1 when it cannot
#   stop_pulse_null_sink        stops it (also run at the caller's exit)
#
# A user daemon without the system's configuration (-n), loading only its
# socket and the null sink. A recording of the sink's monitor runs beside
# it: an idle null sink sleeps up to two seconds before it notices a new
# stream, and a listener keeps it awake.

pulse_null_sink_pids=()

start_pulse_null_sink() {
    local dir=$1
    mkdir -p "$dir/runtime" "$dir/home"
    chmod 700 "$dir/runtime"
    export PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/home"
    export PULSE_SERVER="unix:$dir/runtime/native"
    HOME="$dir/home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
        --load="module-native-protocol-unix socket=$dir/runtime/native auth-anonymous=1" \
        --load="module-null-sink sink_name=plix_null rate=48000 channels=1" \
        --log-target=stderr >"$dir/pulseaudio.log" 2>&1 &
    pulse_null_sink_pids+=($!)
    local tries
    for tries in $(seq 50); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    if ! pactl info >/dev/null 2>&1; then
        cat "$dir/pulseaudio.log"
        echo "PulseAudio did not start"
        return 1
    fi
    parec --latency-msec=10 -d plix_null.monitor >/dev/null 2>&1 &
    pulse_null_sink_pids+=($!)
    # The first stream still waits for the sink's long sleep to end: a
    # moment of silence takes that wait, so the game's stream starts at once.
    head -c 9600 /dev/zero |
        pacat --raw --rate=48000 --channels=1 --format=s16le --latency-msec=20 2>/dev/null
}

stop_pulse_null_sink() {
    local pid
    for pid in "${pulse_null_sink_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pulse_null_sink_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    pulse_null_sink_pids=()
}
