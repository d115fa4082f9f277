#!/bin/sh
# The systemd user units of the daily update as cmake --install lays them out: under a system
# prefix in lib/systemd/user, under a prefix in the home in share/systemd/user, the service
# naming the installed kalvores-update; both pass systemd-analyze verify (which also looks up
# their manual page, installed with them), and nothing enables them. The timer fires on working
# days at 16:30 Paris time, summer and winter; the service counts a warning (status 1) as a
# success and tries a failed update again later, a few times only. The installed kalvores-update,
# started as the service starts it (a bare PATH), on the ECB's file of a day of 2026 (its 29
# currencies, the bank's page missing) writes the rates with the warning and ends with a status the unit counts
# as a success.
# Usage: systemd_units_test.sh path/to/build cmake path/to/eurofxref-of-2026.xml
set -u
BUILD=$1
CMAKE=$2
ECB_2026=$3

for tool in systemd-analyze python3 wget; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAILED: $tool is not installed."; exit 1; }
done
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kalvores-units-XXXXXX")
SERVER=""
trap '[ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null; rm -rf "$WORK"' EXIT
mkdir -m 700 "$WORK/run"
mkdir -p "$WORK/home"
failed=0
fail() { echo "FAILED: $1"; failed=1; }

# prefix, the folder of the units under it
for entry in "$WORK/system/usr:lib/systemd/user" "$WORK/home/.local:share/systemd/user"; do
    prefix=${entry%%:*}
    units="$prefix/${entry#*:}"
    echo "=== cmake --install --prefix $prefix"
    HOME="$WORK/home" "$CMAKE" --install "$BUILD" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
        { cat "$WORK/install.log"; fail "the install failed"; continue; }
    for unit in kalvores-update.service kalvores-update.timer; do
        [ -f "$units/$unit" ] || fail "no $units/$unit"
    done
    [ -f "$units/kalvores-update.service" ] || continue
    grep -qx "ExecStart=$prefix/bin/kalvores-update --user-folder" "$units/kalvores-update.service" ||
        fail "the service does not run $prefix/bin/kalvores-update --user-folder"
    [ -x "$prefix/bin/kalvores-update" ] || fail "no $prefix/bin/kalvores-update"
    if ! XDG_RUNTIME_DIR="$WORK/run" MANPATH="$prefix/share/man" \
         systemd-analyze --user verify "$units/kalvores-update.service" "$units/kalvores-update.timer"; then
        fail "systemd-analyze verify refuses the units of $prefix"
    fi
    # Installed, not enabled: no link in any .wants folder.
    if find "$prefix" -path '*.wants*' | grep -q .; then
        fail "the install enables a unit: $(find "$prefix" -path '*.wants*')"
    fi
done

units="$WORK/system/usr/lib/systemd/user"
timer="$units/kalvores-update.timer"
service="$units/kalvores-update.service"
calendar=$(sed -n 's/^OnCalendar=//p' "$timer")
[ "$calendar" = "Mon..Fri 16:30 Europe/Paris" ] || fail "the timer's calendar is \"$calendar\""
grep -qx "Persistent=true" "$timer" || fail "the timer is not persistent"
grep -q "^RandomizedDelaySec=" "$timer" || fail "the timer has no random delay"

# The next five elapses from Friday 27 March 2026, noon UTC: that afternoon at 16:30 CET, then
# Monday to Thursday at 16:30 CEST (summer time began on the Sunday); no weekend.
echo "=== systemd-analyze calendar --iterations=5 '$calendar'"
TZ=UTC systemd-analyze calendar --iterations=5 --base-time='2026-03-27 12:00 UTC' "$calendar" > "$WORK/calendar.txt" ||
    fail "systemd-analyze calendar refuses \"$calendar\""
cat "$WORK/calendar.txt"
sed -n 's/^ *\(Next elapse\|Iter\. #[0-9]\): //p' "$WORK/calendar.txt" > "$WORK/elapses.txt"
printf '%s\n' "Fri 2026-03-27 15:30:00 UTC" "Mon 2026-03-30 14:30:00 UTC" "Tue 2026-03-31 14:30:00 UTC" \
    "Wed 2026-04-01 14:30:00 UTC" "Thu 2026-04-02 14:30:00 UTC" > "$WORK/expected-elapses.txt"
