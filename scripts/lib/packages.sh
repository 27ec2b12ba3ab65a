# Sourced by the scripts that build: the one way they install the Debian packages of
# .ci/packages that the build, the tests and the program need.
#
# install_missing_packages SCRIPT: checks each package with `dpkg -s` and installs only the
# missing ones, with apt-get update and apt-get install --no-install-recommends, through sudo
# unless it runs as root. SCRIPT names the caller in its complaint when it cannot install:
# not root and no sudo. Returns apt-get's failure as its own.
install_missing_packages() {
    local script="$1" package status
    local list
    list="$(dirname "${BASH_SOURCE[0]}")/../../.ci/packages"
    local missing=()
    while read -r package; do
        # Read whole before matching: a reader that stops early would fail dpkg on a closed pipe.
        status="$(dpkg -s "$package" 2>/dev/null || true)"
        if ! grep -qx 'Status: install ok installed' <<<"$status"; then missing+=("$package"); fi
    done < <(tr -s ' \t' '\n\n' <"$list" | grep -v '^$')
    if [ "${#missing[@]}" -eq 0 ]; then
        printf '%s\n' "All the packages Quelvar needs are installed."
        return 0
    fi
    printf '%s\n' "Installing the missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            printf '%s: cannot install %s: run this as root or install sudo\n' "$script" "${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update || return
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
