# Sourced by the build scripts. step NAME COMMAND...: runs COMMAND; when QUELVAR_STEP_TIMES names
# a file, appends "NAME wall user system" (seconds, children included) to it, so that a
# measuring run can tell what each step of a build cost without changing what the step does.
step() {
    local name="$1"
    shift
    if [ -z "${QUELVAR_STEP_TIMES:-}" ]; then
        "$@"
        return
    fi
    local TIMEFORMAT="$name %R %U %S"
    { time "$@" 2>&3; } 3>&2 2>>"$QUELVAR_STEP_TIMES"
}
