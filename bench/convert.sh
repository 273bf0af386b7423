#!/usr/bin/env bash
# How fast and how lean `pixwand convert` prepares a folder of ~12 MP photos for the web,
# against the same outputs made with vipsthumbnail (one call per kind and photo) and with
# ImageMagick (one call per photo writing all four JPEGs), plus cp for the copies.
#
#   bench/convert.sh [PHOTOS_DIR]
#
# Without PHOTOS_DIR it makes $BENCH_UNIQUE (default 20) noisy 4000x3000 photos with
# ImageMagick (kept in $BENCH_CACHE, default /tmp/pixwand-bench-photos) and copies them up to
# $BENCH_COUNT (default 200). pixwand runs on all of them (its peak memory is the one the target is about);
# the two other pipelines, being far slower, run on the first $BENCH_COMPARE (default 20).
# Seconds per photo are compared; the ZIP is timed apart (7-Zip over the copies).
#
# In the same run it measures the limit of this way of working: libjpeg-turbo's own tools
# doing one DCT-scaled decode (djpeg -scale 5/8) and the optimized encode of the big output
# (cjpeg -optimize) of each compared photo, spread over every core; our time is printed as a
# multiple of it. It prints the bytes of each kind's outputs beside those of vipsthumbnail
# (with optimize_coding) and ImageMagick, and, where heif-enc is installed, the seconds per
# photo of $BENCH_HEIF (default 4) HEIC and AVIF copies of the first photo beside as many
# JPEG copies of it.
# It also prints how sharp each kind's outputs are: the PSNR of ours, of vipsthumbnail's and of
# ImageMagick's Lanczos output (same size, quality and 4:2:0 subsampling) against a Lanczos
# reference made from the full-resolution photo, over the first $BENCH_PSNR (default 6)
# photos. With PIXWAND_OLD set to another build of pixwand (say the previous commit's), both
# are timed in the same run and the ratio is printed.
# Needs a Release build in build/release (cmake -B build/release -DCMAKE_BUILD_TYPE=Release).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."

