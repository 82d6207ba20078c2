#!/bin/sh
# Runs inside xvfb-run: starts the installed TbxScheduler as at log-in (/a),
# waits until it listens for later starts, ends it with a second start's
# /close and reports how it ended (0: cleanly).
#
#   scheduler-under-x.sh <unpacked root> <log file>
set -eu
root=$1
log=$2
"$root/usr/bin/TbxScheduler" /a >"$log" 2>&1 &
pid=$!
tries=0
until [ -S "$XDG_RUNTIME_DIR/TbxScheduler/instance.socket" ] || [ "$tries" -ge 100 ]; do
    tries=$((tries + 1))
    sleep 0.1
done
if ! "$root/usr/bin/TbxScheduler" /close; then
    kill "$pid" 2>/dev/null || true
    echo "TbxScheduler /close ist gescheitert" >&2
    exit 1
fi
tries=0
while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -ge 200 ]; then
        kill "$pid" 2>/dev/null || true
        echo "TbxScheduler endete nicht nach /close" >&2
        exit 1
    fi
    sleep 0.1
done
status=0
wait "$pid" || status=$?
exit "$status"
