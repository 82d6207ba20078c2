#!/bin/sh
# Builds the Debian package, checks it with lintian and against the
# machine's installed libraries (dpkg --dry-run), unpacks it into a scratch
# root and starts the programs from there: Sarvento without a display
# answers --version and runs an unattended backup ending with a sound, its
# window opens offscreen (both from the modules), TbxScheduler starts under
# Xvfb and ends when a second start sends /close. The manual pages render
# without warnings. Everything lives in a scratch folder that is removed at
# the end; the machine is not changed.
#
#   package-check.sh <build dir>     (run under scripts/with-test-dbus)
set -eu
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/package-check.XXXXXX")
cleanup() {
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack ist gescheitert"; }
deb=$(ls "$scratch"/cpack/sarvento_*.deb)

# Library dependencies come from dpkg-shlibdeps, not from a hand-written list.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libqt6core6 libqt6widgets6 libqt6dbus6; do
    echo "$depends" | grep -q "$library (>=" || fail "Depends nennt $library nicht mit Version"
done

# lintian: no errors (warnings are listed).
lintian --allow-root --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || true
cat "$scratch/lintian.log"
if grep -q '^E:' "$scratch/lintian.log"; then
    fail "lintian meldet Fehler"
fi
# Sarvento's modules lie in a private folder: no ldconfig call is due.
if grep -q 'maintscript-calls-ldconfig' "$scratch/lintian.log"; then
    fail "das Paket ruft ldconfig auf, obwohl es keine öffentliche Bibliothek enthält"
fi
if grep -q 'no-manual-page' "$scratch/lintian.log"; then
    fail "lintian vermisst eine Handbuchseite"
fi

# Would it install here? Checks every dependency without changing the machine.
if [ "$(id -u)" -eq 0 ]; then
    dpkg --dry-run -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i würde scheitern"; }
fi

root=$scratch/root
dpkg -x "$deb" "$root"
for file in usr/bin/Sarvento usr/bin/TbxScheduler usr/share/applications/de.tembrix.Sarvento.desktop \
        usr/share/metainfo/de.tembrix.TbxScheduler.metainfo.xml usr/share/sarvento/hilfe/Sarvento/kontext-3.html \
        usr/share/sarvento/translations/qtbase_de.qm usr/share/doc/sarvento/copyright; do
    [ -e "$root/$file" ] || fail "das Paket enthält /$file nicht"
done

# Each program's manual page renders without a warning and names it.
for program in Sarvento TbxScheduler; do
    page=$root/usr/share/man/man1/$program.1.gz
    [ -f "$page" ] || fail "das Paket enthält keine Handbuchseite für $program"
    if command -v man >/dev/null; then
        LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$scratch/man.txt" 2>"$scratch/man.err" \
            || fail "man -l $program.1.gz endete mit $?"
    elif command -v groff >/dev/null; then
        gzip -dc "$page" | groff -man -Tutf8 -ww >"$scratch/man.txt" 2>"$scratch/man.err" \
            || fail "groff $program.1.gz endete mit $?"
    else
        echo "weder man noch groff vorhanden: Handbuchseiten nicht dargestellt"
        continue
    fi
    [ ! -s "$scratch/man.err" ] || { cat "$scratch/man.err" >&2; fail "Warnungen in $program.1"; }
    grep -q "^BEZEICHNUNG" "$scratch/man.txt" && grep -q "$program" "$scratch/man.txt" \
        || fail "$program.1 zeigt nicht den Namen des Programms"
done

# A user of their own for the programs: settings, data and locks in the scratch folder.
export HOME="$scratch/heim" XDG_CONFIG_HOME="$scratch/heim/.config" XDG_RUNTIME_DIR="$scratch/laufzeit"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

"$root/usr/bin/Sarvento" --version | grep -q '^Sarvento [0-9]' || fail "Sarvento --version"

mkdir -p "$scratch/quelle/unter" "$scratch/ziel" "$XDG_CONFIG_HOME/Sarvento"
echo "Brief" >"$scratch/quelle/unter/brief.txt"
printf '[Options]\nBackupDir=%s/ziel/\n[Backup]\n0=%s/quelle/|*.*||Ja|\n' "$scratch" "$scratch" >"$scratch/Woche.kvx"
# The run ends with a sound (a WAV file without samples), which comes from
# the package's sound module.
printf 'RIFF\044\000\000\000WAVEfmt \020\000\000\000\001\000\001\000\100\037\000\000\200\076\000\000\002\000\020\000data\000\000\000\000' \
    >"$scratch/ende.wav"
printf '[Options]\nEdtSoundFinish=%s/ende.wav\n' "$scratch" >"$XDG_CONFIG_HOME/Sarvento/Sarvento.ini"
"$root/usr/bin/Sarvento" "/P:$scratch/Woche.kvx" /S /X /F 2>"$scratch/sarvento.err" \
    || { cat "$scratch/sarvento.err" >&2; fail "die unbeaufsichtigte Sicherung endete mit $?"; }
if grep -q Programmteil "$scratch/sarvento.err"; then
    cat "$scratch/sarvento.err" >&2
    fail "das Sound-Modul des Pakets lässt sich nicht laden"
fi
cmp -s "$scratch/quelle/unter/brief.txt" "$scratch/ziel$scratch/quelle/unter/brief.txt" \
    || fail "die Sicherung hat brief.txt nicht kopiert"

# Sarvento's window comes from the package's windows module: it opens
# (offscreen) and stays open until it is stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/Sarvento" >"$scratch/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$scratch/window.log" >&2; fail "das Programmfenster von Sarvento öffnet nicht ($status)"; }

# TbxScheduler on a real (virtual) X display, as on a desktop.
status=0
xvfb-run -a "$(dirname "$0")/scheduler-under-x.sh" "$root" "$scratch/scheduler.log" || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/scheduler.log" >&2; fail "TbxScheduler unter Xvfb endete mit $status"; }
echo "Paket geprüft: $(basename "$deb")"
