#!/usr/bin/env bash
# Screenshots of the stitch preview in the program's own window under a
# virtual display: the sample design on the preview harness page, at two
# window sizes, dark and light, German and English, in the line and the
# thread look, and the editor canvas with its stitch picture. Writes PNG files to the folder given (default
# build/test-reports/preview-shots) and prints one "ok"/"not ok" line a shot.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
program=${TESSARYN_PREVIEW_WINDOW:-$root/build/native/host/tessaryn-preview-window}
out=${1:-$root/build/test-reports/preview-shots}
mkdir -p "$out"
work=$(mktemp -d)
source "$root/scripts/lib/smoke.sh"
start_virtual_display
use_private_folders

shoot() {  # name size query
  local name=$1 size=$2 query=$3 stdout=$work/$1.stdout
  DISPLAY=$display TESSARYN_WEBVIEW_CONSOLE=1 TESSARYN_PREVIEW_SIZE=$size \
    TESSARYN_PREVIEW_PAGE="preview-harness.html?$query" "$program" >"$stdout" 2>"$work/$name.stderr" &
  app_pid=$!
  wait_for "page loaded" "$stdout" || { kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=; return 1; }
  # WebKit writes the page's console to standard error.
  wait_for "preview sample drawn" "$work/$name.stderr" || { kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=; return 1; }
  sleep 1
  local w=${size%x*} h=${size#*x}
  DISPLAY=$display import -window root -crop "${w}x${h}+0+0" "$out/$name.png" 2>/dev/null
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
  # A blank web view is one flat colour.
  test "$(convert "$out/$name.png" -format '%k' info: 2>/dev/null || echo 0)" -ge 16
}

for size in 1000x660 1600x1000; do
  for theme in dark light; do
    for lang in en de; do
      check "preview $size $theme $lang" shoot "preview-$size-$theme-$lang" "$size" "lang=$lang&theme=$theme&look=thread"
    done
  done
done
check "preview with density heat" shoot "preview-heat" 1600x1000 "lang=en&heat=1"
check "preview in the line look" shoot "preview-line" 1000x660 "lang=de"
# The editor canvas with its stitch picture in place of the shapes.
for size in 1000x660 1600x1000; do
  for theme in dark light; do
    for lang in en de; do
      check "canvas $size $theme $lang" shoot "canvas-$size-$theme-$lang" "$size" "sample=canvas&lang=$lang&theme=$theme"
    done
  done
done
exit "$failed"
