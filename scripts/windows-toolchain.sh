#!/usr/bin/env bash
# The toolchain of the Windows build, made on Debian 12 once and kept in a cache folder outside
# the checkout: Qt base for Windows, built from Debian's own qt6-base source package, GoogleTest
# for Windows from the sources that Debian's libgtest-dev ships, and a curl.exe for the tests
# from Debian's curl source package. Each is named after everything that shapes it, so that any
# clone of the same sources reuses it, and only once its build went through to the end.
#
# Prints where they are, as lines for the shell (its other output goes to the standard error):
#
#     eval "$(bash scripts/windows-toolchain.sh)"      then: cmake --workflow --preset windows
#
# KALVORES_WINDOWS_CACHE: the cache folder, default ~/.cache/kalvores-windows.
# KALVORES_WINDOWS_QT_ONLY=1: Qt alone, then stop.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/lib.sh"
# What is printed for the shell goes to the first output; everything else to the second.
exec 3>&1 1>&2
cache=${KALVORES_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kalvores-windows}
toolchain=$top/cmake/windows/mingw-w64-x86_64.cmake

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

printf 'export KALVORES_WINDOWS_QT=%q KALVORES_WINDOWS_GTEST=%q KALVORES_WINDOWS_CURL=%q\n' \
  "$qt_prefix" "$gtest_prefix" "$curl_prefix/bin/curl.exe" >&3
