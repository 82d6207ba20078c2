#!/bin/sh
# Sarvento's modules take the core layers from the executable: no function or
# variable of a core library may be defined in a module as well, or the
# window would work on a second copy of state the executable already set up
# (settings paths, locale, caches). And the executable exports every such
# symbol a module needs, so loading a module cannot fail on a missing one.
#
#   module-symbols.sh <executable> <module...> -- <core archive...>
set -eu
executable=$1
shift
modules=""
while [ "$1" != "--" ]; do modules="$modules $1"; shift; done
shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/module-symbols.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
: >"$scratch/taken"

# Strong definitions only: inline functions and template instances (weak)
# may have copies; the loader binds them all to the executable's.
for archive in "$@"; do
    nm -g --defined-only "$archive" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }'
done | sort -u >"$scratch/core"
[ -s "$scratch/core" ] || { echo "FEHLER: keine Symbole in den Kernbibliotheken gefunden" >&2; exit 1; }
nm -D --defined-only "$executable" | awk '{ print $NF }' | sort -u >"$scratch/exported"

for module in $modules; do
    nm -D --defined-only "$module" | awk '$2 ~ /^[TDBR]$/ { print $3 }' | sort -u >"$scratch/defined"
    comm -12 "$scratch/core" "$scratch/defined" >"$scratch/twice"
    if [ -s "$scratch/twice" ]; then
        echo "FEHLER: $module enthält eine zweite Kopie von Kernsymbolen:" >&2
        head -n 20 "$scratch/twice" >&2
        failures=$((failures + 1))
    fi
    # Undefined in the module and defined in a core layer: the executable must export it.
    nm -D --undefined-only "$module" | awk '{ print $NF }' | sed 's/@.*//' | sort -u >"$scratch/undefined"
    comm -12 "$scratch/core" "$scratch/undefined" | comm -23 - "$scratch/exported" >"$scratch/missing"
    if [ -s "$scratch/missing" ]; then
        echo "FEHLER: $module braucht Kernsymbole, die $executable nicht exportiert:" >&2
        head -n 20 "$scratch/missing" >&2
        failures=$((failures + 1))
    fi
    comm -12 "$scratch/core" "$scratch/undefined" >>"$scratch/taken"
done
[ -s "$scratch/taken" ] || { echo "FEHLER: kein Modul nimmt ein Kernsymbol vom Programm – geprüft wird nichts" >&2; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo "Kernsymbole nur im Programm, von ihm exportiert"
