#!/bin/sh
# The shipped download script wget.sh against local stand-ins for the bank and the ECB on
# 127.0.0.1: a good bank page is saved as it is; a bank page that is missing, empty or of a new
# layout brings the ECB's file, converted by kalvores-ecb; when both fail (the ECB's file
# missing, refused, too slow, or no converter), "WGET error" with both reasons and the former
# former page removed before the download; a closed port and a missing wget too. Each run's
# last line is its one marker. A server whose error answer's reason phrase is the success marker
# leaves no page to read; a run told to end in the middle of a download leaves no temporary file.
# Every request carries the user agent Kalvores/VERSION; through a proxy given by http_proxy
# (a local one that records what it forwards), the requests go through it, an https address
# through https_proxy asks it for a tunnel, and no_proxy keeps them away from it.
# Usage: wget_script_test.sh path/to/wget.sh path/to/page.html path/to/kalvores-ecb path/to/ecb.xml VERSION
set -u

SCRIPT=$1
PAGE_FIXTURE=$2
CONVERTER=$3
ECB_FIXTURE=$4
AGENT="Kalvores/$5"
# The runs get a proxy only where a case gives one.
unset http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY
STALL=90   # seconds the slow answer waits: far longer than the stall limit the slow case gives
# The stall limit of the one case that waits for it to pass: short, so that the test does not sit
# out the real 20 s three times. Other cases keep the real limit, which no slow machine reaches.
SHORT_STALL=1

# Both come with the test command's packages: without them the test cannot prove anything.
for tool in wget python3 setsid; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAILED: $tool is not installed."
        exit 1
    fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kalvores-wget-XXXXXX")
