#!/bin/bash
# Measures the copy check: a first copy of the standard tree (bench/make_tree.py: SMALL_FILES
# small files and 5 x 50 MiB) by the whole program ("Sarvento /P:<profile> /S /X"), once with
# "Kopien nach dem Schreiben prüfen" (ChkVerifyCopies=1) and once without, warm source cache.
# Every run is timed together with the sync that follows it; each figure is the best of ROUNDS.
# Usage: bench/verify_bench.sh [build folder]   (needs the target Sarvento built)
set -euo pipefail

BENCH_NAME=verify-bench
. "$(dirname "$0")/sarvento_bench_setup.sh"
find "$SRC" -type f -print0 | xargs -0 cat > /dev/null   # warm cache for both

# A profile that copies the tree into $1, no report file; $2 are extra option lines.
profile_with_options() {
    printf '[Options]\nBackupDir=%s/\nChkCopyFullPathName=0\n%b[Info]\nLblLastDate=keine\nLblCount=0\n[Backup]\n0=%s/|*.*||Ja|\n' \
        "$1" "$2" "$SRC" > "$WORK/$3.kvx"
    echo "$WORK/$3.kvx"
}

# Seconds of a first copy and the sync after it; a run that reports an error fails the benchmark.
first_copy() {
    local t0 t1
    rm -rf "$WORK/ziel"
    sync
    t0=$(now)
    "$BIN" "/P:$1" /S /X > /dev/null
    sync
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

PLAIN=$(profile_with_options "$WORK/ziel" "" plain)
CHECKED=$(profile_with_options "$WORK/ziel" "ChkVerifyCopies=1\n" checked)
U= V=
for round in $(seq "$ROUNDS"); do
    U=$(best "$U" "$(first_copy "$PLAIN")")
    V=$(best "$V" "$(first_copy "$CHECKED")")
done

echo
echo "$((SMALL + 5)) files, first copy, best of $ROUNDS rounds, every run followed by sync"
printf '%-22s %10s\n' "unchecked" "$U s" "checked" "$V s"
echo "checked / unchecked = $(awk -v a="$V" -v b="$U" 'BEGIN { printf "%.2f", a / b }')   (goal <= 2.0)"
