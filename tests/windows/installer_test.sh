#!/usr/bin/env bash
# The Windows installer under Wine, as a user would run it: a silent install, the Start-menu
# shortcut and its working folder, the program started from it, a reinstall with /DAILYUPDATE that
# keeps an edited rate file and adds the daily task, the uninstall and the task's removal.
#
#     installer_test.sh SETUP JOBRUN LNK_INFO DIST QT_FRENCH WORK
#
# SETUP the installer, JOBRUN the test's program starter (tests/windows/jobrun.cpp), LNK_INFO the
# shortcut reader, DIST the folder of the shipped kalvores.txt and wget.bat, QT_FRENCH Qt's French
# catalogue as the build ships it, WORK a folder of the test's own: its Wine prefix and its files.
#
# It touches only what it started: a screen (Xvfb) and a Wine prefix of its own, whose Wine server
# it ends at the end. Every program runs through JOBRUN, which waits for that program and for
# every process it started, and ends those it must end by their handles; each wait ends when its
# condition holds, with a deadline far above any load.
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: $0 SETUP JOBRUN LNK_INFO DIST QT_FRENCH WORK" >&2; exit 2; }
setup_file=$1 jobrun=$2 lnk_info=$3 dist=$4 qt_french=$5 work=$6
if [ ! -f "$setup_file" ]; then
  echo "No installer at $setup_file: make the packages first (cpack in the build folder)" >&2
  exit 1
fi
deadline=300  # seconds, for each wait
export JOBRUN_DEADLINE_SECONDS=$deadline

mkdir -p "$work"
work=$(cd "$work" && pwd)
export WINEPREFIX=$work/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The installed program runs with its own libraries and settings alone: nothing of a build tree
# (the tests' library path, their Qt platform and fonts) reaches it.
unset WINEPATH KALVORES_WINE_DLLPATH
for name in $(env | sed -n 's/^\(\(WINE\)\{0,1\}QT_[A-Za-z0-9_]*\)=.*/\1/p'); do unset "$name"; done

