#!/usr/bin/env bash
# Renders the README's screenshots, docs/title.png, docs/title-mono.png and
# docs/instructions.png, from the picture sources in assets/: scrtool builds
# each image and writes it as a page, headless Chromium photographs the page
# at twice its size (1440 x 800).
#
#   tools/render_screenshots.sh [BUILD_DIR]     (default: build)
#
# Needs Debian's chromium and fonts-dejavu-core (the page asks for
# DejaVu Sans Mono).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] ||
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target scrtool >/dev/null
scrtool=$build/tools/scrtool

chrome=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$chrome" ]; then
  echo "render_screenshots: needs chromium (apt-get install chromium)" >&2
  exit 1
fi
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)  # Chromium refuses root otherwise

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$root/docs"

for pair in "001.scr title" "001.sci title-mono" "003.scr instructions"; do
  read -r image shot <<<"$pair"
  "$scrtool" build "$root/assets/$image.txt" "$work/$image"
  "$scrtool" html "$work/$image" "$work/$shot.html"
  # "#still" stops the blinking, so every blinking cell is caught lit.
  "$chrome" --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile-$shot" \
    "${sandbox[@]}" --hide-scrollbars --force-device-scale-factor=2 --window-size=720,400 \
    --screenshot="$root/docs/$shot.png" "file://$work/$shot.html#still" >"$work/chrome.log" 2>&1 ||
    { cat "$work/chrome.log" >&2; exit 1; }
  [ -s "$root/docs/$shot.png" ] || { echo "render_screenshots: no $shot.png" >&2; exit 1; }
  echo "docs/$shot.png"
done
