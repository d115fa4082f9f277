#!/usr/bin/env bash
# Kalvores for 64-bit Windows, made and tested on Debian 12: builds Qt base for Windows from
# Debian's own qt6-base source package once (into a cache folder outside the checkout), and a
# curl.exe for the tests from Debian's curl source package, cross-builds the program and its
# tests with mingw-w64 into build-windows/, runs the tests under Wine in a Wine prefix of its
# own, makes the ZIP and the installer in build-windows/, and tries the installer under Wine.
#
#     bash scripts/windows.sh            (KALVORES_WINDOWS_CACHE: the cache folder,
#                                         default ~/.cache/kalvores-windows)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KALVORES_WINDOWS_BUILD:-$top/build-windows}
cache=${KALVORES_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kalvores-windows}
toolchain=$top/cmake/windows/mingw-w64-x86_64.cmake
# The locale is the script's own, not the caller's: a UTF-8 one, which Wine needs for file names
# outside ASCII and the tools read their texts in. (Tests of other locales set theirs each.)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE
jobs=$(nproc)
started=$SECONDS

say() { printf '=== %s\n' "$*"; }
elapsed() { echo "$(( SECONDS - $1 )) s"; }

# --- What the build needs, from Debian's packages ---------------------------------------------
"$top/scripts/deps.sh" windows

# --- Qt base for Windows ----------------------------------------------------------------------
# Only qtbase, shared and release, with the bundled third-party libraries, and without what the
# program does not use. The features tabletevent and directwrite3 are off because Debian's
# tarball lacks the bundled wintab headers and because DirectWrite 3 needs Direct2D here.
qt_options=(
  -release -shared
  -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32-
  -qt-host-path /usr
  -nomake tests -nomake examples
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion
  -no-dbus -no-opengl -no-icu
  -no-feature-vulkan -no-feature-direct2d -no-feature-directwrite3 -no-feature-tabletevent
  -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent -no-feature-xml
)
# The CMake arguments given to configure after its own switches.
qt_cmake_options=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
# The compilers' own versions: their runtime libraries are shipped beside the Qt built with them.
compilers=$(x86_64-w64-mingw32-g++-posix --version | head -n 1; x86_64-w64-mingw32-gcc-posix --version | head -n 1)
# The cache entry is named after everything that shapes it, so a changed switch, compiler or
# toolchain builds afresh; the checkout's own folder is left out, so that every clone of the
# same sources shares it.
qt_key=$(printf '%s\n' "$qt_version" "$compilers" "${qt_options[@]}" "${qt_cmake_options[@]//"$top"/.}" \
           | cat - "$toolchain" | sha256sum | cut -c1-12)
qt_prefix=$cache/qt-$qt_key
qt_done=$qt_prefix/.kalvores-complete

# A deb-src entry for the same mirror and suite as the machine's own Debian entries.
ensure_deb_src() {
  if apt-get source --print-uris qt6-base >/dev/null 2>&1; then return; fi
  local codename list=/etc/apt/sources.list.d/kalvores-deb-src.sources tmp
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  # Made in a folder of our own, then put in place with the same rights as apt-get's.
  tmp=$(mktemp -d)
  local deb822=$tmp/deb822 oneline=$tmp/oneline
  : > "$deb822"; : > "$oneline"
  # Deb822 entries of the form Types/URIs/Suites/Components.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && [ "$f" != "$list" ] || continue
    awk -v codename="$codename" '
      function flush() {
        if (isdeb && suite) printf "%s\n", text
        text = ""; isdeb = 0; suite = 0
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^Types:/ { isdeb = ($0 ~ /[ \t]deb([ \t]|$)/); text = text "Types: deb-src\n"; next }
      { text = text $0 "\n" }
      /^Suites:/ { n = split($0, w, /[ \t]+/); for (i = 2; i <= n; i++) if (w[i] == codename) suite = 1 }
      END { flush() }' "$f" >> "$deb822"
  done
  # One-line entries.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] && [ "$f" != "${list%.sources}.list" ] || continue
    awk -v codename="$codename" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i == codename) { $1 = "deb-src"; print; next } }' \
      "$f" >> "$oneline"
  done
  [ ! -s "$deb822" ] || $sudo install -m 644 "$deb822" "$list"
  [ ! -s "$oneline" ] || $sudo install -m 644 "$oneline" "${list%.sources}.list"
  echo "Added deb-src entries for $codename:"
  cat "$deb822" "$oneline"
  rm -rf "$tmp"
  $sudo apt-get update
}

