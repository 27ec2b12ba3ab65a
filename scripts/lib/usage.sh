# Sourced by the scripts that answer --help. print_usage FILE: prints the first comment block of
# FILE (after the #! line), without its comment marks.
print_usage() {
    local line started=0
    while IFS= read -r line; do
        case "$line" in
        '#!'*) ;;
        '#'*)
            started=1
            line="${line#\#}"
            printf '%s\n' "${line# }"
            ;;
        *) [ "$started" = 1 ] && return 0 ;;
        esac
    done <"$1"
}
