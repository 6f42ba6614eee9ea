#!/usr/bin/python3
"""The built web site in real browsers (Chromium, Firefox, WebKitGTK), held against the native
headless game.

Run after scripts/web.sh build: /usr/bin/python3 tests/web/browser_test.py
FROZE_WEB_SITE, FROZE_NATIVE_GAME and FROZE_WEB_TEST_SITE name other folders than build-web/site,
build-web/native/game and build-web/test-site; FROZE_WEB_ENGINES=chromium,firefox picks engines.
A failed test leaves what the browser showed in build-web/browser-failures/TEST (FROZE_WEB_FAILURES
names another folder): screenshot.png, the page's console.txt, boxes.txt (its layout), screen.txt
and browser_output.txt (what the browser and its driver printed, kept out of the log).
Every wait is for a state the page shows (its test face, window.froze in web/page/page.js), with a
limit, and says what it waited for when it fails.
"""
import base64
import functools
import io
import json
import math
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from browser import (Page, QuietHandler, engines, http_server_on, insecure_address, level_page, main_menu, serve,
                     start_browser)

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / 'scripts'))
from indexed_png import read_indexed_png  # noqa: E402
SITE = pathlib.Path(os.environ.get('FROZE_WEB_SITE', ROOT / 'build-web/site'))
NATIVE = pathlib.Path(os.environ.get('FROZE_NATIVE_GAME', ROOT / 'build-web/native/game'))
# Pages of single cases (web/test_pages/), built beside the site.
TEST_SITE = pathlib.Path(os.environ.get('FROZE_WEB_TEST_SITE', ROOT / 'build-web/test-site'))
# What a failed test leaves for the one who mends it: a folder a test, beside the test log.
FAILURES = pathlib.Path(os.environ.get('FROZE_WEB_FAILURES', ROOT / 'build-web/browser-failures'))
FRAME = 1 / 70
CATCH_TONE = 1174.66


# --- the native game ---------------------------------------------------------------------------

def read_png(path):
    """The picture of one of the game's screenshots as RGB bytes, and its size."""
    width, height, rows, palette = read_indexed_png(path)
    lookup = palette + [b'\0\0\0'] * (256 - len(palette))
    return width, height, b''.join(b''.join(lookup[i] for i in row) for row in rows)


def native_run(keys, data=NATIVE, clock=None, trace=False, record=None):
    """Runs the headless game with `keys`; returns its screenshots in order, and its trace."""
    with tempfile.TemporaryDirectory() as folder:
        shots = []

        def shot(match):
            shots.append(os.path.join(folder, 'shot%04d.png' % len(shots)))
            return 'shot:' + shots[-1]
        script = re.sub(r'\bshot\b', shot, keys)
        command = [str(NATIVE / 'froze'), '--headless', '--data', str(data), '--keys', script]
        if clock:
            command += ['--clock', clock]
        if trace:
            command += ['--trace', os.path.join(folder, 'trace.txt')]
        if record:
            command += ['--record', str(record)]
        subprocess.run(command, check=False, stdout=subprocess.DEVNULL, timeout=120)
        frames = [read_png(path) for path in shots]
        text = pathlib.Path(folder, 'trace.txt').read_text() if trace else ''
        return frames, text


def frames_every(interval, count):
    return ' '.join('shot wait:%.10f' % interval for _ in range(count))


def differing_pixels(a, b):
    if a[:2] != b[:2]:
        return 'size %dx%d against %dx%d' % (a[0], a[1], b[0], b[1])
    count = sum(1 for i in range(0, len(a[2]), 3) if a[2][i:i + 3] != b[2][i:i + 3])
    return '%d pixels differ' % count


