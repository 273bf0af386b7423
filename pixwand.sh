#!/usr/bin/env bash
# Installs what is missing, builds, and then starts Pixwand (default) or runs every test ("test").
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

PACKAGES=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n libheif-dev
          libexiv2-dev libgl-dev p7zip-full liblcms2-dev libtiff-dev
          libwebp-dev libpng-dev libjpeg-dev libraw-dev libjxl-dev)
TEST_PACKAGES=(php-cli clang libclang-rt-14-dev xvfb xdotool x11-utils x11-apps dpkg-dev libheif-examples
               libjpeg-turbo-progs imagemagick lintian appstream desktop-file-utils bash-completion
               man-db bsdextrautils chromium chromium-driver python3-selenium openbox
               python3-tifffile libraw-bin libjxl-tools)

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

# configure_and_build DIR [CMAKE ARGS...] [-- BUILD TARGETS...]
configure_and_build() {
    local dir=$1; shift
    local args=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
    [ $# -gt 0 ] && shift && targets=(--target "$@")
    cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
}

if [ "${1:-}" = "test" ]; then
    install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    configure_and_build build/fuzz -DCMAKE_BUILD_TYPE=Debug -DPIXWAND_FUZZ=ON \
        -DPIXWAND_BUILD_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    configure_and_build build/tsan -DCMAKE_BUILD_TYPE=Debug -DPIXWAND_TSAN=ON -- thread_tests
    configure_and_build build/test -DCMAKE_BUILD_TYPE=Debug -DPIXWAND_SANITIZE=ON \
        -DPIXWAND_FUZZ_BUILD_DIR="$PWD/build/fuzz" -DPIXWAND_TSAN_BUILD_DIR="$PWD/build/tsan" \
        -DPIXWAND_RELEASE_BUILD_DIR="$PWD/build/release"
    ctest --test-dir build/test --output-on-failure --timeout 1200
else
    install_missing "${PACKAGES[@]}"
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DPIXWAND_BUILD_TESTS=OFF >/dev/null
    exec build/release/pixwand "$@"
fi
