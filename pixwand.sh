#!/usr/bin/env bash
# Installs what is missing, builds, and then starts Pixwand (default) or runs every test ("test").
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

PACKAGES=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n
          libgl-dev p7zip-full)
TEST_PACKAGES=(php-cli clang libclang-rt-14-dev)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    local dir=$1; shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" -G Ninja "$@"
    fi
    cmake --build "$dir" --parallel "$(nproc)"
}

if [ "${1:-}" = "test" ]; then
    install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    configure_and_build build/test -DCMAKE_BUILD_TYPE=Debug -DPIXWAND_SANITIZE=ON
    ctest --test-dir build/test --output-on-failure --timeout 600
else
    install_missing "${PACKAGES[@]}"
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
    exec build/release/pixwand "$@"
fi
