# Sourced by the benchmarks of the whole program: finds Sarvento in the build
# folder $1, makes a work folder named after BENCH_NAME (removed at exit) with
# the standard tree in $SRC (SMALL_FILES small files and 5 x 50 MiB), and
# keeps the runs away from the user's settings and display. Helpers: profile
# (a profile copying $SRC below a destination), now, best (the smaller of two).
BUILD=${1:-build}
BIN=$BUILD/src/backup/ui/Sarvento
[ -x "$BIN" ] || BIN=$(find "$BUILD" -type f -name Sarvento -perm -u+x | head -1)
[ -x "$BIN" ] || { echo "Sarvento not found in $BUILD (ninja -C $BUILD Sarvento)" >&2; exit 2; }
SMALL=${SMALL_FILES:-20000}
ROUNDS=${ROUNDS:-3}
WORK=$(mktemp -d "/tmp/$BENCH_NAME.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
SRC=$WORK/src
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$XDG_CONFIG_HOME"
unset DISPLAY WAYLAND_DISPLAY

echo "Generating $SMALL small files and 5 x 50 MiB in $SRC ..."
python3 "$(dirname "${BASH_SOURCE[0]}")/make_tree.py" "$SRC" "$SMALL"
sync

# A profile that copies the tree below the destination $1, no report file; prints its path.
profile() {
    printf '[Options]\nBackupDir=%s/\nChkCopyFullPathName=0\n[Info]\nLblLastDate=keine\nLblCount=0\n[Backup]\n0=%s/|*.*||Ja|\n' \
        "$1" "$SRC" > "$WORK/$2.kvx"
    echo "$WORK/$2.kvx"
}
now() { date +%s.%N; }
best() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b < a) print b; else print a }'; }
