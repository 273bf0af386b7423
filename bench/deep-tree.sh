#!/usr/bin/env bash
# How long `pixwand list --subfolders` takes over a tree of folders $BENCH_DEPTH (default 2000)
# levels deep, with a picture on every level and a link at the bottom back to the top, and
# whether it lists each file exactly once. A walk that resolved every folder's path again
# grew with the square of the depth (over a minute and a half at 2000 levels); one that knows
# the folders it entered by device and inode stays within a few seconds.
#
#   bench/deep-tree.sh [PIXWAND]
#
# PIXWAND defaults to build/release/pixwand, else build/dev/pixwand. Single-letter names keep
# the deepest path below the 4096 bytes of a Linux path.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."

DEPTH=${BENCH_DEPTH:-2000}
PIXWAND=${1:-build/release/pixwand}
[ -x "$PIXWAND" ] || PIXWAND=build/dev/pixwand
[ -x "$PIXWAND" ] || { echo "no pixwand build at build/release or build/dev" >&2; exit 2; }
WORK=$(mktemp -d /tmp/pxd.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

top="$WORK/t"
# All levels by one mkdir, then a 1 x 1 GIF on each (`list` names what is no picture apart
# instead of listing it), written by shell built-ins: `cd` into a deep folder costs bash a
# look at every level, so the files are named by their whole paths.
mkdir -p "$top/$(printf 'd/%.0s' $(seq "$DEPTH"))"
folder=$top
for ((level = 0; level < DEPTH; ++level)); do
    printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;' >"$folder/p"
    folder=$folder/d
done
ln -s "$top" "$folder/back"

start=$(date +%s.%N)
"$PIXWAND" list --subfolders -0 "$top" >"$WORK/listed" 2>"$WORK/err"
end=$(date +%s.%N)

listed=$(tr -cd '\0' <"$WORK/listed" | wc -c)
unique=$(tr '\0' '\n' <"$WORK/listed" | sort -u | wc -l)
printf 'depth %d: %.2f s, %d files listed (%d different), %d expected\n' \
    "$DEPTH" "$(echo "$end - $start" | bc)" "$listed" "$unique" "$DEPTH"
[ "$listed" -eq "$DEPTH" ] && [ "$unique" -eq "$DEPTH" ] || {
    echo "each file must be listed exactly once" >&2
    exit 1
}
