# Shared by the scripts beside it: the project's root, its packages and its builds.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# install_missing_packages [FURTHER_PACKAGE...]
install_missing_packages() {
    local package missing=() as_root=()
    for package in $(grep -v '^#' "$root/packages.txt") "$@"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    ((EUID == 0)) || as_root=(sudo)
    echo "Installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET...]
build() (
    cd "$root"
    cmake --preset "$1" --log-level=WARNING >/dev/null
    cmake --build --preset "$1" ${2:+--target "${@:2}"}
)
