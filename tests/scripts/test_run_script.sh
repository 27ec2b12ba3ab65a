#!/usr/bin/env bash
# scripts/run.sh as a newcomer meets it, with dpkg, apt-get, sudo, id, cmake and xvfb-run stood
# in for by small scripts that write what they were asked into a journal, and a stand-in
# program that records how it was started. The real quelvar-demo-game writes the demo.
#
#   test_run_script.sh <scripts/run.sh> <build folder holding tests/doubles/quelvar-demo-game>
set -uo pipefail
run_sh="$1"
build="$2"
source_dir="$(cd "$(dirname "$run_sh")/.." && pwd)"
[ -x "$build/tests/doubles/quelvar-demo-game" ] || {
    echo "no quelvar-demo-game in $build" >&2
    exit 1
}

sandbox="$(mktemp -d "${TMPDIR:-/tmp}/quelvar-run-test.XXXXXX")"
# The programs running from the sandbox (the demo's Steam and game, the test's stand-ins).
sandbox_processes() {
    local link
    for link in $(find /proc/[0-9]*/exe -maxdepth 0 -lname "$sandbox/*" 2>/dev/null); do
        link="${link#/proc/}"
        echo "${link%/exe}"
    done
}
# None is left running by a test that stopped early.
leftover=""
trap '[ -z "$leftover" ] || kill -9 "$leftover" 2>/dev/null; for p in $(sandbox_processes); do kill -9 "$p"; done
rm -rf "$sandbox"' EXIT
failures=0
check() {  # check <description> <command...>
    local what="$1"
    shift
    if ! "$@"; then
        echo "FAIL [$case_name]: $what" >&2
        failures=$((failures + 1))
    fi
}
has_line() { grep -qxF -- "$2" "$1" 2>/dev/null; }
mentions() { grep -qF -- "$2" "$1" 2>/dev/null; }
lacks() { ! grep -qF -- "$2" "$1" 2>/dev/null; }
lines_in() { [ "$(wc -l <"$1")" -eq "$2" ]; }

# Only the tools the script needs, so that a real xvfb-run, sudo or apt-get is never reached.
tools="$sandbox/tools"
mkdir -p "$tools"
for tool in bash env dirname basename tr grep find mktemp cat wc rm setsid sleep seq nproc cut head; do
    real="$(command -v "$tool")" || {
        echo "the test needs $tool" >&2
        exit 1
    }
    ln -s "$real" "$tools/$tool"
done

