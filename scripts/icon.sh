#!/usr/bin/env bash
# Makes the Windows icon resources/kalvores.ico from the program's icon resources/kalvores.png,
# with the images that Windows shows, from 16 to 256 pixels (Explorer's large icons, the Start
# menu, the taskbar at every scale). The .ico is committed; this remakes it, byte for byte the same
# for the same picture and ImageMagick:
#
#     bash scripts/icon.sh            (needs ImageMagick: Debian's imagemagick)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
src=$top/resources/kalvores.png
out=$top/resources/kalvores.ico
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
images=()
for size in 16 20 24 32 40 48 64 128 256; do
  # Each size from the picture itself, in 32-bit colour with its transparency; no time stamps,
  # so that the bytes depend on the picture alone.
  convert "$src" -filter Lanczos -resize "${size}x${size}" -define png:exclude-chunks=date,time \
    +set date:create +set date:modify -strip "PNG32:$tmp/$size.png"
  images+=("$tmp/$size.png")
done
convert "${images[@]}" "$out"
echo "$out: $(wc -c < "$out") bytes"
