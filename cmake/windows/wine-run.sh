#!/bin/sh
# Runs a program of the Windows build under Wine: CTest's emulator for the cross-built tests, and
# scripts/windows.sh's way of starting them. The build folder's wine-run.sh (made by
# cmake/windows/Wine.cmake) calls this one with the build's Wine prefix and the folders of the
# Qt and compiler libraries.
set -eu
: "${WINEPREFIX:?run through the build folder's wine-run.sh, which names the Wine prefix}"
: "${KALVORES_WINE_DLLPATH:?run through the build folder's wine-run.sh, which finds the libraries}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# The prefix's Wine server, when none runs yet: started here, persistent, with its output and that
# of the prefix's services away from the caller's pipes. Wine's background processes would keep
# those open, and CTest would wait on them for ever. A plain wineboot: Wine starts the prefix's
# services (and makes the prefix on first use) for the first program of a new server by itself;
# "wineboot -i" would start a second services.exe beside that one, the two would take each
# other's service replies, and the Task Scheduler service would never come up. One caller at a
# time: the others wait here until the prefix is up.
mkdir -p "$WINEPREFIX"
(
    flock 9
    # 0: a server was started now; 2: one runs already.
    # Neither the server nor the services that wineboot leaves running get the lock's descriptor:
    # they outlive this call, and would hold the lock for as long as they run.
    if wineserver -p </dev/null >/dev/null 2>&1 9>&-; then
        WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot </dev/null >/dev/null 2>&1 9>&-
    fi
) 9>"$WINEPREFIX.lock"
# The libraries of a build tree that has no copies of them beside its programs.
export WINEPATH="$KALVORES_WINE_DLLPATH"
# Wine hands QT_ variables to a Windows program only under the names WINEQT_.
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$name=\"\$$name\""
done
# The program writes into files of its own, which are copied to this script's output as they grow,
# until it ends: a process that Wine starts on the program's behalf inherits its Unix output, and
# may outlive it by far (the desktop's explorer.exe, which runs until no program of the prefix has
# used the desktop for a while; a child left half-started when its parent was killed), holding
# those files, not the caller's pipes: CTest would wait on such a pipe until its time-out.
out=$(mktemp "${TMPDIR:-/tmp}/kalvores-wine-out.XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/kalvores-wine-err.XXXXXX")
trap 'rm -f "$out" "$err"' EXIT
run() {
    : >"$out"
    : >"$err"
    wine "$@" </dev/null >"$out" 2>"$err" &
    program=$!
    tail -q -n +1 -s 0.1 --pid="$program" -f "$out" &
    copy_out=$!
    tail -q -n +1 -s 0.1 --pid="$program" -f "$err" >&2
    wait "$copy_out" || true
    status=0
    wait "$program" || status=$?
}
run "$@"
# Status 1 with nothing written at all is Wine's own failure to start the program, which never
# reached its main (a test program always writes); seen once, in a build under heavy load, while
# the tests were listed. It is started once more.
if [ "$status" -eq 1 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
    printf 'wine-run.sh: %s did not start (status 1, no output); once more\n' "$1" >&2
    run "$@"
fi
# A program that fails without reaching its own output (a library not loaded, a crash at start)
# says nothing of why: its status is said here. Wine gives the low byte of the Windows code:
# 53 for 0xC0000135 (a DLL not found), 5 for 0xC0000005 (an access violation).
if [ "$status" -ne 0 ]; then
    printf 'wine-run.sh: %s ended with status %d\n' "$1" "$status" >&2
fi
exit "$status"
