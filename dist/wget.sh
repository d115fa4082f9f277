#!/bin/sh
# Kalvores' download script: fetches the bank's page of euro exchange rates into kalvores.tmp,
# in the folder of the rate file. When that page cannot be had or has lost the shape the update
# reads, it fetches the European Central Bank's daily reference rates instead, which the bank's
# page republishes, and turns them into a page of that shape with kalvores-ecb. Everything it,
# wget and the converter say goes to standard output, for the update's console; its last line
# says how it went: "... successfully downloaded" or "WGET error ...".

# The bank's page of daily exchange rates; KALVORES_RATES_URL, when set, replaces it.
RATES_URL="https://www.banque-france.fr/statistiques/taux-et-cours/les-taux-de-change-salle-des-marches/parites-quotidiennes"
# The ECB's daily reference file; KALVORES_ECB_URL, when set, replaces it.
ECB_URL="https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml"
URL="${KALVORES_RATES_URL:-$RATES_URL}"
ECB="${KALVORES_ECB_URL:-$ECB_URL}"
PAGE="kalvores.tmp"
PART="kalvores.tmp.part"
# Seconds for each of name lookup, connection and a pause in the data; KALVORES_STALL_SECONDS,
# when set to a whole number of seconds, replaces it (the tests' servers stall on purpose).
TIMEOUT=20
case ${KALVORES_STALL_SECONDS:-} in
    '' | *[!0-9]* | 0) ;;
    *) TIMEOUT=$KALVORES_STALL_SECONDS ;;
esac
TRIES=3
TOTAL=180    # seconds for each whole download, where timeout(1) exists
# Every request names the program and its version, so that the bank and the ECB see who asks.
AGENT="Kalvores/1.0"
# A proxy comes from the environment, which the program hands on to the script unchanged: wget
# reads http_proxy, https_proxy and no_proxy itself.

exec 2>&1

# No temporary download stays behind, however the script ends: also when it is told to end,
# which ends the download first (it runs in the background, so that the script hears the signal
# at once instead of after the download).
tool=""
stop_download() {
    if [ -n "$tool" ]; then
        kill "$tool" 2>/dev/null
        wait "$tool" 2>/dev/null
        tool=""
    fi
}
trap 'stop_download; rm -f "$PART"' EXIT
trap 'exit 1' HUP INT TERM

fail() {
    rm -f "$PART"
    echo "WGET error: $1"
    exit 1
}

# A page left by an earlier update must never be taken for this one's: whatever the console
# shows, the update finds a page only if this run saved it.
rm -f "$PAGE"
[ ! -e "$PAGE" ] || fail "the former $PAGE could not be removed."

command -v wget >/dev/null 2>&1 || fail "wget is not installed."

limit=""
command -v timeout >/dev/null 2>&1 && limit="timeout $TOTAL"

# Downloads $1 into the temporary $PART, which takes its final name only when whole; on failure
# $why says what went wrong.
fetch() {
    rm -f "$PART"
    $limit wget --timeout="$TIMEOUT" --tries="$TRIES" --waitretry=2 --user-agent="$AGENT" \
        --output-document="$PART" -- "$1" </dev/null &
    tool=$!
    wait "$tool"
    status=$?
    tool=""
    if [ "$status" -ne 0 ]; then
        why="not downloaded"
        return 1
    fi
    [ -s "$PART" ] && return 0
    why="empty"
    return 1
}

echo "Downloading the bank's page: $URL"
if fetch "$URL"; then
    # The update reads the date after the phrase "Mise en ligne le" and the table body that a
    # line beginning with "<tbody>" opens; without them it would refuse the page.
    if grep -q "Mise en ligne le" "$PART" && grep -q "^<tbody>" "$PART"; then
        mv -f "$PART" "$PAGE" || fail "the page could not be saved as $PAGE."
        echo "Rates from the bank's page."
        echo "$PAGE successfully downloaded."
        exit 0
    fi
    why="without the date or the table of rates that the update reads"
fi
bank=$why
echo "The bank's page is not usable ($bank): trying the ECB's reference rates."

# The converter ships beside the program; a copy in the rate folder comes first.
if [ -f ./kalvores-ecb ] && [ -x ./kalvores-ecb ]; then
    converter=./kalvores-ecb
elif converter=$(command -v kalvores-ecb 2>/dev/null); then
    :
else
    fail "bank's page $bank; ECB's rates not tried: the converter kalvores-ecb is not installed."
fi

echo "Downloading the ECB's reference rates: $ECB"
fetch "$ECB" || fail "bank's page $bank; ECB's file $why."
"$converter" "$PART" "$PAGE" || fail "bank's page $bank; ECB's file not converted."
rm -f "$PART"
echo "Rates from the ECB's reference file (bank's page $bank)."
echo "$PAGE successfully downloaded."
