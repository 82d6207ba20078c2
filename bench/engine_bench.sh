#!/bin/bash
# Compares the backup engine with cp -a and rsync -a on one generated tree:
# first full copy, unchanged re-run, re-run after 1 % of the files changed, peak memory;
# then first copy and re-run of trees 1,000, 2,000 and 5,000 folders deep (time and memory
# per level must stay flat). DEPTHS="..." sets the depths, DEPTH_ONLY=1 runs only the deep trees.
# Usage: bench/engine_bench.sh [build folder]   (needs the target engine_bench built)
set -euo pipefail

BUILD=${1:-build}
BIN=$BUILD/bench/engine_bench
[ -x "$BIN" ] || { echo "engine_bench not found in $BUILD/bench (ninja -C $BUILD engine_bench)" >&2; exit 2; }
SMALL=${SMALL_FILES:-20000}
WORK=$(mktemp -d /tmp/engine-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
SRC=$WORK/src

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
timed() { local t0 t1; t0=$(now); "$@" > /dev/null; t1=$(now); elapsed "$t0" "$t1"; }
best() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b < a) print b; else print a }'; }
per_level() { awk -v s="$1" -v n="$2" 'BEGIN { printf "%.3f", s * 1000 / n }'; }
engine() { "$BIN" "$1" "$2" | sed -n 's/.*seconds=\([0-9.]*\) sync_seconds=\([0-9.]*\).*/\1 \2/p'; }

# Deep trees: the engine's first copy and unchanged re-run against rsync -a,
# each also per level, and the peak memory of the first copy per level. The
# engine runs without the list of copied files here: that list holds one
# full path per file, so its size grows with depth times files by nature.
# Linear cost shows as flat per-level figures; the last line gives the ratio
# of the deepest to the shallowest tree against the ratio of their depths.
# Each time is the best of ROUNDS runs, and the processor time (user + system,
# both threads) is given beside it: on a shared machine the wall time mostly
# shows the load, the processor time what the run itself costs per level.
# rsync -a only with DEEP_RSYNC=1: it costs minutes per tree from 1,000 levels on.
deep_engine() {
    /usr/bin/time -f 'cpu=%U+%S' "$BIN" --no-copied-list "$1" "$2" 2>&1 |
        sed -n 's/.*seconds=\([0-9.]*\) sync_seconds=.* peak_kib=\([0-9]*\).*/\1 \2/p; s/^cpu=\(.*\)/\1/p' |
        paste -sd' ' | awk '{ split($3, c, "+"); printf "%s %s %.2f\n", $1, $2, c[1] + c[2] }'
}
deep_trees() {
    echo
    printf '%-8s %9s %9s %9s %9s %9s %9s %11s %11s %11s %11s %9s\n' "levels" "first s" "cpu s" "re-run s" "cpu s" \
        "rsync s" "peak MiB" "first ms/lv" "cpu ms/lv" "re-run ms/lv" "cpu ms/lv" "+KiB/lv"
    local first_levels= first_s= first_cpu= first_kib= levels= e= ec= again= ac= kib= base= round=
    mkdir -p "$WORK/deep-empty"
    read -r _ base _ <<< "$(deep_engine "$WORK/deep-empty" "$WORK/deep-empty-e")"
    for levels in ${DEPTHS:-1000 2000 5000}; do
        rm -rf "$WORK/deep" "$WORK/deep-r"
        python3 "$(dirname "$0")/make_deep_tree.py" "$WORK/deep" "$levels"
        e= ec= again= ac= kib=
        for round in $(seq "${ROUNDS:-3}"); do
            rm -rf "$WORK/deep-e"
            sync
            read -r t k c <<< "$(deep_engine "$WORK/deep" "$WORK/deep-e")"
            e=$(best "$e" "$t"); ec=$(best "$ec" "$c"); kib=$(best "$kib" "$k")
            read -r t _ c <<< "$(deep_engine "$WORK/deep" "$WORK/deep-e")"
            again=$(best "$again" "$t"); ac=$(best "$ac" "$c")
        done
        r=-
        [ -n "${DEEP_RSYNC:-}" ] && r=$(timed rsync -a "$WORK/deep/" "$WORK/deep-r/")
        printf '%-8s %9s %9s %9s %9s %9s %9s %11s %11s %11s %11s %9s\n' "$levels" "$e" "$ec" "$again" "$ac" "$r" \
            "$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')" \
            "$(per_level "$e" "$levels")" "$(per_level "$ec" "$levels")" \
            "$(per_level "$again" "$levels")" "$(per_level "$ac" "$levels")" \
            "$(awk -v k="$kib" -v b="$base" -v n="$levels" 'BEGIN { printf "%.2f", (k - b) / n }')"
        kib=$((kib - base))
        if [ -z "$first_levels" ]; then first_levels=$levels first_s=$e first_cpu=$ec first_kib=$kib; fi
    done
    echo "deepest / shallowest: depth x$(ratio "$levels" "$first_levels"), first copy x$(ratio "$e" "$first_s")" \
        "(cpu x$(ratio "$ec" "$first_cpu")), peak memory above an empty run's ($base KiB) x$(ratio "$kib" "$first_kib")"
    rm -rf "$WORK/deep" "$WORK/deep-e" "$WORK/deep-r" "$WORK/deep-empty" "$WORK/deep-empty-e"
}

