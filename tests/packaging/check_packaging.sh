#!/usr/bin/env bash
# Builds the program as a release, installs it into a staging folder and makes the Debian
# package, then checks that both hold the program, its desktop entry and its icons.
set -euo pipefail
source_dir=$1 build_dir=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPIXWAND_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" | tail -n 5

expected=(usr/bin/pixwand usr/share/applications/pixwand.desktop
          usr/share/icons/hicolor/scalable/apps/pixwand.svg)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/pixwand.png")
done

fail() { echo "FAIL: $*"; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage/root" cmake --install "$build_dir" >/dev/null
for file in "${expected[@]}"; do
    [ -f "$stage/root/$file" ] || fail "cmake --install did not put $file in place"
done
"$stage/root/usr/bin/pixwand" --help >/dev/null || fail "the installed program does not start"

(cd "$build_dir" && cpack -G DEB -B "$stage/deb" >/dev/null)
deb=$(ls "$stage"/deb/pixwand_*.deb)
listing=$(dpkg-deb -c "$deb")
for file in "${expected[@]}"; do
    grep -q " \./$file\$" <<<"$listing" || fail "the package lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in p7zip-full libqt6widgets6; do
    grep -q "$package" <<<"$depends" || fail "the package does not depend on $package: $depends"
done
echo "installed and packaged: ${#expected[@]} files, depends on: $depends"
