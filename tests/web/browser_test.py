#!/usr/bin/python3
"""The built web site in real browsers (Chromium, Firefox, WebKitGTK), held against the native
headless game.

Run after scripts/web.sh build: /usr/bin/python3 tests/web/browser_test.py
FROZE_WEB_SITE, FROZE_NATIVE_GAME and FROZE_WEB_TEST_SITE name other folders than build-web/site,
build-web/native/game and build-web/test-site; FROZE_WEB_ENGINES=chromium,firefox picks engines.
"""
import base64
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


def main_menu(browser, url):
    """The page opened and taken to the main menu over the title picture."""
    page = Page(browser, url)
    page.type('1')
    page.wait_text('Presents')
    page.type(' ')
    page.wait_text('Begin Game')
    return page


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
            box = ('const r = froze.canvas.getBoundingClientRect(), k = devicePixelRatio;'
                   'return [r.left * k, r.top * k, r.right * k, r.bottom * k].map(Math.round)')
            # A screenshot may come before the browser has laid out and drawn the resized canvas.
            share = page.wait_for(lambda: exact_colour_share(browser.screenshot(), page.run(box), colours),
                                  'the canvas drawn at %dx%d' % (width, height))
            shares.append('%dx%d@%d: %.0f %%' % (width, height, ratio, 100 * share))
            self.assertGreater(share, 0.5, 'the picture is soft at %dx%d (x%d) on %s: %s'
                               % (width, height, ratio, self.engine, ', '.join(shares)))
        print('\n  exact palette colours among lit pixels on %s: %s' % (self.engine, ', '.join(shares)))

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
            page.wait_for(lambda: 'press a key' in page.run("return document.getElementById('status').textContent"),
                          'the page to ask for a key')
            browser.press('x')
            page.wait_for(lambda: page.run('return froze.ended()'), 'the bad record to be refused')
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
        self.assertGreater((canvas[3] - canvas[1]) / (390 - (header[3] - header[1])), 0.9, 'the screen is small')
        for left, top, right, bottom in sideways['steer']:
            self.assertGreaterEqual(min(right - left, bottom - top), 44, 'the left and right keys are small')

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