if [ -n "${DEPTH_ONLY:-}" ]; then
    deep_trees
    exit 0
fi

echo "Generating $SMALL small files and 5 x 50 MiB in $SRC ..."
python3 "$(dirname "$0")/make_tree.py" "$SRC" "$SMALL"
sync
cat $(find "$SRC" -type f) > /dev/null   # warm cache for everybody

# Every figure is the best of ROUNDS runs, the tools taking turns, so that
# a burst of load from elsewhere on the machine does not decide a ratio.
ROUNDS=${ROUNDS:-3}
E1= ES1= C1= R1= E2= R2= W2= E3= R3=

# First full copy, into fresh folders each round.
for round in $(seq "$ROUNDS"); do
    rm -rf "$WORK/e" "$WORK/c" "$WORK/r"; sync
    read -r e es <<< "$(engine "$SRC" "$WORK/e")"; sync
    E1=$(best "$E1" "$e"); ES1=$(best "$ES1" "$es")
    C1=$(best "$C1" "$(timed cp -a "$SRC" "$WORK/c")"); sync
    R1=$(best "$R1" "$(timed rsync -a "$SRC/" "$WORK/r/")"); sync
done

# Unchanged re-run, and the floor: walking both trees with one lstat per entry.
for round in $(seq "$ROUNDS"); do
    read -r e es <<< "$(engine "$SRC" "$WORK/e")"
    E2=$(best "$E2" "$e")
    R2=$(best "$R2" "$(timed rsync -a "$SRC/" "$WORK/r/")")
    W2=$(best "$W2" "$(timed find "$SRC" "$WORK/e" -printf '%T@ %s\n')")
done

# 1 % of the small files rewritten before each round.
for round in $(seq "$ROUNDS"); do
    find "$SRC" -name 'f*.dat' | awk 'NR % 100 == 0' | while read -r f; do printf x >> "$f"; done
    read -r e es <<< "$(engine "$SRC" "$WORK/e")"
    E3=$(best "$E3" "$e")
    R3=$(best "$R3" "$(timed rsync -a "$SRC/" "$WORK/r/")")
done

# Peak memory of a full copy, and of a run with nothing to select (the baseline).
PEAK=$(/usr/bin/time -v "$BIN" "$SRC" "$WORK/m" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ { print $2 }')
mkdir -p "$WORK/leer"
BASE=$(/usr/bin/time -v "$BIN" "$WORK/leer" "$WORK/m2" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ { print $2 }')
FILES=$((SMALL + 5))
PERFILE=$(awk -v p="$PEAK" -v b="$BASE" -v n="$FILES" 'BEGIN { printf "%.0f", (p - b) * 1024 / n }')

echo
echo "best of $ROUNDS rounds each"
printf '%-34s %9s %9s %9s %9s\n' "case" "engine s" "cp -a s" "rsync s" "walk s"
printf '%-34s %9s %9s %9s %9s\n' "first full copy" "$E1" "$C1" "$R1" "-"
printf '%-34s %9s %9s %9s %9s\n' "unchanged re-run" "$E2" "-" "$R2" "$W2"
printf '%-34s %9s %9s %9s %9s\n' "re-run after 1 % changed" "$E3" "-" "$R3" "-"
echo
echo "first copy:        engine / cp -a    = $(ratio "$E1" "$C1")   (target <= 1.05)"
echo "first copy:        engine / rsync -a = $(ratio "$E1" "$R1")"
echo "unchanged re-run:  engine / walk     = $(ratio "$E2" "$W2")   (target <= 1.2)"
echo "unchanged re-run:  engine / rsync -a = $(ratio "$E2" "$R2")   (target <= 0.65)"
echo "1 % changed:       engine / rsync -a = $(ratio "$E3" "$R3")   (target <= 0.8)"
echo "syncfs at the end of the first copy: ${ES1} s (not in the figures above; cp and rsync do not sync)"
echo "peak memory: ${PEAK} KiB, empty run ${BASE} KiB -> ${PERFILE} bytes per selected file (target <= 1024)"

deep_trees
