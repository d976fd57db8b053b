# Shared by the smoke tests of the real program: a virtual display, folders
# private to the run, and "ok"/"not ok" checks. Source it after setting
# `work` to a scratch folder; it removes that folder and stops the display
# and `app_pid` at exit.

smoke_cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap smoke_cleanup EXIT

# Xvfb picks a free display and tells us which; sets `display` and `xvfb_pid`.
start_virtual_display() {
  exec 3> >(cat >"$work/display")
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  exec 3>&-
  display=":$(tr -d '[:space:]' <"$work/display")"
  if [ "$display" = ":" ]; then
    echo "not ok - Xvfb did not start"
    cat "$work/xvfb.log"
    exit 1
  fi
}

# Everything the program writes stays inside the scratch folder; sets `log_file`.
use_private_folders() {
  export HOME=$work/home XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  log_file=$XDG_STATE_HOME/com.fernwaldstudio.tessaryn/logs/tessaryn.log
}

failed=0
check() {  # description, then the test command
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; else echo "not ok - $what"; failed=1; fi
}

# Waits for a pattern in a file while the program at `app_pid` runs.
wait_for() {  # pattern file
  for _ in $(seq 600); do
    grep -q "$1" "$2" 2>/dev/null && return 0
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
