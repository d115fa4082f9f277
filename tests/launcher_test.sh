#!/bin/sh
# The package's launcher kalvores-launcher: which folder it starts the program in
# ($KALVORES_HOME, else $XDG_DATA_HOME/kalvores, else ~/.local/share/kalvores), that it seeds the
# folder from the installed copies and never replaces the rates; a download script that is a
# version the project shipped is replaced by the installed one, an edited one is kept and a newer
# one said once per version, a link is neither followed nor replaced. The shipped list of dist/
# holds the scripts of dist/.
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

# Runs the launcher from the work folder with the given environment; WHERE is where the program
# ran, SAID what the launcher said.
launch() {
    WHERE=$(cd "$WORK" && env -u KALVORES_HOME -u XDG_DATA_HOME HOME="$WORK/home" "$@" \
        sh "$WORK/prefix/bin/kalvores-launcher" 2>"$WORK/said")
    SAID=$(cat "$WORK/said")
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
[ -z "$SAID" ] || fail "the launcher said of the folder's rates: $SAID"

# The installed list of shipped scripts: an old wget.sh, and the installed ones.
sum() { sha256sum < "$1" | cut -d' ' -f1; }
seed="$WORK/prefix/share/kalvores"
echo "old script" > "$WORK/old"
{
    echo "$(sum "$WORK/old")  wget.sh"
    echo "$(sum "$seed/wget.sh")  wget.sh"
    echo "$(sum "$seed/wget.bat")  wget.bat"
} > "$seed/shipped-scripts.sha256"

# NAME, the copy of wget.sh the folder holds before (a file's content, or "link" to a file of
# the old script outside the folder), what it holds after, the words said at the first start.
while IFS='|' read -r name before after words; do
    folder="$WORK/case-$(echo "$name" | tr -c 'a-z\n' '-')"
    mkdir "$folder"
    if [ "$before" = link ]; then
        cp "$WORK/old" "$WORK/outside"
        ln -s "$WORK/outside" "$folder/wget.sh"
    else
        echo "$before" > "$folder/wget.sh"
    fi
    echo "== $name"
    launch KALVORES_HOME="$folder"
    [ -n "$SAID" ] && echo "$SAID"
    [ "$(cat "$folder/wget.sh")" = "$after" ] || fail "$name: wget.sh holds \"$(cat "$folder/wget.sh")\""
    case $words in
        "") [ -z "$SAID" ] || fail "$name: the launcher said: $SAID" ;;
        *) case $SAID in *"$words"*) ;; *) fail "$name: the launcher did not say \"$words\": $SAID" ;; esac ;;
    esac
    [ "$(echo "$SAID" | grep -c .)" -le 1 ] || fail "$name: more than one line said"
    launch KALVORES_HOME="$folder"
    [ -z "$SAID" ] || fail "$name: the second start said again: $SAID"
    if [ "$before" = link ]; then
        [ -L "$folder/wget.sh" ] || fail "$name: the link was replaced"
        cmp -s "$WORK/outside" "$WORK/old" || fail "$name: the file the link points to was written"
    fi
done <<CASES
a shipped old copy is replaced|old script|sample wget.sh|Le script wget.sh du dossier est remplacé par la version installée, plus récente : $seed/wget.sh.
the installed copy stays|sample wget.sh|sample wget.sh|
an edited copy is kept and told|my own script|my own script|Un wget.sh plus récent est installé : $seed/wget.sh. Celui du dossier, $WORK/case-an-edited-copy-is-kept-and-told/wget.sh, a été modifié
a link is left as it is|link|old script|
CASES

echo "== a newer installed script is told again, once"
folder="$WORK/case-an-edited-copy-is-kept-and-told"
echo "sample wget.sh, newer" > "$seed/wget.sh"
launch KALVORES_HOME="$folder"
case $SAID in *"Un wget.sh plus récent est installé"*) ;; *) fail "the newer script was not told: $SAID" ;; esac
launch KALVORES_HOME="$folder"
[ -z "$SAID" ] || fail "the newer script was told twice: $SAID"
echo "sample wget.sh" > "$seed/wget.sh"

echo "== a link to nowhere is not written through; a sum shipped for wget.sh does not make a wget.bat shipped"
folder="$WORK/case-other"
mkdir "$folder"
ln -s "$WORK/nowhere" "$folder/kalvores.txt"
cp "$WORK/old" "$folder/wget.bat"
launch KALVORES_HOME="$folder"
[ -L "$folder/kalvores.txt" ] && [ ! -e "$WORK/nowhere" ] || fail "the link to nowhere was followed or replaced"
cmp -s "$folder/wget.bat" "$WORK/old" || fail "a wget.bat with the sum of a shipped wget.sh was replaced"

echo "== the shipped list of the sources holds their download scripts"
DIST=$(dirname "$LAUNCHER")
for name in wget.sh wget.bat; do
    grep -Fqx "$(sum "$DIST/$name")  $name" "$DIST/shipped-scripts.sha256" ||
        fail "$DIST/shipped-scripts.sha256 lacks this $name (scripts/shipped-scripts.sh writes it)"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "All launcher cases passed."
