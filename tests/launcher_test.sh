#!/bin/sh
# The package's launcher kalvores-launcher: which folder it starts the program in
# ($KALVORES_HOME, else $XDG_DATA_HOME/kalvores, else ~/.local/share/kalvores), that it seeds the
# folder from the installed copies and never replaces a file the folder holds.
# Usage: launcher_test.sh path/to/kalvores-launcher
set -u

LAUNCHER=$1
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kalvores-launcher-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
WORK=$(cd "$WORK" && pwd -P)  # as the program sees it

# An installed layout: the launcher beside a stand-in program that tells where it runs.
mkdir -p "$WORK/prefix/bin" "$WORK/prefix/share/kalvores" "$WORK/home"
cp "$LAUNCHER" "$WORK/prefix/bin/kalvores-launcher"
printf '#!/bin/sh\npwd -P\n' > "$WORK/prefix/bin/kalvores"
chmod +x "$WORK/prefix/bin/kalvores" "$WORK/prefix/bin/kalvores-launcher"
for name in kalvores.txt wget.sh wget.bat; do echo "sample $name" > "$WORK/prefix/share/kalvores/$name"; done

failures=0
fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

# Runs the launcher from the work folder with the given environment; WHERE is where the program ran.
launch() {
    WHERE=$(cd "$WORK" && env -u KALVORES_HOME -u XDG_DATA_HOME HOME="$WORK/home" "$@" \
        sh "$WORK/prefix/bin/kalvores-launcher")
}

check() {
    name=$1
    expected=$2
    shift 2
    launch "$@"
    echo "== $name: $WHERE"
    [ "$WHERE" = "$expected" ] || fail "$name: ran in $WHERE, not $expected"
    for file in kalvores.txt wget.sh wget.bat; do
        [ -f "$expected/$file" ] || fail "$name: $file was not copied"
    done
}

mkdir -p "$WORK/mine" "$WORK/data"
check "default" "$WORK/home/.local/share/kalvores"
check "XDG_DATA_HOME" "$WORK/data/kalvores" XDG_DATA_HOME="$WORK/data"
check "relative XDG_DATA_HOME is ignored" "$WORK/home/.local/share/kalvores" XDG_DATA_HOME="data"
check "KALVORES_HOME wins" "$WORK/mine" KALVORES_HOME="$WORK/mine" XDG_DATA_HOME="$WORK/data"

echo "== a file of the folder stays"
echo "my rates" > "$WORK/mine/kalvores.txt"
launch KALVORES_HOME="$WORK/mine"
[ "$(cat "$WORK/mine/kalvores.txt")" = "my rates" ] || fail "the folder's kalvores.txt was replaced"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "All launcher cases passed."
