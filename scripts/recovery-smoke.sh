#!/usr/bin/env bash
# Crash recovery in the real window under a virtual display. The program's
# window over the test bundle (tessaryn-preview-window on the editor's page)
# opens a sealed design given on its command line, the page's test hook
# (TESSARYN_PAGE_TEST, see ui/testing/page-tests/page-test.ts) edits it and
# waits for the autosave, and the program is killed with SIGKILL; started again it must
# bring the tab back with its edit and say "project.restored". Then the
# same with the kill in the middle of a Save, at several points of the save
# road: the file on disk is the old one or the new one, never anything
# else, and the session still comes back. The page reports its steps on the
# console ("tsr-page-test {…}"), which the program writes to its output.
# Prints one "ok"/"not ok" line a check.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
program=${TESSARYN_PREVIEW_WINDOW:-$root/build/native/host/tessaryn-preview-window}
work=$(mktemp -d)
original=$root/host/documents/testdata/rose-project-2026-01.tsr
edited_name="Rose edited"

source "$root/scripts/lib/smoke.sh"
start_virtual_display

# Folders of one run of the story below, kept across the program's restarts.
use_run_folders() {  # name
  export HOME=$work/$1/home XDG_STATE_HOME=$work/$1/state XDG_DATA_HOME=$work/$1/data XDG_CACHE_HOME=$work/$1/cache \
    XDG_CONFIG_HOME=$work/$1/config XDG_RUNTIME_DIR=$work/$1/runtime XDG_DOCUMENTS_DIR=$work/$1/Documents
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DOCUMENTS_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  # Designs lie in the Documents folder, which the start sweeps like the program's own.
  designs=$XDG_DOCUMENTS_DIR
  run=$work/$1
  starts=0
}

# Each start writes an output of its own, which the steps below read.
start_program() {  # scenario, launch arguments...
  local scenario=$1
  shift
  starts=$((starts + 1))
  output=$run/output-$starts
  DISPLAY=$display TESSARYN_WEBVIEW_CONSOLE=1 TESSARYN_PREVIEW_PAGE=index.html TESSARYN_PAGE_TEST=$scenario \
    "$program" "$@" >"$output" 2>&1 &
  app_pid=$!
}

kill_program() {
  kill -KILL "$app_pid" 2>/dev/null
  { wait "$app_pid"; } 2>/dev/null
  app_pid=
}

# The page's last report of a step, as JSON.
step() { grep -a "tsr-page-test {\"step\":\"$1\"" "$output" | tail -1 | sed 's/.*tsr-page-test //'; }
wait_step() { wait_for "tsr-page-test {\"step\":\"$1\"" "$output"; }
field() { node -e 'const v = JSON.parse(process.argv[1]); console.log(JSON.stringify(eval("v." + process.argv[2])))' "$1" "$2"; }

# After a restart without arguments: the edited tab is back, and the toast says so.
restored_tab() {  # label
  start_program report
  if ! wait_step ready; then
    check "$1: the restarted program reports its state" false
    return
  fi
  local ready
  ready=$(step ready)
  check "$1: the session was restored" test "$(field "$ready" restored)" = true
  check "$1: the toast \"project.restored\" shows" test "$(field "$ready" toast)" = '"Open projects were restored."'
  check "$1: the tab came back with its edit ($edited_objects objects)" \
    test "$(field "$ready" "tabs.some((t) => t.name === '$edited_name' && t.objects === $edited_objects)")" = true
  kill_program
}

# --- Killed after the autosave.
use_run_folders autosave
cp "$original" "$designs/rose.tsr"
start_program edit "$designs/rose.tsr"
check "the program opens the design and the page edits it" wait_step autosaved
edited_objects=$(field "$(step autosaved)" objects)
slot=$XDG_DATA_HOME/com.fernwaldstudio.tessaryn/recovery-v1/hemforge.autosave.protected
check "the autosave wrote the session slot" test -s "$slot"
kill_program
restored_tab "after the autosave"

# --- Killed in the middle of a Save, at points of the save road.
keys_file() { echo "$XDG_CONFIG_HOME/com.fernwaldstudio.tessaryn/document-keys.json"; }
# Made before the start, so that the watch sees the first file in it.
parked_folder() {
  local folder=$XDG_STATE_HOME/com.fernwaldstudio.tessaryn/protected-documents
  mkdir -p "$folder" && chmod 700 "$folder" && echo "$folder"
}
kill_points=(
  "while the document is sealed and parked|state|^\\.tsr-.*\\.preparing\$"
  "once the document is parked|state|\\.prepared\$"
  "while the file is copied beside its target|designs|^\\.tsr-.*\\.preparing\$"
  "when the copy replaces the file|designs|^rose\\.tsr\$"
)
for at in "${!kill_points[@]}"; do
  IFS='|' read -r label where pattern <<<"${kill_points[$at]}"
  use_run_folders "save-$at"
  cp "$original" "$designs/rose.tsr"
  folder=$designs
  [ "$where" = state ] && folder=$(parked_folder)
  start_program save "$designs/rose.tsr"
  # Watching from the start: the save follows the autosave at once.
  node "$root/scripts/lib/kill-when.mjs" "$app_pid" "$folder" "$pattern" >"$run/killed" &
  watch_pid=$!
  check "$label: the page edits the design" wait_step autosaved
  wait "$watch_pid"
  killed=$(cat "$run/killed")
  kill_program
  if [ "${killed#killed}" = "$killed" ]; then echo "# $label: the save ended before the kill"; else echo "# $label: $killed"; fi
  # A save to the file renames it after the design at its end: the old
  # file, the new one under the old name, or the new one under the new name.
  file=$designs/rose.tsr
  [ -e "$file" ] || file="$designs/$edited_name.tsr"
  if cmp -s "$original" "$file"; then
    check "$label: the file is the old one" true
  else
    opened=$(node "$root/scripts/lib/open-document.mjs" "$(keys_file)" "$file" 2>&1)
    check "$label: the file is the new one, $(basename "$file") ($opened)" \
      test "$opened" = "{\"designName\":\"$edited_name\",\"objects\":$edited_objects}"
  fi
  check "$label: no other design file is there" test "$(find "$designs" -name '*.tsr' | wc -l)" = 1
  restored_tab "$label"
  check "$label: the restart swept what the killed save left beside the file" \
    test -z "$(find "$designs" -name '.tsr-*.preparing')"
done

if [ "$failed" -ne 0 ]; then
  for f in "$work"/*/output-*; do echo "--- $f"; grep -a "tsr-page-test\|error\|Error" "$f" | tail -20; done
fi
exit "$failed"
