#!/usr/bin/env bash
# Builds the Release program in build-package with Debian's hardening flags, makes the DEB with
# cpack and checks it as a distribution would: lintian (fails on any error or warning),
# appstreamcli on the installed tree (fails on any error or warning) and desktop-file-validate on
# the desktop entry (fails on any remark).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" package
start=$(date +%s)

dir="$top/build-package"
cd "$top"   # dpkg-buildflags maps this folder out of the debugging paths
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Every option is given, so that whatever configured this folder before, the package is the same.
echo "=== build-package: configure and build"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
  -DKALVORES_BUILD_GUI=ON -DKALVORES_BUILD_TESTS=OFF -DKALVORES_BUILD_BENCH=OFF \
  -DKALVORES_BUILD_FUZZ=OFF -DKALVORES_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$dir" -j"$(nproc)"

echo "=== build-package: cpack -G DEB"
rm -f "$dir"/kalvores_*.deb
(cd "$dir" && cpack -G DEB)
debs=("$dir"/kalvores_*.deb)
deb=${debs[0]}

failed=0
echo "=== lintian $(basename "$deb")"
# Informational and pedantic tags are shown but do not fail.
lintian --display-info --pedantic --fail-on error,warning "$deb" || failed=1

echo "=== appstreamcli validate-tree"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
appstreamcli validate-tree --no-net --pedantic "$tree" || failed=1

echo "=== desktop-file-validate"
for entry in "$top/dist/kalvores.desktop" "$tree"/usr/share/applications/*.desktop; do
  remarks=$(desktop-file-validate "$entry" 2>&1) || true
  if [ -n "$remarks" ]; then
    echo "$remarks"
    failed=1
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "package.sh: the package fails its checks" >&2
  exit 1
fi
echo "package.sh: $(basename "$deb") passes lintian, appstreamcli and desktop-file-validate" \
     "($(($(date +%s) - start)) s)"
