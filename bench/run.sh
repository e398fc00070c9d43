#!/bin/bash
# Benchmarks of the download utility against the simulated indicator:
#   (a) a 10 MB dump unpaced and (b) a 100 KB dump paced at 115200 baud, each
#       downloaded by this utility's import and by a plain pyserial script;
#   (c) the CPU the once-a-second probe uses while idle;
#   (d) the start-up port search, with nothing attached and with 16 and 64
#       ports present;
#   (e) the 10 MB dump imported through the real program's window (clicked in
#       a private X display), beside the same import without the window and
#       the pyserial script;
#   (f) the 10 MB dump imported by the real program's command line
#       (pesades --import), beside the same two.
# Usage: bench/run.sh [BUILD_DIR]   (default: build)
# Environment: BENCH_IDLE_SECONDS (default 60), BENCH_REPEAT (default 5).
# Figures are printed beside their targets; the exit status reports only a
# crash, a failed step or an output that differs from the simulator's dump.
set -euo pipefail

BUILD=${1:-build}
BIN=$BUILD/bin
HERE=$(cd "$(dirname "$0")" && pwd)
PY=/usr/bin/python3
IDLE_SECONDS=${BENCH_IDLE_SECONDS:-60}
REPEAT=${BENCH_REPEAT:-5}
# A number no system serial device takes, so that "no indicator" holds even
# where system ports fill the free numbers.
PORT=200
BIG_BYTES=10000000
SMALL_BYTES=100000
PACED_BAUD=115200

fail() { echo "run.sh: $*" >&2; exit 1; }

for tool in pesades simind bench_import bench_idle bench_discovery bench_expected_dump bench_measure; do
    [[ -x $BIN/$tool ]] || fail "$BIN/$tool is missing: build first (cmake --build $BUILD)"
done
$PY -c 'import serial' 2>/dev/null || fail "$PY cannot import serial: apt-get install -y python3-serial"

WORK=$(mktemp -d /tmp/pesades-bench.XXXXXX)
SIM_PID=""
MISMATCHES=0

stop_sim() {
    if [[ -n $SIM_PID ]]; then
        kill -TERM "$SIM_PID" 2>/dev/null || true
        wait "$SIM_PID" 2>/dev/null || true
        SIM_PID=""
    fi
}
cleanup() { stop_sim; rm -rf "$WORK"; }
trap cleanup EXIT
trap 'exit 130' INT TERM

# Starts the simulator on ports/COM$PORT with the given options and waits
# until it has printed its device path.
start_sim() {
    mkdir -p "$WORK/ports"
    "$BIN/simind" --link "$WORK/ports/COM$PORT" "$@" >"$WORK/sim.out" 2>"$WORK/sim.log" &
    SIM_PID=$!
    local i
    for ((i = 0; i < 600; i++)); do
        [[ -s $WORK/sim.out && -L $WORK/ports/COM$PORT ]] && return 0
        kill -0 "$SIM_PID" 2>/dev/null || { cat "$WORK/sim.log" >&2; fail "simind ended early"; }
        sleep 0.05
    done
    fail "simind did not come up within 30 s"
}

# measure NAME COMMAND...: runs the command with its output in $WORK/NAME.out
# and .err, and its figures (wall_s, user_s, sys_s, cpu_s, rss_kb) in
# $WORK/NAME.report. A failing command ends the run.
measure() {
    local name=$1
    shift
    local rc=0
    "$BIN/bench_measure" "$WORK/$name.report" -- "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" || rc=$?
    if ((rc != 0)); then
        cat "$WORK/$name.err" >&2
        fail "$name ended with status $rc"
    fi
}

value_of() { sed -n "s/^$1=//p" "$2"; }

# record FILE KEY... <REPORT: appends the values of the keys as one line.
record() {
    local file=$1 key line=""
    shift
    local report
    report=$(cat)
    for key in "$@"; do
        line+="$(sed -n "s/^$key=//p" <<<"$report") "
    done
    echo "$line" >>"$file"
}

