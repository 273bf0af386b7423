#!/usr/bin/python3
"""The gallery as a visitor sees it: headless Chromium, driven through chromedriver, opens the
gallery of a run of the built program in three ways (the static gallery from the disk, the same
over a static web server, the written PHP page through `php -S` with the shipped document root)
and checks each way with the same table of checks.

Everything is made and served inside one temporary folder; servers listen on 127.0.0.1 only and
the browser resolves no other host. Exit 0 when every check held, 1 when one failed, 77 when a
tool the test needs is missing (ctest counts that as skipped)."""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

SKIP = 77
HEADING = "<script>alert(1)</script> Grüße 🎉"
PICTURES = 8
# Source names whose natural order differs from the order in which the colours are dealt out,
# so a gallery in file-system or creation order would show the wrong colours.
SOURCE_NAMES = ["bild10.jpg", "bild2.jpg", "bild33.jpg", "bild4.jpg", "bild1.jpg", "bild21.jpg",
                "bild3.jpg", "bild100.jpg"]
COLOUR_TOLERANCE = 40

try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException, TimeoutException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError as error:
    print(f"SKIP: python3-selenium fehlt ({error})")
    sys.exit(SKIP)


# Python's static server on a port of the system's choosing, printed on the first line, with
# the strictest policy the gallery promises to work under on its page: a violation is a
# console error. Pictures go without it, as Chromium's own viewer of a picture styles inline.
STATIC_SERVER = """
import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        if self.path.split("?")[0].split("#")[0].endswith(".html"):
            self.send_header("Content-Security-Policy", "default-src 'self'")
        super().end_headers()
    def log_message(self, *arguments):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                         functools.partial(Handler, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()
"""


class CheckFailed(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise CheckFailed(message)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port, process, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"server ended early with {process.returncode}")
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", port)) == 0:
                return
        time.sleep(0.1)
    raise RuntimeError(f"no server on port {port}")


