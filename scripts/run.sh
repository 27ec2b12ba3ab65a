#!/usr/bin/env bash
# Usage: scripts/run.sh [--demo | --new-demo] [--dev-tools] [arguments for Quelvar...]
#        scripts/run.sh --help | -h
#
# Installs the Debian packages that are missing, builds Quelvar and starts it. The packages are
# those of .ci/packages: each is checked with dpkg -s, and apt-get installs the missing ones,
# through sudo unless this runs as root (scripts/test.sh does the same).
#
# --demo       starts Quelvar on a demo game install with user folders of its own, so that
#              nothing of yours is read or changed: the demo in ~/.local/state/quelvar-demo
#              (below XDG_STATE_HOME when that is set), written there by the program
#              quelvar-demo-game on the first run and brought up to this build on every later
#              one, its career kept. Its game and Steam are stand-ins (copies of
#              quelvar-fake-world) that play the races: Quelvar finds that Steam through the
#              demo's stand-in registry, and only programs inside the demo folder count as its
#              game and Steam. When Quelvar ends, the demo's Steam is asked to close; a Quelvar
#              that restarted itself (a career reset) is followed to its end first, and so is
#              another run of the same demo still going.
# --new-demo   the same, after removing the earlier demo and its career: a new one starts.
# --dev-tools  builds the developer's configuration (-DQUELVAR_DEV_TOOLS_ENABLED=ON): the cheat
#              buttons of the modes, the overlay gate's skip and the content sync. Without it the
#              build is configured with the option OFF, the player's configuration, even in a
#              build folder that was once configured ON.
# --help, -h   prints this and stops: nothing is installed, built or started.
#
# Without --demo, Quelvar looks for the game folder in QUELVAR_AC_PATH, then in the folders
# above its own, then in Steam's library ~/.local/share/Steam/steamapps/common/assettocorsa.
# For a library elsewhere, name the game folder:
#   QUELVAR_AC_PATH=/path/to/steamapps/common/assettocorsa scripts/run.sh
#
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) Quelvar runs under xvfb-run when
# that is installed; otherwise the script stops before doing anything.

# Two variables exist for the script's own test and are not needed otherwise:
#   QUELVAR_BUILD_DIR  the build folder (default: build in the source tree)
#   QUELVAR_PROGRAM    the program started in place of the one built
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
. scripts/lib/usage.sh

say() { printf '%s\n' "$*"; }
fail() {
    printf 'run.sh: %s\n' "$*" >&2
    exit 1
}

demo=0
new_demo=0
dev_tools=OFF
args=()
for arg in "$@"; do
    case "$arg" in
    --help | -h)
        print_usage scripts/run.sh
        exit 0
        ;;
    --demo) demo=1 ;;
    --new-demo) demo=1 new_demo=1 ;;
    --dev-tools) dev_tools=ON ;;
    *) args+=("$arg") ;;
    esac
done

# Qt cannot open a window without a display and aborts; a virtual one keeps it running.
launcher=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null 2>&1; then
        fail "no display (DISPLAY and WAYLAND_DISPLAY are unset) and xvfb-run is not installed:" \
            "run this from a desktop session, or install xvfb (sudo apt-get install xvfb) to start Quelvar on" \
            "a virtual screen"
    fi
    say "No display (DISPLAY and WAYLAND_DISPLAY are unset):" \
        "Quelvar runs under xvfb-run on a virtual screen nobody sees."
    launcher=(xvfb-run -a)
fi

install_missing_packages run.sh

build="${QUELVAR_BUILD_DIR:-build}"
targets=(quelvar)
if [ "$demo" = 1 ]; then targets+=(quelvar-demo-game quelvar-fake-world quelvar-demo-session); fi
# A player's build keeps full debug information, also in a folder scripts/test.sh built lean.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELVAR_LEAN_DEBUG_INFO=OFF \
    -DQUELVAR_DEV_TOOLS_ENABLED="$dev_tools"
cmake --build "$build" --target "${targets[@]}"
program="${QUELVAR_PROGRAM:-$build/quelvar}"