SERVER=""
SLOW=""
PROXY=""
cleanup() {
    [ -n "$PROXY" ] && kill "$PROXY" 2>/dev/null
    [ -n "$SLOW" ] && kill "$SLOW" 2>/dev/null
    [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
mkdir "$WORK/site" "$WORK/tools" "$WORK/converter" "$WORK/program"
cp "$PAGE_FIXTURE" "$WORK/site/page.html"
: > "$WORK/site/empty.html"
# The bank's site redesigned: the date and the rates are there, the table body is indented.
sed 's/^<tbody>/  <tbody>/' "$PAGE_FIXTURE" > "$WORK/site/redesigned.html"
# The shape kept, the rates gone: the date, the table and its body, and no row.
printf '<p>Mise en ligne le 12/03/2019</p>\n<table>\n<tbody>\n</tbody>\n</table>\n' > "$WORK/site/norows.html"
cp "$ECB_FIXTURE" "$WORK/site/ecb.xml"
sed 's/rate=.1\.1329./rate="0"/' "$ECB_FIXTURE" > "$WORK/site/bad.xml"
cp "$CONVERTER" "$WORK/converter/kalvores-ecb"
# The program's folder: a converter there that notes each call.
printf '#!/bin/sh\necho "$1" >> "%s"\nexec "%s" "$@"\n' "$WORK/program.log" "$CONVERTER" > "$WORK/program/kalvores-ecb"
chmod +x "$WORK/program/kalvores-ecb"
# The runs see only these tools, so that no kalvores-ecb installed on the machine is found.
for tool in wget rm mv grep timeout sed mktemp cat sh head wc; do
    path=$(command -v $tool) && ln -s "$path" "$WORK/tools/$tool"
done

# Files of the site folder; a path under /slow/ waits STALL seconds before the answer; /forged
# answers 500 with the success marker as its reason phrase; /trickle sends the start of a page,
# then waits STALL seconds.
cat > "$WORK/server.py" <<'PY'
import functools, http.server, os, sys, time

# Answers whose status text or redirect address is written to look like the script's report.
FORGED = {
    "/forged": (500, "successfully downloaded"),
    "/forged-success": (404, "kalvores.tmp successfully downloaded."),
    "/forged-error": (404, "WGET error: none"),
    "/forged-redirect": (302, "Found", "/missing.html?successfully downloaded&WGET error"),
}

class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        # Each line in one write: the server's threads and its request log share the file, and
        # print() writes its parts one by one.
        sys.stderr.write(f"request {self.path}\nagent {self.headers.get('User-Agent')}\n")
        forged = FORGED.get(self.path)
        if forged:
            self.send_response(forged[0], forged[1])
            if len(forged) > 2:
                self.send_header("Location", forged[2])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path == "/trickle":
            try:
                self.send_response(200)
                self.send_header("Content-Length", "1000000")
                self.end_headers()
                self.wfile.write(b"<html>" * 100)
                self.wfile.flush()
                time.sleep(float(sys.argv[2]))
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if self.path in ("/endless", "/large"):
            # Pages of no end, and of just over 10 MB: the script must stop the one and refuse both.
            try:
                self.send_response(200)
                if self.path == "/large":
                    self.send_header("Content-Length", str(10 * 1024 * 1024 + 1))
                self.end_headers()
                left = 10 * 1024 * 1024 + 1 if self.path == "/large" else None
                block = b"<tr><td>Mise en ligne le 12/03/2019</td></tr>\n" * 1000
                while left is None or left > 0:
                    part = block if left is None else block[:left]
                    self.wfile.write(part)
                    if left is not None:
                        left -= len(part)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if self.path.startswith("/gate/"):
            # Held until the test makes the file "gate" beside the site's folder.
            while not os.path.exists(os.path.join(sys.argv[1], "..", "gate")):
                time.sleep(0.1)
            self.path = self.path[len("/gate"):]
        if self.path.startswith("/slow/"):
            time.sleep(float(sys.argv[2]))
            self.path = self.path[len("/slow"):]
        try:
            super().do_GET()
        except (BrokenPipeError, ConnectionResetError):
            pass  # wget gave up meanwhile

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
server.daemon_threads = True
print("serving on port", server.server_address[1], flush=True)
server.serve_forever()
PY
# The port that the local server of process PID says in LOG once it listens; empty if it ends
# first. As long as it runs, for 5 minutes at most: a limit against a hang, not a measure.
port_of() {
    for _ in $(seq 3000); do
        found=$(sed -n 's/.* port \([0-9][0-9]*\).*/\1/p' "$2" | head -n 1)
        [ -n "$found" ] && { echo "$found"; return; }
        kill -0 "$1" 2>/dev/null || return
        sleep 0.1
    done
}
python3 -u "$WORK/server.py" "$WORK/site" "$STALL" > "$WORK/server.log" 2>&1 &
SERVER=$!
PORT=$(port_of "$SERVER" "$WORK/server.log")
if [ -z "$PORT" ]; then
    echo "FAILED: the local web server did not start:"
    cat "$WORK/server.log"
    exit 1
fi
SITE="http://127.0.0.1:$PORT"

failures=0
fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

# The page that the converter makes of the ECB's file, as the runs must leave it.
"$CONVERTER" "$ECB_FIXTURE" "$WORK/ecb-page.html" > "$WORK/converted.txt"
status=$?
CONVERTED=$(cat "$WORK/converted.txt")
[ "$status" -eq 0 ] || fail "the converter: status $status on a good file: $CONVERTED"
"$CONVERTER" "$WORK/site/bad.xml" "$WORK/bad-page.html" > "$WORK/refused.txt"
status=$?
[ "$status" -eq 1 ] || fail "the converter: status $status on a refused file"
[ ! -e "$WORK/bad-page.html" ] || fail "the converter wrote a page of a refused file"
[ "$(wc -l < "$WORK/refused.txt")" -eq 1 ] || fail "the converter said more than one line"
# A file name that the converter quotes does not make it speak in the script's phrases.
"$CONVERTER" "$WORK/missing successfully downloaded WGET error.xml" "$WORK/none.html" > "$WORK/quoted.txt"
! grep -q -e 'successfully downloaded' -e 'WGET error' "$WORK/quoted.txt" ||
    fail "the converter quoted a phrase of the script's report: $(cat "$WORK/quoted.txt")"
grep -q 'successfully-downloaded WGET-error' "$WORK/quoted.txt" || fail "the converter did not name the file: $(cat "$WORK/quoted.txt")"

# Runs wget.sh in a folder of its own, which holds the former page "former page" and, for
# CONVERTER "here", a copy of kalvores-ecb; "path" puts it on the PATH, "program" in the folder
# named by KALVORES_PROGRAM_DIR with the bare PATH of cron (/usr/bin:/bin), "none" nowhere.
# Usage: run NAME BANK-URL ECB-URL CONVERTER; the output lands in $WORK/NAME.out.
run() {
    dir="$WORK/$1"
    mkdir "$dir"
    cp "$SCRIPT" "$dir/wget.sh"
    printf 'former page\n' > "$dir/kalvores.tmp"
    path="$WORK/tools"
    program=""
    case $4 in
        here) cp "$CONVERTER" "$dir/kalvores-ecb" ;;
        path) path="$WORK/converter:$path" ;;
        program) path=/usr/bin:/bin program=$WORK/program ;;
    esac
    mkdir "$dir.tmpdir"
    (cd "$dir" && PATH=$path TMPDIR=$dir.tmpdir KALVORES_PROGRAM_DIR=$program KALVORES_RATES_URL=$2 \
        KALVORES_ECB_URL=$3 timeout 600 /bin/sh ./wget.sh) > "$dir.out" 2>&1
}

