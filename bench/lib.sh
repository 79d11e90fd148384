# Shared by bench/run and bench/soak: the release build of the benchmark targets
# and a private X server with a window manager. Sourced, not run.

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$top/build/bench"
# Decimal points, Qt's locale and the clock's separator the same on every machine.
export LC_ALL=C.UTF-8

# GNU time, which reports the peak RSS of a child, is in the package list.
install_packages() {
    "$top/scripts/install-deps"
}

build_targets() {
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_BUILD_TESTS=OFF \
        -DVL_BUILD_BENCHMARKS=ON >/dev/null
    cmake --build "$build" --target "$@"
}

# Starts Xvfb on a free display (1920 x 1080) and openbox on it; sets DISPLAY.
# $1: a folder for the logs. stop_x undoes it.
start_x() {
    local dir=$1 waited=0
    : >"$dir/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    until [ "$(wc -l <"$dir/display")" -ge 1 ]; do
        kill -0 "$xvfb_pid" 2>/dev/null || { cat "$dir/xvfb.log" >&2; return 1; }
        sleep 0.05
    done
    export DISPLAY=":$(head -n 1 "$dir/display")"
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    wm_pid=$!
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        waited=$((waited + 1))
        [ "$waited" -lt 400 ] || { echo "openbox did not start" >&2; return 1; }
        sleep 0.05
    done
}

stop_x() {
    local pid
    for pid in ${wm_pid:-} ${xvfb_pid:-}; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    wm_pid=
    xvfb_pid=
}

# CPU time of a process in nanoseconds, all its threads: the kernel's own
# account of time on the CPU, which utime + stime round to clock ticks.
cpu_ns() {
    local pid=$1 sum=0 ns rest f
    for f in /proc/"$pid"/task/*/schedstat; do
        read -r ns rest <"$f" || continue
        sum=$((sum + ns))
    done
    echo "$sum"
}
