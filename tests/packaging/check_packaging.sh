#!/usr/bin/env bash
# Builds the program as a release, installs it into a staging folder and makes the Debian
# package, then checks that both hold the program, its desktop entry, icons, manual pages,
# completion and AppStream data, that lintian finds no error or warning in the package, and
# that what the package ships agrees with what the built program offers and accepts.
set -euo pipefail
source_dir=$1 build_dir=$2
for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate man; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done
bash_completion=/usr/share/bash-completion/bash_completion
[ -f "$bash_completion" ] || { echo "SKIPPED: bash-completion is not installed"; exit 0; }

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPIXWAND_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" | tail -n 5

metainfo=usr/share/metainfo/org.pixwand.Pixwand.metainfo.xml
desktop=usr/share/applications/pixwand.desktop
completion=usr/share/bash-completion/completions/pixwand
expected=(usr/bin/pixwand "$desktop" usr/share/icons/hicolor/scalable/apps/pixwand.svg
          usr/share/man/man1/pixwand.1.gz usr/share/man/en/man1/pixwand.1.gz "$completion"
          "$metainfo" usr/share/doc/pixwand/copyright usr/share/doc/pixwand/changelog.gz)
site=usr/share/pixwand/site
expected+=("$site/stats/counter.php" "$site/site_menu_inc.php" "$site/lib/gallery/gallery_inc.php"
           "$site/lib/gallery/pixwand-galerie.css" "$site/lib/gallery/pixwand-galerie.js")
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

# Informational tags may stay (each is explained where CMakeLists.txt makes the package);
# they are shown so that a new one is seen.
lintian_report=$(lintian --display-info "$deb" 2>&1 | grep -v 'root privileges' || true)
echo "lintian: ${lintian_report:-no tags}"
! grep -q '^[EW]: ' <<<"$lintian_report" || fail "lintian reports errors or warnings"

package=$stage/package
dpkg-deb -x "$deb" "$package"
version=$(dpkg-deb -f "$deb" Version)
"$package/usr/bin/pixwand" --version | grep -qx "pixwand $version" \
    || fail "the packaged program does not run as version $version"
changelog_version=$(zcat "$package/usr/share/doc/pixwand/changelog.gz" | sed -n '1s/^pixwand (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] \
    || fail "the changelog's last entry is for ${changelog_version:-nothing}, the package is $version"
release_version=$(grep -o -m1 '<release version="[^"]*"' "$package/$metainfo" | cut -d'"' -f2)
[ "$release_version" = "$version" ] \
    || fail "the metainfo's newest release is ${release_version:-none}, the package is $version"

appstreamcli validate --no-net "$package/$metainfo" || fail "appstreamcli rejects the metainfo"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$package/$metainfo")
[ -f "$package/usr/share/applications/$launchable" ] \
    || fail "the metainfo launches ${launchable:-nothing}, which the package does not install"
desktop-file-validate "$package/$desktop" || fail "desktop-file-validate rejects $desktop"

# man finds the German page by default and the English one in an English locale, both without
# a complaint from groff. (man looks into the language folders of MANPATH, not of -M.)
export MANPATH=$package/usr/share/man
manual_de=$(man --warnings -L de pixwand 2>"$stage/man.err" | col -b)
manual_en=$(man --warnings -L en pixwand 2>>"$stage/man.err" | col -b)
[ ! -s "$stage/man.err" ] || fail "groff complains about the manual page: $(cat "$stage/man.err")"
grep -q '^BEZEICHNUNG' <<<"$manual_de" || fail "man pixwand does not show the German page"
grep -q '^NAME' <<<"$manual_en" || fail "man -L en pixwand does not show the English page"
man -l "$package/usr/share/man/man1/pixwand.1.gz" >/dev/null || fail "man -l cannot render the page"

# complete WORD... prints what the completion offers for the last word, one a line.
complete_words() {
    bash -c 'source "$1" && source "$2" && shift 2 &&
             COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE="$*" COMP_POINT=${#COMP_LINE} &&
             _pixwand pixwand "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}" 2>/dev/null;
             printf "%s\n" "${COMPREPLY[@]}"' \
        _ "$bash_completion" "$package/$completion" "$@"
}
loading=$(bash -c 'source "$1" && source "$2" && complete -p pixwand' _ "$bash_completion" \
               "$package/$completion" 2>&1)
[ "$loading" = "complete -F _pixwand pixwand" ] || fail "the completion does not load: $loading"
[ "$(complete_words pixwand con)" = convert ] || fail "pixwand con does not complete to convert"
[ "$(complete_words pixwand convert --ex)" = --existing ] \
    || fail "pixwand convert --ex does not complete to --existing"
echo "completion: pixwand con -> convert, pixwand convert --ex -> --existing"

# Every mode the program lists and every option of its help is completed and in both pages.
pixwand=$package/usr/bin/pixwand
modes=$("$pixwand" --help | sed -n 's/^  \([a-z]\+\) .*/\1/p')
[ -n "$modes" ] || fail "pixwand --help lists no mode"
for mode in $modes; do
    grep -qx "$mode" <<<"$(complete_words pixwand '')" || fail "the mode $mode is not completed"
    options=$("$pixwand" "$mode" --help | grep -oE '^ +(-[[:alnum:]], )?--[[:alnum:]-]+' | tr ', ' '\n\n')
    offered=$(complete_words pixwand "$mode" -)
    for option in $options; do
        grep -qx -- "$option" <<<"$offered" || fail "pixwand $mode $option is not completed"
        for page in "$manual_de" "$manual_en"; do
            grep -q -- "$option" <<<"$page" || fail "pixwand $mode $option is not in a manual page"
        done
    done
done

# The values completed after --existing and --set are ones the program takes; a value it
# refuses is told apart by its message, as a control shows.
mkdir "$stage/empty" "$stage/target"
touch "$stage/settings.ini"
convert_refusal() {
    XDG_CONFIG_HOME=$stage/config "$pixwand" convert --settings "$stage/settings.ini" \
        --target "$stage/target" "$@" "$stage/empty" 2>&1 >/dev/null </dev/null || true
}
grep -q 'Unbekannter Schlüssel' <<<"$(convert_refusal --set NO_SUCH_KEY=1)" \
    || fail "an unknown --set key is not refused as expected"
grep -q -- '--existing erwartet' <<<"$(convert_refusal --existing maybe)" \
    || fail "an unknown --existing value is not refused as expected"
for value in $(complete_words pixwand convert --existing ''); do
    ! grep -q -- '--existing erwartet' <<<"$(convert_refusal --existing "$value")" \
        || fail "the completed --existing $value is refused"
done
keys=$(complete_words pixwand convert --set '' | sed 's/=$//')
[ -n "$keys" ] || fail "no key is completed after --set"
for key in $keys; do
    ! grep -q 'Unbekannter Schlüssel' <<<"$(convert_refusal --set "$key=1")" \
        || fail "the completed key $key is unknown to pixwand convert"
    grep -q "$key" <<<"$manual_de" || fail "the key $key is not in the manual page"
done
echo "completion and manual pages agree with the program: modes $(echo $modes)," \
     "$(wc -w <<<"$keys") --set keys"