COUNT=${BENCH_COUNT:-200}
COMPARE=${BENCH_COMPARE:-20}
HEIF_COUNT=${BENCH_HEIF:-4}
UNIQUE=${BENCH_UNIQUE:-20}
[ "$UNIQUE" -gt "$COUNT" ] && UNIQUE=$COUNT
CACHE=${BENCH_CACHE:-/tmp/pixwand-bench-photos}
MAGICK=${MAGICK:-/usr/bin/convert} # ImageMagick itself, not a wrapper earlier in PATH
PIXWAND=${PIXWAND:-build/release/pixwand}
PIXWAND_OLD=${PIXWAND_OLD:-}
PSNR_COUNT=${BENCH_PSNR:-6}
WORK=$(mktemp -d /tmp/pixwand-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
SETTINGS="$WORK/empty.ini" # every key at its default; the settings must be a regular file
: >"$SETTINGS"

[ -x "$PIXWAND" ] || { echo "no Release build at $PIXWAND" >&2; exit 2; }
# vipsthumbnail is only for this comparison; the program itself does not need it.
if ! command -v vipsthumbnail >/dev/null; then
    apt-get install -y -qq --no-install-recommends libvips-tools >/dev/null
fi
[ -x "$MAGICK" ] && command -v 7z >/dev/null && command -v /usr/bin/time >/dev/null

make_photos() {
    mkdir -p "$CACHE/unique"
    for i in $(seq -f %02g 1 "$UNIQUE"); do
        local photo="$CACHE/unique/photo$i.jpg"
        [ -f "$photo" ] && continue
        echo "making $photo" >&2
        "$MAGICK" -seed "$i" -size 4000x3000 plasma:fractal -blur 0x2 -attenuate 0.25 \
            +noise Gaussian -quality 90 "$photo"
    done
}

SOURCE=${1:-}
if [ -z "$SOURCE" ]; then
    make_photos
    SOURCE="$WORK/photos"
    mkdir -p "$SOURCE"
    for n in $(seq 0 $((COUNT - 1))); do
        cp "$CACHE/unique/photo$(printf %02d $((n % UNIQUE + 1))).jpg" "$SOURCE/img$(printf %04d "$n").jpg"
    done
fi
mapfile -t PHOTOS < <(find "$SOURCE" -maxdepth 1 -type f | sort)
TOTAL=${#PHOTOS[@]}
[ "$COMPARE" -gt "$TOTAL" ] && COMPARE=$TOTAL
SUBSET=("${PHOTOS[@]:0:$COMPARE}")

# Runs a command under /usr/bin/time; sets SECONDS_TAKEN and PEAK_MB.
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

per_photo() { awk -v s="$1" -v n="$2" 'BEGIN {printf "%.3f", s / n}'; }

# The default job: GROSS 60 % of 4000x3000 = 2400x1800 (Q50), MITTEL fitted into 1500x480 =
# 640x480 (Q90), KLEIN into 160x90 = 120x90 (Q80), QUAD 100x100 (Q85), ORG copied.
IDENTIFY=$(identify -format '%w %h' "${PHOTOS[0]}")
[ "$IDENTIFY" = "4000 3000" ] || echo "note: photos are $IDENTIFY, the fixed sizes below assume 4000 3000" >&2

vips_pipeline() {
    local out=$1; shift
    local i=0
    for photo in "$@"; do
        cp "$photo" "$out/orgpic$i.jpg"
        vipsthumbnail "$photo" -s '2400x1800!' -o "$out/big$i.jpg[Q=50,$VIPS_JPEG]"
        vipsthumbnail "$photo" -s '640x480!' -o "$out/pic$i.jpg[Q=90,$VIPS_JPEG]"
        vipsthumbnail "$photo" -s '120x90!' -o "$out/tn$i.jpg[Q=80,$VIPS_JPEG]"
        vipsthumbnail "$photo" -s 100x100 -m centre -o "$out/quad$i.jpg[Q=85,$VIPS_JPEG]"
        i=$((i + 1))
    done
}

magick_pipeline() {
    local out=$1; shift
    local i=0
    for photo in "$@"; do
        cp "$photo" "$out/orgpic$i.jpg"
        "$MAGICK" "$photo" -strip -sampling-factor 2x2 \
            \( +clone -resize '2400x1800!' -quality 50 -write "$out/big$i.jpg" +delete \) \
            \( +clone -resize '640x480!' -quality 90 -write "$out/pic$i.jpg" +delete \) \
            \( +clone -resize '120x90!' -quality 80 -write "$out/tn$i.jpg" +delete \) \
            -gravity center -crop 3000x3000+0+0 +repage -resize '100x100!' -quality 85 \
            "$out/quad$i.jpg"
        i=$((i + 1))
    done
}
# The limit: what libjpeg-turbo's tools need for the part of our work that cannot go: one
# DCT-scaled decode and the optimized encode of the big output (GROSS Q50), per photo.
limit_one() {
    djpeg -scale 5/8 "$2" | cjpeg -optimize -quality 50 >"$1/$(basename "$2")"
}
limit_pipeline() {
    local out=$1; shift
    printf '%s\0' "$@" | xargs -0 -n 1 -P "$(nproc)" bash -c 'limit_one "$0" "$1"' "$out"
}

# The bytes of all outputs of one kind in a folder.
kind_bytes() {
    find "$1" -maxdepth 1 -name "$2[0-9]*.jpg" -printf '%s\n' | awk '{s += $1} END {print s + 0}'
}

# A folder of HEIF_COUNT copies of the first photo as $1 (jpg, heic or avif), encoded once
# into the cache.
same_photo_folder() {
    local suffix=$1 folder="$WORK/same-$1" cached="$CACHE/photo01.$1"
    if [ "$suffix" != jpg ] && [ ! -f "$cached" ]; then
        echo "making $cached" >&2
        heif-enc -q 60 -p speed=8 -o "$cached" "${PHOTOS[0]}" >/dev/null 2>&1 \
            || heif-enc -q 60 -o "$cached" "${PHOTOS[0]}" >/dev/null
    fi
    [ "$suffix" = jpg ] && cached=${PHOTOS[0]}
    mkdir -p "$folder"
    for n in $(seq 1 "$HEIF_COUNT"); do cp "$cached" "$folder/same$n.$suffix"; done
    echo "$folder"
}
# Our JPEGs are 4:2:0 at every quality (Qt's writer); the others are told the same, since
# both would keep full colour at quality 90 and above.
VIPS_JPEG=strip,optimize_coding,subsample_mode=on
export -f vips_pipeline magick_pipeline limit_one limit_pipeline
export MAGICK VIPS_JPEG

echo "photos: $TOTAL in $SOURCE (compared on $COMPARE), $(nproc) cores"

mkdir -p "$WORK/pixwand"
measure "$PIXWAND" convert --settings "$SETTINGS" --set CHECK_ZIP=0 --existing keep \
    --target "$WORK/pixwand" "$SOURCE"
PW_ALL=$SECONDS_TAKEN PW_MB=$PEAK_MB
[ "$(find "$WORK/pixwand" -name 'quad*.jpg' | wc -l)" -eq "$TOTAL" ] || { echo "pixwand made too few files" >&2; exit 1; }

mkdir -p "$WORK/subset" "$WORK/pixwand-subset"
for photo in "${SUBSET[@]}"; do ln -s "$photo" "$WORK/subset/"; done
measure "$PIXWAND" convert --settings "$SETTINGS" --set CHECK_ZIP=0 --existing keep \
    --target "$WORK/pixwand-subset" "$WORK/subset"
PW_SUB=$SECONDS_TAKEN
PW_OLD_SUB=
if [ -n "$PIXWAND_OLD" ]; then
    mkdir -p "$WORK/old-subset"
    measure "$PIXWAND_OLD" convert --settings "$SETTINGS" --set CHECK_ZIP=0 --existing keep \
        --target "$WORK/old-subset" "$WORK/subset"
    PW_OLD_SUB=$SECONDS_TAKEN
    # Once more each, alternating, so that a busy machine weighs on both alike.
    rm -rf "$WORK/pixwand-subset" && mkdir -p "$WORK/pixwand-subset"
    measure "$PIXWAND" convert --settings "$SETTINGS" --set CHECK_ZIP=0 --existing keep \
        --target "$WORK/pixwand-subset" "$WORK/subset"
    PW_SUB=$(awk -v a="$PW_SUB" -v b="$SECONDS_TAKEN" 'BEGIN {print a + b}')
    rm -rf "$WORK/old-subset" && mkdir -p "$WORK/old-subset"
    measure "$PIXWAND_OLD" convert --settings "$SETTINGS" --set CHECK_ZIP=0 --existing keep \
        --target "$WORK/old-subset" "$WORK/subset"
    PW_OLD_SUB=$(awk -v a="$PW_OLD_SUB" -v b="$SECONDS_TAKEN" 'BEGIN {print a + b}')
fi

mkdir -p "$WORK/vips"
measure bash -c 'vips_pipeline "$@"' _ "$WORK/vips" "${SUBSET[@]}"
VIPS=$SECONDS_TAKEN VIPS_MB=$PEAK_MB

mkdir -p "$WORK/magick"
measure bash -c 'magick_pipeline "$@"' _ "$WORK/magick" "${SUBSET[@]}"
IM_SECONDS=$SECONDS_TAKEN IM_MB=$PEAK_MB

measure bash -c 'cd "$1" && 7z a fotos.zip "orgpic*.*" -mx5' _ "$WORK/pixwand"
ZIP=$SECONDS_TAKEN ZIP_MB=$PEAK_MB

LIMIT=
if command -v djpeg >/dev/null && command -v cjpeg >/dev/null; then
    mkdir -p "$WORK/limit"
    measure bash -c 'limit_pipeline "$@"' _ "$WORK/limit" "${SUBSET[@]}"
    LIMIT=$SECONDS_TAKEN
else
    echo "note: djpeg/cjpeg missing (libjpeg-turbo-progs): no limit measured" >&2
fi

HEIF_LINES=()
if command -v heif-enc >/dev/null && [ "$HEIF_COUNT" -gt 0 ]; then
    for suffix in jpg heic avif; do
        folder=$(same_photo_folder "$suffix")
        mkdir -p "$WORK/out-$suffix"
        measure "$PIXWAND" convert --settings "$SETTINGS" --set CHECK_ZIP=0 --existing keep \
            --target "$WORK/out-$suffix" "$folder"
        HEIF_LINES+=("$suffix" "$(per_photo "$SECONDS_TAKEN" "$HEIF_COUNT")" "$PEAK_MB")
    done
else
    echo "note: heif-enc missing (libheif-examples): no HEIC/AVIF figures" >&2
fi

RUNS=1
[ -n "$PIXWAND_OLD" ] && RUNS=2
PW=$(per_photo "$PW_SUB" $((COMPARE * RUNS)))
printf '%-34s %8s s/photo  peak %5s MB\n' \
    "pixwand convert ($TOTAL photos)" "$(per_photo "$PW_ALL" "$TOTAL")" "$PW_MB" \
    "pixwand convert ($COMPARE photos)" "$PW" "-" \
    "vipsthumbnail per kind + cp" "$(per_photo "$VIPS" "$COMPARE")" "$VIPS_MB" \
    "ImageMagick per photo + cp" "$(per_photo "$IM_SECONDS" "$COMPARE")" "$IM_MB" \
    "7-Zip of the $TOTAL copies (apart)" "$(per_photo "$ZIP" "$TOTAL")" "$ZIP_MB"
awk -v p="$PW" -v v="$(per_photo "$VIPS" "$COMPARE")" -v m="$(per_photo "$IM_SECONDS" "$COMPARE")" \
    -v mb="$PW_MB" 'BEGIN {
    printf "vipsthumbnail / pixwand: %.1fx (target >= 4)\n", v / p;
    printf "ImageMagick / pixwand:   %.1fx (target >= 10)\n", m / p;
    printf "pixwand peak memory:     %d MB (target < 300 for 200 photos)\n", mb }'
[ -n "$PW_OLD_SUB" ] && awk -v p="$PW" -v o="$(per_photo "$PW_OLD_SUB" $((COMPARE * RUNS)))" 'BEGIN {
    printf "%s: %.3f s/photo; new / old: %.2fx (target <= 1.15)\n", "'"$PIXWAND_OLD"'", o, p / o }'
