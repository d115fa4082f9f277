#!/bin/sh
# Kalvores' download script: fetches the bank's page of euro exchange rates into kalvores.tmp,
# in the folder of the rate file. Everything it and wget say goes to standard output, for the
# update's console; its last line says how it went: "... successfully downloaded" or "WGET error ...".

# The bank's page of daily exchange rates; KALVORES_RATES_URL, when set, replaces it.
RATES_URL="https://www.banque-france.fr/statistiques/taux-et-cours/les-taux-de-change-salle-des-marches/parites-quotidiennes"
URL="${KALVORES_RATES_URL:-$RATES_URL}"
PAGE="kalvores.tmp"
PART="kalvores.tmp.part"
TIMEOUT=20   # seconds for each of name lookup, connection and a pause in the data
TRIES=3
TOTAL=180    # seconds for the whole download, where timeout(1) exists

exec 2>&1

fail() {
    rm -f "$PART"
    echo "WGET error: $1"
    exit 1
}

command -v wget >/dev/null 2>&1 || fail "wget is not installed."

limit=""
command -v timeout >/dev/null 2>&1 && limit="timeout $TOTAL"

echo "Downloading $URL"
rm -f "$PART"
# The page is written under a temporary name and takes the name kalvores.tmp only when whole.
if ! $limit wget --timeout="$TIMEOUT" --tries="$TRIES" --waitretry=2 --output-document="$PART" -- "$URL" </dev/null; then
    fail "the page could not be downloaded."
fi
[ -s "$PART" ] || fail "the downloaded page is empty."
mv -f "$PART" "$PAGE" || fail "the page could not be saved as $PAGE."
echo "$PAGE successfully downloaded."
