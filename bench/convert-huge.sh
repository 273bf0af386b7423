#!/usr/bin/env bash
# How much memory `pixwand convert` needs for a folder of huge pictures, and how long an
# ordinary folder takes, with the same binary: run it once with the binary before a change and
# once after, to see that the memory budget holds and the speed stays.
#
#   bench/convert-huge.sh
#
# The huge set is made here with libvips and cwebp (kept in $BENCH_CACHE, default
# /tmp/pixwand-bench-huge): two lossy WebP of 16383 x 16383, one JPEG of 16000 x 16000 and
# twenty photos of 4000 x 3000, mixed so that the huge ones meet photos in flight. A lossless
# WebP of 16383 x 16383 among the same photos runs apart: libwebp decodes it whole before it
# scales it, so it must still convert, only not lean; so does a PNG of 16383 x 16383, read by
# rows (the file itself is read whole). A 16-bit interlaced RGBA PNG of 16383 x 16383 (a 3 MB
# file of one colour, made here with python3's zlib) must stay within the default budget of
# 1024 MB as the huge set does, though Qt's reader would hold 2 GB of 16-bit pixels and their
# 8-bit copy: it is read by rows at 8 bits, holding its even rows until the scaling passes
# them, and its big output is put on white for the encoder in its own pixels, not in a copy.
# The ordinary set is $BENCH_COUNT (default 200) copies of the twenty photos. Every kind but
# ZIP is made (7-Zip is timed in convert.sh).
# Prints the wall time and the peak resident memory (/usr/bin/time -v) of each run.
#
# PIXWAND names the binary (default build/release/pixwand, a Release build);
# BENCH_MEMORY_MB, when set, is passed as --memory-mb; BENCH_SETS picks the runs (default
# "huge lossless png png16 ordinary").
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."

COUNT=${BENCH_COUNT:-200}
CACHE=${BENCH_CACHE:-/tmp/pixwand-bench-huge}
PIXWAND=${PIXWAND:-build/release/pixwand}
WORK=$(mktemp -d /tmp/pixwand-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

SETS=${BENCH_SETS:-huge lossless png png16 ordinary}
wants() { [[ " $SETS " == *" $1 "* ]]; }
needs_photos() { wants huge || wants lossless || wants png || wants ordinary; }

[ -x "$PIXWAND" ] || { echo "no Release build at $PIXWAND" >&2; exit 2; }
missing=()
needs_photos && ! command -v vips >/dev/null && missing+=(libvips-tools)
needs_photos && ! command -v cwebp >/dev/null && missing+=(webp)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A photo-like picture: smooth shapes in three colours with some grain, about 5 MB as JPEG.
make_photo() { # path width height seed
    local tmp="$WORK/make" seed=$((10#$4))
    mkdir -p "$tmp"
    vips perlin "$tmp/r.v" "$2" "$3" --cell-size 300 --seed "$seed"
    vips perlin "$tmp/g.v" "$2" "$3" --cell-size 120 --seed "$((seed + 1000))"
    vips perlin "$tmp/b.v" "$2" "$3" --cell-size 500 --seed "$((seed + 2000))"
    vips bandjoin "$tmp/r.v $tmp/g.v $tmp/b.v" "$tmp/rgb.v"
    vips linear "$tmp/rgb.v" "$tmp/lin.v" "110 110 110" "128 128 128"
    vips gaussnoise "$tmp/noise.v" "$2" "$3" --sigma 12 --mean 0
    vips add "$tmp/lin.v" "$tmp/noise.v" "$tmp/sum.v"
    vips cast "$tmp/sum.v" "$tmp/photo.v" uchar
    vips copy "$tmp/photo.v" "$1"
    rm -rf "$tmp"
}

# A 16-bit RGBA PNG, Adam7-interlaced, of one colour: every row of a pass is the same, so
# python3 writes the 2 GB of samples in seconds and deflate packs them a thousand to one.
make_png16() { # path side
    python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
path, side = sys.argv[1], int(sys.argv[2])
def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
pixel = struct.pack('>4H', 0x1234, 0x89ab, 0xcdef, 0x8000)
packer = zlib.compressobj(9)
parts = []
for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4),
                       (1, 0, 2, 2), (0, 1, 1, 2)):
    width = (side - x0 + dx - 1) // dx
    rows = (side - y0 + dy - 1) // dy
    if width == 0 or rows == 0:
        continue
    row = b'\0' + pixel * width
    for _ in range(rows):
        parts.append(packer.compress(row))
parts.append(packer.flush())
with open(path + '.part', 'wb') as out:
    out.write(b'\x89PNG\r\n\x1a\n')
    out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 16, 6, 0, 0, 1)))
    out.write(chunk(b'IDAT', b''.join(parts)))
    out.write(chunk(b'IEND', b''))
