#!/usr/bin/env bash
# The real window under a virtual display: the program starts, window "main"
# shows the embedded page, the WebAssembly engine loads on the page and in a
# worker, the log file is written and the document key ring is read from
# (here: made in) the configuration folder, and a pipe in the ring's place
# neither holds nor stops the start. Prints one "ok"/"not ok" line a check.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
program=${TESSARYN_PROGRAM:-$root/build/native/host/tessaryn}
work=$(mktemp -d)
shot=$root/build/test-reports/window.png
mkdir -p "$(dirname "$shot")"

source "$root/scripts/lib/smoke.sh"
start_virtual_display
use_private_folders

DISPLAY=$display TESSARYN_WEBVIEW_CONSOLE=1 "$program" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!

check "the program starts and loads index.html from the embedded assets" \
  wait_for "window main: page loaded tsr://localhost/index.html" "$work/stdout"
# WebKit writes the page's console to standard error.
check "the WebAssembly engine answers on the page and in a module worker" wait_for "engine ready" "$work/stderr"
check "the log file is written" wait_for "page loaded" "$log_file"
keys=$XDG_CONFIG_HOME/com.fernwaldstudio.tessaryn/document-keys.json
check "the document key ring is made, private, in the configuration folder" \
  test "$(stat -c %a "$keys" 2>/dev/null)" = 600
# A blank or failed web view is one flat colour; the page draws text and
# controls over the window's inside. Between the start-up screen and the
# terms the web view can show its bare background for a moment, so the
# window is shot until it shows the page, for at most 10 s.
colours=0
for _ in $(seq 50); do
  sleep 0.2
  DISPLAY=$display import -window root "$shot" 2>/dev/null
  colours=$(convert "$shot" -crop 1400x900+0+0 +repage -format '%k' info: 2>/dev/null || echo 0)
  [ "$colours" -ge 16 ] && break
done
check "the window shows the page ($colours colours inside the window)" test "$colours" -ge 16
check "the program is still running" kill -0 "$app_pid"

# A pipe where the key ring should be: the start must neither wait for a
# writer nor stop, and the log says which file is at fault and why.
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
rm -f "$keys" && mkfifo -m 600 "$keys"
DISPLAY=$display "$program" >"$work/stdout-pipe" 2>"$work/stderr-pipe" &
app_pid=$!
check "with a pipe for the key ring the program still starts and loads index.html" \
  wait_for "window main: page loaded tsr://localhost/index.html" "$work/stdout-pipe"
check "the log names the key ring and why it cannot be used" \
  grep -q "document key ring $keys cannot be used: not a regular file" "$log_file"

if [ "$failed" -ne 0 ]; then
  echo "--- stdout"; cat "$work/stdout"; echo "--- stderr"; tail -50 "$work/stderr"
fi
exit "$failed"
