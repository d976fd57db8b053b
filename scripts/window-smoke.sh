#!/usr/bin/env bash
# The real window under a virtual display: the program starts, window "main"
# shows the embedded page, the WebAssembly engine loads on the page and in a
# worker, and the log file is written. Prints one "ok"/"not ok" line a check.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
program=$root/build/native/host/tessaryn
work=$(mktemp -d)
shot=$root/build/test-reports/window.png
mkdir -p "$(dirname "$shot")"

cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and tells us which.
exec 3> >(cat >"$work/display")
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 3>&-
display=":$(tr -d '[:space:]' <"$work/display")"
if [ "$display" = ":" ]; then echo "not ok - Xvfb did not start"; cat "$work/xvfb.log"; exit 1; fi

# Everything the program writes stays inside the scratch folder.
export HOME=$work/home XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
  XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
log_file=$XDG_STATE_HOME/com.fernwaldstudio.tessaryn/logs/tessaryn.log

DISPLAY=$display TESSARYN_WEBVIEW_CONSOLE=1 "$program" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!

check() {  # description, then the test command
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; else echo "not ok - $what"; failed=1; fi
}
failed=0
wait_for() {  # pattern file
  for _ in $(seq 600); do
    grep -q "$1" "$2" 2>/dev/null && return 0
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

check "the program starts and loads index.html from the embedded assets" \
  wait_for "window main: page loaded tsr://localhost/index.html" "$work/stdout"
# WebKit writes the page's console to standard error.
check "the WebAssembly engine answers on the page and in a module worker" wait_for "engine ready" "$work/stderr"
check "the log file is written" wait_for "page loaded" "$log_file"
sleep 1
DISPLAY=$display import -window root "$shot" 2>/dev/null
# A blank or failed web view is one flat colour; the page draws text and
# controls over the window's inside.
colours=$(convert "$shot" -crop 1400x900+0+0 +repage -format '%k' info: 2>/dev/null || echo 0)
check "the window shows the page ($colours colours inside the window)" test "$colours" -ge 16
check "the program is still running" kill -0 "$app_pid"

if [ "$failed" -ne 0 ]; then
  echo "--- stdout"; cat "$work/stdout"; echo "--- stderr"; tail -50 "$work/stderr"
fi
exit "$failed"