# --- A screen and a Wine server of the test's own ----------------------------------------------
# The program started from its shortcut needs a screen, as a user's session has. The Wine server
# of this prefix is started first with its output away from the caller's pipes (Wine's background
# processes would keep them open), and ended at the end with everything of this prefix.
xvfb_pid=""
stop_wine() { wineserver -k </dev/null >/dev/null 2>&1 || true; wineserver -w </dev/null >/dev/null 2>&1 || true; }
cleanup() {
  stop_wine
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
rm -f "$work/xvfb.display"
Xvfb -displayfd 8 -screen 0 1366x768x24 -nolisten tcp 8>"$work/xvfb.display" >/dev/null 2>&1 &
xvfb_pid=$!
# Xvfb writes its display number once it takes connections.
waited=0
until [ -s "$work/xvfb.display" ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb ended before it took connections" >&2; exit 1; }
  [ "$waited" -lt $((deadline * 10)) ] || { echo "Xvfb did not start within $deadline s" >&2; exit 1; }
  sleep 0.1
  waited=$((waited + 1))
done
export DISPLAY=":$(head -n 1 "$work/xvfb.display")"
wineserver -p </dev/null >/dev/null 2>&1 || true
# A plain wineboot: Wine starts the prefix's services (and makes the prefix on first use) for the
# first program of a new server by itself.
wine wineboot </dev/null >/dev/null 2>&1

# The folders are worked out from the prefix itself, not by asking Wine programs (cmd's echo,
# winepath), whose output can come with other lines: the user's folder is the one folder of
# drive_c/users besides Public, and a Windows path maps to the prefix's drives as Wine maps it.
wine_user=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public)
[ -n "$wine_user" ] && [ "$(printf '%s\n' "$wine_user" | wc -l)" -eq 1 ] \
  || { echo "No single user folder in $WINEPREFIX/drive_c/users: $wine_user" >&2; exit 1; }
unix_of() {  # unix_of 'C:\users\...': the file's path here; Windows names ignore case
  local path=${1//\\//}
  case "${path:0:2}" in
    [cC]:) printf '%s' "$WINEPREFIX/drive_c${path:2}" ;;
    [zZ]:) printf '%s' "${path:2}" ;;
    *) printf '%s' "$path" ;;
  esac
}
windows_of() {  # windows_of PATH: the path as Windows programs of this prefix see it
  case $1 in
    "$WINEPREFIX/drive_c"/*) printf 'C:%s' "${1#"$WINEPREFIX/drive_c"}" | tr '/' '\\' ;;
    *) printf 'Z:%s' "$1" | tr '/' '\\' ;;
  esac
}
same_path() { [ "${1,,}" = "${2,,}" ]; }
status=0
run() {  # run PROGRAM ARGUMENTS...: under Wine, until it and all it started have ended; its status
  status=0
  wine "$jobrun" wait "$(windows_of "$1")" "${@:2}" </dev/null || status=$?
  [ "$status" -eq 0 ] || echo "$(basename "$1") ended with status $status"
}

failures=0
check() {  # check WHAT CONDITION...: on failure, what the condition found
  local what=$1; shift
  if "$@"; then echo "ok: $what"; return; fi
  echo "FAILED: $what"
  failures=$((failures + 1))
  found "$@"
}
found() {  # what a failed condition looked at: the files and folders it named, as they are
  local arg
  case $1 in
    cmp) shift; [ "$1" = -s ] && shift
         for arg in "$@"; do
           if [ -f "$arg" ]; then echo "  $arg: $(wc -c < "$arg") bytes, first line: $(head -n 1 "$arg" | tr -d '\r')"
           else echo "  $arg: missing"; fi
         done ;;
    test) shift
          for arg in "$@"; do
            case $arg in /*) if [ -e "$arg" ]; then echo "  $arg: there"; else
                               echo "  $arg: missing; its folder holds: $(ls -A "$(dirname "$arg")" 2>/dev/null | head -n 20 | tr '\n' ' ')"; fi ;;
            esac
          done ;;
    same_path) echo "  found $2, wanted $3" ;;
  esac
}

# --- The checks -------------------------------------------------------------------------------
program_dir=$wine_user/AppData/Local/Programs/Kalvores
rates_dir=$wine_user/AppData/Roaming/Kalvores
shortcut="$wine_user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kalvores.lnk"
rm -rf "$program_dir" "$rates_dir" "$shortcut"

run "$setup_file" /S
check "the program is installed in $program_dir" test -f "$program_dir/kalvores.exe" -a -f "$program_dir/platforms/qwindows.dll"
check "Qt's French texts are installed beside it" cmp -s "$program_dir/translations/qtbase_fr.qm" "$qt_french"
check "the rate folder is seeded with the sample rates" cmp -s "$rates_dir/kalvores.txt" "$dist/kalvores.txt"
check "the rate folder is seeded with wget.bat" cmp -s "$rates_dir/wget.bat" "$dist/wget.bat"
check "the Start-menu shortcut is there" test -f "$shortcut"
# The daily update's task: Wine keeps the Task Scheduler's tasks as files under system32/tasks.
# (Its schtasks takes only the XML form, has no /Query, and keeps the task's description and
# settings but no trigger or action: those are what can be checked here.)
task="$WINEPREFIX/drive_c/windows/system32/tasks/Kalvores/Mise a jour quotidienne"
check "a silent install adds no daily task" test ! -e "$task"
if [ -f "$shortcut" ]; then
  { read -r target; read -r workdir; } < <(python3 "$lnk_info" "$shortcut")
  echo "shortcut: target $target, working folder $workdir"
  check "the shortcut starts kalvores.exe" same_path "$(unix_of "$target")" "$program_dir/kalvores.exe"
  check "the shortcut starts it in the rate folder" same_path "$(unix_of "$workdir")" "$rates_dir"
fi

# Started through its shortcut, on the screen (the installed program has only the platform plugin
# of a real Windows desktop), the program reads the rates of its folder and keeps running: JOBRUN
# opens the shortcut as the shell does, waits until the program it started waits for input, says
# whether it still runs and in which folder, then ends it.
state="" folder=""
if [ -f "$shortcut" ]; then
  while IFS= read -r line; do
    line=${line%$'\r'}
    case $line in
      "state: "*) state=${line#state: } ;;
      "folder: "*) folder=${line#folder: } ;;
      *) printf '%s\n' "$line" ;;
    esac
  done < <(wine "$jobrun" open "$(windows_of "$shortcut")" </dev/null 2>&1 || true)
fi
echo "started from the shortcut: ${state:-nothing}${folder:+, in $folder}"
check "the program started from the shortcut is running" test "$state" = running
if [ "$state" = running ]; then
  check "it runs in the rate folder" same_path "$(unix_of "${folder%\\}")" "$rates_dir"
fi

# A daily task that cannot be made (a file holds the place of its folder): the program is
# installed, and a silent install says so by its status.
mkdir -p "$(dirname "$(dirname "$task")")"
printf 'in the way\r\n' > "$(dirname "$task")"
run "$setup_file" /S /DAILYUPDATE
check "a silent install whose daily task cannot be made ends with status 3" test "$status" -eq 3
check "the program is installed all the same" test -f "$program_dir/kalvores.exe"
rm -f "$(dirname "$task")"

# A reinstall, as an upgrade would run, keeps the user's rates and script; asked for, it adds
# the daily task.
printf 'edited by the user\r\n' >> "$rates_dir/kalvores.txt"
cp "$rates_dir/kalvores.txt" "$work/edited-rates.txt"
run "$setup_file" /S /DAILYUPDATE
check "a reinstall keeps the edited rate file" cmp -s "$rates_dir/kalvores.txt" "$work/edited-rates.txt"
check "/DAILYUPDATE adds the daily task" test -f "$task"
# Wine's record of it (UTF-8) keeps the task's description and settings.
task_record() { grep -qF "$1" "$task"; }
check "the task is the rate folder's daily update" task_record '<Description>Met à jour les kalvores de %APPDATA%\Kalvores chaque jour.</Description>'
check "the task runs as soon as it can after a missed day" task_record '<StartWhenAvailable>true</StartWhenAvailable>'
check "the task runs only with a network" task_record '<RunOnlyIfNetworkAvailable>true</RunOnlyIfNetworkAvailable>'

# The uninstaller copies itself away and returns at once; JOBRUN waits for that copy too.
run "$program_dir/uninstall.exe" /S
check "the uninstall removes the program" test ! -e "$program_dir"
check "the uninstall removes the shortcut" test ! -e "$shortcut"
check "the uninstall removes the daily task" test ! -e "$task"
check "the uninstall removes the task folder \\Kalvores" test ! -e "$(dirname "$task")"
check "the uninstall leaves the user's rates" cmp -s "$rates_dir/kalvores.txt" "$work/edited-rates.txt"

echo "installer checks: $failures failed"
[ "$failures" -eq 0 ]
