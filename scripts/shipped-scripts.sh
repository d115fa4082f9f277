#!/bin/sh
# Writes dist/shipped-scripts.sha256: the SHA-256 sum of every version of the download scripts
# that this project has shipped (each dist/wget.sh and dist/wget.bat in the git history of every
# branch, and the ones of the working tree), one "SUM  NAME" line each, sorted. A copy in a
# user's rate folder whose sum is listed for its name is one the user never edited, and the
# launcher, kalvores-update and the installer replace it by the installed script; any other copy
# is the user's and stays. Run it after every change to a download script, and commit its output.
set -eu
top=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd -P)
cd -- "$top"
command -v git >/dev/null 2>&1 || { echo "shipped-scripts.sh: git is not installed" >&2; exit 1; }
[ "$(git rev-parse --is-shallow-repository)" = false ] ||
    { echo "shipped-scripts.sh: a shallow clone lacks the scripts' history (git fetch --unshallow)" >&2; exit 1; }

list=$(mktemp)
trap 'rm -f "$list"' EXIT
for name in wget.sh wget.bat; do
    for commit in $(git log --all --format=%H -- "dist/$name"); do
        # The commit that removed or renamed the file has no copy of it.
        if git cat-file -e "$commit:dist/$name" 2>/dev/null; then
            sum=$(git cat-file blob "$commit:dist/$name" | sha256sum | cut -d' ' -f1)
            printf '%s  %s\n' "$sum" "$name" >> "$list"
        fi
    done
    [ -f "dist/$name" ] && printf '%s  %s\n' "$(sha256sum < "dist/$name" | cut -d' ' -f1)" "$name" >> "$list"
done
LC_ALL=C sort -u -k2,2 -k1,1 "$list" > dist/shipped-scripts.sha256
echo "dist/shipped-scripts.sha256: $(wc -l < dist/shipped-scripts.sha256) versions"