# median FILE COLUMN: the median of one column of a runs file.
median() { awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# check_output FILE: sets CHECK to OK when the file is the simulator's dump
# plus the closing CR LF, to MISMATCH otherwise.
check_output() {
    if cmp -s "$WORK/expected" "$1"; then
        CHECK=OK
    else
        CHECK=MISMATCH
        MISMATCHES=$((MISMATCHES + 1))
    fi
}

# dump_and_sim BYTES [simind options]: writes the dump of about BYTES and the
# file an import must leave for it, sets the caller's `records` and `size`,
# and starts the simulator sending that dump.
dump_and_sim() {
    local bytes=$1
    shift
    "$BIN/bench_expected_dump" --bytes "$bytes" --out "$WORK/dump" >"$WORK/expected.info"
    records=$(value_of records "$WORK/expected.info")
    size=$(value_of bytes "$WORK/expected.info")
    { cat "$WORK/dump"; printf '\r\n'; } >"$WORK/expected"
    start_sim --records "$records" "$@"
}

# download_case LABEL BYTES BAUD [simind pacing options]: both programs
# download the same dump REPEAT times, alternating; prints the case's block.
download_case() {
    local label=$1 bytes=$2 baud=$3
    shift 3
    local records size
    dump_and_sim "$bytes" "$@"

    local transfer=0
    (($# > 0)) && transfer=$(awk -v n="$size" -v b="$baud" 'BEGIN { printf "%.4f", n * 10 / b }')

    local ours=$WORK/ours.runs peer=$WORK/peer.runs steps=$WORK/steps.runs
    rm -f "$ours" "$peer" "$steps"
    local our_check=OK peer_check=OK i
    for ((i = 0; i < REPEAT; i++)); do
        rm -f "$WORK/ours.txt" "$WORK/peer.txt"
        measure ours "$BIN/bench_import" --ports "$WORK/ports" --port "$PORT" --baud "$baud" --out "$WORK/ours.txt"
        record "$ours" wall_s cpu_s user_s sys_s rss_kb <"$WORK/ours.report"
        record "$steps" cpu_startup_s cpu_import_s events progress_reports <"$WORK/ours.out"
        check_output "$WORK/ours.txt"
        [[ $CHECK == OK ]] || our_check=$CHECK
        measure peer "$PY" "$HERE/peer_import.py" --port "$WORK/ports/COM$PORT" --baud "$baud" --out "$WORK/peer.txt"
        record "$peer" wall_s cpu_s user_s sys_s rss_kb <"$WORK/peer.report"
        check_output "$WORK/peer.txt"
        [[ $CHECK == OK ]] || peer_check=$CHECK
    done
    stop_sim

    awk -v label="$label" -v size="$size" -v records="$records" -v transfer="$transfer" -v repeat="$REPEAT" \
        -v ow="$(median "$ours" 1)" -v pw="$(median "$peer" 1)" \
        -v oc="$(median "$ours" 2)" -v pc="$(median "$peer" 2)" \
        -v ou="$(median "$ours" 3)" -v pu="$(median "$peer" 3)" \
        -v os="$(median "$ours" 4)" -v ps="$(median "$peer" 4)" \
        -v orss="$(median "$ours" 5)" -v prss="$(median "$peer" 5)" \
        -v st="$(median "$steps" 1)" -v im="$(median "$steps" 2)" -v ev="$(median "$steps" 3)" \
        -v pr="$(median "$steps" 4)" \
        -v ocheck="$our_check" -v pcheck="$peer_check" '
        function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
        function verdict(ok) { return ok ? "met" : "MISSED" }
        BEGIN {
            printf "%s: %d bytes, %d records, pure transfer %.3f s; medians of %d runs\n", label, size, records, transfer, repeat
            printf "  %-24s %10s %10s %9s   %-22s\n", "", "ours", "peer", "ours/peer", "target"
            ob = ow - transfer; pb = pw - transfer
            printf "  %-24s %8.3f s %8.3f s %9s   %-22s %s\n", "wall beyond transfer", ob, pb, ratio(ob, pb), "ours <= peer", verdict(ob <= pb)
            printf "  %-24s %8.3f s %8.3f s %9s   %-22s %s\n", "CPU time (user+sys)", oc, pc, ratio(oc, pc), "ours <= peer / 2", verdict(oc <= pc / 2)
            printf "  %-24s %8.3f s %8.3f s %9s\n", "  of which user", ou, pu, ratio(ou, pu)
            printf "  %-24s %8.3f s %8.3f s %9s\n", "  of which system", os, ps, ratio(os, ps)
            limit = 60 + 2 * size / 1e6
            om = orss * 1024 / 1e6; pm = prss * 1024 / 1e6
            printf "  %-24s %7.1f MB %7.1f MB %9s   %-22s %s\n", "peak memory", om, pm, ratio(om, pm), sprintf("ours <= %.1f MB", limit), verdict(om <= limit)
            printf "  %-24s %10s %10s\n", "output = dump + CR LF", ocheck, pcheck
            printf "  our CPU by step: start-up %.3f s, import to the file %.3f s (%d receive events, %d progress reports)\n\n", st, im, ev, pr
        }'
}

# window_case LABEL BYTES: the import through the real program's window, the
# same import without the window (bench_import) and the peer, alternately
# against one simulator, REPEAT times; prints the case's block.
window_case() {
    local label=$1 bytes=$2
    local records size
    dump_and_sim "$bytes"

    local runs=$WORK/window.runs checks=OK i
    rm -f "$runs"
    for ((i = 0; i < REPEAT; i++)); do
        rm -f "$WORK/ours.txt" "$WORK/window.txt" "$WORK/peer.txt"
        measure ours "$BIN/bench_import" --ports "$WORK/ports" --port "$PORT" --baud 9600 --out "$WORK/ours.txt"
        "$PY" "$HERE/window_import.py" --bin "$BIN" --port-link "$WORK/ports/COM$PORT" --sim-log "$WORK/sim.log" \
            --expected-size "$((size + 2))" --out "$WORK/window.txt" >"$WORK/window.out" ||
            fail "window_import.py ended with status $?"
        measure peer "$PY" "$HERE/peer_import.py" --port "$WORK/ports/COM$PORT" --baud 9600 --out "$WORK/peer.txt"
        for f in ours window peer; do
            check_output "$WORK/$f.txt"
            [[ $CHECK == OK ]] || checks="MISMATCH ($f)"
        done
        # Request (or click) to complete file, and the CPU over that span.
        echo "$(awk -v ms="$(value_of import_ms "$WORK/ours.out")" 'BEGIN { print ms / 1000 }') \
$(value_of cpu_import_s "$WORK/ours.out") \
$(value_of click_to_file_s "$WORK/window.out") $(value_of cpu_import_s "$WORK/window.out") \
$(value_of request_to_file_s "$WORK/peer.out") $(value_of cpu_import_s "$WORK/peer.out")" >>"$runs"
    done
    stop_sim

    awk -v label="$label" -v size="$size" -v records="$records" -v repeat="$REPEAT" -v check="$checks" \
        -v hw="$(median "$runs" 1)" -v hc="$(median "$runs" 2)" -v ww="$(median "$runs" 3)" \
        -v wc="$(median "$runs" 4)" -v pw="$(median "$runs" 5)" -v pc="$(median "$runs" 6)" '
        function verdict(ok) { return ok ? "met" : "MISSED" }
        BEGIN {
            printf "%s: %d bytes, %d records; medians of %d runs\n", label, size, records, repeat
            printf "  %-26s %10s %10s %10s   %s\n", "", "window", "headless", "peer", "target"
            printf "  %-26s %8.3f s %8.3f s %8.3f s   %-28s %s\n", "click or request to file", ww, hw, pw,
                "window <= peer + 0.2 s", verdict(ww <= pw + 0.2)
            printf "  %-26s %8.3f s %8.3f s %8.3f s   %-28s %s\n", "CPU over that span", wc, hc, pc,
                "window <= 1.3 x headless", verdict(wc <= 1.3 * hc)
            printf "  %-26s %10s\n\n", "outputs = dump + CR LF", check
        }'
}

# cli_case LABEL BYTES: the import through the real program's command line
# (pesades --import, run from a folder of its own whose COM1 is the simulator),
# the same import by the link code alone (bench_import) and the peer,
# alternately against one simulator, REPEAT times; each is a whole run from
# start to exit, timed from outside; prints the case's block.
cli_case() {
    local label=$1 bytes=$2
    local records size
    dump_and_sim "$bytes"

    local home=$WORK/cli
    rm -rf "$home"
    mkdir -p "$home/ports"
    cp "$BIN/pesades" "$BIN/LANGUAGE_ESP.dat" "$BIN/LANGUAGE_ENG.dat" "$home/"
    ln -s "$WORK/ports/COM$PORT" "$home/ports/COM1"

    local cli=$WORK/cli.runs ours=$WORK/ours.runs peer=$WORK/peer.runs checks=OK i f
    rm -f "$cli" "$ours" "$peer"
    for ((i = 0; i < REPEAT; i++)); do
        rm -f "$WORK/cli.txt" "$WORK/ours.txt" "$WORK/peer.txt"
        measure cli env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
            "$home/pesades" --import --port 1 --baud 9600 --output "$WORK/cli.txt" --quiet
        record "$cli" wall_s cpu_s rss_kb <"$WORK/cli.report"
        measure ours "$BIN/bench_import" --ports "$WORK/ports" --port "$PORT" --baud 9600 --out "$WORK/ours.txt"
        record "$ours" wall_s cpu_s rss_kb <"$WORK/ours.report"
        measure peer "$PY" "$HERE/peer_import.py" --port "$WORK/ports/COM$PORT" --baud 9600 --out "$WORK/peer.txt"
        record "$peer" wall_s cpu_s rss_kb <"$WORK/peer.report"
        for f in cli ours peer; do
            check_output "$WORK/$f.txt"
            [[ $CHECK == OK ]] || checks="MISMATCH ($f)"
        done
    done
    stop_sim

    awk -v label="$label" -v size="$size" -v records="$records" -v repeat="$REPEAT" -v check="$checks" \
        -v cw="$(median "$cli" 1)" -v cc="$(median "$cli" 2)" -v cm="$(median "$cli" 3)" \
        -v hw="$(median "$ours" 1)" -v hc="$(median "$ours" 2)" -v hm="$(median "$ours" 3)" \
        -v pw="$(median "$peer" 1)" -v pc="$(median "$peer" 2)" -v pm="$(median "$peer" 3)" '
        function verdict(ok) { return ok ? "met" : "MISSED" }
        BEGIN {
            printf "%s: %d bytes, %d records; medians of %d runs\n", label, size, records, repeat
            printf "  %-26s %12s %10s %10s   %s\n", "", "command line", "headless", "peer", "target"
            printf "  %-26s %10.3f s %8.3f s %8.3f s   %-30s %s\n", "whole run", cw, hw, pw,
                "command line <= peer + 0.2 s", verdict(cw <= pw + 0.2)
            printf "  %-26s %10.3f s %8.3f s %8.3f s   %-30s %s\n", "CPU time (user+sys)", cc, hc, pc,
                "command line <= peer", verdict(cc <= pc)
            printf "  %-26s %9.1f MB %7.1f MB %7.1f MB\n", "peak memory", cm * 1024 / 1e6, hm * 1024 / 1e6,
                pm * 1024 / 1e6
            printf "  %-26s %12s\n\n", "outputs = dump + CR LF", check
        }'
}

# idle_row LABEL TARGET [bench_idle options]: one line of case (c).
idle_row() {
    local label=$1 target=$2
    shift 2
    "$BIN/bench_idle" --ports "$WORK/ports" --port "$PORT" --seconds "$IDLE_SECONDS" "$@" >"$WORK/idle.out" ||
        fail "bench_idle ended with status $?"
    awk -F= -v label="$label" -v target="$target" '
        { v[$1] = $2 }
        END {
            printf "  %-42s %8.4f s %8.4f s %8.3f %%   %6d %8d   %-8s %s\n", label, v["cpu_s"], v["cpu_in_probes_s"],
                v["cpu_pct"], v["probes"], v["answered"], target, target == "" ? "" : v["cpu_pct"] <= 0.5 ? "met" : "MISSED"
        }' "$WORK/idle.out"
}

discovery_row() {
    local label=$1
    shift
    "$BIN/bench_discovery" --ports "$WORK/ports" "$@" >"$WORK/discovery.out" ||
        fail "bench_discovery ended with status $?"
    awk -F= -v label="$label" '
        { v[$1] = $2 }
        END {
            found = v["count"] == 0 ? "none" : v["count"] == 1 ? v["found"] : v["count"] " ports"
            printf "  %-44s %9.2f ms %9.2f ms %9.2f ms   %-10s %-9s %s\n", label, v["median_ms"], v["min_ms"], v["max_ms"],
                found, "< 100 ms", v["median_ms"] < 100 ? "met" : "MISSED"
        }' "$WORK/discovery.out"
}

echo "Benchmarks of $BIN on $(nproc) cores, $(date '+%Y-%m-%d %H:%M'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
# Other work on the machine inflates every figure, the peer's and ours alike.
awk -v n="$(nproc)" '$1 > n / 2 { print "warning: the machine is busy; figures will be noisy" }' /proc/loadavg
echo

download_case "(a) 10 MB unpaced" "$BIG_BYTES" 9600
download_case "(b) 100 KB paced at $PACED_BAUD baud" "$SMALL_BYTES" "$PACED_BAUD" --baud "$PACED_BAUD"

echo "(c) idle probing, once a second for $IDLE_SECONDS s (CPU of the probing process from its first tick)"
printf '  %-42s %10s %10s %10s   %6s %8s   %-8s\n' "" "CPU" "in probes" "of a core" "probes" "answered" "target"
mkdir -p "$WORK/ports"
rm -f "$WORK/ports/COM$PORT"
# The floor: what waking once a second costs any program on this machine.
idle_row "timer alone, no probe (floor)" "" --timer-only
idle_row "no indicator (no port link)" "<= 0.5 %"
idle_row "no indicator, system ports as the window" "<= 0.5 %" --system-ports
start_sim --silent
idle_row "silent indicator (opens, never answers)" "<= 0.5 %"
stop_sim
start_sim
idle_row "answering indicator (for comparison)" ""
stop_sim
echo

echo "(d) port search (COM1..COM16 and every port the system or the ports folder has)"
printf '  %-44s %12s %12s %12s   %-10s %s\n' "" "median" "min" "max" "found" "target"
discovery_row "nothing attached, ports folder only"
discovery_row "nothing attached, system ports as the window" --system-ports
discovery_row "16 ports present (COM1..COM16)" --present 16
discovery_row "64 ports present (COM1..COM64)" --present 64

echo
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    window_case "(e) 10 MB through the window, beside the same import without it and the peer" "$BIG_BYTES"
else
    echo "(e) skipped: the window case needs Xvfb and xdotool (apt-get install -y xvfb xdotool)"
fi

echo
cli_case "(f) 10 MB through the command line, beside the same import without it and the peer" "$BIG_BYTES"

if ((MISMATCHES > 0)); then
    echo
    echo "$MISMATCHES download(s) differ from the simulator's dump" >&2
    exit 1
fi