[ -n "$LIMIT" ] && awk -v p="$PW" -v l="$(per_photo "$LIMIT" "$COMPARE")" 'BEGIN {
    printf "limit (djpeg -scale 5/8 | cjpeg -optimize, all cores): %.3f s/photo\n", l;
    printf "pixwand / limit:         %.2fx\n", p / l }'

printf '\nbytes of the outputs of %d photos:\n%-8s %12s %14s %12s\n' "$COMPARE" kind pixwand \
    vipsthumbnail ImageMagick
for stem in big pic tn quad; do
    printf '%-8s %12s %14s %12s\n' "$stem" "$(kind_bytes "$WORK/pixwand-subset" "$stem")" \
        "$(kind_bytes "$WORK/vips" "$stem")" "$(kind_bytes "$WORK/magick" "$stem")"
done

if [ ${#HEIF_LINES[@]} -gt 0 ]; then
    printf '\nthe same %s photo as JPEG, HEIC and AVIF (%d copies each):\n' "$IDENTIFY" "$HEIF_COUNT"
    printf '%-6s %8s s/photo  peak %5s MB\n' "${HEIF_LINES[@]}"
fi

# PSNR in dB of a JPEG against a reference picture of the same size.
psnr() { compare -metric PSNR "$1" "$2" null: 2>&1 | awk '{print $1}'; }

# For each kind: the reference from the full photo with ImageMagick's Lanczos, then ours,
# vipsthumbnail's and ImageMagick's own output of that size and quality against it. The
# sizes come from our outputs, so photos of any size can be measured.
sharpness() {
    local out="$WORK/psnr" n=0 first=0
    mkdir -p "$out"
    [ -f "$WORK/pixwand-subset/big0.jpg" ] || first=1
    : >"$out/table"
    for photo in "${SUBSET[@]:0:$PSNR_COUNT}"; do
        local i=$((n + first)) crop
        # The square's offset is rounded down, as pixwand cuts it (fx's "|0" rounds half up).
        crop=$(identify -format '%[fx:min(w,h)]x%[fx:min(w,h)]+%[fx:floor((w-min(w,h))/2)]+%[fx:floor((h-min(w,h))/2)]' "$photo")
        for kind in big:50 pic:90 tn:80 quad:85; do
            local stem=${kind%%:*} quality=${kind##*:} ours size pre=()
            ours="$WORK/pixwand-subset/$stem$i.jpg"
            [ -f "$ours" ] || continue
            size=$(identify -format '%wx%h' "$ours")
            [ "$stem" = quad ] && pre=(-crop "$crop" +repage)
            "$MAGICK" "$photo" "${pre[@]}" -filter Lanczos -resize "$size!" "$out/ref.png"
            "$MAGICK" "$photo" "${pre[@]}" -filter Lanczos -resize "$size!" -strip \
                -sampling-factor 2x2 -quality "$quality" "$out/magick.jpg"
            if [ "$stem" = quad ]; then
                vipsthumbnail "$photo" -s "${size%%x*}" -m centre -o "$out/vips.jpg[Q=$quality,$VIPS_JPEG]"
            else
                vipsthumbnail "$photo" -s "$size!" -o "$out/vips.jpg[Q=$quality,$VIPS_JPEG]"
            fi
            printf '%s %s %s %s\n' "$stem" "$(psnr "$ours" "$out/ref.png")" \
                "$(psnr "$out/vips.jpg" "$out/ref.png")" "$(psnr "$out/magick.jpg" "$out/ref.png")" \
                >>"$out/table"
        done
        n=$((n + 1))
    done
    printf '\nPSNR (dB) against a full-resolution Lanczos reference, mean over %d photos:\n' "$n"
    printf '%-6s %9s %14s %12s %14s %14s\n' kind pixwand vipsthumbnail ImageMagick \
        "pixwand - IM" "worst photo"
    for stem in big pic tn quad; do
        awk -v k="$stem" '$1 == k {p += $2; v += $3; m += $4; d = $2 - $4; n++;
            if (n == 1 || d < worst) worst = d}
            END {if (n) printf "%-6s %9.2f %14.2f %12.2f %14.2f %14.2f\n", k, p / n, v / n, m / n,
                (p - m) / n, worst}' "$out/table"
    done
}
[ "$PSNR_COUNT" -gt 0 ] && sharpness
exit 0