# fetch_source PACKAGE VERSION FOLDER: Debian's source package, that version if the mirror still
# has it, unpacked in FOLDER; prints the source folder's path.
fetch_source() {
  ensure_deb_src >&2
  (cd "$3" && { apt-get source "$1=$2" || apt-get source "$1"; }) > "$3/source.log" 2>&1 \
    || { cat "$3/source.log" >&2; exit 1; }
  local src
  src=$(find "$3" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1)
  [ -n "$src" ] || { echo "No $1 source folder in $3" >&2; exit 1; }
  printf '%s\n' "$src"
}

build_qt() {
  local t0=$SECONDS work=$cache/qt-work-$qt_key
  say "Qt base $qt_version for Windows: building into $qt_prefix (once; about 20 minutes on 2 cores)"
  rm -rf "$qt_prefix" "$work"
  mkdir -p "$work/src" "$work/build"
  local src
  src=$(fetch_source qt6-base "$qt_version" "$work/src")
  echo "Source: $src"
  # A fresh build folder every time: configure keeps earlier answers in its cache.
  if ! (cd "$work/build" && "$src/configure" -prefix "$qt_prefix" "${qt_options[@]}" -- \
          "${qt_cmake_options[@]}") > "$work/configure.log" 2>&1; then
    tail -n 60 "$work/configure.log"; exit 1
  fi
  if ! cmake --build "$work/build" --parallel "$jobs" > "$work/build.log" 2>&1; then
    grep -E "error|Error" "$work/build.log" | head -n 40; tail -n 20 "$work/build.log"; exit 1
  fi
  cmake --install "$work/build" > "$work/install.log" 2>&1 || { tail -n 40 "$work/install.log"; exit 1; }
  # The mark of a whole build, written last.
  printf 'qt6-base %s\n' "$qt_version" > "$qt_done"
  rm -rf "$work"
  qt_built_in=$(elapsed "$t0")
  echo "Qt for Windows built in $qt_built_in, installed size $(du -sh "$qt_prefix" | cut -f1)"
}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# One run at a time builds the cache: a second one waits here for the first, then takes what it
# built. The lock is let go once Qt, GoogleTest and curl are there; after that the cache is only read.
mkdir -p "$cache"
exec 9> "$cache/.lock"
if ! flock -n 9; then
  say "Another run holds $cache: waiting for it"
  flock 9
fi
if [ -f "$qt_done" ]; then
  say "Qt base for Windows: reusing $qt_prefix"
else
  build_qt
fi

if [ "${KALVORES_WINDOWS_QT_ONLY:-}" = 1 ]; then exit 0; fi

# --- GoogleTest for Windows, from the sources that Debian's libgtest-dev ships -----------------
gtest_key=$(printf '%s\n' "$(dpkg-query -W -f='${Version}' libgtest-dev)" | cat - "$toolchain" | sha256sum | cut -c1-12)
gtest_prefix=$cache/googletest-$gtest_key
if [ ! -f "$gtest_prefix/.kalvores-complete" ]; then
  say "GoogleTest for Windows: building into $gtest_prefix"
  rm -rf "$gtest_prefix" "$cache/googletest-work"
  cmake -S /usr/src/googletest -B "$cache/googletest-work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=OFF >/dev/null
  cmake --build "$cache/googletest-work" --parallel "$jobs" >/dev/null
  cmake --install "$cache/googletest-work" >/dev/null
  touch "$gtest_prefix/.kalvores-complete"
  rm -rf "$cache/googletest-work"
fi

# --- curl.exe, as Windows 10 and later ship it, from Debian's curl source package ------------
# The tests run the shipped wget.bat with it through a local server and a local proxy. HTTP and
# HTTPS only, with Windows' own TLS (Schannel), in one program without libraries of its own.
curl_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCURL_USE_SCHANNEL=ON -DHTTP_ONLY=ON
  -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF
  -DCURL_USE_LIBPSL=OFF -DENABLE_MANUAL=OFF -DBUILD_TESTING=OFF)
