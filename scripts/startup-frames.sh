#!/usr/bin/env bash
# What the real window shows while the program starts, under a virtual
# display with folders of its own (a cold start): one line per change of the
# band where the product name stands, with the time since the program started.
# Usage: scripts/startup-frames.sh [seconds] [folder for the screens]
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
program=${TESSARYN_PROGRAM:-$root/build/native/host/tessaryn}
seconds=${1:-5}
frames=${2:-}
work=$(mktemp -d)
sampler=$root/build/tools/screen-sampler
if [ ! -x "$sampler" ] || [ "$root/scripts/lib/screen-sampler.c" -nt "$sampler" ]; then
  mkdir -p "$(dirname "$sampler")"
  cc -O2 -o "$sampler" "$root/scripts/lib/screen-sampler.c" -lX11 || exit 1
fi
source "$root/scripts/lib/smoke.sh"
start_virtual_display
use_private_folders
[ -n "$frames" ] && mkdir -p "$frames"
# The window opens at 1400 × 900 in the top left corner; the band is its middle.
"$sampler" "$display" 500 380 400 140 "$seconds" $frames &
sampler_pid=$!
DISPLAY=$display "$program" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
wait "$sampler_pid"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
