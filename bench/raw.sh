#!/usr/bin/env bash
# How fast `pixwand convert` makes the web outputs of a folder of raw photos, against libraw's
# own dcraw_emu rendering the same photos (camera white balance, sRGB: `dcraw_emu -w -o 1`),
# one after another as a photographer would run it, each writing its PPM. Both run on the
# same machine in the same run, $BENCH_ROUNDS times (default 2) in turn, so that a busy
# machine weighs on both alike; the times are summed.
#
#   bench/raw.sh
#
# The photos are $BENCH_COUNT (default 10) DNGs of $BENCH_SIZE (default 6000x4000, a 24 MP
# camera) made by tests/support/make_dng.py with different seeds and kept in $BENCH_CACHE
# (default /tmp/pixwand-bench-raw). pixwand makes every kind but ZIP at its defaults (7-Zip is
# timed in convert.sh). Prints both times, their ratio against the target (pixwand at most
# 1.2 times dcraw_emu) and pixwand's peak resident memory against the memory budget (the
# default 1024 MB, or $BENCH_MEMORY_MB, passed as --memory-mb).
# PIXWAND names the binary (default build/release/pixwand, a Release build).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."

COUNT=${BENCH_COUNT:-10}
SIZE=${BENCH_SIZE:-6000x4000}
ROUNDS=${BENCH_ROUNDS:-2}
CACHE=${BENCH_CACHE:-/tmp/pixwand-bench-raw}
PIXWAND=${PIXWAND:-build/release/pixwand}
BUDGET_MB=${BENCH_MEMORY_MB:-1024}
PYTHON=/usr/bin/python3 # Debian's, with python3-tifffile
WORK=$(mktemp -d /tmp/pixwand-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

[ -x "$PIXWAND" ] || { echo "no Release build at $PIXWAND" >&2; exit 2; }
missing=()
command -v dcraw_emu >/dev/null || missing+=(libraw-bin)
"$PYTHON" -c 'import tifffile' 2>/dev/null || missing+=(python3-tifffile)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

WIDTH=${SIZE%x*} HEIGHT=${SIZE#*x}
PHOTOS="$CACHE/$SIZE"
mkdir -p "$PHOTOS"
for seed in $(seq 1 "$COUNT"); do
    photo="$PHOTOS/raw$(printf %02d "$seed").dng"
    [ -f "$photo" ] && continue
    echo "making $photo" >&2
    "$PYTHON" tests/support/make_dng.py "$photo.part" --width "$WIDTH" --height "$HEIGHT" \
        --seed "$seed"
    mv "$photo.part" "$photo"
done
# The folder pixwand reads holds these photos alone, as hard links where it can.
SOURCE="$WORK/photos"
mkdir -p "$SOURCE"
for seed in $(seq 1 "$COUNT"); do
    photo="$PHOTOS/raw$(printf %02d "$seed").dng"
    cp -l "$photo" "$SOURCE/" 2>/dev/null || cp "$photo" "$SOURCE/"
done
mapfile -t RAWS < <(find "$SOURCE" -maxdepth 1 -name 'raw*.dng' | sort)
SETTINGS="$WORK/empty.ini" # every key at its default; the settings must be a regular file
: >"$SETTINGS"

# Runs a command under /usr/bin/time; sets SECONDS_TAKEN and PEAK_MB (MiB).
measure() {
    local log="$WORK/time.log"
    /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$WORK/stderr.log" || {
        cat "$WORK/stderr.log" >&2
        return 1
    }
    SECONDS_TAKEN=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
        for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$log")
    PEAK_MB=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$log")
}

# dcraw_emu over the photos one after another, each PPM written into the folder $1.
dcraw_all() {
    local out=$1 photo
    shift
    for photo in "$@"; do
        dcraw_emu -w -o 1 -Z "$out/$(basename "$photo" .dng).ppm" "$photo"
    done
}
export -f dcraw_all

pixwand_once() {
    local target="$WORK/pixwand"
    rm -rf "$target"
    mkdir -p "$target"
    measure "$PIXWAND" convert --settings "$SETTINGS" --set CHECK_ZIP=0 --existing keep \
        --memory-mb "$BUDGET_MB" --target "$target" "$SOURCE"
    [ "$(find "$target" -name 'quad*.jpg' | wc -l)" -eq "${#RAWS[@]}" ] \
        || { echo "pixwand made too few files" >&2; return 1; }
    # The big output is 60 % of the mosaic: the photo was decoded, not its preview.
    local big
    big=$(identify -format '%wx%h' "$target/big0.jpg")
    [ "$big" = "$((WIDTH * 6 / 10))x$((HEIGHT * 6 / 10))" ] \
        || { echo "pixwand's big output is $big" >&2; return 1; }
}

dcraw_once() {
    rm -rf "$WORK/dcraw"
    mkdir -p "$WORK/dcraw"
    measure bash -c 'dcraw_all "$@"' _ "$WORK/dcraw" "${RAWS[@]}"
    [ "$(find "$WORK/dcraw" -name '*.ppm' | wc -l)" -eq "${#RAWS[@]}" ] \
        || { echo "dcraw_emu made too few files" >&2; return 1; }
}

echo "$PIXWAND and dcraw_emu on ${#RAWS[@]} raw photos of $SIZE, $(nproc) cores, $ROUNDS rounds"
DCRAW=0 PW=0 PW_MB=0
for _ in $(seq 1 "$ROUNDS"); do
    dcraw_once
    DCRAW=$(awk -v a="$DCRAW" -v b="$SECONDS_TAKEN" 'BEGIN {print a + b}')
    pixwand_once
    PW=$(awk -v a="$PW" -v b="$SECONDS_TAKEN" 'BEGIN {print a + b}')
    [ "$PEAK_MB" -gt "$PW_MB" ] && PW_MB=$PEAK_MB
done

awk -v d="$DCRAW" -v p="$PW" -v n="$((${#RAWS[@]} * ROUNDS))" -v mb="$PW_MB" \
    -v budget="$BUDGET_MB" 'BEGIN {
    printf "dcraw_emu -w -o 1 (PPM):  %7.2f s  %.3f s/photo\n", d, d / n;
    printf "pixwand convert:          %7.2f s  %.3f s/photo\n", p, p / n;
    printf "pixwand / dcraw_emu:      %.2fx (target <= 1.2)\n", p / d;
    printf "pixwand peak memory:      %d MiB (budget %d MB)\n", mb, budget }'