def tone_strength(samples, rate, frequency):
    """The share of the samples' energy at `frequency` (Goertzel)."""
    coefficient = 2 * math.cos(2 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for sample in samples:
        s1, s2 = sample + coefficient * s1 - s2, s1
    power = s1 * s1 + s2 * s2 - coefficient * s1 * s2
    energy = sum(s * s for s in samples) * len(samples) / 2
    return power / energy if energy else 0.0


def strongest_tone_share(samples, rate, frequency, window=2048):
    return max((tone_strength(samples[i:i + window], rate, frequency)
                for i in range(0, max(1, len(samples) - window), window // 2)), default=0.0)


def every_pass_until(seconds):
    """How many frames_every(FRAME / 2, ...) take to pass `seconds` and a little more."""
    return math.ceil((seconds + 0.2) / (FRAME / 2))


def trace_time(trace, event):
    return float(re.search(r'^(\S+) ' + event, trace, re.M).group(1))


# A record handed to the page as a player does: `how` is 'picked' (the "Watch a record" file
# input) or 'dropped' (on the page).
HAND_OVER_A_RECORD = """
const [text, how] = arguments;
sessionStorage.clear();
const files = new DataTransfer();
files.items.add(new File([text], 'level.record', { type: 'text/plain' }));
if (how === 'picked') {
  const picker = document.getElementById('watch-file');
  picker.files = files.files;
  picker.dispatchEvent(new Event('change'));
} else {
  document.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
}
"""


# The standard layout's buttons.
A, B, X, Y, LEFT_SHOULDER, BACK, START, UP, DOWN, LEFT, RIGHT = 0, 1, 2, 3, 4, 8, 9, 12, 13, 14, 15


class ScriptedPad:
    """A game pad that navigator.getGamepads() reports, pressed by the test; every change is
    waited for until the page has seen it."""

    def __init__(self, page):
        self.page = page
        # frozeTaps: buttons shown pressed to one look at the pad, and let go at the next.
        page.run("""
            window.frozePad = { index: 0, id: 'scripted pad', connected: true, mapping: 'standard', timestamp: 0,
                                axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
            window.frozeTaps = [];
            Object.defineProperty(navigator, 'getGamepads', { configurable: true, value: () => {
              const taps = frozeTaps.splice(0);
              return [{ ...frozePad, buttons: frozePad.buttons.map((b, i) => taps.includes(i) ? { pressed: true, value: 1 } : b) }];
            } });
            window.dispatchEvent(new Event('gamepadconnected'));""")

    def set(self, button, down):
        self.page.run('frozePad.buttons[arguments[0]] = { pressed: arguments[1], value: arguments[1] ? 1 : 0 }',
                      button, down)
        self.page.wait_for(lambda: (button in self.page.run('return froze.padButtons()')) == down,
                           'the page to see button %d %s' % (button, 'down' if down else 'up'))

    def press(self, button):
        """Down at one look of the page's at the pad and up at its next: however slowly the test
        gets its turn, never held long enough to repeat."""
        self.page.run('frozeTaps.push(arguments[0])', button)
        self.page.wait_for(lambda: self.page.run('return !frozeTaps.length && !froze.padButtons().includes(arguments[0])',
                                                 button), 'the page to see button %d pressed and let go' % button)

    def chord(self, held, button):
        self.set(held, True)
        self.press(button)
        self.set(held, False)

    def stick(self, x):
        self.page.run('frozePad.axes[0] = arguments[0]', x)


def preloading(source):
    """A handler that serves the site with `source` run in its page before the page's own scripts."""
    class Preloading(QuietHandler):
        def do_GET(self):
            if self.path.split('?')[0] not in ('/', '/index.html'):
                return super().do_GET()
            page = pathlib.Path(self.directory, 'index.html').read_text()
            body = page.replace('<head>', '<head>\n<script>' + source + '</script>', 1).encode()
            self.send_response(200)
            self.send_header('Content-Type', 'text/html; charset=utf-8')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
    return Preloading


def page_screenshot(browser):
    """The PNG that PrintScreen would download now."""
    encoded = browser.run_async('const done = arguments[arguments.length - 1];'
                                'froze.screenshotPng().then((blob) => blob.arrayBuffer()).then((bytes) => {'
                                '  let text = "";'
                                '  for (const byte of new Uint8Array(bytes)) text += String.fromCharCode(byte);'
                                '  done(btoa(text)); });')
    return base64.b64decode(encoded)


def highlighted(page):
    """The main menu's item in the highlight's colour."""
    text = page.text()
    rows = text.split('--- attrs')[0].splitlines()[1:]
    attrs = text.split('--- attrs')[1].splitlines()[1:]
    for row, colours in zip(rows, attrs):
        for item in ('1)Begin Game', '2)Practice Game', '3)About', '4)Exit'):
            at = row.find(item)
            if at >= 0 and colours[2 * at:2 * at + 2] == '0f':
                return item
    return None


def exact_colour_share(png, box, colours):
    """Of the lit pixels of `box` in the screenshot `png`, the share that are exactly one of
    `colours` (RGB triples): what a sharp picture shows, and a smeared one does not."""
    from PIL import Image
    picture = Image.open(io.BytesIO(png)).convert('RGB').crop(box)
    counts = picture.getcolors(picture.width * picture.height)
    lit = sum(count for count, colour in counts if colour != (0, 0, 0))
    exact = sum(count for count, colour in counts if colour != (0, 0, 0) and colour in colours)
    return exact / lit if lit else None


def linear_steps(size, target, factor):
    """The weights (target x size) by which the page's linear reduction makes each of `target`
    pixels from `size` pixels enlarged `factor` times by nearest neighbour: a reduction by more
    than 2 goes in steps of at most 2, as the page draws it."""
    import numpy
    weights = numpy.repeat(numpy.eye(size), factor, axis=0)
    sizes = [size * factor]
    while sizes[-1] > 2 * target:
        sizes.append(max(target, math.ceil(sizes[-1] / 2)))
    sizes.append(target)
    for source, wanted in zip(sizes, sizes[1:]):
        at = (numpy.arange(wanted) + 0.5) * source / wanted - 0.5
        low = numpy.clip(numpy.floor(at), 0, source - 1).astype(int)
        high = numpy.clip(low + 1, 0, source - 1)
        part = numpy.clip(at - low, 0, 1)
        step = numpy.zeros((wanted, source))
        step[numpy.arange(wanted), low] += 1 - part
        step[numpy.arange(wanted), high] += part
        weights = step @ weights
    return weights


def expected_reduction(frame, width, height):
    """The native frame as the page shows it on a canvas of width x height device pixels that no
    whole factor fills: RGB bytes."""
    import numpy
    frame_width, frame_height, rgb = frame
    factor = max(1, math.ceil(max(width / frame_width, height / frame_height) - 1e-6))
    across = linear_steps(frame_width, width, factor)
    down = linear_steps(frame_height, height, factor)
    pixels = numpy.frombuffer(rgb, numpy.uint8).reshape(frame_height, frame_width, 3).astype(float)
    reduced = numpy.stack([down @ pixels[:, :, channel] @ across.T for channel in range(3)], axis=2)
    return numpy.clip(numpy.rint(reduced), 0, 255).astype(numpy.uint8).tobytes()


def difference(a, b):
    """The mean and the 99.9th percentile of the channels' differences of two RGB pictures."""
    import numpy
    gaps = numpy.abs(numpy.frombuffer(a, numpy.uint8).astype(int) - numpy.frombuffer(b, numpy.uint8).astype(int))
    return gaps.mean(), numpy.percentile(gaps, 99.9)


# --- the tests ---------------------------------------------------------------------------------

def open_browser(test, engine, width=1280, height=960, touch=False):
    """A browser for `test`, which quits with it, after keeping what it showed if it failed."""
    browser = start_browser(engine, width, height, touch)
    test.addCleanup(browser.quit)
    test.addCleanup(keep_what_the_browser_shows, test, browser)
    return browser


def has_failed(test):
    """Whether `test`, or one of its subtests, has failed so far."""
    result = test._outcome.result
    return any(case is test or getattr(case, 'test_case', None) is test for case, _ in result.failures + result.errors)


def keep_what_the_browser_shows(test, browser):
    """For a failed test: the page's screenshot, its console, its layout boxes and what the browser
    printed, in a folder of the test's beside the log."""
    if not has_failed(test):
        return
    folder = FAILURES / ('%s-%d' % (test.id().split('.', 1)[-1], len(getattr(browser, 'pages', []))))
    folder.mkdir(parents=True, exist_ok=True)
    kept = {
        'screenshot.png': browser.screenshot,
        'console.txt': lambda: '\n'.join(browser.run('return window.froze ? froze.consoleLines() : ["(no page)"]')) + '\n',
        'boxes.txt': lambda: '%s\n%r\n' % (browser.run('return location.href'), browser.run(Page.BOXES)),
        'screen.txt': lambda: browser.run('return window.froze ? froze.screenText() : ""'),
        'browser_output.txt': browser.output,
    }
    for name, read in kept.items():
        try:
            contents = read()
        except Exception as error:  # a page that broke is what is being reported
            contents = 'could not be read: %s\n' % error
        (folder / name).write_bytes(contents if isinstance(contents, bytes) else contents.encode())
    print('\n  %s failed on %s: what the browser showed is in %s' % (test.id(), browser.engine, folder), file=sys.stderr)


def image_sizes(data):
    """The sizes ('WxH') of a PNG, or of each image in an ICO file."""
    if data.startswith(b'\x89PNG\r\n\x1a\n'):
        width, height = struct.unpack('>II', data[16:24])
        return {'%dx%d' % (width, height)}
    reserved, kind, count = struct.unpack('<HHH', data[:6])
    if (reserved, kind) != (0, 1):
        raise AssertionError('neither a PNG nor an ICO file')
    # An ICO entry's 0 stands for 256.
    return {'%dx%d' % (data[6 + 16 * i] or 256, data[7 + 16 * i] or 256) for i in range(count)}


class SiteTest(unittest.TestCase):
    """Serves the built site while the class's tests run."""

    @classmethod
    def setUpClass(cls):
        if cls.engine not in engines():
            raise unittest.SkipTest('%s is not among FROZE_WEB_ENGINES' % cls.engine)
        if not (SITE / 'froze.wasm').exists():
            raise unittest.SkipTest('no site in %s: run scripts/web.sh build' % SITE)
        cls.server = serve(SITE)
        cls.url = 'http://127.0.0.1:%d/' % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def open_browser(self, width=1280, height=960, touch=False):
        return open_browser(self, self.engine, width, height, touch)

    def assertCanvasIsOneOf(self, page, frames, what, frame=None):
        """The frame given, or else the canvas once a loaded browser has drawn what the screen
        already holds, is one of `frames`."""
        if frame is None:
            try:
                page.wait_for(lambda: page.canvas_frame()[0] in frames, what + ' on the canvas', timeout=20)
                return
            except AssertionError:
                frame = page.canvas_frame()
        frame, text, _ = frame
        if frame in frames:
            return
        nearest = min((differing_pixels(frame, f) for f in frames), key=lambda d: int(d.split()[0]) if d[0].isdigit() else 1 << 30)
        self.fail('%s on %s: the canvas matches none of the %d native frames (nearest: %s); the screen shows:\n%s'
                  % (what, self.engine, len(frames), nearest, text))

    def assertFinalScreenIs(self, page, keys, data, size):
        final = subprocess.run([str(NATIVE / 'froze'), '--headless', '--data', str(data), '--keys', keys],
                               capture_output=True, text=True, timeout=60).stdout
        frame, shown, _ = page.canvas_frame()
        self.assertEqual(tuple(frame[:2]), size)
        self.assertTrue(any(frame[2]), 'the final screen is not on the canvas')
        without_times = functools.partial(re.sub, r' t=[0-9.]+ ---', ' ---')
        self.maxDiff = None
        self.assertEqual(without_times(shown), without_times(final))


class EveryEngine(SiteTest):
    """What every engine must show and play. One subclass an engine runs these (below)."""
    engine = None

    def test_every_screen_matches_the_native_game_pixel_for_pixel(self):
        browser = self.open_browser()
        page = Page(browser, self.url + '?trace')
        page.wait_text('Enter your Computer Speed')
        question, _ = native_run('shot')
        self.assertCanvasIsOneOf(page, question, 'the speed question')

        page.type('1')
        page.wait_text('Presents')
        # The splash cycles its colours on every pass of its loop, which runs at most once a frame
        # and may fall behind. The frame on the canvas went out at a time of the program's clock:
        # the native run takes a frame at every pass from the key to that time and a little after.
        key_at = trace_time(page.run("return froze.readFile('trace.txt')"), 'key 1')
        splash = page.frame_after(key_at)
        since_key = splash[2] - key_at
        every_pass, _ = native_run('1 ' + frames_every(FRAME / 2, every_pass_until(since_key)))
        self.assertCanvasIsOneOf(page, every_pass, 'the splash %.3f s after the key' % since_key, splash)

        page.type(' ')
        page.wait_text('Begin Game')
        menu, _ = native_run('1 space shot')
        self.assertCanvasIsOneOf(page, menu, 'the main menu over the title picture')

        page.type('Enter', 'Enter')
        page.wait_text('Level')
        briefing, _ = native_run('1 space enter enter shot')
        self.assertCanvasIsOneOf(page, briefing, 'the briefing')

        page.type('Enter')
        page.wait_text('Flakes left')
        page.start_tap()
        trace = page.run("return froze.readFile('trace.txt')")
        scene = page.frame_after(trace_time(trace, 'seed') + 0.5)
        heard = []
        page.wait_for(lambda: heard.extend(page.take_tap()[0]) or max(map(abs, heard), default=0.0) > 0.01,
                      'the song to be heard in the level')
        # Back to the menu before the slow native run, while the level is surely still on.
        page.type('q')
        page.wait_text('Begin Game')
        # The flakes fall where the seed says; the seed is the time of day, so the native run
        # starts at the time that gives it the browser's seed.
        seed = float(re.search(r'^\S+ seed (\S+)$', trace, re.M).group(1))
        _, native_trace = native_run('1 space enter enter enter', clock='00:00:00', trace=True)
        start = round(seed * 100) - math.floor(trace_time(native_trace, 'seed') * 100 + 1e-6)
        clock = '%02d:%02d:%02d.%02d' % (start // 360000, start // 6000 % 60, start // 100 % 60, start % 100)
        since_level = scene[2] - trace_time(trace, 'seed')
        frames, native_trace = native_run('1 space enter enter enter ' + frames_every(FRAME / 2, every_pass_until(since_level)),
                                          clock=clock, trace=True)
        self.assertIn('seed %s\n' % re.search(r'seed (\S+)', trace).group(1), native_trace)
        self.assertCanvasIsOneOf(page, frames, 'the game scene', scene)

        page.type('ArrowDown', 'ArrowDown', 'Enter')
        page.wait_text('Credits')
        credits, _ = native_run('1 space down down enter shot')
        self.assertCanvasIsOneOf(page, credits, 'the credits')

        page.type('Enter')
        page.wait_text('Begin Game')
        page.type('ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter')
        page.wait_for(lambda: page.run('return froze.ended()'), 'the end of the program')
        # The program ends on the exit screen without reading the keyboard again, so the native
        # run has no shot of it: its final text and attributes dump stands in, against the
        # same dump of the browser's screen and the canvas's size.
        self.assertFinalScreenIs(page, '1 space down down down enter', NATIVE, (720, 400))
        self.assertTrue(page.run("return !document.getElementById('again').hidden"), 'no "Play again" link')
        trace = page.run("return froze.readFile('trace.txt')")
        self.assertIn('end 0', trace)

        # The session's record, downloaded from the page, replays natively as the same session:
        # the same trace, to the last FM write.
        self.assertTrue(page.run("return !document.getElementById('record').hidden"), 'no record to download')
        self.assertEqual(page.run("return document.getElementById('record').download"), 'froze.record',
                         'the download is not named as the program names its record')
        record = browser.run_async(
            "fetch(document.getElementById('record').href).then((r) => r.text()).then(arguments[0])")
        with tempfile.TemporaryDirectory() as folder:
            pathlib.Path(folder, 'web.record').write_text(record)
            subprocess.run([str(NATIVE / 'froze'), '--headless', '--data', str(NATIVE), '--replay', 'web.record',
                            '--trace', 'replay.txt'], cwd=folder, stdout=subprocess.DEVNULL, check=True, timeout=60)
            self.assertEqual(pathlib.Path(folder, 'replay.txt').read_text(), trace)

    def test_the_screenshot_is_the_windows_indexed_png(self):
        browser = self.open_browser()
        page = main_menu(browser, self.url)
        with tempfile.TemporaryDirectory() as folder:
            shot, native = pathlib.Path(folder, 'page.png'), pathlib.Path(folder, 'native.png')
            shot.write_bytes(page_screenshot(browser))
            subprocess.run([str(NATIVE / 'froze'), '--headless', '--data', str(NATIVE), '--keys',
                            '1 space shot:' + str(native)], check=True, stdout=subprocess.DEVNULL, timeout=60)
            self.assertEqual(read_indexed_png(shot), read_indexed_png(native), 'the main menu\'s screenshot')
            # Chromium's and Firefox's deflate write libpng's zlib stream, so the files are the same;
            # WebKit's compresses otherwise, to the same picture.
            if self.engine != 'webkit':
                self.assertEqual(shot.read_bytes(), native.read_bytes(), 'the bytes of the screenshot')

    def test_the_first_screen_is_up_before_the_program_and_takes_the_keys_typed_at_it(self):
        released = threading.Event()
        self.addCleanup(released.set)

        class ProgramHeldBack(QuietHandler):
            def do_GET(self):
                if self.path.startswith('/froze.wasm'):
                    released.wait(60)
                super().do_GET()
        server = serve(SITE, ProgramHeldBack)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        browser = self.open_browser()
        page = Page(browser, 'http://127.0.0.1:%d/' % server.server_address[1], wait_for_the_game=False)
        page.wait_for(lambda: browser.run('return window.froze && froze.firstFrameAt() > 0'), 'the first screen')
        question, _ = native_run('shot')
        self.assertCanvasIsOneOf(page, question, 'the first screen before the program', page.canvas_frame())
        browser.press('1')
        self.assertFalse(browser.run('return froze.started()'), 'the program came before its file')
        released.set()
        page.wait_text('Presents')
        self.assertGreater(browser.run('return froze.programFrameAt()'), browser.run('return froze.firstFrameAt()'))

    def test_the_picture_is_sharp_at_any_size(self):
        # A desktop at two sizes, a phone upright (three device pixels a CSS pixel), a 4K screen.
        sizes = [(1280, 900, 1), (1366, 768, 1), (390, 844, 3), (3840, 2160, 1)]
        browser = self.open_browser()
        page = main_menu(browser, self.url)
        # The colours of the menu as the native game shows it: the canvas may still hold the
        # screen before it when the text already says the menu.
        (menu,), _ = native_run('1 space shot')
        colours = {tuple(menu[2][i:i + 3]) for i in range(0, len(menu[2]), 3)}
        shares = []
        for width, height, ratio in sizes:
            if ratio != 1 and self.engine == 'webkit':
                continue  # its driver cannot set the pixel ratio
            browser.set_size(width, height, ratio)
            page.wait_for(lambda: page.run('return innerWidth') == width, 'the new size')
            page.wait_settled('%dx%d' % (width, height))
            page.wait_for(lambda: page.run(self.LAID_OUT), 'the picture laid out at %dx%d' % (width, height))
            box = ('const r = froze.canvas.getBoundingClientRect(), k = devicePixelRatio;'
                   'return [r.left * k, r.top * k, r.right * k, r.bottom * k].map(Math.round)')
            # A screenshot may come before the browser has laid out and drawn the resized canvas.
            share = page.wait_for(lambda: exact_colour_share(browser.screenshot(), page.run(box), colours),
                                  'the canvas drawn at %dx%d' % (width, height))
            shares.append('%dx%d@%d: %.0f %%' % (width, height, ratio, 100 * share))
            # A linear reduction of the frame enlarged by a whole factor leaves about half the lit
            # pixels in the palette's colours; one straight from the frame, a quarter.
            self.assertGreater(share, 0.4, 'the picture is soft at %dx%d (x%d) on %s: %s'
                               % (width, height, ratio, self.engine, ', '.join(shares)))
        print('\n  exact palette colours among lit pixels on %s: %s' % (self.engine, ', '.join(shares)))

    # The menu's frame at each size: the whole factor shown by default (0: reduced smoothly to fit).
    # Rows at another pixel ratio are skipped on WebKitGTK, whose driver cannot set one.
    PICTURE_SIZES = [((1280, 900, 1), 0), ((1920, 1080, 1), 2), ((2560, 1440, 1), 0), ((390, 844, 3), 0),
                     ((844, 390, 3), 2), ((500, 400, 1), 0)]
    LAID_OUT = """const r = document.getElementById('screen').getBoundingClientRect(), k = devicePixelRatio;
                  const [width, height] = froze.picture().area;
                  return width === Math.floor(r.width * k) && height === Math.floor(r.height * k);"""
    PLACED = """const r = froze.canvas.getBoundingClientRect(), k = devicePixelRatio;
                return [(r.left + scrollX) * k, (r.top + scrollY) * k, r.width * k, r.height * k];"""

    def open_menu(self, browser, url=None):
        page = Page(browser, url or self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ')
        page.wait_text('Begin Game')
        (menu,), _ = native_run('1 space shot')
        page.wait_for(lambda: page.canvas_frame()[0] == menu, 'the menu on the canvas')
        return page, menu

    def resize(self, browser, page, width, height, ratio):
        browser.set_size(width, height, ratio)
        page.wait_for(lambda: page.run('return [innerWidth, innerHeight, devicePixelRatio]') == [width, height, ratio],
                      'a viewport of %dx%d at %d' % (width, height, ratio))
        # The canvas laid out anew for the size: it sits in the 4:3 rectangle that fits.
        page.wait_for(lambda: page.run(self.LAID_OUT), 'the picture laid out at %dx%d' % (width, height))

    def test_the_picture_takes_a_whole_factor_where_it_nearly_fills_the_height_else_fills(self):
        browser = self.open_browser()
        page, _ = self.open_menu(browser)
        for (width, height, ratio), factor in self.PICTURE_SIZES:
            if ratio != 1 and self.engine == 'webkit':
                continue
            with self.subTest(size='%dx%d@%d' % (width, height, ratio)):
                self.resize(browser, page, width, height, ratio)
                shown = page.run('return froze.picture()')
                self.assertEqual(shown['factor'], factor, shown)
                fit = shown['fitHeight']
                if factor:
                    self.assertEqual((shown['width'], shown['height']), (640 * factor, 480 * factor))
                    self.assertGreaterEqual(480 * factor, 0.85 * fit)
                else:
                    # As large as fits, a few device pixels less where that makes whole CSS pixels.
                    self.assertLessEqual(shown['fitWidth'] - shown['width'], 7, shown)
                    self.assertLessEqual(fit - shown['height'], 7, shown)
                    self.assertTrue(480 * math.floor(fit / 480) < 0.85 * fit, 'a whole factor would have done')
                # One canvas pixel to one device pixel, on whole device pixels: the browser scales nothing.
                left, top, across, down = page.run(self.PLACED)
                self.assertAlmostEqual(across, shown['width'], delta=0.05)
                self.assertAlmostEqual(down, shown['height'], delta=0.05)
                self.assertAlmostEqual(left, round(left), delta=0.05)
                self.assertAlmostEqual(top, round(top), delta=0.05)
                self.assertEqual(page.run('return [froze.canvas.width, froze.canvas.height]'), [shown['width'], shown['height']])

    def test_the_scaling_setting_is_the_players_and_kept_for_the_next_visit(self):
        browser = self.open_browser()
        page, _ = self.open_menu(browser)
        choose = """const choice = document.getElementById('scaling'); choice.value = arguments[0];
                    choice.dispatchEvent(new Event('change', { bubbles: true }));"""
        # (setting, viewport) -> the whole factor shown; below 1x no whole factor fits at all.
        for setting, (width, height), factor in (('whole', (1280, 900), 1), ('whole', (500, 400), 0),
                                                 ('fill', (1920, 1080), 0), ('auto', (1920, 1080), 2)):
            with self.subTest(setting=setting, size='%dx%d' % (width, height)):
                self.resize(browser, page, width, height, 1)
                page.run(choose, setting)
                page.wait_for(lambda: page.run('return froze.picture().scaling') == setting, 'the setting taken')
                self.assertEqual(page.run('return froze.picture().factor'), factor)
        self.assertIsNone(page.run("return localStorage.getItem('froze-scaling')"), 'the default is stored')
        page.run(choose, 'whole')
        self.assertEqual(page.run("return localStorage.getItem('froze-scaling')"), 'whole')
        if self.engine != 'webkit':  # its driver shows no accessibility tree
            self.assertTrue(browser.accessible('combobox', 'The picture'), 'the setting has no name a screen reader says')
        self.resize(browser, page, 1280, 900, 1)
        page = Page(browser, self.url)
        page.wait_for(lambda: page.run('return froze.picture().factor') == 1, 'whole pixels after the reload')
        self.assertEqual(page.run("return document.getElementById('scaling').value"), 'whole')

    def test_every_engine_shows_the_same_reduced_pixels(self):
        # Expected: the native menu enlarged by a whole factor, then reduced linearly by steps of
        # at most 2, to the canvas's own size (which the header's font may change a little). At
        # 500x400 the reduction is by 1.3, at 1280x900 an enlargement by 1.8 seen as 2 reduced;
        # a phone at 3 device pixels a CSS pixel where the driver can set it.
        browser = self.open_browser()
        page, menu = self.open_menu(browser)
        for width, height, ratio in ((1280, 900, 1), (500, 400, 1), (390, 844, 3)):
            if ratio != 1 and self.engine == 'webkit':
                continue
            with self.subTest(size='%dx%d@%d' % (width, height, ratio)):
                self.resize(browser, page, width, height, ratio)
                page.wait_for(lambda: page.run('return froze.picture().factor') == 0, 'a reduced picture')
                across, down, drawn = page.canvas_pixels()
                mean, worst = difference(drawn, expected_reduction(menu, across, down))
                print('\n  %s at %dx%d@%d against the expected reduction: mean %.2f, 99.9th percentile %d'
                      % (self.engine, width, height, ratio, mean, worst))
                self.assertLess(mean, 1.5, 'the canvas is not the expected reduction')
                self.assertLessEqual(worst, 24, 'the canvas is not the expected reduction')
                # What the screen shows is what the page drew.
                from PIL import Image
                left, top, _, _ = [round(value) for value in page.run(self.PLACED)]
                shot = Image.open(io.BytesIO(browser.screenshot())).convert('RGB')
                shown = shot.crop((left, top, left + across, top + down)).tobytes()
                mean, worst = difference(shown, drawn)
                self.assertLess(mean, 1.0, 'the screen is not the canvas as drawn (mean %.2f)' % mean)

    # The canvas as the level's frames left it, then drawn whole from the same frame, in one task
    # of the page's: the channels that differ, how many and the worst; null when a frame came
    # between the two after all (a program overdue on a loaded machine may present one as the
    # page lays itself out).
    DRAWN_WHOLE_AGAIN = """const c = froze.canvas, context = c.getContext('2d');
        const frame = froze.frameNumber();
        const before = context.getImageData(0, 0, c.width, c.height).data;
        window.dispatchEvent(new Event('resize'));
        const after = context.getImageData(0, 0, c.width, c.height).data;
        if (froze.frameNumber() !== frame) return null;
        let count = 0, worst = 0;
        for (let i = 0; i < before.length; ++i) {
          const gap = Math.abs(before[i] - after[i]);
          if (gap) { ++count; worst = Math.max(worst, gap); }
        }
        return [count / before.length, worst, froze.picture().factor];"""

    def test_a_level_drawn_change_by_change_is_the_picture_drawn_whole(self):
        # A level's frames change a few flakes each, and the page draws only what they reach:
        # reduced, where a change blends into its neighbours, and at a whole factor. Engines
        # blend a small canvas and a large one up to a dozen levels apart at a few pixels; a
        # stale flake leaves hundreds.
        page = level_page(self.open_browser(), self.url)
        for scaling in ('fill', 'whole'):
            with self.subTest(scaling=scaling):
                page.run("const s = document.getElementById('scaling'); s.value = arguments[0];"
                         "s.dispatchEvent(new Event('change'))", scaling)

                def after_20_frames_drawn_whole_again():
                    frames = page.run('return froze.frameNumber()')
                    page.wait_for(lambda: page.run('return froze.frameNumber()') > frames + 20, '20 frames of the level')
                    return page.run(self.DRAWN_WHOLE_AGAIN)
                share, worst, factor = page.wait_for(after_20_frames_drawn_whole_again,
                                                     'a frame drawn whole again before the next came')
                self.assertEqual(factor == 0, scaling == 'fill', 'the picture is not %s' % scaling)
                self.assertLess(share, 1e-4, 'the picture drawn change by change is not the one drawn whole')
                self.assertLessEqual(worst, 24, 'the picture drawn change by change is not the one drawn whole')

    def site_with_record(self, folder, name, keys):
        """A copy of the site in `folder` with the native game's record of `keys` beside it, served;
        the site's folder and address."""
        site = pathlib.Path(folder, 'site')
        shutil.copytree(SITE, site)
        native_run(keys, record=site / name)
        server = serve(site)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return site, 'http://127.0.0.1:%d/' % server.server_address[1]

    def test_a_record_plays_in_the_page_as_it_does_natively(self):
        with tempfile.TemporaryDirectory() as folder:
            site, url = self.site_with_record(folder, 'level.record', '1 space enter enter enter wait:2 q down down down enter')
            (site / 'bad.record').write_text('froze-record 1\nthis is not a record\n')
            native = subprocess.run([str(NATIVE / 'froze'), '--headless', '--data', str(NATIVE), '--replay',
                                     str(site / 'level.record'), '--trace', str(site / 'native.txt')],
                                    capture_output=True, text=True, timeout=60)
            browser = self.open_browser()
            # The record plays from a first key, which starts its sound.
            page = Page(browser, url + '?trace&replay=level.record', first_key='x')
            page.start_tap()
            self.assertIn('Watching level.record:', page.asked, 'the record is not shown by its name')
            page.wait_for(lambda: page.run('return froze.ended()'), 'the record to end', timeout=60)
            self.assertEqual(page.run("return froze.readFile('trace.txt')"), (site / 'native.txt').read_text())
            without_times = functools.partial(re.sub, r' t=[0-9.]+ ---', ' ---')
            self.assertEqual(without_times(page.text()), without_times(native.stdout))
            samples, _ = page.take_tap()
            # A record waits for its sound only so long (a browser may hold it back): an output that
            # starts later than that on a loaded machine misses the record's song, and the page knows.
            if page.run('return froze.audio.recordStartedWithSound'):
                self.assertGreater(max(map(abs, samples), default=0.0), 0.01,
                                   'the record played without its sound (%d samples rendered, the output %s%s)'
                                   % (len(samples), page.run('return froze.audio.context.state'),
                                      ', asleep' if page.run('return froze.audio.asleep') else ''))
            self.assertTrue(page.run("return document.getElementById('record').hidden"), 'a watched record offered again')

            # The same record picked with "Watch a record", or dropped on the page, plays the same.
            record = (site / 'level.record').read_text()
            for how in ('picked', 'dropped'):
                with self.subTest(how=how):
                    page = Page(browser, url)
                    page.run(HAND_OVER_A_RECORD, record, how)
                    # The page keeps the record and reloads itself at ?watch: the test's scripts run
                    # in that new document, never in the old one or between the two.
                    page = Page.arriving(browser, '?watch', first_key='x')
                    self.assertIn('Watching level.record:', page.asked, 'the %s record is not shown by its name' % how)
                    page.wait_for(lambda: page.run('return froze.ended()'), 'the %s record to end' % how)
                    self.assertEqual(without_times(page.text()), without_times(native.stdout))

            browser.get(url + '?replay=bad.record')
            page.wait_for(lambda: page.run('return window.froze && froze.ended()'), 'the bad record to be refused')
            status = page.run("return document.getElementById('status').textContent")
            self.assertIn('cannot be played', status)
            self.assertIn('bad.record', status, 'the message does not name the record the player gave')
            self.assertNotIn('watched.record', status)
            self.assertNotIn('\n', status)


    def test_keys_at_the_still_menu_are_shown_at_once(self):
        browser = self.open_browser()
        page = Page(browser, self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ')
        page.wait_text('Begin Game')
        # When the canvas got each key, and when the next frame went out, as the page sees them.
        page.run("""
            const page = Module.frozePage, present = page.present, sleep = page.sleep;
            window.seen = { keyAt: 0, answeredAt: 0, sleepEnd: 0, keySleepEnd: 0 };
            page.present = (image, time) => {
              if (seen.keyAt && !seen.answeredAt) seen.answeredAt = performance.now();
              present(image, time);
            };
            page.sleep = (ms) => {
              seen.sleepEnd = performance.now() + ms;
              return sleep(ms).then(() => { seen.sleepEnd = 0; });
            };
            froze.canvas.addEventListener('keydown', () => {
              seen.keyAt = performance.now(); seen.answeredAt = 0; seen.keySleepEnd = seen.sleepEnd;
            }, true);
        """)
        # A key during the long wait of a still menu is answered at once, not when the wait
        # would have ended.
        expected = ['2)Practice Game', '3)About', '4)Exit', '1)Begin Game', '2)Practice Game']
        for item in expected:
            page.wait_for(lambda: page.run('return seen.sleepEnd > performance.now() + 2000'),
                          'the still menu to sleep two seconds more')
            # Typed at the canvas, which has the focus, without a click: a click wakes the game by itself.
            browser.key_down('ArrowDown')
            browser.key_up('ArrowDown')
            page.wait_for(lambda: page.run('return seen.answeredAt'), 'the key to be shown')
            key_at, answered_at, sleep_end = page.run('return [seen.keyAt, seen.answeredAt, seen.keySleepEnd]')
            self.assertTrue(sleep_end, 'the key came after the long sleep ended')
            self.assertLess(answered_at, sleep_end, 'a key at the still menu was shown only when the sleep ended, '
                            '%.0f ms after the key' % (answered_at - key_at))
            page.wait_for(lambda: highlighted(page) == item, 'the highlight on ' + item)

    # Every sleep of the game: when it began, how long it asked for, when it ended; and when the
    # last frame went out.
    LOG_SLEEPS = """
        const page = Module.frozePage, sleep = page.sleep, present = page.present;
        window.still = { sleeps: [], presentedAt: performance.now() };
        page.present = (image, time) => { still.presentedAt = performance.now(); present(image, time); };
        page.sleep = (ms) => {
          const entry = { at: performance.now(), ms, end: 0 };
          still.sleeps.push(entry);
          return sleep(ms).then(() => { entry.end = performance.now(); });
        };"""

    def test_a_watched_record_keeps_its_own_time_at_a_still_screen(self):
        # Keys of a record come at their recorded times, which a page asleep for seconds would
        # miss: the still menu of a watched record is polled at the game's rate.
        with tempfile.TemporaryDirectory() as folder:
            _, url = self.site_with_record(folder, 'still.record', '1 space wait:4 down down down enter')
            page = Page(self.open_browser(), url + '?replay=still.record', first_key='x')
            page.run(self.LOG_SLEEPS)
            page.wait_for(lambda: page.run('return froze.ended()'), 'the record to end', timeout=60)
            longest = page.run('return Math.max(...still.sleeps.map((s) => s.ms))')
            self.assertLess(longest, 100, 'the watched record slept %d ms at once' % longest)

    def test_a_still_menu_sleeps_the_longer_the_stiller_and_wakes_for_anything_the_player_does(self):
        page = Page(self.open_browser(), self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ')
        page.wait_text('Begin Game')
        page.run(self.LOG_SLEEPS)
        # Counted by the page's own clock from its last frame: a loaded host makes wakes later, and fewer.
        page.wait_for(lambda: page.run('return performance.now() > still.presentedAt + 6000'), '6 s of a still menu')
        wakes = page.run('return still.sleeps.filter((s) => s.at > still.presentedAt + 2000'
                         ' && s.at < still.presentedAt + 6000).length')
        self.assertLessEqual(wakes, 3, 'the menu, still for 2 to 6 s, woke the page %d times' % wakes)

        def during_a_sleep_of(asked, script=''):
            """Runs `script` in the page during a sleep of `asked` ms or more; that sleep's index."""
            return page.wait_for(lambda: page.run(
                'const i = still.sleeps.length - 1, s = still.sleeps[i];'
                'if (s.end || s.ms < arguments[0]) return 0;' + script + '; return i + 1;', asked),
                'a sleep of %d ms' % asked) - 1

        def sleeps_from(index):
            page.wait_for(lambda: page.run('return still.sleeps.length > arguments[0] + 1', index), 'the next sleep')
            return page.run('return still.sleeps.slice(arguments[0], arguments[0] + 2)', index)

        # Whatever the player does ends the sleep at once, and the game polls at its frame rate again.
        events = {
            'a pointer on the screen': "froze.canvas.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }))",
            'a resize': "window.dispatchEvent(new Event('resize'))",
            'the page hidden or shown': "document.dispatchEvent(new Event('visibilitychange'))",
            'a key the game does not take': "froze.canvas.dispatchEvent(new KeyboardEvent('keydown',"
                                            " { key: 'Shift', code: 'ShiftLeft', bubbles: true }))",
        }
        for what, script in events.items():
            with self.subTest(event=what):
                ended, following = sleeps_from(during_a_sleep_of(1500, script))
                self.assertLess(ended['end'], ended['at'] + ended['ms'], 'the sleep went on to its end')
                self.assertLess(following['ms'], 2 * FRAME * 1000, 'the game slept on')
        # A key typed while the page sleeps for seconds is taken at once.
        index = during_a_sleep_of(8000)
        page.type('ArrowDown')
        page.wait_for(lambda: highlighted(page) == '2)Practice Game', 'the key to move the highlight')
        ended, following = sleeps_from(index)
        self.assertLess(ended['end'], ended['at'] + ended['ms'], 'the key waited for the sleep to end')
        self.assertLess(following['ms'], 2 * FRAME * 1000, 'the game slept on after the key')

    def test_a_slow_computer_still_shows_the_level(self):
        page = level_page(self.open_browser(), self.url)
        # A slow computer: every frame takes 150 ms to draw, longer than the level's pauses, and
        # every wait 20 ms of work more, so the game's loop never waits for a frame of its own.
        page.run("""const page = Module.frozePage, present = page.present, sleep = page.sleep;
                    const busy = (ms) => { const end = performance.now() + ms; while (performance.now() < end); };
                    window.frozeFrames = 0;
                    page.present = (image, time) => { busy(150); ++frozeFrames; present(image, time); };
                    page.sleep = (ms) => { busy(20); return sleep(ms); };""")
        page.wait_for(lambda: page.run('return frozeFrames') >= 3, 'three frames of the slow level (it stands still)')

    # The browser does not count the first activations as one: the sound stays held back until
    # the test lets it go, as a phone's first tap that only the pointerdown of reached.
    HELD_BACK = """
        window.frozeHoldBack = true;
        const Real = window.AudioContext, resume = Real.prototype.resume;
        Real.prototype.resume = function () { return frozeHoldBack ? Promise.resolve() : resume.call(this); };
        window.AudioContext = class extends Real {
          constructor(options) { super(options); if (frozeHoldBack) this.suspend(); }
        };"""
    # Every resume, the first and every wake from the silence sleep, is held until the test lets
    # it go: frozeResumes[i].release().
    SLOW_RESUME = """
        window.frozeResumes = [];
        const resume = AudioContext.prototype.resume;
        AudioContext.prototype.resume = function () {
          const entry = { at: performance.now(), done: false };
          frozeResumes.push(entry);
          return new Promise((release) => { entry.release = release; })
            .then(() => resume.call(this)).then(() => { entry.done = true; entry.doneAt = performance.now(); });
        };"""

    def sound_status(self, page):
        return page.run("const s = document.getElementById('sound-status'); return s.hidden ? '' : s.textContent")

    def splash_with(self, source, until_the_splash=True):
        """The page at its splash after a first key, `source` run before the page's own scripts.
        The server puts it into the page (WebKitGTK's driver cannot run a script before the
        page's own)."""
        server = serve(SITE, preloading(source))
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        page = Page(self.open_browser(), 'http://127.0.0.1:%d/' % server.server_address[1])
        if until_the_splash:
            page.type('1')
            page.wait_text('Presents')
        return page

    def release_resume_after(self, page, index, milliseconds):
        """Lets the `index`th resume go once it has waited `milliseconds`, by a timer of the page's
        own: a loaded machine delays it as it delays the page's own limit for a wake, never past it."""
        page.wait_for(lambda: page.run('return frozeResumes.length > arguments[0]', index), 'resume %d' % index)
        page.run('const r = frozeResumes[arguments[0]];'
                 'setTimeout(() => r.release(), Math.max(0, r.at + arguments[1] - performance.now()))', index, milliseconds)
        page.wait_for(lambda: page.run('return frozeResumes[arguments[0]].done', index), 'resume %d to be let go' % index)

    def hear_a_level(self, page, what, after_the_sleep=False):
        """From the splash into a level (after the silent menu has let the output sleep, if
        asked), listening until the song is heard; returns the sound statuses shown meanwhile."""
        page.type(' ')
        page.wait_text('Begin Game')
        if after_the_sleep:
            page.wait_for(lambda: page.run('return froze.audio.asleep'), 'the silent menu to let the output sleep')
        page.type('Enter', 'Enter', 'Enter')
        page.wait_text('Flakes left')
        page.start_tap()
        heard, said = [], set()

        def listen():
            said.add(self.sound_status(page))
            heard.extend(page.take_tap()[0])
            return max(map(abs, heard), default=0.0) > 0.01
        page.wait_for(listen, 'the song to be heard ' + what, timeout=15)
        return said

    def test_sound_starts_on_a_later_activation_however_late(self):
        for when in ('at once', 'after the page said it has none'):
            with self.subTest(second_key=when):
                page = self.splash_with(self.HELD_BACK)
                page.run('frozeHoldBack = false')
                if when != 'at once':
                    page.wait_for(lambda: 'No sound yet' in self.sound_status(page),
                                  'the page to say that the browser held the sound back')
                self.hear_a_level(page, 'from a key %s, after a first key the browser held back' % when)
                self.assertEqual(self.sound_status(page), '')

    def test_a_slow_resume_is_waited_for_not_given_up(self):
        page = self.splash_with(self.SLOW_RESUME)
        self.release_resume_after(page, 0, 3500)
        # The page gives up on a wake after 10 s (page.js's wakeGivesUpAfter), rightly.
        if page.run('return frozeResumes[0].doneAt - frozeResumes[0].at') >= 10000:
            self.skipTest('this machine took longer to resume the sound than the page waits for a wake')
        page.type(' ')
        page.wait_text('Begin Game')
        page.wait_for(lambda: page.run('return froze.audio.asleep'), 'the silent menu to let the output sleep')
        wake = page.run('return frozeResumes.length')
        page.type('Enter', 'Enter', 'Enter')
        page.wait_text('Flakes left')
        # The level's song wakes the output; its resume is held. Meanwhile the page knows that a
        # wake is pending: a key asks for no second resume, and nothing says the sound failed.
        page.wait_for(lambda: page.run('return frozeResumes.length') > wake, 'the level to wake the output')
        # What follows holds while the wake is younger than the page's limit for it (page.js's
        # wakeGivesUpAfter): after that the page gives up on it, and a key rightly tries again.
        pending = """const s = document.getElementById('sound-status');
                     return { young: performance.now() - frozeResumes[arguments[0]].at < 10000, waking: froze.audio.waking,
                              resumes: frozeResumes.length, said: s.hidden ? '' : s.textContent };"""
        at_the_wake = page.run(pending, wake)
        page.type('ArrowLeft')
        page.wait_for(lambda: page.run('return performance.now() > frozeResumes[arguments[0]].at + 3500', wake),
                      'the wake to be slow')
        slow = page.run(pending, wake)
        if not slow['young']:
            self.skipTest('this machine took longer than the page waits for a wake to look at one')
        self.assertTrue(at_the_wake['waking'], 'a pending wake is not known as one')
        self.assertEqual(slow['resumes'], wake + 1, 'a key during a pending wake asked for another resume')
        self.assertEqual(slow['said'], '', 'a slow wake from the silence sleep was shown as a failure')
        page.start_tap()
        page.run('frozeResumes[arguments[0]].release()', wake)
        heard = []
        page.wait_for(lambda: heard.extend(page.take_tap()[0]) or max(map(abs, heard), default=0.0) > 0.01,
                      'the song to be heard after the slow wake')
        self.assertFalse(page.run('return froze.audio.waking'), 'the wake stays pending after the resume')
        self.assertEqual(self.sound_status(page), '')

    def test_the_output_plays_the_sound_the_game_renders(self):
        page = level_page(self.open_browser(), self.url)
        page.wait_for(lambda: page.run('return froze.audio.context && froze.audio.context.state === "running"'),
                      'the sound to run')
        self.assertEqual(page.run('return froze.audio.node.constructor.name'), 'AudioWorkletNode')
        page.start_listening()
        rendered, heard = [], []
        # What the page rendered last is still queued, and the listener holds its last block.
        not_yet_played = 4 * 4096

        def both_have_sound():
            rendered.extend(page.take_tap()[0])
            heard.extend(page.take_tap(heard=True)[0])
            return len(rendered) > 49716 + not_yet_played and max(map(abs, heard), default=0.0) > 0.01
        page.wait_for(both_have_sound, 'a second of the song at the output')
        heard.extend(page.take_tap(heard=True)[0])
        # Every stretch of the song the page rendered is in what the output played, sample for sample.
        played = struct.pack('<%df' % len(heard), *heard)
        stretches = [rendered[at:at + 256] for at in range(0, len(rendered) - not_yet_played, 1024)
                     if max(map(abs, rendered[at:at + 256])) > 0.01]
        found = sum(1 for stretch in stretches if struct.pack('<256f', *stretch) in played)
        self.assertGreater(len(stretches), 5)
        self.assertGreater(found, 0.8 * len(stretches), 'the output played %d of %d stretches of the song it was given'
                           % (found, len(stretches)))

    # Resumes refused, or left pending for ever, while frozeResumesRun is false: as a browser may
    # treat a wake from the silence sleep that comes outside a key or a tap.
    RESUMES_HELD = """
        const [how] = arguments;
        const resume = AudioContext.prototype.resume;
        window.frozeResumesRun = true;
        AudioContext.prototype.resume = function () {
          if (frozeResumesRun) return resume.call(this);
          return how === 'refused' ? Promise.reject(new DOMException('not now', 'NotAllowedError')) : new Promise(() => {});
        };"""

    def test_a_wake_the_browser_refuses_or_never_answers_is_said_and_retried_at_the_next_key(self):
        for how in ('refused', 'pending'):
            with self.subTest(resume=how):
                page = Page(self.open_browser(), self.url)
                page.run(self.RESUMES_HELD, how)
                page.type('1')
                page.wait_text('Presents')
                page.type(' ')
                page.wait_text('Begin Game')
                page.wait_for(lambda: page.run('return froze.audio.asleep'), 'the silent menu to let the output sleep')
                page.run('frozeResumesRun = false')
                page.type('Enter', 'Enter', 'Enter')
                page.wait_text('Flakes left')
                page.wait_for(lambda: 'No sound yet' in self.sound_status(page), 'the page to say the sound is held back')
                self.assertFalse(page.run('return froze.audio.waking'), 'the page waits on a resume that never comes')
                page.run('frozeResumesRun = true')
                page.start_tap()
                page.type('ArrowLeft')
                heard = []
                page.wait_for(lambda: heard.extend(page.take_tap()[0]) or max(map(abs, heard), default=0.0) > 0.01,
                              'the song to be heard after the key (%s wake)' % how, timeout=15)
                page.wait_for(lambda: self.sound_status(page) == '', 'the sound status to clear')

    def test_outside_a_secure_context_the_song_plays_through_the_fallback_output(self):
        address = insecure_address()
        if address is None:
            self.skipTest('no address but loopback here, where every page is a secure context')
        server = http_server_on(SITE, 0, address)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        browser = self.open_browser()
        page = Page(browser, 'http://%s:%d/' % (address, server.server_address[1]))
        self.assertFalse(page.run('return window.isSecureContext'))
        page.type('1')
        page.wait_text('Presents')
        said = self.hear_a_level(page, 'outside a secure context')
        self.assertEqual(page.run('return froze.audio.node.constructor.name'), 'ScriptProcessorNode')
        self.assertEqual(said - {''}, set(), 'the page said the sound failed')

    def test_a_level_played_with_a_game_pad_alone(self):
        browser = self.open_browser()
        page = Page(browser, self.url)
        pad = ScriptedPad(page)
        pad.chord(BACK, UP)  # 1 at the speed question
        page.wait_text('Presents')
        pad.press(START)
        page.wait_text('Begin Game')
        self.assertEqual(highlighted(page), '1)Begin Game')
        pad.press(DOWN)
        page.wait_for(lambda: highlighted(page) == '2)Practice Game', 'the highlight to move down')
        pad.press(UP)
        page.wait_for(lambda: highlighted(page) == '1)Begin Game', 'the highlight to move back up')
        pad.press(A)
        page.wait_text('Beginner')
        pad.press(A)
        page.wait_text('Level')
        pad.press(A)
        page.wait_text('Flakes left')
        start = page.wait_for(lambda: target_column(page.text()) + 1, 'the target') - 1
        pad.press(RIGHT)
        page.wait_for(lambda: target_column(page.text()) not in (-1, start), 'the D-pad to move the target')
        moved = target_column(page.text())
        pad.stick(-1.0)
        page.wait_for(lambda: target_column(page.text()) not in (-1, moved), 'the stick to move the target')
        pad.stick(0.0)
        caught = play_the_level_to_its_end(page, lambda key: pad.press(RIGHT if key == 'ArrowRight' else LEFT))
        self.assertGreater(caught, 0, 'no flake caught with the pad')
        page.wait_text('Next Level:  2')

    def test_the_pads_keys_and_the_fm_emulator_are_the_players_and_kept_for_the_next_visit(self):
        browser = self.open_browser()
        page = Page(browser, self.url)
        choose = """const choice = document.getElementById(arguments[0]); choice.value = arguments[1];
                    choice.dispatchEvent(new Event('change', { bubbles: true }));"""
        chosen = "return ['pad-x', 'pad-back', 'opl'].map((id) => document.getElementById(id).value)"
        self.assertEqual(page.run(chosen), ['none', 'none', 'nuked'])
        page.run(choose, 'pad-x', 'space')
        page.run(choose, 'pad-back', '5')
        page.run(choose, 'opl', 'mame')
        if self.engine != 'webkit':  # its driver shows no accessibility tree
            self.assertTrue(browser.accessible('combobox', 'X'), 'the X setting has no name a screen reader says')
        page = Page(browser, self.url + '?trace')
        self.assertEqual(page.run(chosen), ['space', '5', 'mame'], 'the choices were not kept')
        pad = ScriptedPad(page)
        pad.chord(BACK, UP)  # a digit: Back's own key stays untyped
        page.wait_text('Presents')
        # Keyless buttons type Esc, which the opening screen, waiting for the space bar, passes by.
        pad.press(Y)
        pad.press(LEFT_SHOULDER)
        pad.press(BACK)  # alone: its own key
        pad.press(X)  # now the space bar
        page.wait_text('Begin Game')
        def trace():
            return page.run("return froze.readFile('trace.txt')") or ''
        page.wait_for(lambda: ' key space' in trace(), 'the space bar in the trace')
        keys = [line.split()[2] for line in trace().splitlines() if line.split()[1:2] == ['key']]
        self.assertEqual(keys, ['1', 'esc', 'esc', '5', 'space'])
        record = page.run("return froze.readFile('froze.record')")
        self.assertEqual(record.splitlines()[1], 'opl mame', 'the kept FM emulator was not taken')
        # The address wins for its visit.
        page = Page(browser, self.url + '?opl=nuked')
        page.wait_for(lambda: (page.run("return froze.readFile('froze.record')") or '').startswith('froze-record'),
                      'the record begun')
        self.assertEqual(page.run("return froze.readFile('froze.record')").splitlines()[1], 'opl nuked')
        self.assertEqual(page.run("return document.getElementById('opl').value"), 'mame')


    def test_the_volume_and_mute_change_what_is_heard_and_last_to_the_next_visit(self):
        browser = self.open_browser()
        page = Page(browser, self.url)
        page.type('1')  # a key starts the sound
        page.wait_text('Presents')
        page.wait_for(lambda: page.run('return !!froze.audio.gain'), 'the sound output')
        gain = 'return froze.audio.gain.gain.value'
        self.assertEqual(page.run(gain), 1)
        # The slider takes the keyboard's arrows, as any slider does.
        page.run("document.getElementById('volume').focus()")
        for _ in range(5):
            browser.key_down('ArrowLeft')
            browser.key_up('ArrowLeft')
        page.wait_for(lambda: page.run("return document.getElementById('volume').value") == '50', 'the volume at 50')
        self.assertAlmostEqual(page.run(gain), 0.25, places=3)
        page.run("document.getElementById('mute').click()")
        self.assertEqual(page.run(gain), 0)
        self.assertEqual(page.run("return document.getElementById('mute').textContent"), 'Unmute')
        page = Page(browser, self.url)
        self.assertEqual(page.run("return document.getElementById('volume').value"), '50', 'the volume was not kept')
        self.assertEqual(page.run("return document.getElementById('mute').getAttribute('aria-pressed')"), 'true',
                         'the mute was not kept')
        page.type('1')
        page.wait_for(lambda: page.run('return !!froze.audio.gain'), 'the sound output after the reload')
        self.assertEqual(page.run(gain), 0)

    def test_tab_and_shift_tab_move_the_focus_and_never_reach_the_game(self):
        browser = self.open_browser()
        page = Page(browser, self.url + '?trace')
        focused = 'return document.activeElement.id || document.activeElement.tagName.toLowerCase()'
        self.assertEqual(page.run(focused), 'canvas', 'the screen has no keys at load')
        for keys, after in ((['Tab'], lambda now: now != 'canvas'), (['Shift', 'Tab'], lambda now: now == 'fullscreen')):
            with self.subTest(keys='+'.join(keys)):
                page.run("document.getElementById('canvas').focus()")
                for key in keys:
                    browser.key_down(key)
                for key in reversed(keys):
                    browser.key_up(key)
                page.wait_for(lambda: after(page.run(focused)), '%s to move the focus off the screen' % '+'.join(keys))
        # The game still reads its keys, and none of those.
        page.type('1')
        page.wait_text('Presents')
        self.assertNotIn(' key tab', page.run("return froze.readFile('trace.txt')"))

    # A file handed to the viewer as a player picks it: `text`, then its last byte up to `size` bytes.
    PICK_A_FILE = """
        const [name, text, size] = arguments;
        const start = new TextEncoder().encode(text), bytes = new Uint8Array(size);
        bytes.fill(start[start.length - 1]);
        bytes.set(start.subarray(0, size));
        const files = new DataTransfer();
        files.items.add(new File([bytes], name, { type: 'text/plain' }));
        const picker = document.getElementById('watch-file');
        picker.files = files.files;
        picker.dispatchEvent(new Event('change'));"""

    def test_what_keeps_a_record_or_an_address_from_playing_is_said_in_the_page_at_once(self):
        status = "return document.getElementById('status').textContent"
        notice = "return document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent"
        browser = self.open_browser()
        # Files the viewer looks at before it keeps them, whatever their size.
        page = Page(browser, self.url)
        for name, text, size, said in (
                ('noise.bin', '\x07random\x00bytes', 50 << 20, 'noise.bin is no record of the game'),
                ('empty.record', 'x', 0, 'empty.record is empty'),
                ('long.record', 'froze-record 2\nopl nuked\nt x', 20 << 20, 'longer than 64 KB'),
                ('big.record', 'froze-record 2\nopl nuked\nstart 43200\n', 5 << 20,
                 'big.record is 5.0 MB: the page watches records of up to 4.0 MB')):
            with self.subTest(file=name):
                page.run("document.getElementById('status').textContent = ''")
                page.run(self.PICK_A_FILE, name, text, size)
                page.wait_for(lambda: said in page.run(status), 'the viewer to say: ' + said)
                self.assertEqual(page.run("return sessionStorage.getItem('froze-watched-record')"), None)
        # Addresses that cannot play: said without asking for a key first.
        bad = 'bad-for-%s.record' % self.engine
        (SITE / bad).write_text('froze-record 2\nthis is not a record\n')
        self.addCleanup((SITE / bad).unlink)
        for address, said, where in (
                ('?watch', 'No record is waiting to be watched', status),
                ('?replay=', 'The address names no record', status),
                ('?replay=' + bad, 'This record cannot be played: cannot replay ' + bad + ': line 2', status),
                ('?opl=MAME', '?opl=MAME in the address names no FM emulator of the game', notice)):
            with self.subTest(address=address):
                browser.run('sessionStorage.clear()')
                page = Page(browser, self.url + address, wait_for_the_game=False)
                page.wait_for(lambda: page.run('return window.froze && froze.ended()'), 'the page to give up on ' + address)
                self.assertIn(said, page.run(where))
                self.assertNotIn('press a key', page.run(status))

    def test_the_icons_to_install_with_are_the_sizes_they_claim_and_kept_offline(self):
        """The manifest's icons and /favicon.ico (the sizes the page's head gives it), read through
        the page once its server is gone: the service worker must have kept each."""
        with tempfile.TemporaryDirectory() as folder:
            site = pathlib.Path(folder, 'site')
            shutil.copytree(SITE, site)
            server = serve(site)
            url = 'http://127.0.0.1:%d/' % server.server_address[1]
            browser = self.open_browser()
            page = Page(browser, url)
            page.wait_for(lambda: page.run('return !!navigator.serviceWorker.controller'), 'the service worker to take the page')
            manifest = json.loads((site / 'froze.webmanifest').read_text())
            claimed = {icon['src']: {icon['sizes']} for icon in manifest['icons']}
            self.assertEqual({s for sizes in claimed.values() for s in sizes}, {'192x192', '512x512'})
            self.assertIn('maskable', [icon.get('purpose') for icon in manifest['icons']])
            favicon = re.search(r'<link rel="icon" href="favicon.ico" sizes="([^"]+)"', (site / 'index.html').read_text())
            self.assertIsNotNone(favicon, "the page's head names no favicon.ico")
            claimed['favicon.ico'] = set(favicon.group(1).split())
            server.shutdown()
            server.server_close()
            read = ('fetch(arguments[0], {cache: "no-store"}).then((r) => r.ok ? r.arrayBuffer() : null)'
                    '.then((b) => arguments[1](b && Array.from(new Uint8Array(b))), () => arguments[1](null))')
            for name, sizes in claimed.items():
                with self.subTest(icon=name):
                    served = browser.run_async(read, '/' + name)
                    self.assertIsNotNone(served, '%s is not kept for play offline' % name)
                    self.assertEqual(bytes(served), (site / name).read_bytes())
                    self.assertEqual(image_sizes(bytes(served)), sizes)


class ChromiumOnly(SiteTest):
    """What needs Chromium's own protocol: downloads, a frozen or hidden page, the network."""
    engine = 'chromium'

    def setUp(self):
        self.browser = self.open_browser()
        self.driver = self.browser.driver

    def test_a_missing_file_gives_the_native_message(self):
        with tempfile.TemporaryDirectory() as folder:
            site = pathlib.Path(folder, 'site')
            shutil.copytree(SITE, site)
            (site / 'froze.bmp.gz').unlink()
            data = pathlib.Path(folder, 'data')
            data.mkdir()
            for name in ('win.bmp', 'froze.qvx'):
                shutil.copy(NATIVE / name, data)
            server = serve(site)
            try:
                page = Page(self.browser, 'http://127.0.0.1:%d/' % server.server_address[1])
                page.type('1')
                page.wait_text('Presents')
                page.type(' ')
                page.wait_for(lambda: self.driver.execute_script('return froze.ended()'), 'the failure')
                self.assertIn('File not found', page.text())
                self.assertFinalScreenIs(page, '1 space', data, (640, 480))
                # The last screen stays for a screenshot.
                shot = pathlib.Path(folder, 'shot.png')
                shot.write_bytes(page_screenshot(self.browser))
                self.assertEqual(read_indexed_png(shot)[:2], (640, 480))
            finally:
                server.shutdown()
                server.server_close()

    def test_a_page_opened_from_a_file_explains_itself(self):
        self.driver.get((SITE / 'index.html').as_uri())
        notice = self.driver.find_element('id', 'notice')
        self.assertTrue(notice.is_displayed())
        self.assertIn('serve the folder', notice.text)
        self.assertFalse(self.driver.find_element('id', 'canvas').is_displayed())

    def test_focus_size_and_a_hidden_page_leave_the_game_playable(self):
        page = Page(self.browser, self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ')
        page.wait_text('Begin Game')
        # A key held while the page loses its focus, is resized and hidden must not go on
        # repeating, nor come back as a burst of queued keys.
        items = ['1)Begin Game', '2)Practice Game', '3)About', '4)Exit']
        ActionChains(self.driver).key_down(Keys.DOWN, self.driver.find_element('id', 'canvas')).perform()
        page.wait_for(lambda: highlighted(page) != items[0], 'the held key to move the highlight')
        self.driver.execute_script("document.getElementById('fullscreen').focus()")
        at_the_blur = highlighted(page)
        page.count_wakes()
        self.driver.set_window_size(700, 900)
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window('tab')
        self.driver.close()
        self.driver.switch_to.window(first)
        # The menu polls its keys at the frame rate after anything the player does: a held key
        # would have moved the highlight on by the tenth pass.
        self.driver.execute_script("window.dispatchEvent(new Event('resize'))")
        page.wait_for(lambda: page.wakes() >= 10, 'ten passes of the menu after the focus left')
        ActionChains(self.driver).key_up(Keys.DOWN).perform()
        self.driver.set_window_size(1280, 960)
        self.assertEqual(highlighted(page), at_the_blur, 'the held key went on after the focus left')
        self.driver.find_element('id', 'canvas').click()
        page.type('ArrowDown')
        following = items[(items.index(at_the_blur) + 1) % len(items)]
        page.wait_for(lambda: highlighted(page) == following, 'the next key to move the highlight')
        self.assertEqual(self.driver.execute_script('return scrollY'), 0, 'game keys scrolled the page')

    def test_print_screen_and_alt_enter_belong_to_the_page(self):
        with tempfile.TemporaryDirectory() as folder:
            self.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': folder})
            page = Page(self.browser, self.url)
            page.wait_text('Enter your Computer Speed')
            for kind in ('rawKeyDown', 'keyUp'):
                self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', {
                    'type': kind, 'key': 'PrintScreen', 'code': 'PrintScreen', 'windowsVirtualKeyCode': 44})
            name = re.compile(r'froze-\d{4}-\d\d-\d\d-\d{6}\.png$')

            def shots():
                return sorted(path for path in pathlib.Path(folder).iterdir() if name.match(path.name))
            page.wait_for(lambda: shots() and shots()[0].stat().st_size > 0, 'the screenshot download')
            # The window's screenshot of the same screen: the same indexed picture, 256 colours.
            native = pathlib.Path(folder, 'native.png')
            subprocess.run([str(NATIVE / 'froze'), '--headless', '--data', str(NATIVE), '--keys', 'shot:' + str(native)],
                           check=True, stdout=subprocess.DEVNULL, timeout=60)
            page.wait_for(lambda: read_indexed_png(shots()[0]) is not None, 'the whole screenshot')
            self.assertEqual(read_indexed_png(shots()[0]), read_indexed_png(native))
            self.assertEqual(shots()[0].read_bytes(), native.read_bytes())
            self.assertEqual(len(shots()), 1, 'the key-up after the key-down saved again')
        fullscreen = 'return document.fullscreenElement && document.fullscreenElement.id'
        for expected in ('play', None):
            ActionChains(self.driver).key_down(Keys.ALT, self.driver.find_element('id', 'canvas')).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()
            page.wait_for(lambda: self.driver.execute_script(fullscreen) == expected, 'full screen')
            self.assertEqual(self.driver.execute_script(fullscreen), expected)
        self.assertIn('Enter your Computer Speed', page.text(), 'a key of the page reached the game')

    def test_without_web_audio_the_game_plays_on_silent_and_says_so_once(self):
        self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                    {'source': 'delete window.AudioContext; delete window.webkitAudioContext;'})
        page = Page(self.browser, self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ')
        page.wait_text('Begin Game')
        status = self.driver.find_element('id', 'sound-status')
        self.assertIn('No sound', status.text)
        self.assertIn('plays on silent', status.text)
        self.assertNotIn('No sound', self.driver.find_element('id', 'notice').text)

    def test_a_page_frozen_during_a_level_comes_back_playing(self):
        page = level_page(self.browser, self.url)
        page.start_tap()
        heard = []
        page.wait_for(lambda: heard.extend(page.take_tap()[0]) or max(map(abs, heard), default=0.0) > 0.01,
                      'the song to be heard in the level')
        # The browser freezes a page in the background: no timers, no audio callbacks. How long
        # it stays frozen is what is tried here, not a wait for anything.
        self.driver.execute_cdp_cmd('Page.setWebLifecycleState', {'state': 'frozen'})
        time.sleep(5)
        self.driver.execute_cdp_cmd('Page.setWebLifecycleState', {'state': 'active'})
        before = page.text().split('--- attrs')[0]
        page.start_tap()
        heard = []
        rate = page.run('return froze.audio.context.sampleRate')
        page.wait_for(lambda: heard.extend(page.take_tap()[0]) or len(heard) > rate,
                      'a second of sound after the page came back (it stalled)')
        self.assertGreater(max(map(abs, heard)), 0.01, 'the song did not come back')
        page.wait_for(lambda: page.text().split('--- attrs')[0] != before, 'the game to move on after it came back')

    def test_after_one_visit_it_plays_offline_and_takes_a_new_version(self):
        class Cacheable(QuietHandler):
            """Lets the browser's own cache keep every file an hour: a worker that took a file
            from there rather than from the site would keep an old version of it."""
            def end_headers(self):
                self.send_header('Cache-Control', 'max-age=3600')
                super().end_headers()
        with tempfile.TemporaryDirectory() as folder:
            site = pathlib.Path(folder, 'site')
            shutil.copytree(SITE, site)
            server = serve(site, Cacheable)
            port = server.server_address[1]
            url = 'http://127.0.0.1:%d/' % port
            Page(self.browser, url)
            cache_names = 'return caches.keys().then((names) => arguments[0](names.filter((n) => n.startsWith("froze-"))))'
            self.browser.run_async('navigator.serviceWorker.ready.then(() => arguments[0]())')
            self.assertEqual(len(self.browser.run_async(cache_names)), 1)

            # A new version changes the page and a file beside it: the new worker takes both.
            (site / 'index.html').write_text((site / 'index.html').read_text().replace('<head>', '<head><!-- again -->', 1))
            (site / 'README.md').write_text((site / 'README.md').read_text() + '\nPublished again.\n')
            worker = site / 'service_worker.js'
            worker.write_text(re.sub(r"version = '\w+'", "version = 'published-again'", worker.read_text()))
            page = Page(self.browser, url)
            page.wait_for(lambda: self.browser.run_async(cache_names) == ['froze-published-again'],
                          'the new version to replace the old cache')
            for name, changed in (('index.html', '<!-- again -->'), ('README.md', 'Published again.')):
                cached = self.browser.run_async('caches.open("froze-published-again").then((c) => c.match(arguments[0]))'
                                                '.then((r) => r ? r.text() : "").then(arguments[1])', name)
                self.assertTrue(changed in cached, 'the new version cached an old %s' % name)

            # Offline, with nothing in the browser's own cache, the worker serves the page and the
            # program, and the game plays.
            server.shutdown()
            server.server_close()
            self.driver.execute_cdp_cmd('Network.clearBrowserCache', {})
            page = Page(self.browser, url)
            self.assertTrue('<!-- again -->' in self.driver.page_source, 'offline, the page is not the new version')
            page.type('1')
            page.wait_text('Presents')
            page.type(' ')
            page.wait_text('Begin Game')


    def test_a_new_version_is_offered_beside_a_running_game_and_taken_by_its_button(self):
        with tempfile.TemporaryDirectory() as folder:
            site = pathlib.Path(folder, 'site')
            shutil.copytree(SITE, site)
            server = serve(site)
            self.addCleanup(server.server_close)
            self.addCleanup(server.shutdown)
            url = 'http://127.0.0.1:%d/' % server.server_address[1]
            Page(self.browser, url)
            self.browser.run_async('navigator.serviceWorker.ready.then(() => arguments[0]())')
            page = Page(self.browser, url)
            self.assertTrue(page.run('return !!navigator.serviceWorker.controller'), 'the worker does not serve the page')
            page.type('1')
            page.wait_text('Presents')
            page.type(' ')
            page.wait_text('Begin Game')
            offered = "return !document.getElementById('update').hidden"
            self.assertFalse(page.run(offered), 'a new version offered before there is one')

            worker = site / 'service_worker.js'
            worker.write_text(re.sub(r"version = '\w+'", "version = 'published-again'", worker.read_text()))
            page.run('navigator.serviceWorker.getRegistration().then((registration) => registration.update())')
            page.wait_for(lambda: page.run(offered), 'the page to offer the new version')
            self.assertTrue(page.run('return froze.started() && !froze.ended()'), 'the new version ended the game')
            self.assertIn('Begin Game', page.text())
            page.run("window.beforeTheUpdate = true; document.getElementById('update').click()")
            page.wait_for(lambda: page.run('return !window.beforeTheUpdate && window.froze && froze.started()'),
                          'the new version to start')
            self.assertFalse(page.run(offered), 'the new version offers itself again')


class StillWaitForKey(unittest.TestCase):
    """waitForKey at a still screen (the win screen's wait), on a page of its own; one subclass an
    engine runs it (below)."""
    engine = None

    def test_a_still_wait_for_a_key_wakes_the_page_seldom_and_takes_the_key(self):
        if not (TEST_SITE / 'froze.wasm').exists():
            self.skipTest('no test pages in %s: run scripts/web.sh build' % TEST_SITE)
        server = serve(TEST_SITE)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        page = Page(open_browser(self, self.engine), 'http://127.0.0.1:%d/' % server.server_address[1])
        # A wait that polled at the frame rate would never sleep as long.
        page.run('const page = Module.frozePage, sleep = page.sleep; window.longestSleep = 0;'
                 'page.sleep = (ms) => { longestSleep = Math.max(longestSleep, ms); return sleep(ms); };')
        page.wait_for(lambda: page.run('return longestSleep') >= 500, 'the still wait to sleep half a second at once')
        page.type('x')
        page.wait_for(lambda: 'key taken' in page.run('return froze.printed()'), 'the key to be taken')


class TouchScreen(SiteTest):
    """A phone's screen and a whole level played on the on-screen keys, on each engine whose
    driver can touch. Not WebKitGTK: its driver turns touch actions into a mouse's events (pointer
    type "mouse", no touch events) and has no touch emulation, so the browser has no coarse pointer
    and no touch points and the page rightly shows no on-screen keys; nor can it set a phone's
    pixel ratio."""
    engine = None

    def test_a_phone_upright_and_sideways_uses_its_screen(self):
        phone = self.open_browser(390, 844, touch=True)
        phone.set_size(390, 844, 3)
        page = Page(phone, self.url)
        page.wait_settled('the phone upright')
        upright = page.boxes()
        header, canvas, keys = upright['header'], upright['canvas'], upright['keys']
        self.assertLess(header[3] - header[1], 60, 'the header takes more than a row')
        self.assertEqual((canvas[0], canvas[2]), (0, 390), 'the screen is not across the phone')
        self.assertLessEqual(keys[1] - canvas[3], 2, 'the keys are not right under the screen')
        self.assertEqual(len(upright['digits']), 10)
        self.assertEqual(upright['steer'], [], 'keys of play at the speed question')
        page.touch('1')
        page.wait_text('Presents')
        page.wait_settled('the keys of play')
        playing = page.boxes()
        self.assertEqual(playing['digits'], [], 'the digit keys stay after the speed question')
        for left, top, right, bottom in playing['steer']:
            self.assertGreaterEqual(min(right - left, bottom - top), 96, 'the left and right keys are small')

        phone.set_size(844, 390, 3)
        page.wait_for(lambda: page.run('return innerWidth') == 844, 'the phone to turn')
        page.wait_settled('the phone sideways')
        sideways = page.boxes()
        header, canvas, keys = sideways['header'], sideways['canvas'], sideways['keys']
        self.assertLess(header[3] - header[1], 40, 'the header takes more than a row')
        self.assertGreaterEqual(keys[0], canvas[2] - 1, 'the keys are not beside the screen')
        # The screen's area, which the picture fills or holds at a whole factor.
        screen = sideways['screen']
        self.assertGreater((screen[3] - screen[1]) / (390 - (header[3] - header[1])), 0.9, 'the screen is small')
        for left, top, right, bottom in sideways['steer']:
            self.assertGreaterEqual(min(right - left, bottom - top), 44, 'the left and right keys are small')

    def test_a_message_is_readable_whole_on_a_narrow_phone(self):
        phone = self.open_browser(320, 640, touch=True)
        page = Page(phone, self.url + '?replay=', wait_for_the_game=False)
        page.wait_for(lambda: page.run('return window.froze && froze.ended()'), 'the page to give up on an empty ?replay=')
        box = page.run("""const status = document.getElementById('status'), r = status.getBoundingClientRect();
                          return [r.left, r.right, status.scrollWidth, status.clientWidth, innerWidth, status.textContent];""")
        left, right, needed, given, width, text = box
        self.assertIn('The address names no record', text)
        self.assertGreaterEqual(left, 0, 'the message starts off the screen')
        self.assertLessEqual(right, width, 'the message runs off the screen')
        self.assertLessEqual(needed, given, 'the message is cut: ' + text)

    def test_a_phone_upright_gives_its_height_to_the_screen_and_large_keys(self):
        phone = self.open_browser(390, 844, touch=True)
        phone.set_size(390, 844, 3)
        page = Page(phone, self.url)
        for screen in ('the speed question', 'play'):
            with self.subTest(screen=screen):
                if screen == 'play':
                    page.touch('1')
                    page.wait_for(lambda: page.boxes()['digits'] == [], 'the keys of play')
                boxes = page.boxes()
                canvas, keys = boxes['canvas'], boxes['keys']
                used = (canvas[3] - canvas[1]) + (keys[3] - keys[1])
                self.assertGreaterEqual(used / 844, 0.8, 'the screen and keys leave the phone empty')
                for left, top, right, bottom in boxes['digits'] + boxes['steer']:
                    self.assertGreaterEqual(min(right - left, bottom - top), 48, 'a key smaller than a finger')

    def test_a_swipe_on_the_screen_or_its_keys_leaves_the_page_where_it_is(self):
        phone = self.open_browser(390, 844, touch=True)
        page = Page(phone, self.url)
        page.touch('1')
        page.wait_for(lambda: page.boxes()['digits'] == [], 'the keys of play')
        scrolled = 'return Math.round(scrollY)'
        # Outside them, on the help, a swipe scrolls the page, where the driver's touches pan at all.
        page.run('scrollTo(0, 400)')
        page.wait_for(lambda: page.run(scrolled) == 400, 'the page scrolled to its help')
        help_top = page.run("return document.getElementById('about').getBoundingClientRect().top")
        phone.swipe(100, max(help_top, 0) + 40, 120)
        if page.run(scrolled) == 400:
            self.skipTest("%s's driver's touches pan no page" % self.engine)
        page.run('scrollTo(0, 0)')
        page.wait_for(lambda: page.run(scrolled) == 0, 'the page back at its top')
        for what, (x, y) in (('the screen', (195, 200)), ('its keys', tuple(page.touch_key_centre('ArrowLeft')))):
            with self.subTest(swiped=what):
                phone.swipe(x, y, -120)
                phone.swipe(x, y - 120, 120)  # and back: a pull must not reload it either
                self.assertEqual(page.run(scrolled), 0, 'a swipe on %s scrolled the page' % what)
                self.assertTrue(page.run('return froze.started() && !froze.ended()'), 'a swipe on %s reloaded the page' % what)

    def test_a_screen_reader_reads_the_screen_and_hears_the_highlight_move(self):
        phone = self.open_browser(390, 844, touch=True)
        page = Page(phone, self.url)
        said = lambda: page.run("return document.getElementById('announcer').textContent")
        page.touch('1')
        page.wait_text('Presents')
        page.touch(' ')
        page.wait_for(lambda: 'Chosen: 1)Begin Game' in said(), 'the main menu to be said')
        page.touch('ArrowDown')
        page.wait_for(lambda: said() == '2)Practice Game', 'the moved highlight to be said')
        # The screen takes the keys (an application, so that a screen reader hands them on), and
        # the names fit a phone.
        for role, name in (('heading', 'TundRalia FroZe'), ('application', "The game's screen: play it with the on-screen keys"),
                           ('region', "The words on the game's screen"), ('link', "the MIT licence's text"),
                           ('link', "the game's README"), ('button', 'Full screen')):
            self.assertTrue(phone.accessible(role, name), 'no %s named %r in the accessibility tree' % (role, name))
        self.assertFalse(phone.accessible('link', 'its text'), 'a link that does not say where it goes')
        self.assertIn('4)Exit', page.run("return document.getElementById('screen-words').textContent"))

    def test_a_whole_level_on_the_on_screen_keys(self):
        browser = self.open_browser(412, 915, touch=True)
        page = Page(browser, self.url)
        self.assertTrue(page.run("return !document.getElementById('touch-keys').hidden"),
                        'no on-screen keys on a touch screen')
        page.touch('1')
        page.start_tap()
        page.wait_text('Presents')
        page.touch(' ')
        page.wait_text('Begin Game')
        # Silence lets the output sleep; the level's sound must wake it.
        page.wait_for(lambda: page.run('return froze.audio.context.state') == 'suspended',
                      'the silent menu to let the audio output sleep')
        menu_sound, rate = page.take_tap()
        self.assertGreater(len(menu_sound), 0, 'no sound reached the output after the first key')
        # The output sleeps only after a second of exact silence: its last half second is the menu's.
        self.assertEqual(max(map(abs, menu_sound[-rate // 2:])), 0.0, 'the menu is not silent')

        page.touch('Enter')
        page.wait_text('Beginner')
        page.touch('Enter')
        page.wait_text('Level')
        page.touch('Enter')
        page.wait_text('Flakes left')
        page.start_tap()
        # A held key repeats, and stops when it is let go: the release matches the press.
        start = target_column(page.text())
        page.touch_down('ArrowRight')
        page.wait_for(lambda: target_column(page.text()) not in (start, start + 1, -1),
                      'the held right key to move the target on and on')
        page.browser.touch_end()
        page.wait_frames(2, 'frames after the key was let go')
        let_go_at = target_column(page.text())
        page.wait_frames(35, 'frames after the key was let go')
        self.assertEqual(target_column(page.text()), let_go_at, 'the target moves on after the key was let go')
        level_sound = []
        caught = play_the_level_to_its_end(page, page.touch, lambda: level_sound.extend(page.take_tap()[0]))
        rate = page.take_tap()[1]
        self.assertGreater(caught, 0)
        self.assertGreater(max(map(abs, level_sound)), 0.01, 'the song is silent during the level')
        share = strongest_tone_share(level_sound, rate, CATCH_TONE)
        self.assertGreater(share, 0.3, 'no catch tone at %.2f Hz in the level' % CATCH_TONE)
        self.assertLess(strongest_tone_share(menu_sound, rate, CATCH_TONE), share)

def play_the_level_to_its_end(page, step, each_look=lambda: None):
    """Steers the target under each falling flake, a step at a time (step('ArrowLeft') or
    step('ArrowRight')) and a look (each_look()) for each of the game's frames, until the level
    ends; the flakes caught."""
    caught = 0
    deadline = time.monotonic() + 600
    while 'Flakes left' in (text := page.text()):
        if time.monotonic() > deadline:
            raise AssertionError('the level did not end in 600 s')
        rows = text.split('--- attrs')[0].splitlines()[1:]
        flake = next(((r, row.find('\u263c')) for r, row in enumerate(rows) if r > 5 and '\u263c' in row), None)
        target = target_column(text)
        low_over_the_target = False
        if flake is not None and target >= 0:
            if target <= flake[1] < target + 6:
                low_over_the_target = flake[0] > 22
            else:
                step('ArrowRight' if flake[1] >= target + 6 else 'ArrowLeft')
        caught += low_over_the_target
        each_look()
        # The level's last frame may have gone out already: its end shows a still screen.
        start, count = page.run('return froze.frameNumber()'), 2 if low_over_the_target else 1
        page.wait_for(lambda: page.run('return froze.frameNumber()') >= start + count or 'Flakes left' not in page.text(),
                      "the game's next frame or the level's end")
    return caught


def target_column(text):
    """Where the target is in a level's screen text (-1: not there)."""
    rows = text.split('--- attrs')[0].splitlines()[1:]
    return next((row.find('\u2588' * 6) for row in rows[20:] if '\u2588' * 6 in row), -1)


# The tests of every engine, once for each engine asked for.
for name in engines():
    globals()['EveryEngine_' + name] = type('EveryEngine_' + name, (EveryEngine,), {'engine': name})
    globals()['StillWaitForKey_' + name] = type('StillWaitForKey_' + name, (StillWaitForKey,), {'engine': name})
    if name != 'webkit':
        globals()['TouchScreen_' + name] = type('TouchScreen_' + name, (TouchScreen,), {'engine': name})
del EveryEngine, StillWaitForKey, TouchScreen

def run_engines_side_by_side():
    """Each engine's tests in a process of its own, all at once (the runs mostly wait for the game),
    each line said as it comes, with its engine."""
    runs = {engine: subprocess.Popen([sys.executable, __file__], env=dict(os.environ, FROZE_WEB_ENGINES=engine),
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1)
            for engine in engines()}
    said = threading.Lock()
    counts = {}

    def relay(engine, run):
        for line in run.stdout:
            found = re.match(r'^browser tests: (\d+) passed, (\d+) failed$', line)
            if found:
                counts[engine] = (int(found.group(1)), int(found.group(2)))
            with said:
                print('[%s] %s' % (engine, line), end='', flush=True)
        run.wait()
    relays = [threading.Thread(target=relay, args=item) for item in runs.items()]
    for thread in relays:
        thread.start()
    for thread in relays:
        thread.join()
    passed = sum(counts.get(engine, (0, 1))[0] for engine in runs)
    failed = sum(counts.get(engine, (0, 1))[1] for engine in runs)
    print('browser tests: %d passed, %d failed' % (passed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    if len(sys.argv) == 1 and 'FROZE_WEB_ENGINES' not in os.environ and len(engines()) > 1:
        sys.exit(run_engines_side_by_side())
    # Each test's line as it ends, also when the output is a pipe.
    sys.stdout.reconfigure(line_buffering=True)
    sys.stderr.reconfigure(line_buffering=True)
    result = unittest.main(exit=False, verbosity=2).result
    # Tests, not their subtests; a class skipped whole was never run.
    failed = len({getattr(test, 'test_case', test).id() for test, _ in result.failures + result.errors})
    skipped = len({getattr(test, 'test_case', test).id() for test, _ in result.skipped if isinstance(test, unittest.TestCase)})
    print('browser tests: %d passed, %d failed' % (result.testsRun - failed - skipped, failed))
    sys.exit(1 if failed else 0)