# Where the program looks for the game: QUELVAR_AC_PATH, the folders above its own, Steam's library.
is_game_folder() {
    [ -d "$1" ] || return 1
    local name
    name="$(basename "$1" | tr '[:upper:]' '[:lower:]')"
    [ "$name" = assettocorsa ] && return 0
    # A folder above may be busy (/tmp, say): an entry that vanishes while find reads it is no game.
    [ -n "$(find "$1" -maxdepth 1 -iname acs.exe -print -quit 2>/dev/null)" ] &&
        [ -n "$(find "$1" -maxdepth 1 -iname content -type d -print -quit 2>/dev/null)" ]
}
game_folder_found() {
    if [ -n "${QUELVAR_AC_PATH:-}" ] && is_game_folder "$QUELVAR_AC_PATH"; then return 0; fi
    local dir="$PWD"
    while :; do
        is_game_folder "$dir" && return 0
        [ "$dir" = / ] && break
        dir="$(dirname "$dir")"
    done
    local data_home="$HOME/.local/share"
    case "${XDG_DATA_HOME:-}" in /*) data_home="$XDG_DATA_HOME" ;; esac
    is_game_folder "$data_home/Steam/steamapps/common/assettocorsa"
}

if [ "$demo" = 1 ]; then
    # One demo a user, kept where programs keep state between runs, so that the next run goes on
    # with its career. A relative XDG_STATE_HOME is ignored, as the XDG base-folder rules ask.
    state_home="$HOME/.local/state"
    case "${XDG_STATE_HOME:-}" in /*) state_home="$XDG_STATE_HOME" ;; esac
    root="$state_home/quelvar-demo"
    marker="$root/.quelvar-demo"
    if [ "$new_demo" = 1 ] && [ -e "$root" ]; then
        # Only a folder the demo writer marked as its own is removed.
        [ -f "$marker" ] || fail "$root holds no demo (no $marker): move it away for a new demo"
        rm -rf -- "$root"
        say "The earlier demo and its career are removed."
    fi
    if [ -f "$marker" ]; then
        say "Continuing the demo in $root with its career;" \
            "./scripts/run.sh --new-demo starts a new one."
    else
        say "A new demo in $root; the next ./scripts/run.sh --demo continues it."
    fi
    "$build/tests/doubles/quelvar-demo-game" "$root"
    export QUELVAR_AC_PATH="$root/steamapps/common/assettocorsa"
    export XDG_DOCUMENTS_DIR="$root/Documents"
    export XDG_DATA_HOME="$root/user/share" XDG_CONFIG_HOME="$root/user/config"
    export LOCALAPPDATA="$XDG_DATA_HOME" APPDATA="$XDG_CONFIG_HOME" QUELVAR_ROAMING_APPDATA="$XDG_CONFIG_HOME"
    # The demo's Steam, which Quelvar starts from the registry's Steam entry.
    export QUELVAR_REGISTRY_FILE="$root/registry.json"
    # Only programs whose file or working folder lies in the demo count as its game and Steam.
    export QUELVAR_TEST_PROCESS_ROOT="$root"
    say "Quelvar's own files: $root/user (its log: $LOCALAPPDATA/Quelvar/logs/quelvar.log)"
    # A packaged build, or one configured without the test switches, ignores the variable.
    if grep -qiE '^(QUELVAR_TEST_HOOKS:BOOL=(OFF|0|FALSE|NO|N)|QUELVAR_PACKAGED:BOOL=(ON|1|TRUE|YES|Y))$' \
        "$build/CMakeCache.txt" 2>/dev/null; then
        say "This build ignores QUELVAR_TEST_PROCESS_ROOT (QUELVAR_TEST_HOOKS is off or the build is packaged):" \
            "a Steam or game already running on this machine may be taken for the demo's."
    else
        say "Only programs inside $root count as the demo's Steam and game:" \
            "a Steam or game already running on this machine is not taken for the demo's."
    fi
    say "Everything of the demo is in $root; ./scripts/run.sh --new-demo starts afresh."
elif ! game_folder_found; then
    say "No game folder found (QUELVAR_AC_PATH, the folders above this one," \
        "~/.local/share/Steam/steamapps/common/assettocorsa): Quelvar starts without one;" \
        "try scripts/run.sh --demo, or set QUELVAR_AC_PATH=/path/to/steamapps/common/assettocorsa." >&2
fi

if [ "$demo" = 1 ]; then
    # Quelvar leaves Steam running, as a player's Steam stays; the demo's is closed with the
    # demo. A career reset restarts Quelvar apart from this script, in a session of its own,
    # and the new one wakes Steam again: the session program follows every Quelvar of the demo
    # to its end, and asks the demo's Steam to close after the last one.
    exec "${launcher[@]}" "$build/tests/doubles/quelvar-demo-session" "$root" "$program" "${args[@]}"
fi
exec "${launcher[@]}" "$program" "${args[@]}"
