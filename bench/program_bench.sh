#!/bin/bash
# Measures the whole Sarvento program (start to exit, "Sarvento /P:<profile> /S /X")
# against cp -a, rsync -a and a single-threaded walk of both trees, on one generated
# tree of SMALL_FILES small files and 5 x 50 MiB, warm cache. Every command is timed
# together with the sync that follows it, so the program's own syncfs is no penalty.
# The trees a command reads are read once more right before it (untimed): the machine
# may drop pages nobody touched for a minute (memory reclaim of the virtual machine),
# and the command that comes first after a long step would pay for reading them
# from the disk, while the next one finds them in the cache.
# Cases: first copy (vs cp -a), unchanged re-run (vs the walk), 1 % changed (vs rsync -a),
# and the peak memory per selected file of a first copy and of an unchanged re-run.
# Each time is the best of ROUNDS runs; SMALL_FILES and ROUNDS as in sarvento_bench_setup.sh.
# Usage: bench/program_bench.sh [build folder]   (needs the target Sarvento built)
set -euo pipefail

BENCH_NAME=program-bench
. "$(dirname "$0")/sarvento_bench_setup.sh"
# Data and metadata of the given trees into the cache.
warm() { find "$@" -type f -print0 | xargs -0 cat > /dev/null; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
# Seconds of a command and the sync after it; a failing command fails the benchmark.
timed() {
    local t0 t1
    t0=$(now)
    "$@" > /dev/null
    sync
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}
program() { "$BIN" "/P:$1" /S /X; }
walk() { find "$SRC" "$1" -printf '%T@ %s\n'; }

P1= C1= P2= W2= R2= P3= R3=
for round in $(seq "$ROUNDS"); do
    rm -rf "$WORK/p" "$WORK/c"; sync
    warm "$SRC"
    P1=$(best "$P1" "$(timed program "$(profile "$WORK/p" first)")")
    warm "$SRC"
    C1=$(best "$C1" "$(timed cp -a "$SRC" "$WORK/c")")
done
rm -rf "$WORK/c"
rsync -a "$SRC/" "$WORK/r/"; sync

for round in $(seq "$ROUNDS"); do
    warm "$SRC" "$WORK/p"
    P2=$(best "$P2" "$(timed program "$WORK/first.kvx")")
    warm "$SRC" "$WORK/p"
    W2=$(best "$W2" "$(timed walk "$WORK/p")")
    warm "$SRC" "$WORK/r"
    R2=$(best "$R2" "$(timed rsync -a "$SRC/" "$WORK/r/")")
done

# 1 % of the small files rewritten before each round.
for round in $(seq "$ROUNDS"); do
    find "$SRC" -name 'f*.dat' | awk 'NR % 100 == 0' | while read -r f; do printf x >> "$f"; done
    sync
    warm "$SRC" "$WORK/p"
    P3=$(best "$P3" "$(timed program "$WORK/first.kvx")")
    warm "$SRC" "$WORK/r"
    R3=$(best "$R3" "$(timed rsync -a "$SRC/" "$WORK/r/")")
done

# Peak memory of a first copy and of its unchanged re-run against a run that selects nothing.
peak() { /usr/bin/time -v "$BIN" "/P:$1" /S /X 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ { print $2 }'; }
PEAK=$(peak "$(profile "$WORK/m" memory)")
PEAK2=$(peak "$WORK/memory.kvx")
mkdir -p "$WORK/leer"
printf '[Options]\nBackupDir=%s/\n[Info]\nLblLastDate=keine\nLblCount=0\n[Backup]\n0=%s/|*.*||Ja|\n' "$WORK/m2" "$WORK/leer" > "$WORK/empty.kvx"
BASE=$(peak "$WORK/empty.kvx")
FILES=$((SMALL + 5))
perFile() { awk -v p="$1" -v b="$BASE" -v n="$FILES" 'BEGIN { printf "%.0f", (p - b) * 1024 / n }'; }

echo
echo "$FILES files, best of $ROUNDS rounds, every command followed by sync"
printf '%-26s %10s %10s %10s %10s\n' "case" "Sarvento s" "cp -a s" "rsync s" "walk s"
printf '%-26s %10s %10s %10s %10s\n' "first copy" "$P1" "$C1" "-" "-"
printf '%-26s %10s %10s %10s %10s\n' "unchanged re-run" "$P2" "-" "$R2" "$W2"
printf '%-26s %10s %10s %10s %10s\n' "re-run after 1 % changed" "$P3" "-" "$R3" "-"
echo
echo "first copy:        Sarvento / cp -a    = $(ratio "$P1" "$C1")   (goal <= 0.7)"
echo "unchanged re-run:  Sarvento / walk     = $(ratio "$P2" "$W2")   (goal <= 0.9)"
echo "1 % changed:       Sarvento / rsync -a = $(ratio "$P3" "$R3")   (goal <= 0.6)"
echo "peak memory, empty run ${BASE} KiB:"
echo "  first copy       ${PEAK} KiB -> $(perFile "$PEAK") bytes per selected file (goal <= 300)"
echo "  unchanged re-run ${PEAK2} KiB -> $(perFile "$PEAK2") bytes per selected file (goal <= 150)"
echo "load: $(uptime)"
