#!/bin/sh
# Kalvores' download script: fetches the bank's page of euro exchange rates into kalvores.tmp,
# in the folder of the rate file. When that page cannot be had or has lost the shape the update
# reads, it fetches the European Central Bank's daily reference rates instead, which the bank's
# page republishes, and turns them into a page of that shape with kalvores-ecb. Everything it,
# wget and the converter say goes to standard output, for the update's console; its last line
# says how it went: "... successfully downloaded" or "WGET error ...". Only that line may hold
# either phrase: whatever else reaches the console (wget's lines, which quote the server's
# status text and redirect addresses, the converter's, the addresses) passes through a filter
# that breaks the two phrases and takes the user and password out of every address. Its own
# lines are French, as the program is; the two phrases stay as the program looks for them.

# The bank's page of daily exchange rates; KALVORES_RATES_URL, when set, replaces it.
RATES_URL="https://www.banque-france.fr/statistiques/taux-et-cours/les-taux-de-change-salle-des-marches/parites-quotidiennes"
# The ECB's daily reference file; KALVORES_ECB_URL, when set, replaces it.
ECB_URL="https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml"
URL="${KALVORES_RATES_URL:-$RATES_URL}"
ECB="${KALVORES_ECB_URL:-$ECB_URL}"
PAGE="kalvores.tmp"
# The downloads and the converted page take names of this run's own (kalvores.tmp.XXXXXX.part,
# kalvores.tmp.XXXXXX.page), made new by mktemp, so that a script of an earlier run that is
# still going (a window that quit leaves its script to run to its end) never removes or
# replaces them, nor this one theirs; only the last step, the whole page's move to kalvores.tmp,
# touches a shared name.
PART=""
CONVERTED=""
# The mark of the latest run begun in this folder: each run writes its own there when it begins
# and moves its page to kalvores.tmp only while the mark is still its own, so that an earlier
# run ending late cannot put its page in place of a later run's.
MARK_FILE="kalvores.run"
# Seconds for each of name lookup, connection and a pause in the data; KALVORES_STALL_SECONDS,
# when set to a whole number of seconds, replaces it (the tests' servers stall on purpose).
TIMEOUT=20
case ${KALVORES_STALL_SECONDS:-} in
    '' | *[!0-9]* | 0) ;;
    *) TIMEOUT=$KALVORES_STALL_SECONDS ;;
esac
TRIES=3
# The largest page kept, in bytes: the bank's page is about 100 KB and the ECB's file 2 KB, so a
# larger one is no page of theirs. The download stops as soon as it passes the limit.
MAX_PAGE=10485760   # 10 MB
TOTAL=180    # seconds for each whole download, where timeout(1) exists
# Every request names the program and its version, so that the bank and the ECB see who asks.
AGENT="Kalvores/1.0"
# A proxy comes from the environment, which the program hands on to the script unchanged: wget
# reads http_proxy, https_proxy and no_proxy itself.

exec 2>&1

# Text for the console that the script did not write itself. Zero bytes go first (the console
# drops them, which would join what they separate); then every "user:password@" of an address
# (any run of characters up to an "@" that no blank or "/" interrupts); then the two phrases,
# whose blank becomes a hyphen. Line by line as it comes, so that wget's progress shows as it
# goes; a last line without its end gets one, so that no later line of the script continues it.
clean() {
    LC_ALL=C sed -u -e 's/\x00//g' -e 's#[^/[:space:]]*@##g' \
        -e 's/successfully downloaded/successfully-downloaded/g' -e 's/WGET error/WGET-error/g' -e '$a\'
}
say() {
    printf '%s\n' "$*" | clean
}

# The download's own small files (its status, its process id) lie in a folder of this run's
# own, outside the rate folder.
RUN=$(mktemp -d "${TMPDIR:-/tmp}/kalvores-wget-XXXXXX") || {
    echo "WGET error: aucun dossier temporaire n'a pu être créé."
    exit 1
}

# No temporary download stays behind, however the script ends: also when it is told to end,
# which ends the download first (it runs in the background, so that the script hears the signal
# at once instead of after the download).
tool=""
stop_download() {
    if [ -n "$tool" ]; then
        pid=$(cat "$RUN/pid" 2>/dev/null) && kill "$pid" 2>/dev/null
        kill "$tool" 2>/dev/null
        wait "$tool" 2>/dev/null
        tool=""
    fi
}
trap 'stop_download; rm -f "$PART" "$CONVERTED" $MARK_NEW; rm -rf "$RUN"' EXIT
trap 'exit 1' HUP INT TERM

fail() {
    rm -f "$PART" "$CONVERTED"
    echo "WGET error: $1"
    exit 1
}

MARK_NEW=$(mktemp kalvores.run.XXXXXX) || fail "aucun fichier ne peut être créé dans ce dossier."
MARK="$MARK_NEW $$"
printf '%s\n' "$MARK" > "$MARK_NEW" && mv -f "$MARK_NEW" "$MARK_FILE" || fail "$MARK_FILE n'a pas pu être écrit."
MARK_NEW=""

