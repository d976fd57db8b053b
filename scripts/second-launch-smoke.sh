#!/usr/bin/env bash
# A second launch under a virtual display: while a copy runs, starting the
# program again with a file path ends at once with exit code 0 and no window,
# and the running copy announces "open-files" for that path, also while other
# connections to it stay silent; when the running copy does not answer, the
# launch fails and says so instead of starting a second copy. A copy killed
# without cleaning up leaves its socket behind, which must not block the
# next start. Prints one "ok"/"not ok" line a check.
#
# The running copy's log shows the event by name and the number of paths it
# carries (never the paths themselves); the page does not listen to the event
# yet, so the log is where the smoke test sees it.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
program=${TESSARYN_PROGRAM:-$root/build/native/host/tessaryn}
work=$(mktemp -d)

source "$root/scripts/lib/smoke.sh"
start_virtual_display
use_private_folders
mkdir -p "$work/designs"
instance_dir=$XDG_RUNTIME_DIR/com.fernwaldstudio.tessaryn

start_first() {  # name of the output files
  DISPLAY=$display "$program" >"$work/$1.stdout" 2>"$work/$1.stderr" &
  app_pid=$!
}
# Runs a later launch from the designs folder without any display: only a
# hand-over lets it end well. Leaves its exit code in $second_code.
second_launch() {  # name, arguments...
  local name=$1
  shift
  (cd "$work/designs" && env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@" >"$work/$name.stdout" 2>"$work/$name.stderr") &
  local pid=$!
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; second_code=timeout; else wait "$pid"; second_code=$?; fi
}
count() { grep -c "$1" "$2" 2>/dev/null || true; }
wait_for_count() {  # pattern file count
  for _ in $(seq 600); do
    [ "$(count "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  return 1
}
socket_private() { [ "$(stat -c %a "$instance_dir")" = 700 ] && [ "$(stat -c %a "$instance_dir/instance.sock")" = 600 ]; }

start_first first
check "the first copy starts and loads its page" wait_for "window main: page loaded" "$work/first.stdout"
check "its hand-over folder is 0700 and the socket 0600" socket_private

: >"$work/designs/rose.tsr"
second_launch second rose.tsr --verbose notes.txt
check "a second launch with a file path ends with exit code 0 (got $second_code)" [ "$second_code" = 0 ]
check "the second launch opens no window" bash -c "! grep -q 'page loaded' '$work/second.stdout'"
check "the first copy takes the hand-over" wait_for "second launch handed over 4 arguments" "$log_file"
check "the first copy announces open-files with the one openable path" \
  wait_for "event open-files emitted to all windows with 1 entries" "$log_file"
check "the log never names the handed-over path" bash -c "! grep -q 'rose.tsr' '$log_file'"

second_launch bare
check "a second launch without files ends with exit code 0 (got $second_code)" [ "$second_code" = 0 ]
check "the first copy takes it" wait_for "second launch handed over 1 arguments" "$log_file"
check "and announces nothing" [ "$(count 'event open-files' "$log_file")" = 1 ]
check "the first copy is still running" kill -0 "$app_pid"

# Another process of the user connects twice and stays silent: the next
# launch is still taken at once.
node -e '
  const net = require("net");
  let open = 0;
  for (let i = 0; i < 2; i++) net.connect(process.argv[1], () => { if (++open === 2) console.log("connected"); });
  setInterval(() => {}, 1000);' "$instance_dir/instance.sock" >"$work/stalled.stdout" 2>&1 &
stalled_pid=$!
check "two silent connections are open on the socket" wait_for connected "$work/stalled.stdout"
: >"$work/designs/tulip.tsr"
second_launch behind-stalled tulip.tsr
check "a launch behind them ends with exit code 0 (got $second_code)" [ "$second_code" = 0 ]
check "and the first copy takes its hand-over" wait_for "second launch handed over 2 arguments" "$log_file"
check "it says nothing of starting another copy" bash -c "! grep -q 'another copy' '$work/behind-stalled.stderr'"
kill "$stalled_pid" 2>/dev/null && wait "$stalled_pid" 2>/dev/null

# A running copy that does not answer at all (stopped): the launch says so
# and ends with a failure, and no second copy starts beside the first.
kill -STOP "$app_pid"
second_launch unanswered rose.tsr
kill -CONT "$app_pid"
check "a launch the running copy does not answer fails (got $second_code)" \
  bash -c "[ '$second_code' != 0 ] && [ '$second_code' != timeout ]"
check "and says on stderr that the hand-over was not taken" \
  grep -q "the running copy did not take the hand-over; this launch ends" "$work/unanswered.stderr"
check "it opens no window" bash -c "! grep -q 'page loaded' '$work/unanswered.stdout'"
check "the first copy still runs" kill -0 "$app_pid"
sleep 1
check "and does not open the files of the launch that gave up" \
  [ "$(count 'event open-files' "$log_file")" = 2 ]

# A crash leaves the socket and the lock file behind.
kill -KILL "$app_pid" && wait "$app_pid" 2>/dev/null
app_pid=
check "the killed copy left its socket behind" test -S "$instance_dir/instance.sock"
start_first restarted
check "a new copy starts over the stale socket" wait_for "window main: page loaded" "$work/restarted.stdout"
second_launch after-crash rose.tsr
check "and takes the next second launch (exit code $second_code)" [ "$second_code" = 0 ]
check "which announces open-files again" \
  wait_for_count "event open-files emitted to all windows with 1 entries" "$log_file" 3

if [ "$failed" -ne 0 ]; then
  for f in "$work"/*.stdout "$work"/*.stderr; do echo "--- $(basename "$f")"; tail -20 "$f"; done
  echo "--- log"; tail -20 "$log_file" 2>/dev/null
fi
exit "$failed"
