#!/bin/bash
# What showing the progress window costs: the whole program's first copy of the
# standard tree ("Sarvento /P:<profile> /S /X") on a display (an Xvfb server,
# where the unattended run shows "Sicherung wird durchgeführt") against the
# same run without a display. Runs alternate, each followed by sync; each
# figure is the best of ROUNDS runs (default 5).
# Usage: bench/display_cost_bench.sh [build folder]   (needs Xvfb: xvfb-run)
set -euo pipefail

BENCH_NAME=display-cost-bench
ROUNDS=${ROUNDS:-5}
. "$(dirname "$0")/sarvento_bench_setup.sh"
command -v Xvfb > /dev/null || { echo "Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }
find "$SRC" -type f -print0 | xargs -0 cat > /dev/null   # warm cache

# Seconds of a first copy into a new folder and the sync after it.
first_copy() {
    local kvx t0 t1
    rm -rf "$WORK/p"; sync
    kvx=$(profile "$WORK/p" run)
    t0=$(now)
    "$@" "$BIN" "/P:$kvx" /S /X > /dev/null 2>&1
    sync
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

# One X server and one session bus for all runs, as on a desktop, so their
# start is not counted (without a bus each shown run would launch its own).
DISPLAY_NUMBER=97
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
XVFB=$!
BUS=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(echo "$BUS" | head -1)
BUS_PID=$(echo "$BUS" | tail -1)
trap 'kill "$XVFB" "$BUS_PID" 2> /dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break; sleep 0.1; done

HIDDEN= SHOWN=
for round in $(seq "$ROUNDS"); do
    HIDDEN=$(best "$HIDDEN" "$(first_copy env -u DISPLAY)")
    SHOWN=$(best "$SHOWN" "$(first_copy env DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=xcb)")
done

echo "$((SMALL + 5)) files, first copy, best of $ROUNDS rounds, load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "without a display:      $HIDDEN s"
echo "progress window shown:  $SHOWN s"
echo "shown / hidden = $(awk -v a="$SHOWN" -v b="$HIDDEN" 'BEGIN { printf "%.3f", a / b }')   (goal <= 1.05)"
