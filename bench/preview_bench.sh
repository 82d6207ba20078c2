#!/bin/bash
# The preview of an unchanged tree against a real no-op run of the same profile:
# "Sarvento /P:<profile> /V" must take no longer than "Sarvento /P:<profile> /S /X /F"
# when nothing is to be copied (both walk the sources and look at every copy).
# FILES sets the tree's size (default 200,000 small files); each figure is the best of ROUNDS.
# Usage: bench/preview_bench.sh [build folder]   (needs the target Sarvento built)
set -euo pipefail

BUILD=${1:-build}
BIN=$BUILD/src/backup/ui/Sarvento
[ -x "$BIN" ] || { echo "Sarvento not found in $BUILD (ninja -C $BUILD Sarvento)" >&2; exit 2; }
FILES=${FILES:-200000}
ROUNDS=${ROUNDS:-3}
WORK=$(mktemp -d /tmp/preview-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
SRC=$WORK/src
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$XDG_CONFIG_HOME"
unset DISPLAY WAYLAND_DISPLAY

echo "Generating $FILES small files and 5 x 50 MiB in $SRC ..."
python3 "$(dirname "$0")/make_tree.py" "$SRC" "$FILES"
printf '[Options]\nBackupDir=%s/\nChkCopyFullPathName=0\n[Info]\nLblLastDate=keine\nLblCount=0\n[Backup]\n0=%s/|*.*||Ja|\n' \
    "$WORK/ziel" "$SRC" > "$WORK/p.kvx"
"$BIN" "/P:$WORK/p.kvx" /S /X /F > /dev/null   # the first copy: afterwards nothing is to do
sync

now() { date +%s.%N; }
best() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b < a) print b; else print a }'; }
timed() { local t0 t1; t0=$(now); "$@" > /dev/null; t1=$(now); awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'; }

RUN="" PREVIEW=""
for _ in $(seq "$ROUNDS"); do
    RUN=$(best "$RUN" "$(timed "$BIN" "/P:$WORK/p.kvx" /S /X /F)")
    PREVIEW=$(best "$PREVIEW" "$(timed "$BIN" "/P:$WORK/p.kvx" /V)")
done
"$BIN" "/P:$WORK/p.kvx" /V | grep -q $'^Gesamt:\t0 Dateien' || { echo "the preview found files to copy" >&2; exit 1; }

printf '%-24s %10s\n' "unchanged tree" "seconds" "no-op run (/S /X /F)" "$RUN" "preview (/V)" "$PREVIEW"
echo "preview / no-op run = $(awk -v a="$PREVIEW" -v b="$RUN" 'BEGIN { printf "%.2f", a / b }')   (goal <= 1.0)"