# Puts the whole page $1 in place as kalvores.tmp, unless a later run has begun meanwhile.
take() {
    if [ "$(cat "$MARK_FILE" 2>/dev/null)" != "$MARK" ]; then
        rm -f "$1"
        fail "une mise-à-jour plus récente a commencé entre-temps dans ce dossier ; sa page lui reste."
    fi
    mv -f "$1" "$PAGE" || fail "la page n'a pas pu être enregistrée sous $PAGE."
}

# A page left by an earlier update must never be taken for this one's: whatever the console
# shows, the update finds a page only if this run saved it.
rm -f "$PAGE"
[ ! -e "$PAGE" ] || fail "l'ancien $PAGE n'a pas pu être supprimé."

command -v wget >/dev/null 2>&1 || fail "wget n'est pas installé."

# In the foreground of the script's process group, so that a signal to the group reaches wget too.
limit=""
command -v timeout >/dev/null 2>&1 && limit="timeout --foreground $TOTAL"

# Downloads $1 into the temporary $PART, which takes its final name only when whole; on failure
# $why says what went wrong. wget writes the page to head, which keeps one byte more than the
# limit and then ends, and wget with it; wget's lines go through the filter; wget notes its
# process id, for an end in the middle, and its status, which the pipes do not give back.
fetch() {
    rm -f "$PART" "$RUN/pid" "$RUN/status"
    PART=$(mktemp --suffix=.part kalvores.tmp.XXXXXX) || {
        PART=""
        why="aucun fichier ne peut être créé dans ce dossier"
        return 1
    }
    {
        {
            sh -c 'echo "$$" > "$0" && exec "$@"' "$RUN/pid" $limit wget --timeout="$TIMEOUT" --tries="$TRIES" \
                --waitretry=2 --user-agent="$AGENT" --output-document=- -- "$1" </dev/null 2>&3 3>&-
            echo "$?" > "$RUN/status"
        } | head -c "$((MAX_PAGE + 1))" > "$PART" 3>&-
    } 3>&1 | clean &
    tool=$!
    wait "$tool"
    tool=""
    status=$(cat "$RUN/status" 2>/dev/null)
    size=$(wc -c < "$PART" 2>/dev/null) || size=0
    if [ "$size" -gt "$MAX_PAGE" ]; then
        rm -f "$PART"
        why="plus de 10 Mo, téléchargement arrêté et effacé"
        return 1
    fi
    if [ "$status" != 0 ]; then
        why="serveur injoignable ou en erreur"
        return 1
    fi
    [ -s "$PART" ] && return 0
    why="vide"
    return 1
}

# The converter, which also tells whether the update would take the bank's page: a copy in the
# rate folder first (the user's own), then the program's folder, which the program hands over
# in KALVORES_PROGRAM_DIR (so that it is found whatever the PATH), then the PATH.
converter=""
if [ -f ./kalvores-ecb ] && [ -x ./kalvores-ecb ]; then
    converter=./kalvores-ecb
elif [ -n "${KALVORES_PROGRAM_DIR:-}" ] && [ -f "$KALVORES_PROGRAM_DIR/kalvores-ecb" ] &&
    [ -x "$KALVORES_PROGRAM_DIR/kalvores-ecb" ]; then
    converter=$KALVORES_PROGRAM_DIR/kalvores-ecb
else
    converter=$(command -v kalvores-ecb 2>/dev/null) || converter=""
fi

say "Téléchargement de la page de la banque : $URL"
if fetch "$URL"; then
    # The page is taken when the extraction would find enough rows in it (the converter counts
    # them as the update does); without the converter it is taken as it is, there being no
    # other source then.
    checked=0
    if [ -n "$converter" ]; then
        said=$("$converter" --check-page "$PART" 2>&1)
        checked=$?
        [ -z "$said" ] || say "$said"
    fi
    if [ "$checked" -eq 0 ]; then
        take "$PART"
        echo "Cours pris sur la page de la banque."
        echo "$PAGE successfully downloaded."
        exit 0
    fi
    why="moins de 16 lignes de cours"
fi
bank=$why
echo "La page de la banque n'est pas utilisable ($bank) : essai des cours de référence de la BCE."
[ -n "$converter" ] || fail "page de la banque : $bank ; cours de la BCE non essayés, le convertisseur kalvores-ecb n'est pas installé."

say "Téléchargement des cours de référence de la BCE : $ECB"
fetch "$ECB" || fail "page de la banque : $bank ; fichier de la BCE : $why."
CONVERTED=$(mktemp --suffix=.page kalvores.tmp.XXXXXX) || fail "page de la banque : $bank ; aucun fichier ne peut être créé dans ce dossier."
said=$("$converter" "$PART" "$CONVERTED" 2>&1)
status=$?
[ -z "$said" ] || say "$said"
[ "$status" -eq 0 ] || fail "page de la banque : $bank ; fichier de la BCE : conversion refusée."
rm -f "$PART"
take "$CONVERTED"
echo "Cours pris dans le fichier de la BCE (page de la banque : $bank)."
echo "$PAGE successfully downloaded."
