#!/usr/bin/env bash
# Renders qel's icon files from their one source, icons/qel.svg. The rendered files are committed,
# so a build needs none of these tools; run this script after changing the SVG.
#
#   resources/icons/{16,24,32,48,64,256}.png  the six images of the executable's icon group
#   resources/qel.ico                         those six images, PNG-compressed, for resources/qel.rc
#   icons/32x32.png, icons/128x128.png, icons/128x128@2x.png (256 px), icons/icon.icns, icons/icon.ico
#                                             the icon files of the packaging settings
#
# Tools (Debian): rsvg-convert (librsvg2-bin), icotool (icoutils), png2icns (icnsutils).
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in rsvg-convert icotool png2icns; do
  command -v "$tool" >/dev/null || { echo "render-icons.sh: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done

svg=icons/qel.svg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() {  # render SIZE OUTPUT: a SIZE x SIZE RGBA PNG
  rsvg-convert --width "$1" --height "$2" --keep-aspect-ratio --format png "$svg" --output "$3"
}

group_sizes=(16 24 32 48 64 256)
ico_args=()
for s in "${group_sizes[@]}"; do
  render "$s" "$s" "resources/icons/$s.png"
  ico_args+=(--raw="resources/icons/$s.png")
done
# Every image stays PNG-compressed ("raw"), as the icon group lists them.
icotool --create --output=resources/qel.ico "${ico_args[@]}"

render 32 32 icons/32x32.png
render 128 128 icons/128x128.png
render 256 256 icons/128x128@2x.png
cp resources/qel.ico icons/icon.ico

# The Apple icon set: the sizes png2icns knows, up to 512 px for double-density 256-point icons.
icns_inputs=()
for s in 16 32 48 128 256 512; do
  render "$s" "$s" "$work/icns-$s.png"
  icns_inputs+=("$work/icns-$s.png")
done
png2icns icons/icon.icns "${icns_inputs[@]}" >/dev/null

echo "rendered the icon files from $svg"
