#!/usr/bin/env bash
# The static gallery of a large run: $BENCH_COUNT (default 2000) small pictures through
# `pixwand convert` and `pixwand html`, then opened in headless Chromium over a static server on
# 127.0.0.1 at 1280 x 800 and at 360 x 740. Prints how many pictures the page requested by the
# time it has painted and settled (Resource Timing; the target is fewer than 100: the squares
# below the first screens wait for the visitor to scroll) and the bytes of the gallery's own
# files (index.html aside; the target is under 20 KB for the stylesheet and the script).
#
#   bench/gallery.sh [PIXWAND]
#
# PIXWAND defaults to build/release/pixwand, else build/dev/pixwand. Needs chromium,
# chromium-driver, python3-selenium and ImageMagick. Exits 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."

COUNT=${BENCH_COUNT:-2000}
PIXWAND=${1:-build/release/pixwand}
[ -x "$PIXWAND" ] || PIXWAND=build/dev/pixwand
[ -x "$PIXWAND" ] || { echo "no pixwand build at build/release or build/dev" >&2; exit 2; }
PIXWAND=$(readlink -f "$PIXWAND")
WORK=$(mktemp -d /tmp/pxg.XXXXXX)
SERVER=
cleanup() {
    [ -z "$SERVER" ] || kill "$SERVER" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
export HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data XDG_STATE_HOME=$WORK/state

# One small picture, copied: what is measured is the page, not the pictures' content.
mkdir "$WORK/src"
convert -size 320x240 gradient:tomato-steelblue "$WORK/src/b0.jpg"
for ((i = 1; i < COUNT; ++i)); do cp "$WORK/src/b0.jpg" "$WORK/src/b$i.jpg"; done
printf '[KONVERTDLG]\r\nCHECK_QUAD=1\r\nCHECK_GROSS=1\r\nCHECK_MITTEL=1\r\nCHECK_KLEIN=0\r\nCHECK_ORG=0\r\nCHECK_ZIP=0\r\n' \
    >"$WORK/pixwand.ini"
"$PIXWAND" convert --settings "$WORK/pixwand.ini" --order name --existing keep \
    --target "$WORK/site/fotos" "$WORK/src" 2>/dev/null </dev/null
"$PIXWAND" html --heading "Bench" --settings "$WORK/pixwand.ini" "$WORK/site/fotos" >/dev/null

own=$(( $(stat -c %s "$WORK/site/fotos/pixwand-galerie.css") + $(stat -c %s "$WORK/site/fotos/pixwand-galerie.js") ))
page=$(stat -c %s "$WORK/site/fotos/index.html")
printf 'gallery of %d pictures: stylesheet + script %d bytes (target < 20480), index.html %d bytes\n' \
    "$COUNT" "$own" "$page"

PORT=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 -m http.server --bind 127.0.0.1 "$PORT" --directory "$WORK/site" >/dev/null 2>&1 &
SERVER=$!
/usr/bin/python3 - "http://127.0.0.1:$PORT/fotos/index.html" "$WORK" "$own" <<'PY'
import sys, time
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

url, work, own = sys.argv[1], sys.argv[2], int(sys.argv[3])
options = webdriver.ChromeOptions()
for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update",
             f"--user-data-dir={work}/chromium",
             "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1"):
    options.add_argument(flag)
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
missed = own >= 20480
try:
    for width, height in ((1280, 800), (360, 740)):
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 400})
        driver.get("about:blank")
        driver.get(url)
        for _ in range(400):
            if driver.execute_script("return performance.getEntriesByType('paint').length > 0"
                                     " && document.readyState === 'complete'"):
                break
            time.sleep(0.05)
        time.sleep(2)  # lazy pictures near the first screen have been asked for by now
        requested = driver.execute_script(
            "return performance.getEntriesByType('resource')"
            ".filter(e => e.initiatorType === 'img').length")
        paint = driver.execute_script(
            "const p = performance.getEntriesByType('paint')[0]; return p ? p.startTime : -1")
        cells = driver.execute_script("return document.querySelectorAll('.pw-cell').length")
        print(f"{width} x {height}: {cells} squares, first paint after {paint:.0f} ms, "
              f"{requested} pictures requested (target < 100)")
        missed = missed or requested >= 100
finally:
    driver.quit()
sys.exit(1 if missed else 0)
PY
