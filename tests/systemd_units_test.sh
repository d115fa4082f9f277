#!/bin/sh
# The systemd user units of the daily update as cmake --install lays them out: under a system
# prefix in lib/systemd/user, under a prefix in the home in share/systemd/user, the service
# naming the installed kalvores-update; both pass systemd-analyze verify (which also looks up
# their manual page, installed with them), and nothing enables them.
# Usage: systemd_units_test.sh path/to/build cmake
set -u
BUILD=$1
CMAKE=$2

command -v systemd-analyze >/dev/null 2>&1 || { echo "FAILED: systemd-analyze is not installed."; exit 1; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kalvores-units-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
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
grep -qx "OnCalendar=daily" "$WORK/system/usr/lib/systemd/user/kalvores-update.timer" || fail "the timer is not daily"
grep -qx "Persistent=true" "$WORK/system/usr/lib/systemd/user/kalvores-update.timer" || fail "the timer is not persistent"
grep -q "^RandomizedDelaySec=" "$WORK/system/usr/lib/systemd/user/kalvores-update.timer" || fail "the timer has no random delay"

[ "$failed" -eq 0 ] && echo "systemd_units_test: passed"
exit "$failed"