stubs="$sandbox/stubs"
mkdir -p "$stubs" "$sandbox/xvfb"
stub() {  # stub <folder> <name> <body>
    printf '#!/bin/bash\n%s\n' "$3" >"$1/$2"
    chmod +x "$1/$2"
}
journal="$sandbox/journal"
installed="$sandbox/installed"
stub "$stubs" dpkg "[ \"\$1\" = -s ] || exit 2
if grep -qxF -- \"\$2\" '$installed'; then printf 'Package: %s\nStatus: install ok installed\n' \"\$2\"
else echo \"dpkg-query: package '\$2' is not installed\" >&2; exit 1; fi"
# An install makes its packages installed, so that a second run has nothing to do.
stub "$stubs" apt-get "echo \"apt-get \$*\" >>'$journal'
[ \"\$1\" = install ] || exit 0
echo \"\${DEBIAN_FRONTEND:-}\" >>'$sandbox/frontend'
for p in \"\$@\"; do case \$p in install | -*) ;; *) echo \"\$p\" >>'$installed' ;; esac; done"
stub "$stubs" sudo "echo \"sudo \$*\" >>'$journal'; exec \"\$@\""
stub "$stubs" id "[ \"\$1\" = -u ] && echo \"\${FAKE_UID:-1000}\""
stub "$stubs" cmake "echo \"cmake \$*\" >>'$journal'"
stub "$stubs" ctest "echo \"ctest \$*\" >>'$journal'"
stub "$sandbox/xvfb" xvfb-run "echo \"xvfb-run \$*\" >>'$journal'; [ \"\$1\" = -a ] && shift; DISPLAY=:99 exec \"\$@\""
program="$stubs/quelvar-stand-in"
stub "$stubs" quelvar-stand-in "printf '%s\n' \"\$@\" >'$sandbox/program.args'; env >'$sandbox/program.env'
[ -f \"\${QUELVAR_AC_PATH:-/nonexistent}/acs.exe\" ] && echo yes >'$sandbox/program.saw_game'
[ -f \"\${QUELVAR_REGISTRY_FILE:-/nonexistent}\" ] && cat \"\$QUELVAR_REGISTRY_FILE\" >'$sandbox/program.registry'; exit 0"

packages=()
while read -r p; do packages+=("$p"); done < <(tr -s ' \t' '\n\n' <"$source_dir/.ci/packages" | grep -v '^$')

# run <path-extra> [VAR=value...] -- [arguments...]: runs the script in a clean environment:
# run.sh, or the one $script names.
run() {
    local path_extra="$1"
    shift
    local vars=()
    while [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    shift
    rm -f "$sandbox/program.args" "$sandbox/program.env" "$sandbox/program.saw_game" "$sandbox/program.registry" \
        "$journal"
    touch "$journal"
    # keep_home=1 keeps the home of the run before, and the demo in it.
    [ "${keep_home:-0}" = 1 ] || rm -rf "$sandbox/home"
    rm -rf "$sandbox/tmp"
    mkdir -p "$sandbox/home/${home_holds:-}" "$sandbox/tmp"
    env -i HOME="$sandbox/home" TMPDIR="$sandbox/tmp" PATH="$path_extra$stubs:$tools" \
        QUELVAR_BUILD_DIR="$build" QUELVAR_PROGRAM="$program" "${vars[@]}" \
        "${script:-$run_sh}" "$@" </dev/null >"$sandbox/out" 2>"$sandbox/err"
    rc=$?
}
show() {
    echo "--- $case_name: exit $rc; stdout:" >&2
    cat "$sandbox/out" >&2
    echo "--- stderr:" >&2
    cat "$sandbox/err" >&2
    echo "--- journal:" >&2
    cat "$journal" >&2
}
all_installed() { printf '%s\n' "${packages[@]}" >"$installed"; }
started_with() { [ "$(grep -cxF -- "$1" "$sandbox/program.env" 2>/dev/null)" = 1 ]; }

case_name="nothing missing"
all_installed
run "" DISPLAY=:0 -- --flag "two words"
before=$failures
check "ends well" [ "$rc" -eq 0 ]
check "never calls apt-get" lacks "$journal" apt-get
check "configures the player's build, without the developer controls" has_line "$journal" \
    "cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELVAR_LEAN_DEBUG_INFO=OFF -DQUELVAR_DEV_TOOLS_ENABLED=OFF"
check "builds the program only" has_line "$journal" "cmake --build $build --target quelvar"
check "passes the arguments" [ "$(cat "$sandbox/program.args")" = "--flag
two words" ]
check "says the packages are there" mentions "$sandbox/out" "All the packages Quelvar needs are installed."
[ "$failures" -eq "$before" ] || show

case_name="one missing, then none"
grep -vx fonts-inter "$installed" >"$installed.new"
mv "$installed.new" "$installed"
run "" DISPLAY=:0 FAKE_UID=1000 --
before=$failures
check "ends well" [ "$rc" -eq 0 ]
check "updates the lists" has_line "$journal" "apt-get update"
check "installs just that one" has_line "$journal" \
    "apt-get install -y --no-install-recommends fonts-inter"
check "through sudo" has_line "$journal" "sudo apt-get update"
check "through sudo, non-interactive" has_line "$journal" \
    "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends fonts-inter"
check "calls apt-get twice only" [ "$(grep -c '^apt-get' "$journal")" -eq 2 ]
check "says which" mentions "$sandbox/out" "Installing the missing packages: fonts-inter"
check "starts the program" [ -f "$sandbox/program.args" ]
[ "$failures" -eq "$before" ] || show
run "" DISPLAY=:0 FAKE_UID=1000 --
before=$failures
check "the second run installs nothing" lacks "$journal" apt-get
[ "$failures" -eq "$before" ] || show

case_name="no display, no xvfb-run"
all_installed
run "" --
before=$failures
check "fails" [ "$rc" -ne 0 ]
check "says so in one line" lines_in "$sandbox/err" 1
check "names xvfb" mentions "$sandbox/err" "xvfb"
check "before installing or building anything" [ ! -s "$journal" ]
check "starts nothing" [ ! -e "$sandbox/program.args" ]
[ "$failures" -eq "$before" ] || show

case_name="no display, xvfb-run installed"
for display in "" "WAYLAND_DISPLAY=wayland-0"; do
    if [ -z "$display" ]; then run "$sandbox/xvfb:" --; else run "$sandbox/xvfb:" "$display" --; fi
    before=$failures
    if [ -z "$display" ]; then
        check "starts the program on a virtual display" has_line "$journal" "xvfb-run -a $program"
        check "which it sees" started_with "DISPLAY=:99"
        check "says so" mentions "$sandbox/out" "No display"
    else
        check "a Wayland session is a display" lacks "$journal" xvfb-run
        check "and the program starts" [ -f "$sandbox/program.args" ]
    fi
    check "ends well" [ "$rc" -eq 0 ]
    [ "$failures" -eq "$before" ] || show
done

case_name="developer tools"
run "" DISPLAY=:0 -- --dev-tools --flag
before=$failures
check "ends well" [ "$rc" -eq 0 ]
check "configures the developer's build" has_line "$journal" \
    "cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELVAR_LEAN_DEBUG_INFO=OFF -DQUELVAR_DEV_TOOLS_ENABLED=ON"
check "configures once" [ "$(grep -c '^cmake -S' "$journal")" -eq 1 ]
check "gets its other arguments, not --dev-tools" [ "$(cat "$sandbox/program.args")" = "--flag" ]
[ "$failures" -eq "$before" ] || show

case_name="demo"
run "" DISPLAY=:0 QUELVAR_AC_PATH=/somewhere/else/assettocorsa -- --demo --flag
before=$failures
demo=("$sandbox/home/.local/state/quelvar-demo")
game="${demo[0]}/steamapps/common/assettocorsa"
check "ends well" [ "$rc" -eq 0 ]
check "makes the demo folder" [ -d "${demo[0]}" ]
check "and nothing in the temporary folder" [ -z "$(ls -A "$sandbox/tmp")" ]
check "says it is a new one that the next run continues" mentions "$sandbox/out" \
    "A new demo in ${demo[0]}; the next ./scripts/run.sh --demo continues it."
check "builds the demo writer, the stand-in game and the demo's session too" has_line "$journal" \
    "cmake --build $build --target quelvar quelvar-demo-game quelvar-fake-world quelvar-demo-session"
check "configures the demo as a player's build" has_line "$journal" \
    "cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELVAR_LEAN_DEBUG_INFO=OFF -DQUELVAR_DEV_TOOLS_ENABLED=OFF"
for file in acs.exe content/cars/abarth500/ui/ui_car.json content/cars/ks_porsche_911_gt3_r_2016/data.acd \
    content/tracks/magione/ui/ui_track.json content/tracks/ks_vallelunga/ui/club_circuit/ui_track.json \
    content/weather/3_clear/weather.ini; do
    check "the demo game has $file" [ -f "$game/$file" ]
done
check "stock cars carry brand and class" mentions "$game/content/cars/ks_ferrari_488_gt3/ui/ui_car.json" \
    '"brand": "Ferrari"'
check "the overlay's folder is there" [ -d "$game/apps/lua/Quelvar" ]
for file in cfg/race.ini cfg/assists.ini cfg/video.ini cfg/extension/weather_fx.ini; do
    check "the game's documents have $file" [ -f "${demo[0]}/Documents/Assetto Corsa/$file" ]
done
check "and an out folder" [ -d "${demo[0]}/Documents/Assetto Corsa/out" ]
check "the program is pointed at the demo" started_with "QUELVAR_AC_PATH=$game"
check "which was there when it started" [ -f "$sandbox/program.saw_game" ]
for var in XDG_DATA_HOME XDG_CONFIG_HOME XDG_DOCUMENTS_DIR LOCALAPPDATA APPDATA QUELVAR_ROAMING_APPDATA; do
    check "$var lies in the demo folder" grep -q "^$var=${demo[0]}/" "$sandbox/program.env"
done
check "the program is handed the demo's registry" started_with "QUELVAR_REGISTRY_FILE=${demo[0]}/registry.json"
check "which names the demo's Steam" mentions "${demo[0]}/registry.json" "\"SteamExe\": \"${demo[0]}/steam.exe\""
check "a program that runs" [ -x "${demo[0]}/steam.exe" ]
check "the process scan is narrowed to the demo" started_with "QUELVAR_TEST_PROCESS_ROOT=${demo[0]}"
check "and says so" mentions "$sandbox/out" "Only programs inside ${demo[0]} count as the demo's Steam and game"
check "the demo's Steam is asked to close when the program ends" \
    grep -q '"event":"request_without_steam".*"command":"shutdown"' "${demo[0]}/.qv_fake/journal.jsonl"
check "gets its other arguments, not --demo" [ "$(cat "$sandbox/program.args")" = "--flag" ]
check "says where the files are" mentions "$sandbox/out" "${demo[0]}"
check "raises no missing-game line" [ ! -s "$sandbox/err" ]
[ "$failures" -eq "$before" ] || show

case_name="demo continued"
# What the program keeps of the first run: its career and settings, and the overlay's layout.
career="${demo[0]}/user/share/Quelvar/user/career.dat"
layout="$game/apps/lua/Quelvar/settings.ini"
mkdir -p "$(dirname "$career")"
echo "stage 3 of 5" >"$career"
echo "OVERLAY_SETUP_SAVED=1" >"$layout"
keep_home=1 run "" DISPLAY=:0 -- --demo
before=$failures
check "ends well" [ "$rc" -eq 0 ]
check "says it continues, and how to start afresh" mentions "$sandbox/out" \
    "Continuing the demo in ${demo[0]} with its career; ./scripts/run.sh --new-demo starts a new one."
check "keeps the career" [ "$(cat "$career" 2>/dev/null)" = "stage 3 of 5" ]
check "keeps the overlay's layout" [ "$(cat "$layout" 2>/dev/null)" = "OVERLAY_SETUP_SAVED=1" ]
check "the game is there for the program" [ -f "$sandbox/program.saw_game" ]
check "pointed at the same demo" started_with "XDG_DATA_HOME=${demo[0]}/user/share"
[ "$failures" -eq "$before" ] || show

case_name="demo continued while the Steam of a killed launcher runs"
# The demo's Steam as the program started it, from the demo's folder with its registry, logged in
# and left running when the program and run.sh were killed.
steam_journal="${demo[0]}/.qv_fake/journal.jsonl"
rm -f "$steam_journal"
(cd "${demo[0]}" && exec env -i HOME="$sandbox/home" QUELVAR_REGISTRY_FILE="${demo[0]}/registry.json" ./steam.exe) \
    </dev/null >"$sandbox/steam.out" 2>&1 &
leftover=$!
steam_runs() { [ -e "/proc/$leftover" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$leftover/stat" 2>/dev/null; }
# Each wait follows what it waits for; its bound only keeps a broken run from hanging.
for _ in $(seq 600); do
    grep -q '"role":"steam".*"event":"logged_in"' "$steam_journal" 2>/dev/null && break
    steam_runs || break
    sleep 0.1
done
keep_home=1 run "" DISPLAY=:0 -- --demo
before=$failures
for _ in $(seq 600); do
    steam_runs || break
    sleep 0.1
done
check "ends well" [ "$rc" -eq 0 ]
check "the program finds that Steam logged in" grep -q '"ActiveUser": 5678' "$sandbox/program.registry"
check "as the one that runs" grep -Eq "\"pid\": $leftover,?\$" "$sandbox/program.registry"
check "which is asked to close when the program ends" \
    grep -q '"event":"request_sent".*"command":"shutdown"' "$steam_journal"
check "and closes" grep -q '"role":"steam".*"event":"shutdown".*"why":"request"' "$steam_journal"
check "no Steam of the demo is left running" eval '! steam_runs'
if steam_runs; then kill -9 "$leftover"; fi
wait "$leftover"
leftover=""
[ "$failures" -eq "$before" ] || {
    show
    cat "$sandbox/program.registry" "$steam_journal" "$sandbox/steam.out" >&2
}

# Quelvar after a career reset: it starts itself again, detached in a session of its own, with the
# hand-over pair, and ends; the successor waits for it, wakes the demo's Steam as Quelvar does
# (apart from itself, from the Steam's folder), and once that Steam is logged in ends as when its
# window is closed, or, when STAYS_UNTIL names a file, once that file is there. A copy of bash
# runs it, so that the successor runs the same program file as the first, as Quelvar's does; and
# as Quelvar's start of it returns only once it runs that file, the first ends only then (a
# successor still on its way there when the first ends is no Quelvar yet to whoever looks).
restarting="$stubs/quelvar-restarting"
cp "$(command -v bash)" "$restarting"
restart_script="$sandbox/restarting.sh"
cat >"$restart_script" <<SCRIPT
if [ "\${1:-}" != --wait-for-pid ]; then
    setsid '$restarting' "\$0" --wait-for-pid \$\$ </dev/null >/dev/null 2>&1 &
    for _ in \$(seq 6000); do [ -e '$sandbox/running-after.'\$\$ ] && break; sleep 0.01; done
    exit 0
fi
: >'$sandbox/running-after.'"\$2"
# Each wait follows what it waits for; its bound only keeps a broken run from hanging.
ended() { [ ! -e "/proc/\$1" ] || grep -q '^[0-9]* ([^)]*) Z' "/proc/\$1/stat" 2>/dev/null; }
for _ in \$(seq 600); do ended "\$2" && break; sleep 0.1; done
echo \$\$ >'$sandbox/successor.pid'
(cd "\$QUELVAR_TEST_PROCESS_ROOT" && exec setsid -f ./steam.exe </dev/null >/dev/null 2>&1)
for _ in \$(seq 600); do grep -q '"ActiveUser": 5678' "\$QUELVAR_REGISTRY_FILE" && break; sleep 0.1; done
[ -z "\${STAYS_UNTIL:-}" ] || until [ -e "\$STAYS_UNTIL" ]; do sleep 0.1; done
exit 0
SCRIPT
# bounded_wait <command...>: until the command holds, for at most a minute.
bounded_wait() {
    local _
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
process_ended() { [ ! -e "/proc/$1" ] || grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null; }
no_sandbox_process() { [ -z "$(sandbox_processes)" ]; }
steam_logged_in() { grep -q '"role":"steam".*"event":"logged_in"' "$steam_journal" 2>/dev/null; }
successor_ended() { [ -s "$sandbox/successor.pid" ] && process_ended "$(cat "$sandbox/successor.pid")"; }
# demo_in_background <name> [VAR=value...]: run.sh --demo with the restarting program in the
# home of the run before, in the background, its output in <name>.out and <name>.err; its id
# in $background.
demo_in_background() {
    local name="$1"
    shift
    env -i HOME="$sandbox/home" TMPDIR="$sandbox/tmp" PATH="$stubs:$tools" QUELVAR_BUILD_DIR="$build" \
        QUELVAR_PROGRAM="$restarting" DISPLAY=:0 "$@" "$run_sh" --demo "$restart_script" </dev/null \
        >"$sandbox/$name.out" 2>"$sandbox/$name.err" &
    background=$!
}
# What an earlier case left running does not spoil the next.
end_leftovers() { for p in $(sandbox_processes); do kill -9 "$p"; done; }
# Waits for the run in the background to end, or ends it after a minute; its status in $rc.
finish_background() {
    bounded_wait process_ended "$background" || kill -9 "$background"
    wait "$background"
    rc=$?
}
restart_show() {
    show
    local file
    for file in "$sandbox"/*.out "$sandbox"/*.err "$steam_journal"; do
        [ -f "$file" ] && { echo "--- $file:" && cat "$file"; } >&2
    done
    ps -o pid,ppid,sid,args -p "$(sandbox_processes | tr '\n' ',')0" >&2 2>/dev/null
}

case_name="demo restarted by a career reset, then closed"
rm -f "$steam_journal" "$sandbox/successor.pid"
keep_home=1 run "" DISPLAY=:0 QUELVAR_PROGRAM="$restarting" -- --demo "$restart_script"
before=$failures
check "ends well" [ "$rc" -eq 0 ]
check "the restarted program ends" bounded_wait successor_ended
check "after waking the demo's Steam" steam_logged_in
check "which is asked to close once the restarted program has ended" \
    grep -q '"event":"request_sent".*"command":"shutdown"' "$steam_journal"
check "and closes" grep -q '"role":"steam".*"event":"shutdown".*"why":"request"' "$steam_journal"
check "no stand-in of the demo is left running" bounded_wait no_sandbox_process
[ "$failures" -eq "$before" ] || restart_show

case_name="demo ended from outside after a restart"
end_leftovers
rm -f "$steam_journal" "$sandbox/successor.pid" "$sandbox"/*.out "$sandbox"/*.err
demo_in_background outside STAYS_UNTIL="$sandbox/never"
before=$failures
check "the restarted program wakes the demo's Steam" bounded_wait steam_logged_in
kill -TERM "$background"
check "the end reaches the restarted program" bounded_wait successor_ended
finish_background
check "whose status the run ends with" [ "$rc" -eq 143 ]
check "and the demo's Steam is asked to close" \
    grep -q '"event":"request_sent".*"command":"shutdown"' "$steam_journal"
check "no stand-in of the demo is left running" bounded_wait no_sandbox_process
[ "$failures" -eq "$before" ] || restart_show

case_name="a second run of the demo ends while the first goes on"
end_leftovers
rm -f "$steam_journal" "$sandbox/successor.pid" "$sandbox/close-first" "$sandbox"/*.out "$sandbox"/*.err
demo_in_background first STAYS_UNTIL="$sandbox/close-first"
before=$failures
check "the first run's restarted program wakes the demo's Steam" bounded_wait steam_logged_in
keep_home=1 run "" DISPLAY=:0 -- --demo
check "the second run ends well" [ "$rc" -eq 0 ]
check "and leaves the demo's Steam to the first" lacks "$steam_journal" '"command":"shutdown"'
check "saying so" mentions "$sandbox/out" "Another run of this demo goes on"
touch "$sandbox/close-first"
finish_background
check "the first run ends well" [ "$rc" -eq 0 ]
check "and asks the demo's Steam to close" grep -q '"event":"request_sent".*"command":"shutdown"' "$steam_journal"
check "no stand-in of the demo is left running" bounded_wait no_sandbox_process
[ "$failures" -eq "$before" ] || restart_show

case_name="new demo"
keep_home=1 run "" DISPLAY=:0 -- --new-demo --flag
before=$failures
check "ends well" [ "$rc" -eq 0 ]
check "says the earlier one is gone" mentions "$sandbox/out" "The earlier demo and its career are removed."
check "and that this one is new" mentions "$sandbox/out" "A new demo in ${demo[0]}"
check "the career is gone" [ ! -e "$career" ]
check "the demo is written again" [ -f "$game/acs.exe" ]
check "--new-demo is not passed on" [ "$(cat "$sandbox/program.args")" = "--flag" ]
[ "$failures" -eq "$before" ] || show

case_name="new demo over a folder that is no demo"
mkdir -p "$sandbox/home/.local/state/quelvar-demo"
echo "mine" >"$sandbox/home/.local/state/quelvar-demo/notes.txt"
rm -f "$sandbox/home/.local/state/quelvar-demo/.quelvar-demo"
keep_home=1 run "" DISPLAY=:0 -- --new-demo
before=$failures
check "fails" [ "$rc" -ne 0 ]
check "says why" mentions "$sandbox/err" "holds no demo"
check "removes nothing" [ "$(cat "$sandbox/home/.local/state/quelvar-demo/notes.txt")" = mine ]
check "starts nothing" [ ! -e "$sandbox/program.args" ]
[ "$failures" -eq "$before" ] || show

case_name="demo below XDG_STATE_HOME"
run "" DISPLAY=:0 XDG_STATE_HOME="$sandbox/tmp/state" -- --demo
before=$failures
check "ends well" [ "$rc" -eq 0 ]
check "the demo lies there" [ -f "$sandbox/tmp/state/quelvar-demo/.quelvar-demo" ]
check "the program is pointed at it" started_with "QUELVAR_REGISTRY_FILE=$sandbox/tmp/state/quelvar-demo/registry.json"
[ "$failures" -eq "$before" ] || show

case_name="demo on a build that ignores the test switches"
# The real demo writer, in a build folder whose cache says the switches are off.
off_build="$sandbox/build-without-hooks"
mkdir -p "$off_build/tests"
ln -s "$build/tests/doubles" "$off_build/tests/doubles"
for cache_line in "QUELVAR_TEST_HOOKS:BOOL=OFF" "QUELVAR_PACKAGED:BOOL=ON"; do
    printf '%s\n' "$cache_line" >"$off_build/CMakeCache.txt"
    run "" DISPLAY=:0 QUELVAR_BUILD_DIR="$off_build" -- --demo
    before=$failures
    check "ends well ($cache_line)" [ "$rc" -eq 0 ]
    check "says that a running Steam may be taken for the demo's ($cache_line)" \
        mentions "$sandbox/out" "This build ignores QUELVAR_TEST_PROCESS_ROOT"
    check "and does not claim the scan is narrowed ($cache_line)" lacks "$sandbox/out" "Only programs inside"
    [ "$failures" -eq "$before" ] || show
done

case_name="where the game is looked for"
games="$sandbox/games"
mkdir -p "$games/assettocorsa" "$games/Other/content" "$games/half"
touch "$games/Other/ACS.EXE" "$games/half/acs.exe"
# case | variables | folder made in the home | whether the missing-game line is wanted
while IFS='|' read -r label vars home_holds wanted; do
    case_name="where the game is looked for: $label"
    read -r -a extra <<<"$vars"
    run "" DISPLAY=:0 "${extra[@]}" --
    before=$failures
    check "ends well" [ "$rc" -eq 0 ]
    if [ "$wanted" = yes ]; then
        check "says no game folder was found, in one line" lines_in "$sandbox/err" 1
        check "and how to give one" mentions "$sandbox/err" "--demo"
    else
        check "finds the game" [ ! -s "$sandbox/err" ]
    fi
    check "starts anyway" [ -f "$sandbox/program.args" ]
    [ "$failures" -eq "$before" ] || show
done <<EOF
nowhere|||yes
a folder named assettocorsa|QUELVAR_AC_PATH=$games/assettocorsa||no
acs.exe and content in any case|QUELVAR_AC_PATH=$games/Other||no
acs.exe without content|QUELVAR_AC_PATH=$games/half||yes
a folder that is not there|QUELVAR_AC_PATH=$games/gone/assettocorsa||yes
Steam's library||.local/share/Steam/steamapps/common/assettocorsa|no
Steam's library under XDG_DATA_HOME|XDG_DATA_HOME=$games/data|.local/share/Steam/steamapps/common/assettocorsa|yes
EOF

# The test command and CI's run meet the packages as run.sh does.
home_holds=""
test_sh="$source_dir/scripts/test.sh"
ci_run="$source_dir/.ci/run"
# line_of <file> <start of a line>: the number of the first line so starting, or nothing.
line_of() { grep -nF -- "$2" "$1" | head -n 1 | cut -d: -f1; }
installs_before_configuring() {
    local installed_at configured_at
    installed_at="$(line_of "$journal" "$1")"
    configured_at="$(line_of "$journal" "cmake -S . -B")"
    [ -n "$installed_at" ] && [ -n "$configured_at" ] && [ "$installed_at" -lt "$configured_at" ]
}
lean_build() {
    echo "cmake -S . -B $1 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELVAR_LEAN_DEBUG_INFO=ON -DQUELVAR_DEV_TOOLS_ENABLED=OFF"
}

case_name="test.sh first on a fresh machine"
: >"$installed"
script="$test_sh" run "" FAKE_UID=1000 -- "$sandbox/tests-build"
before=$failures
check "ends well" [ "$rc" -eq 0 ]
check "says which packages it installs" mentions "$sandbox/out" "Installing the missing packages: ${packages[*]}"
check "updates the lists through sudo" has_line "$journal" "sudo apt-get update"
check "installs every package through sudo, non-interactive" has_line "$journal" \
    "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${packages[*]}"
check "before configuring" installs_before_configuring "sudo env DEBIAN_FRONTEND"
check "configures the lean build in the folder given" has_line "$journal" "$(lean_build "$sandbox/tests-build")"
check "builds it" has_line "$journal" "cmake --build $sandbox/tests-build"
check "and runs the tests" mentions "$journal" "ctest --test-dir $sandbox/tests-build --output-on-failure"
[ "$failures" -eq "$before" ] || show

# Each of the README's two commands works on its own, whichever comes first.
for order in "run.sh test.sh" "test.sh run.sh"; do
    : >"$installed"
    read -r first second <<<"$order"
    for step in "$first" "$second"; do
        case_name="$step of the README, in the order $order"
        if [ "$step" = run.sh ]; then run "" DISPLAY=:0 --; else script="$test_sh" run "" --; fi
        before=$failures
        check "ends well" [ "$rc" -eq 0 ]
        if [ "$step" = "$first" ]; then
            check "installs what is missing" has_line "$journal" \
                "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${packages[*]}"
        else
            check "finds everything installed" lacks "$journal" apt-get
            check "and says so" mentions "$sandbox/out" "All the packages Quelvar needs are installed."
        fi
        if [ "$step" = run.sh ]; then
            check "starts the program" [ -f "$sandbox/program.args" ]
        else
            check "runs the tests" mentions "$journal" "ctest --test-dir build --output-on-failure"
        fi
        [ "$failures" -eq "$before" ] || show
    done
done

case_name="test.sh without sudo, as a user"
: >"$installed"
without_sudo="$sandbox/stubs-without-sudo"
rm -rf "$without_sudo"
cp -a "$stubs" "$without_sudo"
rm "$without_sudo/sudo"
stubs="$without_sudo" script="$test_sh" run "" FAKE_UID=1000 --
before=$failures
check "fails" [ "$rc" -ne 0 ]
check "says how to get the packages" mentions "$sandbox/err" "test.sh: cannot install ${packages[*]}: run this as root or install sudo"
check "and configures nothing" lacks "$journal" cmake
[ "$failures" -eq "$before" ] || show

case_name=".ci/run as root on a clean clone"
: >"$installed"
rm -f "$sandbox/frontend"
script="$ci_run" run "" FAKE_UID=0 --
before=$failures
check "ends well" [ "$rc" -eq 0 ]
check "updates the lists, without sudo" has_line "$journal" "apt-get update"
check "installs every package as the set-up commands do" has_line "$journal" \
    "apt-get install -y --no-install-recommends ${packages[*]}"
check "once" [ "$(grep -c 'apt-get install' "$journal")" -eq 1 ]
check "without questions" [ "$(cat "$sandbox/frontend")" = noninteractive ]
check "never through sudo" lacks "$journal" sudo
check "before configuring" installs_before_configuring "apt-get install"
check "and runs the README's test command" mentions "$journal" "ctest --test-dir build --output-on-failure"
[ "$failures" -eq "$before" ] || show

for asked in --help -h; do
    case_name="test.sh $asked"
    : >"$installed"
    script="$test_sh" run "" -- "$asked"
    before=$failures
    check "ends well" [ "$rc" -eq 0 ]
    check "prints the usage" has_line "$sandbox/out" "Usage: scripts/test.sh [build-dir]"
    check "which says the missing packages are installed, and how" mentions "$sandbox/out" \
        "Installs the Debian packages of .ci/packages that are missing"
    for named in "dpkg -s" "apt-get" sudo scripts/run.sh; do
        check "names $named" mentions "$sandbox/out" "$named"
    done
    check "complains of nothing" [ ! -s "$sandbox/err" ]
    check "installs, builds and runs nothing" [ ! -s "$journal" ]
    [ "$failures" -eq "$before" ] || show
done

# Every package missing, so that a run that went on would install, build and start: asking for
# the usage does none of that, with a display or without one, wherever the option stands.
: >"$installed"
home_holds=""
for display in "" "DISPLAY=:0"; do
    for asked in "--help" "-h" "--demo --help" "--flag -h --dev-tools"; do
        case_name="usage: $asked${display:+ with $display}"
        read -r -a words <<<"$asked"
        if [ -z "$display" ]; then run "" -- "${words[@]}"; else run "" "$display" -- "${words[@]}"; fi
        before=$failures
        check "ends well" [ "$rc" -eq 0 ]
        check "prints the usage" has_line "$sandbox/out" \
            "Usage: scripts/run.sh [--demo | --new-demo] [--dev-tools] [arguments for Quelvar...]"
        for named in --demo --new-demo --dev-tools "--help, -h" "QUELVAR_AC_PATH=/path/to/steamapps/common/assettocorsa" \
            xvfb-run; do
            check "names $named" mentions "$sandbox/out" "$named"
        done
        check "and not the test's own variables" lacks "$sandbox/out" QUELVAR_PROGRAM
        check "complains of nothing" [ ! -s "$sandbox/err" ]
        check "installs and builds nothing" [ ! -s "$journal" ]
        check "starts nothing" [ ! -e "$sandbox/program.args" ]
        check "makes no folder" [ -z "$(ls -A "$sandbox/home")" ]
        [ "$failures" -eq "$before" ] || show
    done
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
