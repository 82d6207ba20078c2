#!/bin/bash
# How long the progress window's thread goes without answering while a run
# works: the real window under Xvfb (bench/window_responsiveness.cpp), three
# unattended runs, each printing the longest gap per phase:
#   1. "Zielverzeichnis löschen": a destination of DELETE_FILES files is deleted first;
#   2. "Ermittlung der zu sichernden Dateien": SELECT_FILES files are walked
#      (their names are tested against the mask, none is taken);
#   3. "Kopieren": one file of LARGE_MB MiB is copied and synced.
# The goal is no gap above 100 ms in any phase. The machine's load is printed with the figures.
# Usage: bench/window_responsiveness.sh [build folder]   (needs the target window_responsiveness built)
#        DELETE_FILES=… SELECT_FILES=… LARGE_MB=… set the sizes (default 100000, 200000, 2048).
set -euo pipefail

BUILD=${1:-build}
BIN=$(find "$BUILD" -type f -name window_responsiveness -perm -u+x | head -1)
[ -x "$BIN" ] || { echo "window_responsiveness not found in $BUILD (ninja -C $BUILD window_responsiveness)" >&2; exit 2; }
DELETE_FILES=${DELETE_FILES:-100000}
SELECT_FILES=${SELECT_FILES:-200000}
LARGE_MB=${LARGE_MB:-2048}
WORK=$(mktemp -d /tmp/window-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config XDG_STATE_HOME=$WORK/state
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"

# <folder> <count> <extension>: empty files in folders of 100.
make_files() {
    python3 - "$1" "$2" "$3" <<'PY'
import os, sys
root, count, extension = sys.argv[1], int(sys.argv[2]), sys.argv[3]
for i in range(count):
    folder = os.path.join(root, "d%04d" % (i // 100))
    if i % 100 == 0:
        os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, "f%06d.%s" % (i, extension)), "wb").close()
PY
}

# <name> <destination> <source> <mask> [extra options]
profile() {
    printf '[Options]\nBackupDir=%s/\nChkCopyFullPathName=0\nCbxSaveProt=0\nCbxShowProt=0\n%b[Info]\nLblLastDate=keine\nLblCount=0\n[Backup]\n0=%s/|%s||Ja|\n' \
        "$2" "${5:-}" "$3" "$4" > "$WORK/$1.kvx"
    echo "$WORK/$1.kvx"
}

measure() {
    echo "$1 (Last vorher: $(cut -d' ' -f1-3 /proc/loadavg))"
    xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN" "$2" "$WORK/config/Sarvento.ini" || true
}

echo "Erzeuge $DELETE_FILES Dateien zum Löschen, $SELECT_FILES zum Durchsuchen und eine Datei von $LARGE_MB MiB in $WORK ..."
mkdir -p "$WORK/klein"
: > "$WORK/klein/a.txt"
make_files "$WORK/ziel-loeschen" "$DELETE_FILES" dat
make_files "$WORK/auswahl" "$SELECT_FILES" dat
mkdir -p "$WORK/gross"
dd if=/dev/zero of="$WORK/gross/gross.bin" bs=1M count="$LARGE_MB" status=none
sync

echo "Maschine: $(nproc) Kerne"
measure "1. Zielverzeichnis von $DELETE_FILES Dateien löschen" \
    "$(profile loeschen "$WORK/ziel-loeschen" "$WORK/klein" '*.*' 'ChkDeleteDestination=1\n')"
measure "2. $SELECT_FILES Dateien durchsuchen" "$(profile auswahl "$WORK/ziel-auswahl" "$WORK/auswahl" '*.keine')"
measure "3. Eine Datei von $LARGE_MB MiB kopieren" "$(profile gross "$WORK/ziel-gross" "$WORK/gross" '*.*')"
