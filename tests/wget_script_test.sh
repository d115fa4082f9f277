#!/bin/sh
# The shipped download script wget.sh against a local stand-in for the bank: a page served on
# 127.0.0.1 is saved and reported; a missing page, an empty page, a closed port and a missing
# wget end in "WGET error". Each run's last line is its one marker line.
# Usage: wget_script_test.sh path/to/wget.sh path/to/page.html
set -u

SCRIPT=$1
PAGE_FIXTURE=$2
SKIP=77

for tool in wget python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed."
        exit $SKIP
    fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kalvores-wget-XXXXXX")
SERVER=""
cleanup() {
    [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
mkdir "$WORK/site" "$WORK/run"
cp "$PAGE_FIXTURE" "$WORK/site/page.html"
: > "$WORK/site/empty.html"
cp "$SCRIPT" "$WORK/run/wget.sh"

python3 -u -m http.server --bind 127.0.0.1 --directory "$WORK/site" 0 > "$WORK/server.log" 2>&1 &
SERVER=$!
PORT=""
for _ in $(seq 100); do
    PORT=$(sed -n 's/.* port \([0-9][0-9]*\).*/\1/p' "$WORK/server.log" | head -n 1)
    [ -n "$PORT" ] && break
    sleep 0.1
done
if [ -z "$PORT" ]; then
    echo "SKIPPED: the local web server did not start:"
    cat "$WORK/server.log"
    exit $SKIP
fi

failures=0
fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

# Runs wget.sh in the work folder against URL; OUT holds what it wrote.
run() {
    (cd "$WORK/run" && KALVORES_RATES_URL=$1 timeout 120 sh ./wget.sh) > "$WORK/out" 2>&1
    OUT=$(cat "$WORK/out")
}

# The last line holds MARKER, and no other line holds either marker.
expect_marker() {
    last=$(tail -n 1 "$WORK/out")
    case $last in
        *"$2"*) ;;
        *) fail "$1: the last line is not a \"$2\" line: $last" ;;
    esac
    count=$(grep -c -e 'successfully downloaded' -e 'WGET error' "$WORK/out")
    [ "$count" -eq 1 ] || fail "$1: $count marker lines"
    [ ! -e "$WORK/run/kalvores.tmp.part" ] || fail "$1: the temporary page is left behind"
}

echo "== the page is served"
run "http://127.0.0.1:$PORT/page.html"
echo "$OUT"
expect_marker "served page" "successfully downloaded"
cmp -s "$WORK/run/kalvores.tmp" "$PAGE_FIXTURE" || fail "served page: kalvores.tmp is not the page"

# A failed download leaves the former page alone.
printf 'former page\n' > "$WORK/run/kalvores.tmp"
for case in "404:http://127.0.0.1:$PORT/missing.html" "empty page:http://127.0.0.1:$PORT/empty.html"; do
    name=${case%%:*}
    echo "== $name"
    run "${case#*:}"
    echo "$OUT"
    expect_marker "$name" "WGET error"
    [ "$(cat "$WORK/run/kalvores.tmp")" = "former page" ] || fail "$name: kalvores.tmp was changed"
done

echo "== no server on the port"
kill "$SERVER"
wait "$SERVER" 2>/dev/null
SERVER=""
run "http://127.0.0.1:$PORT/page.html"
echo "$OUT"
expect_marker "closed port" "WGET error"

echo "== wget missing"
mkdir "$WORK/bin"
for tool in rm mv; do ln -s "$(command -v $tool)" "$WORK/bin/$tool"; done
(cd "$WORK/run" && PATH="$WORK/bin" KALVORES_RATES_URL="http://127.0.0.1:$PORT/page.html" /bin/sh ./wget.sh) > "$WORK/out" 2>&1
cat "$WORK/out"
expect_marker "wget missing" "WGET error"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "All wget.sh cases passed."