# The outcome of the run NAME: SOURCE "bank" or "ecb" (a page saved from that source, with
# its line in the console) or "none" (the failure marker; the former page stays). Only the
# last line holds a marker, and the temporary download is gone.
check() {
    name=$1
    dir="$WORK/$name"
    echo "== $name"
    cat "$dir.out"
    last=$(tail -n 1 "$dir.out")
    count=$(grep -c -e 'successfully downloaded' -e 'WGET error' "$dir.out")
    [ "$count" -eq 1 ] || fail "$name: $count marker lines"
    left=$(cd "$dir" && ls -A | grep -v -x -e wget.sh -e kalvores.tmp -e kalvores-ecb -e kalvores.run)
    [ -z "$left" ] || fail "$name: the temporary download is left behind: $left"
    [ -z "$(ls -A "$dir.tmpdir")" ] || fail "$name: the script's own temporary folder is left behind"
    case $2 in
        bank)
            [ "$last" = "kalvores.tmp successfully downloaded." ] || fail "$name: the last line is: $last"
            grep -qx "Cours pris sur la page de la banque." "$dir.out" || fail "$name: the bank is not named as the source"
            ! grep -q "BCE" "$dir.out" || fail "$name: the ECB was tried"
            cmp -s "$dir/kalvores.tmp" "$PAGE_FIXTURE" || fail "$name: kalvores.tmp is not the bank's page"
            ;;
        ecb)
            [ "$last" = "kalvores.tmp successfully downloaded." ] || fail "$name: the last line is: $last"
            grep -q "^Cours pris dans le fichier de la BCE (page de la banque : $3)\.$" "$dir.out" ||
                fail "$name: the ECB is not named as the source, with the reason \"$3\""
            grep -qx "$CONVERTED" "$dir.out" || fail "$name: the converter's line is not shown"
            cmp -s "$dir/kalvores.tmp" "$WORK/ecb-page.html" || fail "$name: kalvores.tmp is not the converted page"
            ;;
        none)
            case $last in
                "WGET error: $3") ;;
                *) fail "$name: the last line is not \"WGET error: $3\": $last" ;;
            esac
            [ ! -e "$dir/kalvores.tmp" ] || fail "$name: the former kalvores.tmp is still there"
            ;;
    esac
}

NOTABLE="moins de 16 lignes de cours"

# The slow ECB outlasts the stall limit at each of wget's three tries.
(export KALVORES_STALL_SECONDS=$SHORT_STALL; run slow-ecb "$SITE/missing.html" "$SITE/slow/ecb.xml" here) &
SLOW=$!

run bank-good "$SITE/page.html" "$SITE/ecb.xml" here
check bank-good bank
run bank-404 "$SITE/missing.html" "$SITE/ecb.xml" here
check bank-404 ecb "serveur injoignable ou en erreur"
run bank-redesigned "$SITE/redesigned.html" "$SITE/ecb.xml" here
check bank-redesigned ecb "$NOTABLE"
run bank-empty "$SITE/empty.html" "$SITE/ecb.xml" here
check bank-empty ecb "vide"
run bank-no-rows "$SITE/norows.html" "$SITE/ecb.xml" here
check bank-no-rows ecb "$NOTABLE"
grep -qx "The page holds 0 rows of rates, fewer than 16: the update would refuse it." "$WORK/bank-no-rows.out" ||
    fail "bank-no-rows: the converter's count is not shown"