curl_version=$(apt-cache policy curl | sed -n 's/^ *Candidate: *//p')
curl_key=$(printf '%s\n' "$curl_version" "$compilers" "${curl_options[@]}" | cat - "$toolchain" | sha256sum | cut -c1-12)
curl_prefix=$cache/curl-$curl_key
if [ ! -f "$curl_prefix/.kalvores-complete" ]; then
  t=$SECONDS
  say "curl $curl_version for Windows: building into $curl_prefix"
  work=$cache/curl-work
  rm -rf "$curl_prefix" "$work"
  mkdir -p "$work"
  curl_src=$(fetch_source curl "$curl_version" "$work")
  { cmake -S "$curl_src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_INSTALL_PREFIX="$curl_prefix" "${curl_options[@]}" \
    && cmake --build "$work/build" --parallel "$jobs" && cmake --install "$work/build"; } > "$work/build.log" 2>&1 \
    || { tail -n 40 "$work/build.log"; exit 1; }
  printf 'curl %s\n' "$curl_version" > "$curl_prefix/.kalvores-complete"
  rm -rf "$work"
  echo "curl for Windows built in $(elapsed "$t")"
fi

exec 9>&-

# --- The program and its tests --------------------------------------------------------------
t0=$SECONDS
say "Kalvores for Windows: configure and build in $build"
# Wine shows the machine's / as drive Z:, so the tests find their fixtures there.
cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" \
  -DKALVORES_TEST_PATH_PREFIX=Z: -DKALVORES_TEST_CURL="$curl_prefix/bin/curl.exe" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$top/cmake/windows/wine-run.sh" >/dev/null
# The Wine prefix of this build, and the folders of the libraries the tests load.
export WINEPREFIX=$build/wine
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
KALVORES_WINE_DLLPATH="$(winpath "$qt_prefix/bin");$(winpath "$gcc_runtime");$(winpath "$pthread_runtime")"
export KALVORES_WINE_DLLPATH
# One Wine server for the whole run, started first and with its output away from CTest's pipes:
# Wine's background processes would keep them open, and CTest would wait on them for ever.
start_wine() {
  local t=$SECONDS
  mkdir -p "$WINEPREFIX"
  WINEDEBUG=-all wineserver -p </dev/null >/dev/null 2>&1 || true  # already running: taken as it is
  # A plain wineboot: Wine starts the prefix's services (and makes the prefix on first use) for
  # the first program of a new server by itself. "wineboot -i" would start a second services.exe
  # beside that one; the two then take each other's service replies, every service start waits
  # for its time-out, and the Task Scheduler service never comes up.
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot </dev/null >/dev/null 2>&1
  echo "Wine prefix ready in $(elapsed "$t")"
}
stop_wine() { WINEDEBUG=-all wineserver -k </dev/null >/dev/null 2>&1 || true; }
trap stop_wine EXIT
start_wine
# One build, its whole log kept; on failure its end is shown, with the compiler's notes and the
# linker's lines.
build_log=$build/build.log
if ! cmake --build "$build" --parallel "$jobs" > "$build_log" 2>&1; then
  echo "The build failed; the end of $build_log:" >&2
  tail -n 80 "$build_log" >&2
  exit 1
fi
grep -E "warning:" "$build_log" || true
build_time=$(elapsed "$t0")
echo "Built in $build_time"

t0=$SECONDS
say "Tests under Wine"
# The offscreen platform of Windows has no system fonts to find: it is given the DejaVu faces.
export QT_QPA_PLATFORM=offscreen
export QT_QPA_FONTDIR=$(winpath /usr/share/fonts/truetype/dejavu)
# Every test runs. (The offscreen platform of Windows draws with the DejaVu faces here, wider
# than the Windows faces the layout was drawn for: the window fits its captions to them.)
status=0
(cd "$build" && ctest --output-on-failure -j"$jobs" --timeout 600 --output-junit "$build/ctest-junit.xml") || status=$?
tests_time=$(elapsed "$t0")
echo "Tests under Wine: $tests_time"
[ "$status" -eq 0 ] || { echo "Tests under Wine failed" >&2; exit "$status"; }

# --- The windows on a screen of 150 % and 175 % ------------------------------------------------
# Under Wine's own Windows platform, which takes the density from LogPixels, on a screen of
# 1920 x 1080: each window is drawn at the largest scale at which it fits, inside the screen.
t0=$SECONDS
say "The windows under the Windows platform at 144 and 168 DPI"
set_dpi() {
  stop_wine  # the registry is read again by the next Wine server
  WINEDEBUG=-all wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1
  stop_wine
  WINEDEBUG=-all wineserver -w </dev/null >/dev/null 2>&1 || true
}
for dpi in 144 168; do
  set_dpi "$dpi"
  echo "LogPixels $dpi:"
  log=$build/tests/windows-at-$dpi-dpi.log
  (cd "$build/tests" && env -u QT_QPA_FONTDIR QT_QPA_PLATFORM=windows xvfb-run -a -s "-screen 0 1920x1080x24" \
     "$top/cmake/windows/wine-run.sh" "$build/tests/ui_scale_test.exe" --gtest_filter='SystemScreen.*') \
     > "$log" 2>&1 || status=1
  tr -d '\r' < "$log" | grep -E '^(screen |Tf|\[  )|Failure' || true
done
set_dpi 96
start_wine
echo "Windows at 144 and 168 DPI: $(elapsed "$t0")"
[ "$status" -eq 0 ] || { echo "The windows did not fit at 144 or 168 DPI" >&2; exit 1; }

# --- The packages ---------------------------------------------------------------------------
say "Packages"
version=$(sed -n 's/^project(kalvores VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
# The installed tree, stripped (Qt's libraries too), is the ZIP's folder and the installer's files.
stage=$build/kalvores-$version-win64
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.dll "$stage"/*/*.dll
[ -s "$stage/translations/qtbase_fr.qm" ] || { echo "Qt's French texts are missing from $stage" >&2; exit 1; }
zip_file=$stage.zip
rm -f "$zip_file"
(cd "$build" && zip -q -r -9 "$zip_file" "$(basename "$stage")")
# The uninstaller removes exactly what was installed.
files_nsh=$build/installed-files.nsh
(cd "$stage" && find . -type f | sed 's|^\./||' | sort | tr '/' '\\' | sed 's|^\(.*\)$|    Delete "$INSTDIR\\\1"|'
 cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r | tr '/' '\\' | sed 's|^\(.*\)$|    RMDir "$INSTDIR\\\1"|') > "$files_nsh"
setup_file=$build/kalvores-$version-win64-setup.exe
makensis -V2 -X"Target amd64-unicode" -DVERSION="$version" -DSTAGE="$stage" -DFILES="$files_nsh" \
  -DLICENSE="$top/LICENSE" -DICON="$top/resources/kalvores.ico" -DOUTFILE="$setup_file" \
  "$top/cmake/windows/kalvores.nsi"
for f in "$zip_file" "$setup_file"; do
  printf '%-40s %s\n' "$(basename "$f")" "$(du -h "$f" | cut -f1)"
done

# --- The installer under Wine, as a user would run it ---------------------------------------
say "The installer under Wine: silent install, the shortcut, a reinstall, the uninstall"
# All of it on one screen of its own, as a user's session has (the program started from its
# shortcut needs one), with a fresh Wine server, so that its desktop opens on this screen.
stop_wine
Xvfb -displayfd 8 -screen 0 1366x768x24 -nolisten tcp 8>"$build/xvfb.display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1500); do [ -s "$build/xvfb.display" ] && break; sleep 0.2; done
export DISPLAY=":$(cat "$build/xvfb.display")"
trap 'stop_wine; kill "$xvfb_pid" 2>/dev/null || true' EXIT
start_wine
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
same_path() { [ "${1,,}" = "${2,,}" ]; }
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
program_dir=$wine_user/AppData/Local/Programs/Kalvores
rates_dir=$wine_user/AppData/Roaming/Kalvores
shortcut="$wine_user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kalvores.lnk"
rm -rf "$program_dir" "$rates_dir" "$shortcut"

"$top/cmake/windows/wine-run.sh" "$setup_file" /S
check "the program is installed in $program_dir" test -f "$program_dir/kalvores.exe" -a -f "$program_dir/platforms/qwindows.dll"
check "Qt's French texts are installed beside it" cmp -s "$program_dir/translations/qtbase_fr.qm" "$stage/translations/qtbase_fr.qm"
check "the rate folder is seeded with the sample rates" cmp -s "$rates_dir/kalvores.txt" "$top/dist/kalvores.txt"
check "the rate folder is seeded with wget.bat" cmp -s "$rates_dir/wget.bat" "$top/dist/wget.bat"
check "the Start-menu shortcut is there" test -f "$shortcut"
# The daily update's task: Wine keeps the Task Scheduler's tasks as files under system32/tasks.
# (Its schtasks takes only the XML form, has no /Query, and keeps the task's description and
# settings but no trigger or action: those are what can be checked here.)
task="$WINEPREFIX/drive_c/windows/system32/tasks/Kalvores/Mise a jour quotidienne"
check "a silent install adds no daily task" test ! -e "$task"
if [ -f "$shortcut" ]; then
  { read -r target; read -r workdir; } < <(python3 "$top/cmake/windows/lnk-info.py" "$shortcut")
  echo "shortcut: target $target, working folder $workdir"
  check "the shortcut starts kalvores.exe" same_path "$(unix_of "$target")" "$program_dir/kalvores.exe"
  check "the shortcut starts it in the rate folder" same_path "$(unix_of "$workdir")" "$rates_dir"
fi

# Waits below end as soon as their condition holds; their limit of 5 minutes is against a hang.
# Started through its shortcut, on a screen (the installed program has only the platform plugin
# of a real Windows desktop), the program reads the rates of its folder and keeps running.
(env -u QT_QPA_PLATFORM -u QT_QPA_FONTDIR \
   "$top/cmake/windows/wine-run.sh" start /wait /unix "$shortcut" >/dev/null 2>&1 || true) &
started_from_shortcut=$!
running=""
for _ in $(seq 1500); do
  running=$(pgrep -f 'Programs.Kalvores.kalvores\.exe' | head -n 1 || true)
  [ -n "$running" ] && break
  sleep 0.2
done
sleep 5
check "the program started from the shortcut is running" test -n "$running" -a -d "/proc/${running:-none}"
if [ -n "$running" ]; then
  check "it runs in the rate folder" test "$(readlink -f "/proc/$running/cwd")" = "$(readlink -f "$rates_dir")"
  kill "$running" 2>/dev/null || true
fi
wait "$started_from_shortcut"

# A reinstall, as an upgrade would run, keeps the user's rates and script; asked for, it adds
# the daily task.
printf 'edited by the user\r\n' >> "$rates_dir/kalvores.txt"
cp "$rates_dir/kalvores.txt" "$build/edited-rates.txt"
"$top/cmake/windows/wine-run.sh" "$setup_file" /S /DAILYUPDATE
check "a reinstall keeps the edited rate file" cmp -s "$rates_dir/kalvores.txt" "$build/edited-rates.txt"
check "/DAILYUPDATE adds the daily task" test -f "$task"
# Wine's record of it (UTF-8) keeps the task's description and settings.
task_record() { grep -qF "$1" "$task"; }
check "the task is the rate folder's daily update" task_record '<Description>Met à jour les kalvores de %APPDATA%\Kalvores chaque jour.</Description>'
check "the task runs as soon as it can after a missed day" task_record '<StartWhenAvailable>true</StartWhenAvailable>'
check "the task runs only with a network" task_record '<RunOnlyIfNetworkAvailable>true</RunOnlyIfNetworkAvailable>'

# The uninstaller copies itself away and returns at once: wait for it to be done.
"$top/cmake/windows/wine-run.sh" "$program_dir/uninstall.exe" /S
for _ in $(seq 1500); do [ -e "$program_dir" ] || break; sleep 0.2; done
check "the uninstall removes the program" test ! -e "$program_dir"
check "the uninstall removes the shortcut" test ! -e "$shortcut"
check "the uninstall removes the daily task" test ! -e "$task"
check "the uninstall leaves the user's rates" cmp -s "$rates_dir/kalvores.txt" "$build/edited-rates.txt"

echo
say "Summary"
echo "Qt for Windows: $([ -n "${qt_built_in:-}" ] && echo "built in $qt_built_in" || echo "from the cache")"
echo "Build: $build_time; tests under Wine: $tests_time; installer checks: $failures failed"
for f in "$zip_file" "$setup_file"; do
  printf '%-40s %s\n' "$(basename "$f")" "$(du -h "$f" | cut -f1)"
done
echo "Whole run: $(elapsed "$started")"
[ "$failures" -eq 0 ]