def mean_colour(path):
    """The picture's average colour as (r, g, b), read by ImageMagick."""
    out = subprocess.run(["convert", path, "-scale", "1x1!", "-depth", "8", "-format",
                          "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "info:"],
                         check=True, capture_output=True, text=True).stdout
    return tuple(int(value) for value in out.split())


def close_colours(first, second):
    return all(abs(a - b) <= COLOUR_TOLERANCE for a, b in zip(first, second))


class Fixture:
    """A run of `pixwand convert` over generated pictures into DOCROOT/fotos, its static gallery,
    its PHP page, and the shipped document root around it."""

    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.docroot = os.path.join(work, "docroot")
        self.folder = os.path.join(self.docroot, "fotos")
        self.environment = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                                XDG_DATA_HOME=os.path.join(work, "data"),
                                XDG_STATE_HOME=os.path.join(work, "state"),
                                XDG_CACHE_HOME=os.path.join(work, "cache"))

    def pixwand(self, *arguments):
        result = subprocess.run([self.args.pixwand, *arguments], env=self.environment,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        if result.returncode != 0:
            raise RuntimeError(f"pixwand {' '.join(arguments)} exited {result.returncode}: "
                               + result.stderr.decode(errors="replace"))
        return result

    def make(self):
        sources = os.path.join(self.work, "quellen")
        os.makedirs(sources)
        for index, name in enumerate(SOURCE_NAMES[:PICTURES]):
            subprocess.run(["convert", "-size", "1600x1200", f"xc:hsl({index * 45},85%,50%)",
                            os.path.join(sources, name)], check=True)
        settings = os.path.join(self.work, "pixwand.ini")
        with open(settings, "w", encoding="utf-8", newline="") as file:
            file.write("[KONVERTDLG]\r\nCHECK_QUAD=1\r\nCHECK_GROSS=1\r\nCHECK_MITTEL=1\r\n"
                       "CHECK_KLEIN=1\r\nCHECK_ORG=1\r\nCHECK_ZIP=0\r\n")
        self.pixwand("convert", "--settings", settings, "--order", "name", "--existing", "keep",
                     "--target", self.folder, sources)
        # Without the static gallery the PHP page is still checked; the other two ways fail.
        self.static_problem = None
        try:
            self.pixwand("html", "--heading", HEADING, "--settings", settings, self.folder)
        except RuntimeError as error:
            self.static_problem = str(error)
        self.pixwand("php", "--heading", HEADING, "--settings", settings, self.folder)
        shutil.copytree(self.args.site, self.docroot, dirs_exist_ok=True)
        for name in ("pixwand-galerie.css", "pixwand-galerie.js"):
            shutil.copy(os.path.join(self.args.gallery, name),
                        os.path.join(self.docroot, "lib", "gallery", name))
        self.org_colours = [mean_colour(os.path.join(self.folder, f"orgpic{n}.jpg"))
                            for n in range(PICTURES)]
        expect(len(set(self.org_colours)) == PICTURES, "the generated colours are not distinct")

    def file_of(self, url, base):
        """The file under DOCROOT that URL names, for URLs below BASE."""
        expect(url.startswith(base), f"{url} lies outside {base}")
        return os.path.join(self.folder, urllib.parse.unquote(url[len(base):].split("#")[0]))


class Serving:
    """One way of serving: the page's address, the folder's address, the addresses the page
    may request, and the server process when there is one."""

    def __init__(self, name, page, folder, allowed, process=None, problem=None):
        self.problem = problem
        self.name = name
        self.page = page
        self.folder = folder
        self.allowed = allowed
        self.process = process


def servings(fixture):
    folder_url = "file://" + urllib.parse.quote(fixture.folder) + "/"
    yield Serving("file://", folder_url + "index.html", folder_url, [folder_url],
                  problem=fixture.static_problem)
    static = subprocess.Popen([sys.executable, "-c", STATIC_SERVER, fixture.docroot],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = int(static.stdout.readline())
    base = f"http://127.0.0.1:{port}/fotos/"
    yield Serving("static server with CSP", base + "index.html", base, [base], static,
                  problem=fixture.static_problem)
    port = free_port()
    php = subprocess.Popen([fixture.args.php, "-S", f"127.0.0.1:{port}", "-t", fixture.docroot],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for_port(port, php)
    base = f"http://127.0.0.1:{port}/fotos/"
    yield Serving("php -S", base + "m_index.php", base,
                  [base, f"http://127.0.0.1:{port}/lib/gallery/pixwand-galerie."], php)


class Browser:
    def __init__(self, args, work):
        options = webdriver.ChromeOptions()
        options.binary_location = args.chromium
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-default-apps", "--mute-audio",
                     "--window-size=1280,800", f"--user-data-dir={os.path.join(work, 'chromium')}",
                     "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1"):
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        service = Service(executable_path=args.chromedriver,
                          log_path=os.path.join(work, "chromedriver.log"),
                          env=dict(os.environ, HOME=work))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.requests = []
        self.console = []
        self.viewport(1280, 800)

    def viewport(self, width, height, mobile=False):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})

    def swipe(self, start_x, end_x, y=370):
        """A finger drawn across the screen from START_X to END_X, as a phone reports it."""
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})
        for kind, x in (("touchStart", start_x), ("touchMove", (start_x + end_x) // 2),
                        ("touchMove", end_x), ("touchEnd", end_x)):
            points = [] if kind == "touchEnd" else [{"x": x, "y": y}]
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                        {"type": kind, "touchPoints": points})

    def scripts(self, enabled):
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": not enabled})

    def load(self, url):
        # A new document every time, even where only the fragment differs from the last one.
        self.driver.get("about:blank")
        self.driver.get(url)
        self.wait(lambda d: d.execute_script("return document.readyState") == "complete",
                  f"{url} did not load")

    def wait(self, condition, message, seconds=10):
        try:
            return WebDriverWait(self.driver, seconds).until(condition)
        except TimeoutException:
            raise CheckFailed(message)

    def run(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def view_shows(self, number):
        """Waits until the full view shows picture NUMBER, loaded; returns its currentSrc."""
        script = """const view = document.querySelector('.pw-view');
            const image = document.querySelector('.pw-view img.pw-image');
            if (!view || view.hidden || view.dataset.number !== arguments[0]) return null;
            return image && image.complete && image.naturalWidth > 0 ? image.currentSrc : null;"""
        return self.wait(lambda d: d.execute_script(script, str(number)),
                         f"the full view does not show number {number}")

    def third_link(self):
        return self.driver.find_element(By.CSS_SELECTOR, ".pw-grid > li:nth-child(3) > a.pw-link")

    def collect(self):
        """Moves the browser's new console and network entries into self.console and
        self.requests (url, request parameters), where the checks and the final look read them."""
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                self.requests.append((message["params"]["request"]["url"], message["params"]))
        self.console.extend(self.driver.get_log("browser"))

    def requested(self, url):
        self.collect()
        return any(entry[0] == url for entry in self.requests)

    def forget(self):
        self.collect()
        self.requests = []
        self.console = []

    def quit(self):
        self.driver.quit()


# The checks, each run against every way of serving. Each takes the browser, the fixture and the
# serving, and raises CheckFailed with what it saw.

def squares_in_run_order(browser, fixture, serving):
    browser.load(serving.page)
    sources = browser.run("return Array.from(document.querySelectorAll('.pw-grid > li > a > img'),"
                          " img => img.src)")
    expect(len(sources) == PICTURES, f"{len(sources)} squares instead of {PICTURES}")
    for position, url in enumerate(sources):
        colour = mean_colour(fixture.file_of(url, serving.folder))
        expect(close_colours(colour, fixture.org_colours[position]),
               f"square {position} ({url}) has colour {colour}, "
               f"the ORG copy {position} {fixture.org_colours[position]}")


def full_view_steps_and_closes(browser, fixture, serving):
    browser.load(serving.page)
    browser.third_link().click()
    shown = browser.view_shows(2)
    expect(shown == serving.folder + "big2.jpg", f"number 2 shows {shown}")
    counter = browser.run("return document.querySelector('.pw-view .pw-counter').textContent")
    expect(counter == f"3 / {PICTURES}", f"the counter says {counter!r}")
    browser.wait(lambda d: browser.requested(serving.folder + "big3.jpg"),
                 "number 3 is not loaded ahead while number 2 shows")
    labels = browser.run("return Array.from(document.querySelectorAll('.pw-view button'),"
                         " b => b.className + '=' + b.getAttribute('aria-label'))")
    expect(sorted(labels) == ["pw-close=Schließen", "pw-next=Nächstes Bild",
                              "pw-prev=Vorheriges Bild"], f"the buttons are {labels}")
    expect(browser.run("return location.hash") == "#2", "the address does not follow number 2")
    browser.driver.switch_to.active_element.send_keys(Keys.ARROW_RIGHT)
    shown = browser.view_shows(3)
    expect(shown == serving.folder + "big3.jpg", f"number 3 shows {shown}")
    expect(browser.run("return location.hash") == "#3", "the address does not follow number 3")
    browser.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
    browser.wait(lambda d: d.execute_script("return document.querySelector('.pw-view').hidden"),
                 "Escape does not close the full view")
    focused = browser.run("return document.activeElement.closest('a.pw-link')?.dataset.number")
    expect(focused == "3", f"after closing the focus is on {focused!r}, not the square of number 3")
    expect(browser.run("return location.hash") == "", "the address keeps a picture after closing")


def back_button_closes(browser, fixture, serving):
    browser.load(serving.page)
    browser.third_link().click()
    browser.view_shows(2)
    browser.driver.back()
    browser.wait(lambda d: d.execute_script("return document.querySelector('.pw-view').hidden"),
                 "the back button does not close the full view")
    expect(browser.run("return location.href") == serving.page, "back left the gallery")


def address_opens_picture(browser, fixture, serving):
    browser.load(serving.page + "#5")
    shown = browser.view_shows(5)
    expect(shown == serving.folder + "big5.jpg", f"#5 shows {shown}")


def phone_gets_columns_and_medium(browser, fixture, serving):
    # Chromium takes a bigger candidate it holds in its cache; a phone would not have it.
    browser.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    browser.viewport(360, 740, mobile=True)
    try:
        browser.load(serving.page)
        columns = browser.run("const cells = document.querySelectorAll('.pw-grid > li');"
                              "const top = cells[0].getBoundingClientRect().top;"
                              "return Array.from(cells).filter("
                              " c => c.getBoundingClientRect().top === top).length")
        expect(columns >= 2, f"a 360 px viewport shows {columns} column(s)")
        width = browser.run("return document.documentElement.scrollWidth")
        expect(width <= 360, f"the page is {width} px wide at 360 px")
        browser.third_link().click()
        shown = browser.view_shows(2)
        expect(shown == serving.folder + "pic2.jpg", f"at 360 px number 2 shows {shown}")
        browser.swipe(300, 100)
        shown = browser.view_shows(3)
        expect(shown == serving.folder + "pic3.jpg", f"a swipe to the left shows {shown}")
    finally:
        browser.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        browser.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": False})
        browser.viewport(1280, 800)


def works_without_script(browser, fixture, serving):
    browser.scripts(False)
    try:
        browser.load(serving.page)
        expect(not browser.driver.find_elements(By.CSS_SELECTOR, ".pw-view"),
               "a full view exists without JavaScript")
        link = browser.third_link()
        expect(link.get_attribute("href") == serving.folder + "big2.jpg",
               f"the third square links to {link.get_attribute('href')}")
        link.click()
        browser.wait(lambda d: d.current_url == serving.folder + "big2.jpg",
                     f"the third square opens {browser.driver.current_url}")
    finally:
        browser.scripts(True)


def heading_is_text(browser, fixture, serving):
    browser.load(serving.page)
    try:
        alert = browser.driver.switch_to.alert
        text = alert.text
        alert.dismiss()
        raise CheckFailed(f"the page ran the heading's script: {text}")
    except NoAlertPresentException:
        pass
    heading = browser.run("return document.querySelector('h1.pw-heading').textContent")
    expect(heading == HEADING, f"the heading shows {heading!r}")
    expect(browser.driver.title == HEADING, f"the title is {browser.driver.title!r}")
    scripts = browser.run("return document.scripts.length")
    expect(scripts == 1, f"the page has {scripts} scripts")


CHECKS = [squares_in_run_order, full_view_steps_and_closes, back_button_closes,
          address_opens_picture, phone_gets_columns_and_medium, works_without_script,
          heading_is_text]


def requests_and_errors(browser, serving):
    """What went wrong beside the checks: console errors and requests outside the folder,
    from the browser's log and its network log since the last call."""
    problems = []
    icons = set()
    browser.collect()
    for url, params in browser.requests:
        if url == "about:blank" or any(url.startswith(prefix) for prefix in serving.allowed):
            continue
        if is_browser_icon_probe(url, params):
            icons.add(url)
            continue
        problems.append(f"request outside the folder: {url}")
    for entry in browser.console:
        if entry["level"] == "SEVERE" and entry["message"].split(" ")[0] not in icons:
            problems.append(f"console: {entry['message']}")
    return problems


def is_browser_icon_probe(url, params):
    """Chromium asks every server for /favicon.ico by itself when a page names no icon; that
    request is the browser's, not the page's, and its 404 is no error of the gallery."""
    parts = urllib.parse.urlsplit(url)
    return (parts.scheme == "http" and parts.path == "/favicon.ico" and not parts.query
            and params.get("type") == "Other" and params.get("initiator", {}).get("type") == "other")


def write_screenshots(browser, serving, folder):
    """The README's pictures of the gallery and its full view at 1280 x 800, written only when
    PIXWAND_DOCS_SCREENSHOTS names a folder."""
    browser.load(serving.page)
    browser.driver.save_screenshot(os.path.join(folder, "galerie.png"))
    browser.third_link().click()
    browser.view_shows(2)
    browser.driver.save_screenshot(os.path.join(folder, "galerie-ansicht.png"))


def check_tools(args):
    for tool in (args.chromium, args.chromedriver, args.php, shutil.which("convert")):
        if not tool or not os.access(tool, os.X_OK):
            print(f"SKIP: {tool or 'ImageMagick convert'} fehlt")
            sys.exit(SKIP)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pixwand", required=True)
    parser.add_argument("--site", required=True, help="res/site, the shipped document root")
    parser.add_argument("--gallery", required=True, help="res/gallery, the stylesheet and script")
    parser.add_argument("--php", default="/usr/bin/php")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    args = parser.parse_args()
    check_tools(args)

    work = tempfile.mkdtemp(prefix="pixwand-browser-")
    failures = []
    servers = []
    browser = None
    try:
        fixture = Fixture(args, work)
        fixture.make()
        browser = Browser(args, work)
        for serving in servings(fixture):
            if serving.process:
                servers.append(serving.process)
            if serving.problem:
                failures.append(f"{serving.name}: {serving.problem}")
                print(f"FAIL {serving.name}: no static gallery: {serving.problem}")
                continue
            browser.forget()
            for check in CHECKS:
                try:
                    check(browser, fixture, serving)
                    problems = requests_and_errors(browser, serving)
                    expect(not problems, "; ".join(problems))
                    print(f"PASS {serving.name}: {check.__name__}")
                except CheckFailed as failure:
                    failures.append(f"{serving.name}: {check.__name__}: {failure}")
                    print(f"FAIL {serving.name}: {check.__name__}: {failure}")
                finally:
                    browser.forget()
            if os.environ.get("PIXWAND_DOCS_SCREENSHOTS") and serving.name == "file://":
                write_screenshots(browser, serving, os.environ["PIXWAND_DOCS_SCREENSHOTS"])
    except (RuntimeError, CheckFailed, subprocess.CalledProcessError) as error:
        failures.append(str(error))
        print(f"FAIL setting up: {error}")
    finally:
        if browser:
            browser.quit()
        for server in servers:
            server.terminate()
            server.wait(10)
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(failures)} failed" if failures else "all checks held")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
