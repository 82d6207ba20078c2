#!/bin/sh
# Installs the build into a scratch DESTDIR and checks what a desktop needs:
# programs, icons in every size, valid launchers and AppStream metadata, one
# help page per help context, Qt's German texts, and no build path left in
# the installed programs.
#
#   install-check.sh <build dir> <source dir>
set -eu
build=$1
source=$2
root=$(mktemp -d "${TMPDIR:-/tmp}/install-check.XXXXXX")
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FEHLER: $*" >&2; failures=$((failures + 1)); }
expect() { [ -f "$root/usr/$1" ] || fail "fehlt: /usr/$1"; }

DESTDIR=$root cmake --install "$build" --prefix /usr --strip >/dev/null

for program in Sarvento TbxScheduler; do
    [ -x "$root/usr/bin/$program" ] || fail "kein ausführbares /usr/bin/$program"
done
for id in de.tembrix.Sarvento de.tembrix.TbxScheduler; do
    for size in 16 22 24 32 48 64 128 256; do
        expect "share/icons/hicolor/${size}x${size}/apps/$id.png"
        if [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" ]; then
            dimensions=$(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -o '[0-9]* x [0-9]*')
            [ "$dimensions" = "$size x $size" ] || fail "$id.png in ${size}x${size} ist $dimensions groß"
        fi
    done
    expect "share/icons/hicolor/scalable/apps/$id.svg"
    expect "share/applications/$id.desktop"
    expect "share/metainfo/$id.metainfo.xml"
    desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "$id.desktop ungültig"
    appstreamcli validate --no-net --explain "$root/usr/share/metainfo/$id.metainfo.xml" >"$root/appstream.log" 2>&1 \
        || { cat "$root/appstream.log" >&2; fail "$id.metainfo.xml ungültig"; }
    grep -q '^Name=' "$root/usr/share/applications/$id.desktop" || fail "$id.desktop ohne Name"
    grep -q '^GenericName=' "$root/usr/share/applications/$id.desktop" || fail "$id.desktop ohne GenericName"
    grep -q '^Comment=' "$root/usr/share/applications/$id.desktop" || fail "$id.desktop ohne Comment"
    grep -q "^Icon=$id\$" "$root/usr/share/applications/$id.desktop" || fail "$id.desktop nennt ein anderes Symbol"
done

# Every help context the programs open has its page, and every picture a
# page shows is installed.
for context in 3 5 8 10 36 37; do expect "share/sarvento/hilfe/Sarvento/kontext-$context.html"; done
for context in 1 3 5 6; do expect "share/sarvento/hilfe/TbxScheduler/kontext-$context.html"; done
for page in "$root"/usr/share/sarvento/hilfe/*/*.html; do
    for picture in $(grep -o 'src="[^"]*"' "$page" | sed 's/^src="//;s/"$//'); do
        [ -f "$(dirname "$page")/$picture" ] || fail "$page zeigt fehlendes Bild $picture"
    done
    for link in $(grep -o 'href="[^"#:]*"' "$page" | sed 's/^href="//;s/"$//'); do
        [ -f "$(dirname "$page")/$link" ] || fail "$page verweist auf fehlende Seite $link"
    done
done
expect share/sarvento/translations/qtbase_de.qm

# The PDF manuals (the windows show "Handbuch" when they find them) and the
# compressed manual pages.
for program in Sarvento TbxScheduler; do
    expect "share/sarvento/hilfe/$program.pdf"
    head -c 5 "$root/usr/share/sarvento/hilfe/$program.pdf" | grep -q '^%PDF-' || fail "$program.pdf ist kein PDF"
    expect "share/man/man1/$program.1.gz"
    gzip -t "$root/usr/share/man/man1/$program.1.gz" || fail "$program.1.gz ist nicht mit gzip gepackt"
done

# Sarvento's windows and end sound, in its private module folder.
modules=$(find "$root/usr" -path '*/sarvento/libsarvento-*.so' | sort)
for module in libsarvento-windows.so libsarvento-sound.so; do
    echo "$modules" | grep -q "/lib\(/[^/]*\)\?/sarvento/$module\$" || fail "fehlt: /usr/lib/…/sarvento/$module"
done

# Nothing of the build tree may be needed or named at run time.
for binary in bin/Sarvento bin/TbxScheduler $(echo "$modules" | sed "s|^$root/usr/||"); do
    if grep -a -q -e "$build" -e "$source" "$root/usr/$binary"; then
        fail "/usr/$binary enthält einen Pfad des Build-Baums"
    fi
    if readelf -d "$root/usr/$binary" | grep -q -e RPATH -e RUNPATH; then
        fail "/usr/$binary hat einen RPATH"
    fi
done
# The installed program runs from there.
"$root/usr/bin/Sarvento" --version | grep -q '^Sarvento ' || fail "das installierte Sarvento antwortet nicht auf --version"

[ "$failures" -eq 0 ] || exit 1
echo "Installation vollständig"
