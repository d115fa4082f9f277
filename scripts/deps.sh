#!/usr/bin/env bash
# Installs, from Debian's packages, what one task of Kalvores needs; does nothing when it is all
# there already. Tasks: run (build and start the program), test (build and run every test),
# bench, fuzz, package (the DEB and its checks), windows (the Windows build and its tests).
#
#     bash scripts/deps.sh run test ...      (default: test)
set -euo pipefail

declare -A group=(
  [run]="build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libwayland-dev wayland-protocols
         qt6-translations-l10n fonts-dejavu-core wget locales"
  [test]="build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libwayland-dev wayland-protocols
          libgtest-dev
          qt6-translations-l10n fonts-dejavu-core fonts-cantarell wget locales python3 weston qt6-wayland systemd"
  [bench]="build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libwayland-dev wayland-protocols
           libbenchmark-dev
           qt6-translations-l10n fonts-dejavu-core xvfb xauth x11-apps imagemagick"
  [fuzz]="cmake clang libclang-rt-14-dev"
  [package]="build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libwayland-dev
             wayland-protocols dpkg-dev fakeroot
             lintian appstream desktop-file-utils"
  [windows]="build-essential cmake ninja-build perl dpkg-dev qt6-base-dev qt6-base-dev-tools libgl-dev
             g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
             qt6-translations-l10n libgtest-dev wine wine64 nsis unzip fonts-dejavu-core python3 xvfb xauth"
)

[ $# -eq 0 ] && set -- test
packages=()
for task in "$@"; do
  [ -n "${group[$task]:-}" ] || { echo "deps.sh: no task '$task' (${!group[*]})" >&2; exit 2; }
  read -r -a more <<< "$(echo ${group[$task]})"
  packages+=("${more[@]}")
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another apt-get (an unattended upgrade, a second terminal) may hold the package lock for a
# while: wait for it up to 10 minutes instead of failing at once.
lock=(-o DPkg::Lock::Timeout=600)
# apt-get update takes the package lists' own lock, which that option does not cover: wait for
# it here, for as long.
update_lists() {
  local waited=0 out
  until out=$($sudo apt-get "${lock[@]}" update 2>&1); do
    if ! grep -q 'Could not get lock' <<< "$out" || [ "$waited" -ge 600 ]; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    [ "$waited" -gt 0 ] || echo "Waiting for another apt-get to release the package lists..."
    sleep 5
    waited=$((waited + 5))
  done
  printf '%s\n' "$out"
}
update_lists
$sudo apt-get "${lock[@]}" install -y --no-install-recommends "${missing[@]}"