cmp -s "$WORK/elapses.txt" "$WORK/expected-elapses.txt" ||
    fail "the timer's next elapses are not the working days at 16:30 Paris time: $(cat "$WORK/elapses.txt")"

# The statuses the service counts as a success: 0 and those of SuccessExitStatus. A failure
# restarts, an hour or so later, and the start limit leaves room for a few starts only.
success="0 $(sed -n 's/^SuccessExitStatus=//p' "$service")"
counts() { case " $success " in *" $1 "*) return 0 ;; esac; return 1; }
counts 1 || fail "the service counts status 1 (written, with a warning) as a failure"
for status in 2 3 4 5; do
    counts "$status" && fail "the service counts status $status as a success"
done
grep -qx "Restart=on-failure" "$service" || fail "a failed update is not tried again"
delay=$(sed -n 's/^RestartSec=//p' "$service")
case $delay in
    [1-9]h | [1-9][0-9]min) ;;
    *) fail "the service tries again after \"$delay\", not after an hour or so" ;;
esac
burst=$(sed -n 's/^StartLimitBurst=//p' "$service")
{ [ -n "$burst" ] && [ "$burst" -ge 2 ] && [ "$burst" -le 4 ]; } || fail "the service may start \"$burst\" times in its start limit"

# The service's command on the ECB's file of 2026, the bank's page missing, in a rate folder of
# its own, served on 127.0.0.1.
mkdir "$WORK/site"
cp "$ECB_2026" "$WORK/site/ecb.xml"
cat > "$WORK/server.py" <<'PY'
import functools, http.server, sys
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
    functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1]))
print("serving on port", server.server_address[1], flush=True)
server.serve_forever()
PY
python3 -u "$WORK/server.py" "$WORK/site" > "$WORK/server.log" 2>&1 &
SERVER=$!
PORT=""
# As long as the server runs, 5 minutes at most: a limit against a hang, not a measure.
for _ in $(seq 3000); do
    PORT=$(sed -n 's/^serving on port \([0-9][0-9]*\)$/\1/p' "$WORK/server.log")
    [ -n "$PORT" ] && break
    kill -0 "$SERVER" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$PORT" ]; then
    fail "the local web server did not start: $(cat "$WORK/server.log")"
else
    command=$(sed -n 's/^ExecStart=//p' "$service")
    echo "=== $command, the ECB's file of 2026"
    # The command line split as systemd splits it (it holds no quotes), with a bare PATH that
    # does not hold the prefix's bin, so that the converter is found beside the program; no proxy
    # for the loopback.
    # shellcheck disable=SC2086
    env -u XDG_DATA_HOME -u http_proxy -u https_proxy PATH=/usr/bin:/bin HOME="$WORK/home" KALVORES_HOME="$WORK/rates" \
        KALVORES_RATES_URL="http://127.0.0.1:$PORT/missing.html" KALVORES_ECB_URL="http://127.0.0.1:$PORT/ecb.xml" \
        $command > "$WORK/update.out" 2>&1
    status=$?
    cat "$WORK/update.out"
    echo "status $status"
    [ "$status" -eq 1 ] || fail "kalvores-update ended with $status, not 1 (written, with a warning)"
    counts "$status" || fail "the service counts the update of 2026 (status $status) as a failure"
    grep -q "ne contient pas toutes les kalvores!" "$WORK/update.out" || fail "the missing rows are not told"
    grep -q "^Mise-à-jour faite avec un avertissement : 29 kalvores du 05.01.2026 écrites dans " "$WORK/update.out" ||
        fail "the last line does not say that the 29 rows of 5 January 2026 were written"
    for code in USD ISK ZAR; do
        grep -q "^$code " "$WORK/rates/kalvores.txt" 2>/dev/null || fail "no $code row in the written kalvores.txt"
    done
    for code in BGN HRK RUB; do
        ! grep -q "^$code " "$WORK/rates/kalvores.txt" 2>/dev/null || fail "a $code row, which the ECB no longer has"
    done
fi

[ "$failed" -eq 0 ] && echo "systemd_units_test: passed"
exit "$failed"
