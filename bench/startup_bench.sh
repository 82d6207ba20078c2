#!/bin/bash
# Start-up cost of the Sarvento program without a window: "Sarvento --version"
# and an unattended run of a profile whose only entry is an empty folder, each
# timed by perf stat over ROUNDS runs, and the number of objects the dynamic
# loader maps for each. Several executables (e.g. a copy of an older build)
# are measured one after the other for each case.
# Usage: bench/startup_bench.sh [Sarvento executable...]   (default: build/src/backup/ui/Sarvento)
set -euo pipefail

ROUNDS=${ROUNDS:-20}
BINARIES=("$@")
((${#BINARIES[@]})) || BINARIES=(build/src/backup/ui/Sarvento)
for bin in "${BINARIES[@]}"; do
    [ -x "$bin" ] || { echo "not an executable: $bin (ninja -C build Sarvento)" >&2; exit 2; }
done
command -v perf >/dev/null || { echo "perf is needed (linux-perf)" >&2; exit 2; }

WORK=$(mktemp -d /tmp/startup-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$WORK/quelle" "$WORK/ziel" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
printf '[Options]\nBackupDir=%s/ziel/\nChkCopyFullPathName=0\n[Info]\nLblLastDate=keine\nLblCount=0\n[Backup]\n0=%s/quelle/|*.*||Ja|\n' \
    "$WORK" "$WORK" >"$WORK/Leer.kvx"

# Milliseconds elapsed (mean of ROUNDS) and task-clock of one command line.
measure() {
    perf stat -r "$ROUNDS" "$@" 2>&1 >/dev/null | awk '
        /task-clock/ { cpu = $1 }
        /seconds time elapsed/ { printf "%7.1f ms elapsed  %6.1f ms CPU", $1 * 1000, cpu }'
}
mapped() { LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -c 'calling init:' || true; }

for run in "--version" "/P:$WORK/Leer.kvx /S /X"; do
    echo "Sarvento $run"
    for bin in "${BINARIES[@]}"; do
        # shellcheck disable=SC2086
        printf '  %-50s %s  %3s objects mapped\n' "$bin" "$(measure "$bin" $run)" "$(mapped "$bin" $run)"
    done
done
