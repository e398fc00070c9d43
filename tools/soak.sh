#!/usr/bin/env bash
# Leaves the program probing for a long time while the simulated indicator
# alternates between answering and silence, and reports open file
# descriptors, threads, resident memory and CPU at the start and at the end.
#   tools/soak.sh [MINUTES]        default 10; needs a build (tools/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BUILD_DIR:-$root/build}/bin
minutes=${1:-10}
toggle=${SOAK_TOGGLE_SECONDS:-3}

work=$(mktemp -d)
cp "$bin/pesades" "$bin/LANGUAGE_ESP.dat" "$bin/LANGUAGE_ENG.dat" "$work/"
mkdir "$work/ports"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

"$bin/simind" --link "$work/ports/COM1" --toggle-silent "$toggle" 2>/dev/null >/dev/null &
pids+=($!)
for _ in $(seq 50); do [[ -L "$work/ports/COM1" ]] && break; sleep 0.1; done
(cd "$work" && QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec ./pesades) &
app=$!
pids+=("$app")

# Descriptors and threads come and go with each probe (the port, Qt's idle
# worker threads): the lowest of a few samples is the steady figure.
sample() {
  local fds=999999 threads=999999 f t
  for _ in 1 2 3 4 5 6; do
    f=$(ls "/proc/$app/fd" | wc -l)
    t=$(awk '/^Threads:/ {print $2}' "/proc/$app/status")
    (( f < fds )) && fds=$f
    (( t < threads )) && threads=$t
    sleep 0.7
  done
  echo "$fds $threads $(awk '/^VmRSS:/ {print $2}' "/proc/$app/status") $(awk '{print $14 + $15}' "/proc/$app/stat")"
}

sleep 35 # past the start and the expiry of Qt's idle worker threads
read -r fd0 th0 rss0 t0 < <(sample)
start=$(date +%s.%N)
echo "start: fds=$fd0 threads=$th0 rss=${rss0} KiB"
end_at=$(( $(date +%s) + minutes * 60 ))
while (( $(date +%s) < end_at )); do
  kill -0 "$app" 2>/dev/null || { echo "FAIL: the program ended"; exit 1; }
  sleep 10
done
read -r fd1 th1 rss1 t1 < <(sample)
elapsed=$(echo "$(date +%s.%N) - $start" | bc)
hz=$(getconf CLK_TCK)
cpu=$(echo "scale=3; 100 * ($t1 - $t0) / $hz / $elapsed" | bc)
echo "end:   fds=$fd1 threads=$th1 rss=${rss1} KiB"
echo "over ${minutes} min: CPU ${cpu} % of one core; fds $fd0 -> $fd1, threads $th0 -> $th1, rss $rss0 -> $rss1 KiB"
if (( fd1 > fd0 || th1 > th0 )); then echo "FAIL: descriptors or threads grew"; exit 1; fi
echo "OK"
