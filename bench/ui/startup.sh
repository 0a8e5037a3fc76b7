#!/usr/bin/env bash
# Time from process start to the first painted window, and resident memory at that moment, for
# 算灵宝's window and for a bare Qt 6 window built the same way; prints the medians and ratios.
#   bench/ui/startup.sh [build-dir] [runs]      defaults: build, 15
# Runs under its own Xvfb display (1280x800x24) unless $DISPLAY is set; the two programs take
# turns, after one unmeasured warm-up each. To see where the memory lies, run one program with
# SLB_SMAPS_DUMP=file: it copies /proc/self/smaps there at the moment it reports.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build}")"
runs="${2:-15}"
window="$build/bench/ui/bench_ui_startup"
bare="$build/bench/ui/bench_ui_bare"
for b in "$window" "$bare"; do
  [ -x "$b" ] || { echo "startup: $b is missing; build bench_ui_startup and bench_ui_bare" >&2; exit 1; }
done

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s '-screen 0 1280x800x24' "$0" "$build" "$runs"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"  # the window may write nothing, but never into the tree

measure() { "$1" "$(date +%s%N)" 2>/dev/null | grep '^shown_ms'; }
measure "$bare" >/dev/null
measure "$window" >/dev/null
for _ in $(seq "$runs"); do
  measure "$bare" >>bare.txt
  measure "$window" >>window.txt
done

python3 - "$runs" <<'PY'
import statistics, sys
def load(name):
    rows = [line.split() for line in open(name)]
    return (statistics.median(float(r[1]) for r in rows),
            statistics.median(float(r[3]) for r in rows))
bare_ms, bare_kb = load("bare.txt")
win_ms, win_kb = load("window.txt")
print(f"start-up, median of {sys.argv[1]} runs each")
print(f"  bare Qt window   shown after {bare_ms:7.1f} ms   resident {bare_kb / 1024:6.1f} MiB")
print(f"  算灵宝 window    shown after {win_ms:7.1f} ms   resident {win_kb / 1024:6.1f} MiB")
print(f"  ratio            time {win_ms / bare_ms:.2f}   memory {win_kb / bare_kb:.2f}   (target <= 1.3)")
PY
