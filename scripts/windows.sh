#!/usr/bin/env bash
# Kalvores for 64-bit Windows, made and tested on Debian 12, in named steps:
#
#   toolchain  Qt base, GoogleTest and curl.exe for Windows, built once into a cache folder
#              outside the checkout (scripts/windows-toolchain.sh)
#   build      configure and build through the preset "windows" into build-windows/
#   tests      the tests under Wine, in the build's own Wine prefix (build-windows/wine)
#   dpi        the windows under Wine's own Windows platform at 144 and 168 DPI
#   packages   the ZIP and the installer in build-windows/
#   installer  the installer under Wine, as a user runs it (the CTest label "installer")
#
#     bash scripts/windows.sh [STEP...]       (default: every step, in that order)
#
# Each step says its time; a step run alone takes what the earlier ones left in build-windows/.
# KALVORES_WINDOWS_CACHE: the toolchain's cache folder, default ~/.cache/kalvores-windows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/lib.sh"
build=$top/build-windows  # the preset's build folder
started=$SECONDS
all_steps=(toolchain build tests dpi packages installer)
[ $# -gt 0 ] || set -- "${all_steps[@]}"
for name in "$@"; do
  [[ " ${all_steps[*]} " == *" $name "* ]] || { echo "windows.sh: no step '$name' (${all_steps[*]})" >&2; exit 2; }
done

# The build's Wine prefix, as the build folder's wine-run.sh runs its programs; its server is ended
# at the end, with everything of that prefix.
export WINEPREFIX=$build/wine
stop_wine() { WINEDEBUG=-all wineserver -k </dev/null >/dev/null 2>&1 || true; }
trap stop_wine EXIT

toolchain() {
  # Where the toolchain is: KALVORES_WINDOWS_QT, KALVORES_WINDOWS_GTEST, KALVORES_WINDOWS_CURL.
  local exports
  exports=$("$top/scripts/windows-toolchain.sh")
  eval "$exports"
  echo "Qt: $KALVORES_WINDOWS_QT"
}

build() {
  # One build, its whole log kept; on failure its end is shown, with the compiler's notes and the
  # linker's lines.
  local log=$build/build.log
  mkdir -p "$build"
  cmake --preset windows > "$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
  # The prefix is made and its Wine server started before the build: the build lists each test
  # program's tests by running it under Wine, within a time limit that making a new prefix (one
  # caller at a time, the others waiting) would use up.
  local t=$SECONDS
  sh "$build/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true
  echo "Wine prefix ready in $(elapsed "$t")"
  if ! cmake --build --preset windows -j"$jobs" > "$log" 2>&1; then
    echo "The build failed; the end of $log:" >&2
    tail -n 80 "$log" >&2
    exit 1
  fi
  grep -E "warning:" "$log" || true
}

tests() {
  # Every test but the installer's. (The offscreen platform of Windows draws with the DejaVu faces
  # here, as the preset gives them, wider than the Windows faces the layout was drawn for: the
  # window fits its captions to them.)
  preset_test windows || { echo "Tests under Wine failed" >&2; exit 1; }
}

dpi() {
  # Under Wine's own Windows platform, which takes the density from LogPixels, on a screen of
  # 1920 x 1080: each window is drawn at the largest scale at which it fits, inside the screen.
  local status=0 value log
  set_dpi() {
    stop_wine  # the registry is read again by the next Wine server
    WINEDEBUG=-all wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1
    stop_wine
    WINEDEBUG=-all wineserver -w </dev/null >/dev/null 2>&1 || true
  }
  for value in 144 168; do
    set_dpi "$value"
    echo "LogPixels $value:"
    log=$build/tests/windows-at-$value-dpi.log
    (cd "$build/tests" && env -u QT_QPA_FONTDIR QT_QPA_PLATFORM=windows xvfb-run -a -s "-screen 0 1920x1080x24" \
       sh "$build/wine-run.sh" "$build/tests/ui_scale_test.exe" --gtest_filter='SystemScreen.*') \
       > "$log" 2>&1 || status=1
    tr -d '\r' < "$log" | grep -E '^(screen |Tf|\[  )|Failure' || true
  done
  set_dpi 96
  [ "$status" -eq 0 ] || { echo "The windows did not fit at 144 or 168 DPI" >&2; exit 1; }
}

version=$(sed -n 's/^project(kalvores VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
zip_file=$build/kalvores-$version-win64.zip
setup_file=$build/kalvores-$version-win64-setup.exe
packages() {
  # CPack, through the preset: the ZIP of the stripped install tree and the installer, whose
  # uninstaller removes what the install rules install.
  local f
  rm -f "$zip_file" "$setup_file"
  cpack --preset windows > "$build/cpack.log" 2>&1 || { cat "$build/cpack.log" >&2; exit 1; }
  unzip -l "$zip_file" | grep -q "/translations/qtbase_fr.qm$" \
    || { echo "Qt's French texts are missing from $zip_file" >&2; exit 1; }
  for f in "$zip_file" "$setup_file"; do
    printf '%-40s %s\n' "$(basename "$f")" "$(du -h "$f" | cut -f1)"
  done
}

installer() {
  # A screen and a Wine prefix of the test's own (build-windows/tests/installer/wine).
  preset_test windows-installer
}

# Every step needs the toolchain's place: it comes first, whichever steps run.
step toolchain toolchain
for name in "$@"; do
  [ "$name" = toolchain ] || step "$name" "$name"
done
summary
for f in "$zip_file" "$setup_file"; do
  [ ! -f "$f" ] || printf '%-40s %s\n' "$(basename "$f")" "$(du -h "$f" | cut -f1)"
done
echo "Whole run: $(elapsed "$started")"