PY
    mv "$1.part" "$1"
}

make_png16_set() {
    mkdir -p "$CACHE/huge-png16"
    [ -f "$CACHE/huge-png16/interlaced16.png" ] \
        || make_png16 "$CACHE/huge-png16/interlaced16.png" 16383
}

make_sets() {
    mkdir -p "$CACHE/photos" "$CACHE/huge" "$CACHE/huge-lossless"
    for i in $(seq -w 1 20); do
        local photo="$CACHE/photos/photo$i.jpg"
        [ -f "$photo" ] || { echo "making $photo" >&2; make_photo "$photo[Q=90]" 4000 3000 "$i" || exit 1; }
    done
    # Names in the order of the run: photos, a huge one, photos, the JPEG, photos, a huge one.
    local huge="$CACHE/huge" lossless="$CACHE/huge-lossless"
    for i in $(seq -w 1 20); do
        local n=$((10#$i < 8 ? 10#$i : 10#$i < 15 ? 10#$i + 1 : 10#$i + 2))
        ln -sf "../photos/photo$i.jpg" "$huge/$(printf %02d "$n")-photo.jpg"
        ln -sf "../photos/photo$i.jpg" "$lossless/$(printf %02d "$n")-photo.jpg"
    done
    # Upscaled photos, not noise, to keep the files (and the time to make them) reasonable.
    [ -f "$huge/08-huge.webp" ] || make_huge "$CACHE/photos/photo01.jpg" "$huge/08-huge.webp"
    [ -f "$huge/16-huge.jpg" ] || vips thumbnail "$CACHE/photos/photo02.jpg" \
        "$huge/16-huge.jpg[Q=90]" 16000 --height 16000 --size force
    [ -f "$huge/23-huge.webp" ] || make_huge "$CACHE/photos/photo03.jpg" "$huge/23-huge.webp"
    [ -f "$lossless/08-huge.webp" ] \
        || make_huge "$CACHE/photos/photo04.jpg" "$lossless/08-huge.webp" -lossless -z 0
    mkdir -p "$CACHE/huge-png"
    [ -f "$CACHE/huge-png/huge.png" ] || vips thumbnail "$CACHE/photos/photo05.jpg" \
        "$CACHE/huge-png/huge.png[compression=6]" 16383 --height 16383 --size force
}

# A 16383 x 16383 WebP made by cwebp from a PNG, lossy unless told. A million macroblocks
# overflow the 512 KiB first partition of a lossy WebP at cwebp's defaults; one segment, the
# partition limit and no spatial noise shaping keep its modes within it, and a lower quality
# is the last resort. cwebp leaves a stub behind when it fails, so it writes beside the path.
make_huge() { # photo path [cwebp options]
    local photo=$1 path=$2 options
    shift 2
    vips thumbnail "$photo" "$WORK/huge.png[compression=1]" 16383 --height 16383 --size force
    if [ $# -gt 0 ]; then
        cwebp -quiet "$@" "$WORK/huge.png" -o "$WORK/huge.webp"
    else
        for options in "-q 80" "-q 60" "-q 40"; do
            # shellcheck disable=SC2086
            cwebp -quiet $options -segments 1 -partition_limit 100 -sns 0 -m 2 \
                "$WORK/huge.png" -o "$WORK/huge.webp" 2>/dev/null && break
        done
    fi
    [ "$(stat -c %s "$WORK/huge.webp")" -gt 1000000 ] || { echo "cwebp failed" >&2; exit 1; }
    mv "$WORK/huge.webp" "$path"
    rm -f "$WORK/huge.png"
}

# Runs pixwand convert under /usr/bin/time; sets SECONDS_TAKEN and PEAK_MB (MiB).
measure() { # source target
    local log="$WORK/time.log"
    : >"$WORK/empty.ini" # every key at its default; the settings must be a regular file
    local options=(--settings "$WORK/empty.ini" --set CHECK_ZIP=0 --existing keep)
    [ -n "${BENCH_MEMORY_MB:-}" ] && options+=(--memory-mb "$BENCH_MEMORY_MB")
    mkdir -p "$2"
    /usr/bin/time -v -o "$log" "$PIXWAND" convert "${options[@]}" --target "$2" "$1" \
        >/dev/null 2>"$WORK/stderr.log" || { cat "$WORK/stderr.log" >&2; return 1; }
    SECONDS_TAKEN=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
        for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$log")
    PEAK_MB=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$log")
    local pictures
    pictures=$(find -L "$1" -maxdepth 1 -type f | wc -l)
    [ "$pictures" -gt 0 ] && [ "$(find "$2" -name 'quad*.jpg' | wc -l)" -eq "$pictures" ] \
        || { echo "pixwand made too few files from $1" >&2; return 1; }
}

needs_photos && make_sets
wants png16 && make_png16_set

echo "$PIXWAND on $(nproc) cores${BENCH_MEMORY_MB:+, --memory-mb $BENCH_MEMORY_MB}"
if wants huge; then
    measure "$CACHE/huge" "$WORK/out-huge"
    printf '%-46s %7s s  peak %5s MiB (target < 1200)\n' \
        "huge set (2 x 16383² lossy WebP, 16000² JPEG, 20 x 12 MP)" "$SECONDS_TAKEN" "$PEAK_MB"
    rm -rf "$WORK/out-huge"
fi
if wants lossless; then
    measure "$CACHE/huge-lossless" "$WORK/out-lossless"
    printf '%-46s %7s s  peak %5s MiB\n' "lossless set (16383² lossless WebP, 20 x 12 MP)" \
        "$SECONDS_TAKEN" "$PEAK_MB"
    rm -rf "$WORK/out-lossless"
fi
if wants png; then
    measure "$CACHE/huge-png" "$WORK/out-png"
    printf '%-46s %7s s  peak %5s MiB\n' "PNG (16383², read by rows; its 600 MB file whole)" \
        "$SECONDS_TAKEN" "$PEAK_MB"
    rm -rf "$WORK/out-png"
fi
if wants png16; then
    measure "$CACHE/huge-png16" "$WORK/out-png16"
    printf '%-46s %7s s  peak %5s MiB (target < 1024, the budget)\n' \
        "PNG (16383², 16-bit RGBA, interlaced)" "$SECONDS_TAKEN" "$PEAK_MB"
    rm -rf "$WORK/out-png16"
fi
if wants ordinary; then
    mkdir -p "$WORK/ordinary"
    for n in $(seq 0 $((COUNT - 1))); do
        ln -s "$CACHE/photos/photo$(printf %02d $((n % 20 + 1))).jpg" \
            "$WORK/ordinary/img$(printf %04d "$n").jpg"
    done
    measure "$WORK/ordinary" "$WORK/out-ordinary"
    printf '%-46s %7s s  peak %5s MiB\n' "ordinary set ($COUNT x 12 MP)" "$SECONDS_TAKEN" \
        "$PEAK_MB"
fi