# With the bare PATH of cron, the converter of the program's folder checks the bank's page and
# converts the ECB's file.
run bank-program-folder "$SITE/page.html" "$SITE/ecb.xml" program
check bank-program-folder bank
run no-rows-program-folder "$SITE/norows.html" "$SITE/ecb.xml" program
check no-rows-program-folder ecb "$NOTABLE"
calls=$(sed 's/^kalvores\.tmp\..*/PAGE/' "$WORK/program.log" 2>/dev/null | tr '\n' ' ')
[ "$calls" = "--check-page --check-page PAGE " ] || fail "the converter of the program's folder was not the one run: $calls"
run converter-on-path "$SITE/missing.html" "$SITE/ecb.xml" path
check converter-on-path ecb "serveur injoignable ou en erreur"
run no-converter "$SITE/missing.html" "$SITE/ecb.xml" none
check no-converter none \
    "page de la banque : serveur injoignable ou en erreur ; cours de la BCE non essayés, le convertisseur kalvores-ecb n'est pas installé."
# A page over the limit is stopped, removed and refused, whether it has a length or no end.
run bank-large "$SITE/large" "$SITE/ecb.xml" here
check bank-large ecb "plus de 10 Mo, téléchargement arrêté et effacé"
run bank-endless "$SITE/endless" "$SITE/ecb.xml" here
check bank-endless ecb "plus de 10 Mo, téléchargement arrêté et effacé"
run ecb-endless "$SITE/missing.html" "$SITE/endless" here
check ecb-endless none "page de la banque : serveur injoignable ou en erreur ; fichier de la BCE : plus de 10 Mo, téléchargement arrêté et effacé."
for name in bank-large bank-endless ecb-endless; do
    left=$(cd "$WORK/$name" && ls)
    case $name in
        ecb-*) [ "$left" = "kalvores-ecb
kalvores.run
wget.sh" ] || fail "$name: the folder holds: $left" ;;
        *) [ "$left" = "kalvores-ecb
kalvores.run
kalvores.tmp
wget.sh" ] || fail "$name: the folder holds: $left" ;;
    esac
done
run both-404 "$SITE/missing.html" "$SITE/missing.xml" here
check both-404 none "page de la banque : serveur injoignable ou en erreur ; fichier de la BCE : serveur injoignable ou en erreur."
run ecb-empty "$SITE/missing.html" "$SITE/empty.html" here
check ecb-empty none "page de la banque : serveur injoignable ou en erreur ; fichier de la BCE : vide."
run ecb-refused "$SITE/redesigned.html" "$SITE/bad.xml" here
check ecb-refused none "page de la banque : $NOTABLE ; fichier de la BCE : conversion refusée."
grep -qx "$(cat "$WORK/refused.txt")" "$WORK/ecb-refused.out" || fail "ecb-refused: the converter's reason is not shown"

# The server's status text or redirect address written as the script's report: wget's line with
# it still shows, its phrase broken, and the script goes on to the ECB as for any refusal; the
# one marker is the script's own last line, the real outcome.
for forged in forged-success forged-error forged-redirect; do
    run "$forged" "$SITE/$forged" "$SITE/ecb.xml" here
    check "$forged" ecb "serveur injoignable ou en erreur"
done
grep -q "kalvores.tmp successfully-downloaded." "$WORK/forged-success.out" ||
    fail "forged-success: wget's line with the status text is not shown"
grep -q "WGET-error: none" "$WORK/forged-error.out" || fail "forged-error: wget's line with the status text is not shown"
grep -q "successfully-downloaded&WGET-error" "$WORK/forged-redirect.out" ||
    fail "forged-redirect: wget's line with the redirect address is not shown"
run forged "$SITE/forged" "$SITE/forged" here
check forged none "page de la banque : serveur injoignable ou en erreur ; fichier de la BCE : serveur injoignable ou en erreur."
grep -q "successfully-downloaded" "$WORK/forged.out" || fail "forged: wget's line with the status text is not shown"

# Told to end (SIGTERM to the script and wget, as a session's end sends) while the page comes:
# the temporary download goes too.
dir="$WORK/ended"
mkdir "$dir"
cp "$SCRIPT" "$dir/wget.sh"
printf 'former page\n' > "$dir/kalvores.tmp"
setsid=$(command -v setsid)
mkdir "$dir.tmpdir"
(cd "$dir" && PATH=$WORK/tools TMPDIR=$dir.tmpdir KALVORES_RATES_URL=$SITE/trickle KALVORES_ECB_URL=$SITE/trickle \
    exec "$setsid" /bin/sh ./wget.sh) > "$dir.out" 2>&1 &
ENDED=$!
for _ in $(seq 3000); do
    grep -q '^request /trickle$' "$WORK/server.log" && break
    sleep 0.1
done
echo "== ended"
if grep -q '^request /trickle$' "$WORK/server.log"; then
    kill -TERM "-$ENDED"
    wait "$ENDED"
    cat "$dir.out"
    left=$(cd "$dir" && ls -A | grep -v -x -e wget.sh -e kalvores.run)
    [ -z "$left" ] || fail "ended: the folder still holds: $left"
    [ -z "$(ls -A "$dir.tmpdir")" ] || fail "ended: the script's own temporary folder is left behind"
else
    kill -KILL "-$ENDED" 2>/dev/null
    fail "ended: the download did not begin"
fi

# A run that is still downloading when a later one begins in the same folder (as the script of
# a window that quit goes on): the later run's page stands; the earlier one, ending after it,
# neither replaces it nor removes anything of it, and says why it took nothing.
dir="$WORK/leftover"
mkdir "$dir" "$dir.tmpdir"
cp "$SCRIPT" "$dir/wget.sh"
cp "$CONVERTER" "$dir/kalvores-ecb"
{ cat "$PAGE_FIXTURE"; echo "<!-- the earlier run's page -->"; } > "$WORK/site/earlier.html"
(cd "$dir" && PATH=$WORK/tools TMPDIR=$dir.tmpdir KALVORES_RATES_URL=$SITE/gate/earlier.html \
    KALVORES_ECB_URL=$SITE/ecb.xml timeout 600 /bin/sh ./wget.sh) > "$dir-earlier.out" 2>&1 &
EARLIER=$!
for _ in $(seq 3000); do
    grep -q '^request /gate/earlier.html$' "$WORK/server.log" && break
    sleep 0.1
done
(cd "$dir" && PATH=$WORK/tools TMPDIR=$dir.tmpdir KALVORES_RATES_URL=$SITE/page.html \
    KALVORES_ECB_URL=$SITE/ecb.xml timeout 600 /bin/sh ./wget.sh) > "$dir.out" 2>&1
: > "$WORK/gate"
wait "$EARLIER"
echo "== leftover: the earlier run"
cat "$dir-earlier.out"
check leftover bank
[ "$(tail -n 1 "$dir-earlier.out")" = "WGET error: une mise-à-jour plus récente a commencé entre-temps dans ce dossier ; sa page lui reste." ] ||
    fail "leftover: the earlier run ends with: $(tail -n 1 "$dir-earlier.out")"

wait "$SLOW"
SLOW=""
check slow-ecb none "page de la banque : serveur injoignable ou en erreur ; fichier de la BCE : serveur injoignable ou en erreur."
[ "$(grep -c '^request /slow/ecb.xml$' "$WORK/server.log")" -eq 3 ] || fail "slow-ecb: not three tries of the ECB's file"

# Every request named the program and its version.
agents=$(sed -n 's/^agent //p' "$WORK/server.log" | sort -u)
[ "$agents" = "$AGENT" ] || fail "the requests' user agents: $agents"

# A proxy that records each request it forwards (its address and user agent) and takes every
# host for the local site: the bank's address names a host that only the proxy knows.
cat > "$WORK/proxy.py" <<'PY'
import http.server, sys, urllib.parse, urllib.request

class Proxy(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        sys.stderr.write(f"proxied {self.path} {self.headers.get('User-Agent')}\n")
        target = sys.argv[1] + urllib.parse.urlsplit(self.path).path
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        try:
            with opener.open(target) as answer:
                body = answer.read()
                self.send_response(answer.status)
        except urllib.error.HTTPError as error:
            body = b""
            self.send_response(error.code)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    # A tunnel for an https address: recorded, and refused.
    def do_CONNECT(self):
        sys.stderr.write(f"tunnel {self.path} {self.headers.get('User-Agent')}\n")
        self.send_response(403)
        self.send_header("Content-Length", "0")
        self.end_headers()

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Proxy)
server.daemon_threads = True
print("proxy on port", server.server_address[1], flush=True)
server.serve_forever()
PY
python3 -u "$WORK/proxy.py" "$SITE" > "$WORK/proxy.log" 2>&1 &
PROXY=$!
PROXY_PORT=$(port_of "$PROXY" "$WORK/proxy.log")
if [ -z "$PROXY_PORT" ]; then
    fail "the local proxy did not start: $(cat "$WORK/proxy.log")"
else
    export http_proxy="http://127.0.0.1:$PROXY_PORT"
    run through-proxy "http://bank.test/page.html" "http://ecb.test/ecb.xml" here
    check through-proxy bank
    grep -qx "proxied http://bank.test/page.html $AGENT" "$WORK/proxy.log" ||
        fail "through-proxy: the proxy did not forward the bank's page: $(cat "$WORK/proxy.log")"
    run proxy-ecb "http://bank.test/missing.html" "http://ecb.test/ecb.xml" here
    check proxy-ecb ecb "serveur injoignable ou en erreur"
    grep -qx "proxied http://ecb.test/ecb.xml $AGENT" "$WORK/proxy.log" ||
        fail "proxy-ecb: the proxy did not forward the ECB's file: $(cat "$WORK/proxy.log")"
    # An https address goes through https_proxy, which is asked for a tunnel (and refuses it).
    export https_proxy="http://127.0.0.1:$PROXY_PORT"
    run https-proxy "https://bank.test/page.html" "http://ecb.test/ecb.xml" here
    check https-proxy ecb "serveur injoignable ou en erreur"
    grep -qx "tunnel bank.test:443 $AGENT" "$WORK/proxy.log" ||
        fail "https-proxy: the proxy was not asked for the bank's page: $(cat "$WORK/proxy.log")"
    unset https_proxy
    before=$(grep -c '^proxied' "$WORK/proxy.log")
    export no_proxy="127.0.0.1"
    run not-proxied "$SITE/page.html" "$SITE/ecb.xml" here
    check not-proxied bank
    [ "$(grep -c '^proxied' "$WORK/proxy.log")" -eq "$before" ] || fail "not-proxied: no_proxy was not followed"
    unset http_proxy no_proxy
fi
kill "$PROXY" 2>/dev/null

# No password of an address, the script's or a proxy's, reaches the console: neither in the
# script's lines nor in wget's (which quotes a proxy address it cannot read whole).
SECRET=Sekr3tWord
run secret-bank "http://user:$SECRET@127.0.0.1:$PORT/page.html" "$SITE/ecb.xml" here
check secret-bank bank
run secret-ecb "$SITE/missing.html" "http://user:$SECRET@127.0.0.1:$PORT/ecb.xml" here
check secret-ecb ecb "serveur injoignable ou en erreur"
(export http_proxy="http://user:$SECRET@:::"; run secret-proxy "$SITE/page.html" "$SITE/ecb.xml" here)
check secret-proxy none "page de la banque : serveur injoignable ou en erreur ; fichier de la BCE : serveur injoignable ou en erreur."
(export https_proxy="user:$SECRET@proxy.test:1"; run secret-https-proxy "https://bank.test/page.html" "$SITE/ecb.xml" here)
check secret-https-proxy ecb "serveur injoignable ou en erreur"
for name in secret-bank secret-ecb secret-proxy secret-https-proxy; do
    ! grep -q "$SECRET" "$WORK/$name.out" || fail "$name: the password is in the output"
done
grep -q "127.0.0.1:$PORT/page.html" "$WORK/secret-bank.out" || fail "secret-bank: the address is not shown"
grep -q "proxy URL" "$WORK/secret-proxy.out" || fail "secret-proxy: wget's error about the proxy is not shown"

kill "$SERVER"
wait "$SERVER" 2>/dev/null
SERVER=""
run closed-port "$SITE/page.html" "$SITE/ecb.xml" here
check closed-port none "page de la banque : serveur injoignable ou en erreur ; fichier de la BCE : serveur injoignable ou en erreur."

rm "$WORK/tools/wget"
run no-wget "$SITE/page.html" "$SITE/ecb.xml" here
check no-wget none "wget n'est pas installé."

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "All wget.sh cases passed."
