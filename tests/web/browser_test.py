#!/usr/bin/python3
"""The built web site in real browsers (Chromium, Firefox, WebKitGTK), held against the native
headless game.

Run after scripts/web.sh build: /usr/bin/python3 tests/web/browser_test.py
FROZE_WEB_SITE, FROZE_NATIVE_GAME and FROZE_WEB_TEST_SITE name other folders than build-web/site,
build-web/native/game and build-web/test-site; FROZE_WEB_ENGINES=chromium,firefox picks engines.
"""
import functools
import io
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

from browser import Page, QuietHandler, engines, http_server_on, insecure_address, serve, start_browser

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / 'scripts'))
from indexed_png import read_indexed_png  # noqa: E402
SITE = pathlib.Path(os.environ.get('FROZE_WEB_SITE', ROOT / 'build-web/site'))
NATIVE = pathlib.Path(os.environ.get('FROZE_NATIVE_GAME', ROOT / 'build-web/native/game'))
# Pages of single cases (web/test_pages/), built beside the site.
TEST_SITE = pathlib.Path(os.environ.get('FROZE_WEB_TEST_SITE', ROOT / 'build-web/test-site'))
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
        browser = start_browser(self.engine, width, height, touch)
        self.addCleanup(browser.quit)
        return browser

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
        time.sleep(0.5)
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
        time.sleep(1.5)
        trace = page.run("return froze.readFile('trace.txt')")
        scene = page.frame_after(trace_time(trace, 'seed') + 0.5)
        samples, _ = page.take_tap()
        self.assertGreater(max(map(abs, samples), default=0.0), 0.01, 'the song is not heard in the level on ' + self.engine)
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
        record = browser.run_async(
            "fetch(document.getElementById('record').href).then((r) => r.text()).then(arguments[0])")
        with tempfile.TemporaryDirectory() as folder:
            pathlib.Path(folder, 'web.record').write_text(record)
            subprocess.run([str(NATIVE / 'froze'), '--headless', '--data', str(NATIVE), '--replay', 'web.record',
                            '--trace', 'replay.txt'], cwd=folder, stdout=subprocess.DEVNULL, check=True, timeout=60)
            self.assertEqual(pathlib.Path(folder, 'replay.txt').read_text(), trace)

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
        page = Page(browser, self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ')
        page.wait_text('Begin Game')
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
            page.wait_for(lambda: page.run('return froze.ended()'), 'the record to end', timeout=60)
            self.assertEqual(page.run("return froze.readFile('trace.txt')"), (site / 'native.txt').read_text())
            without_times = functools.partial(re.sub, r' t=[0-9.]+ ---', ' ---')
            self.assertEqual(without_times(page.text()), without_times(native.stdout))
            samples, _ = page.take_tap()
            self.assertGreater(max(map(abs, samples), default=0.0), 0.01, 'the record played without its sound')

            # The same record picked with "Watch a record", or dropped on the page, plays the same.
            record = (site / 'level.record').read_text()
            for how in ('picked', 'dropped'):
                with self.subTest(how=how):
                    page = Page(browser, url)
                    page.run(HAND_OVER_A_RECORD, record, how)
                    page.wait_for(lambda: page.run("return sessionStorage.getItem('froze-watched-record') !== null"),
                                  'the page to keep the %s record' % how)
                    # The page reloads itself at ?watch; going there at once is the same reload.
                    page = Page(browser, url + '?watch', first_key='x')
                    page.wait_for(lambda: page.run('return froze.ended()'), 'the %s record to end' % how, timeout=60)
                    self.assertEqual(without_times(page.text()), without_times(native.stdout))

            browser.get(url + '?replay=bad.record')
            page.wait_for(lambda: page.run('return window.froze && froze.ended()'), 'the bad record to be refused')
            status = page.run("return document.getElementById('status').textContent")
            self.assertIn('cannot be played', status)
            self.assertNotIn('\n', status)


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
        browser = self.open_browser()
        page = Page(browser, self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ', 'Enter', 'Enter', 'Enter')
        page.wait_text('Flakes left')
        # A slow computer: every frame takes 150 ms to draw, longer than the level's pauses, and
        # every wait 20 ms of work more, so the game's loop never waits for a frame of its own.
        page.run("""const page = Module.frozePage, present = page.present, sleep = page.sleep;
                    const busy = (ms) => { const end = performance.now() + ms; while (performance.now() < end); };
                    window.frozeFrames = 0;
                    page.present = (image, time) => { busy(150); ++frozeFrames; present(image, time); };
                    page.sleep = (ms) => { busy(20); return sleep(ms); };""")
        time.sleep(3)
        frames = page.run('return frozeFrames')
        self.assertGreaterEqual(frames, 3, 'the level stood still on the screen: %d frames in 3 s' % frames)

    # The browser does not count the first activations as one: the sound stays held back until
    # the test lets it go, as a phone's first tap that only the pointerdown of reached.
    HELD_BACK = """
        window.frozeHoldBack = true;
        const Real = window.AudioContext, resume = Real.prototype.resume;
        Real.prototype.resume = function () { return frozeHoldBack ? Promise.resolve() : resume.call(this); };
        window.AudioContext = class extends Real {
          constructor(options) { super(options); if (frozeHoldBack) this.suspend(); }
        };"""
    # Every resume, the first and every wake from the silence sleep, takes 3.5 s.
    SLOW_RESUME = """
        const resume = AudioContext.prototype.resume;
        AudioContext.prototype.resume = function () {
          return new Promise((done) => setTimeout(done, 3500)).then(() => resume.call(this));
        };"""

    def sound_status(self, page):
        return page.run("const s = document.getElementById('sound-status'); return s.hidden ? '' : s.textContent")

    def splash_with(self, source):
        """The page at its splash after a first key, `source` run before the page's own scripts."""
        if self.engine == 'webkit':
            self.skipTest("WebKitGTK's driver cannot run a script before the page's own")
        browser = self.open_browser()
        browser.preload(source)
        page = Page(browser, self.url)
        page.type('1')
        page.wait_text('Presents')
        return page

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
        for gap in (1, 3, 5):
            with self.subTest(seconds_to_the_second_key=gap):
                page = self.splash_with(self.HELD_BACK)
                page.run('frozeHoldBack = false')
                time.sleep(gap)
                if gap > 3:
                    self.assertIn('No sound yet', self.sound_status(page), 'the page hides that there is no sound')
                self.hear_a_level(page, '%d s after a first key the browser held back' % gap)
                self.assertEqual(self.sound_status(page), '')

    def test_a_slow_resume_is_waited_for_not_given_up(self):
        page = self.splash_with(self.SLOW_RESUME)
        said = self.hear_a_level(page, 'after a slow wake', after_the_sleep=True)
        self.assertEqual(said - {''}, set(), 'a slow wake from the silence sleep was shown as a failure')

    # Resumes refused, or left pending for ever, while frozeResumes is false: as a browser may
    # treat a wake from the silence sleep that comes outside a key or a tap.
    RESUMES_HELD = """
        const [how] = arguments;
        const resume = AudioContext.prototype.resume;
        window.frozeResumes = true;
        AudioContext.prototype.resume = function () {
          if (frozeResumes) return resume.call(this);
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
                page.run('frozeResumes = false')
                page.type('Enter', 'Enter', 'Enter')
                page.wait_text('Flakes left')
                page.wait_for(lambda: 'No sound yet' in self.sound_status(page), 'the page to say the sound is held back')
                self.assertFalse(page.run('return froze.audio.waking'), 'the page waits on a resume that never comes')
                page.run('frozeResumes = true')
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
        ActionChains(self.driver).key_down(Keys.DOWN, self.driver.find_element('id', 'canvas')).perform()
        time.sleep(0.2)
        self.driver.execute_script("document.getElementById('fullscreen').focus()")
        self.driver.set_window_size(700, 900)
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window('tab')
        time.sleep(2)
        self.driver.close()
        self.driver.switch_to.window(first)
        ActionChains(self.driver).key_up(Keys.DOWN).perform()
        self.driver.set_window_size(1280, 960)
        time.sleep(1)
        self.assertEqual(highlighted(page), '2)Practice Game', 'the held key went on after the focus left')
        self.driver.find_element('id', 'canvas').click()
        page.type('ArrowDown')
        page.wait_for(lambda: highlighted(page) == '3)About', 'the next key to move the highlight')
        self.assertEqual(self.driver.execute_script('return scrollY'), 0, 'game keys scrolled the page')

    def test_print_screen_and_alt_enter_belong_to_the_page(self):
        with tempfile.TemporaryDirectory() as folder:
            self.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': folder})
            page = Page(self.browser, self.url)
            page.wait_text('Enter your Computer Speed')
            for kind in ('rawKeyDown', 'keyUp'):
                self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', {
                    'type': kind, 'key': 'PrintScreen', 'code': 'PrintScreen', 'windowsVirtualKeyCode': 44})
            shot = pathlib.Path(folder, 'froze-0001.png')
            page.wait_for(shot.exists, 'the screenshot download')
            time.sleep(0.3)
            width, height = struct.unpack('>II', shot.read_bytes()[16:24])
            self.assertEqual((width, height), (640, 480))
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
        page = Page(self.browser, self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ', 'Enter', 'Enter', 'Enter')
        page.wait_text('Flakes left')
        time.sleep(1)
        # The browser freezes a page in the background: no timers, no audio callbacks.
        self.driver.execute_cdp_cmd('Page.setWebLifecycleState', {'state': 'frozen'})
        time.sleep(5)
        self.driver.execute_cdp_cmd('Page.setWebLifecycleState', {'state': 'active'})
        before = page.text().split('--- attrs')[0]
        page.start_tap()
        time.sleep(1)
        samples, rate = page.take_tap()
        self.assertGreater(len(samples), 0.8 * rate, 'the sound stalled after the page came back')
        self.assertGreater(max(map(abs, samples)), 0.01, 'the song did not come back')
        self.assertNotEqual(page.text().split('--- attrs')[0], before, 'the game stands still')

    def test_keys_at_the_still_menu_are_shown_at_once(self):
        page = Page(self.browser, self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ')
        page.wait_text('Begin Game')
        # When the canvas got each key, and when the next frame went out, as the page sees them.
        self.driver.execute_script("""
            const page = Module.frozePage, present = page.present;
            window.seen = { keyAt: 0, answeredAt: 0 };
            page.present = (image) => {
              if (seen.keyAt && !seen.answeredAt) seen.answeredAt = performance.now();
              present(image);
            };
            froze.canvas.addEventListener('keydown', () => { seen.keyAt = performance.now(); seen.answeredAt = 0; }, true);
        """)
        # A key during the long wait of a still menu is answered at once, not when the wait
        # would have ended.
        expected = ['2)Practice Game', '3)About', '4)Exit', '1)Begin Game', '2)Practice Game']
        for item in expected:
            time.sleep(1.3)
            page.type('ArrowDown')
            page.wait_for(lambda: self.driver.execute_script('return seen.answeredAt'), 'the key to be shown')
            delay = self.driver.execute_script('return seen.answeredAt - seen.keyAt')
            self.assertLess(delay, 50, 'a key at the still menu was shown after %.0f ms' % delay)
            page.wait_for(lambda: highlighted(page) == item, 'the highlight on ' + item)


    def test_after_one_visit_it_plays_offline_and_takes_a_new_version(self):
        with tempfile.TemporaryDirectory() as folder:
            site = pathlib.Path(folder, 'site')
            shutil.copytree(SITE, site)
            server = serve(site)
            port = server.server_address[1]
            url = 'http://127.0.0.1:%d/' % port
            Page(self.browser, url)
            cache_names = 'return caches.keys().then((names) => arguments[0](names.filter((n) => n.startsWith("froze-"))))'
            self.browser.run_async('navigator.serviceWorker.ready.then(() => arguments[0]())')
            first = self.browser.run_async(cache_names)
            self.assertEqual(len(first), 1)
            server.shutdown()
            server.server_close()
            page = Page(self.browser, url)
            page.type('1')
            page.wait_text('Presents')
            page.type(' ')
            page.wait_text('Begin Game')

            worker = site / 'service_worker.js'
            worker.write_text(re.sub(r"version = '\w+'", "version = 'published-again'", worker.read_text()))
            server = http_server_on(site, port)
            self.addCleanup(server.server_close)
            self.addCleanup(server.shutdown)
            Page(self.browser, url)
            page.wait_for(lambda: self.browser.run_async(cache_names) == ['froze-published-again'],
                          'the new version to replace the old cache')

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


class StillWaitForKeyTest(unittest.TestCase):
    """waitForKey at a still screen (the win screen's wait), on a page of its own."""

    def test_a_still_wait_for_a_key_wakes_the_page_seldom_and_takes_the_key(self):
        if 'chromium' not in engines():
            self.skipTest('chromium is not among FROZE_WEB_ENGINES')
        if not (TEST_SITE / 'froze.wasm').exists():
            self.skipTest('no test pages in %s: run scripts/web.sh build' % TEST_SITE)
        server = serve(TEST_SITE)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        browser = start_browser()
        self.addCleanup(browser.quit)
        page = Page(browser, 'http://127.0.0.1:%d/' % server.server_address[1])
        time.sleep(2)
        page.count_wakes()
        time.sleep(2)
        per_second = page.wakes() / 2
        self.assertLess(per_second, 20, 'the still wait wakes the page %.0f times a second' % per_second)
        page.type('x')
        page.wait_for(lambda: 'key taken' in page.run('return froze.printed()'), 'the key to be taken')


class TouchScreen(SiteTest):
    """A phone's screen and a whole level played on the on-screen keys, on each engine whose
    driver can touch (WebKitGTK's has no touch actions and cannot set the pixel ratio)."""
    engine = None

    BOXES = """const box = (e) => { const r = e.getBoundingClientRect();
                                 return [r.left, r.top, r.right, r.bottom].map(Math.round); };
               const shown = (q) => [...document.querySelectorAll(q)].filter((e) => e.offsetParent).map(box);
               return { header: box(document.querySelector('header')), canvas: box(froze.canvas),
                        screen: box(document.getElementById('screen')),
                        keys: box(document.getElementById('touch-keys')), digits: shown('.digits button'),
                        steer: shown('.steer button'), view: [innerWidth, innerHeight] };"""

    def test_a_phone_upright_and_sideways_uses_its_screen(self):
        phone = self.open_browser(390, 844, touch=True)
        phone.set_size(390, 844, 3)
        page = Page(phone, self.url)
        upright = page.run(self.BOXES)
        header, canvas, keys = upright['header'], upright['canvas'], upright['keys']
        self.assertLess(header[3] - header[1], 60, 'the header takes more than a row')
        self.assertEqual((canvas[0], canvas[2]), (0, 390), 'the screen is not across the phone')
        self.assertLessEqual(keys[1] - canvas[3], 2, 'the keys are not right under the screen')
        self.assertEqual(len(upright['digits']), 10)
        self.assertEqual(upright['steer'], [], 'keys of play at the speed question')
        page.touch('1')
        page.wait_text('Presents')
        playing = page.run(self.BOXES)
        self.assertEqual(playing['digits'], [], 'the digit keys stay after the speed question')
        for left, top, right, bottom in playing['steer']:
            self.assertGreaterEqual(min(right - left, bottom - top), 96, 'the left and right keys are small')

        phone.set_size(844, 390, 3)
        page.wait_for(lambda: page.run('return innerWidth') == 844, 'the phone to turn')
        sideways = page.run(self.BOXES)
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
                    page.wait_for(lambda: page.run(self.BOXES)['digits'] == [], 'the keys of play')
                boxes = page.run(self.BOXES)
                canvas, keys = boxes['canvas'], boxes['keys']
                used = (canvas[3] - canvas[1]) + (keys[3] - keys[1])
                self.assertGreaterEqual(used / 844, 0.8, 'the screen and keys leave the phone empty')
                for left, top, right, bottom in boxes['digits'] + boxes['steer']:
                    self.assertGreaterEqual(min(right - left, bottom - top), 48, 'a key smaller than a finger')

    def test_a_swipe_on_the_screen_or_its_keys_leaves_the_page_where_it_is(self):
        phone = self.open_browser(390, 844, touch=True)
        page = Page(phone, self.url)
        page.touch('1')
        page.wait_for(lambda: page.run(self.BOXES)['digits'] == [], 'the keys of play')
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
        self.assertGreater(len(menu_sound), rate, 'no sound reached the output after the first key')
        self.assertEqual(max(map(abs, menu_sound[-rate:])), 0.0, 'the menu is not silent')

        page.touch('Enter')
        page.wait_text('Beginner')
        page.touch('Enter')
        page.wait_text('Level')
        page.touch('Enter')
        page.wait_text('Flakes left')
        page.start_tap()
        level_sound = []
        caught = 0
        deadline = time.monotonic() + 400
        while 'Flakes left' in page.text() and time.monotonic() < deadline:
            caught += self.steer_under_the_flake(page)
            samples, rate = page.take_tap()
            level_sound.extend(samples)
        self.assertNotIn('Flakes left', page.text(), 'the level did not end')
        self.assertGreater(caught, 0)
        self.assertGreater(max(map(abs, level_sound)), 0.01, 'the song is silent during the level')
        share = strongest_tone_share(level_sound, rate, CATCH_TONE)
        self.assertGreater(share, 0.3, 'no catch tone at %.2f Hz in the level' % CATCH_TONE)
        self.assertLess(strongest_tone_share(menu_sound, rate, CATCH_TONE), share)

    def steer_under_the_flake(self, page):
        """Moves the target one step towards the falling flake; 1 when it sits under it."""
        rows = page.text().split('--- attrs')[0].splitlines()[1:]
        flake = next(((r, row.find('\u263c')) for r, row in enumerate(rows) if r > 5 and '\u263c' in row), None)
        target = next((row.find('\u2588' * 6) for row in rows[20:] if '\u2588' * 6 in row), -1)
        if flake is None or target < 0:
            time.sleep(0.1)
            return 0
        if target <= flake[1] < target + 6:
            time.sleep(0.1)
            return 1 if flake[0] > 22 else 0
        page.touch('ArrowRight' if flake[1] >= target + 6 else 'ArrowLeft')
        time.sleep(0.12)
        return 0


# The tests of every engine, once for each engine asked for.
for name in engines():
    globals()['EveryEngine_' + name] = type('EveryEngine_' + name, (EveryEngine,), {'engine': name})
    if name != 'webkit':
        globals()['TouchScreen_' + name] = type('TouchScreen_' + name, (TouchScreen,), {'engine': name})
del EveryEngine, TouchScreen

def run_engines_side_by_side():
    """Each engine's tests in a process of its own, all at once: the runs mostly wait for the game."""
    runs = {engine: subprocess.Popen([sys.executable, __file__], env=dict(os.environ, FROZE_WEB_ENGINES=engine),
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            for engine in engines()}
    passed = failed = 0
    for engine, run in runs.items():
        output = run.communicate()[0]
        print('=== %s ===\n%s' % (engine, output))
        counts = re.search(r'^browser tests: (\d+) passed, (\d+) failed$', output, re.M)
        passed += int(counts.group(1)) if counts else 0
        failed += int(counts.group(2)) if counts else 1
    print('browser tests: %d passed, %d failed' % (passed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    if len(sys.argv) == 1 and 'FROZE_WEB_ENGINES' not in os.environ and len(engines()) > 1:
        sys.exit(run_engines_side_by_side())
    result = unittest.main(exit=False, verbosity=2).result
    # Tests, not their subtests; a class skipped whole was never run.
    failed = len({getattr(test, 'test_case', test).id() for test, _ in result.failures + result.errors})
    skipped = len({getattr(test, 'test_case', test).id() for test, _ in result.skipped if isinstance(test, unittest.TestCase)})
    print('browser tests: %d passed, %d failed' % (result.testsRun - failed - skipped, failed))
    sys.exit(1 if failed else 0)
