#!/usr/bin/python3
"""The built web site in a real headless chromium, held against the native headless game.

Run after scripts/web.sh build: /usr/bin/python3 tests/web/browser_test.py
FROZE_WEB_SITE, FROZE_NATIVE_GAME and FROZE_WEB_TEST_SITE name other folders than build-web/site,
build-web/native/game and build-web/test-site.
"""
import functools
import math
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from browser import Page, serve, start_browser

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


def native_run(keys, data=NATIVE, clock=None, trace=False):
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


# --- the tests ---------------------------------------------------------------------------------

class SiteTest(unittest.TestCase):
    """Serves the built site while the class's tests run."""

    @classmethod
    def setUpClass(cls):
        if not (SITE / 'froze.wasm').exists():
            raise unittest.SkipTest('no site in %s: run scripts/web.sh build' % SITE)
        cls.server = serve(SITE)
        cls.url = 'http://127.0.0.1:%d/' % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()


class BrowserTest(SiteTest):
    def setUp(self):
        self.driver = start_browser()
        self.addCleanup(self.driver.quit)

    def assertCanvasIsOneOf(self, page, frames, what):
        frame, text = page.canvas_frame()
        if frame in frames:
            return
        nearest = min((differing_pixels(frame, f) for f in frames), key=lambda d: int(d.split()[0]) if d[0].isdigit() else 1 << 30)
        self.fail('%s: the canvas matches none of the %d native frames (nearest: %s); the screen shows:\n%s'
                  % (what, len(frames), nearest, text))

    def assertFinalScreenIs(self, page, keys, data, size):
        final = subprocess.run([str(NATIVE / 'froze'), '--headless', '--data', str(data), '--keys', keys],
                               capture_output=True, text=True, timeout=60).stdout
        frame, shown = page.canvas_frame()
        self.assertEqual(tuple(frame[:2]), size)
        self.assertTrue(any(frame[2]), 'the final screen is not on the canvas')
        without_times = functools.partial(re.sub, r' t=[0-9.]+ ---', ' ---')
        self.maxDiff = None
        self.assertEqual(without_times(shown), without_times(final))

    def test_every_screen_matches_the_native_game_pixel_for_pixel(self):
        page = Page(self.driver, self.url + '?trace')
        page.wait_text('Enter your Computer Speed')
        question, _ = native_run('shot')
        self.assertCanvasIsOneOf(page, question, 'the speed question')

        page.type('1')
        page.wait_text('Presents')
        time.sleep(0.5)
        # The splash cycles its colours on every pass; the canvas shows one of those passes.
        splash, _ = native_run('1 ' + frames_every(FRAME / 2, 420))
        self.assertCanvasIsOneOf(page, splash, 'the splash')

        page.type(' ')
        page.wait_text('Begin Game')
        menu, _ = native_run('1 space shot')
        self.assertCanvasIsOneOf(page, menu, 'the main menu over the title picture')

        page.type(Keys.ENTER, Keys.ENTER)
        page.wait_text('Level')
        briefing, _ = native_run('1 space enter enter shot')
        self.assertCanvasIsOneOf(page, briefing, 'the briefing')

        page.type(Keys.ENTER)
        page.wait_text('Flakes left')
        time.sleep(0.7)
        frame, _ = page.canvas_frame()
        # The flakes fall where the seed says; the seed is the time of day, so the native run
        # starts at the time that gives it the browser's seed.
        trace = page.driver.execute_script("return froze.readFile('trace.txt')")
        seed = float(re.search(r'^\S+ seed (\S+)$', trace, re.M).group(1))
        _, native_trace = native_run('1 space enter enter enter', clock='00:00:00', trace=True)
        seed_time = float(re.search(r'^(\S+) seed ', native_trace, re.M).group(1))
        start = round(seed * 100) - math.floor(seed_time * 100 + 1e-6)
        clock = '%02d:%02d:%02d.%02d' % (start // 360000, start // 6000 % 60, start // 100 % 60, start % 100)
        scene, native_trace = native_run('1 space enter enter enter ' + frames_every(0.05, 40), clock=clock, trace=True)
        self.assertIn('seed %s\n' % re.search(r'seed (\S+)', trace).group(1), native_trace)
        if frame not in scene:
            self.fail('the game scene matches no native frame (nearest: %s)'
                      % min(differing_pixels(frame, f) for f in scene))

        page.type('q')
        page.wait_text('Begin Game')
        page.type(Keys.DOWN, Keys.DOWN, Keys.ENTER)
        page.wait_text('Credits')
        credits, _ = native_run('1 space down down enter shot')
        self.assertCanvasIsOneOf(page, credits, 'the credits')

        page.type(Keys.ENTER)
        page.wait_text('Begin Game')
        page.type(Keys.DOWN, Keys.DOWN, Keys.DOWN, Keys.ENTER)
        page.wait_for(lambda: page.driver.execute_script('return froze.ended()'), 'the end of the program')
        # The program ends on the exit screen without reading the keyboard again, so the native
        # run has no shot of it: its final text and attributes dump stands in, against the
        # same dump of the browser's screen and the canvas's size.
        self.assertFinalScreenIs(page, '1 space down down down enter', NATIVE, (720, 400))
        self.assertTrue(self.driver.find_element('id', 'again').is_displayed(), 'no "Play again" link')
        trace = page.driver.execute_script("return froze.readFile('trace.txt')")
        self.assertIn('end 0', trace)

        # The session's record, downloaded from the page, replays natively as the same session:
        # the same trace, to the last FM write.
        self.assertTrue(self.driver.find_element('id', 'record').is_displayed(), 'no record to download')
        record = self.driver.execute_async_script(
            "fetch(document.getElementById('record').href).then((r) => r.text()).then(arguments[0])")
        with tempfile.TemporaryDirectory() as folder:
            pathlib.Path(folder, 'web.record').write_text(record)
            subprocess.run([str(NATIVE / 'froze'), '--headless', '--data', str(NATIVE), '--replay', 'web.record',
                            '--trace', 'replay.txt'], cwd=folder, stdout=subprocess.DEVNULL, check=True, timeout=60)
            self.assertEqual(pathlib.Path(folder, 'replay.txt').read_text(), trace)

    def test_a_missing_file_gives_the_native_message(self):
        with tempfile.TemporaryDirectory() as folder:
            site = pathlib.Path(folder, 'site')
            shutil.copytree(SITE, site)
            (site / 'froze.bmp').unlink()
            data = pathlib.Path(folder, 'data')
            data.mkdir()
            for name in ('win.bmp', 'froze.qvx'):
                shutil.copy(NATIVE / name, data)
            server = serve(site)
            try:
                page = Page(self.driver, 'http://127.0.0.1:%d/' % server.server_address[1])
                page.type('1')
                page.wait_text('Presents')
                page.type(' ')
                page.wait_for(lambda: page.driver.execute_script('return froze.ended()'), 'the failure')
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
        page = Page(self.driver, self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ')
        page.wait_text('Begin Game')
        # A key held while the page loses its focus, is resized and hidden must not go on
        # repeating, nor come back as a burst of queued keys.
        ActionChains(self.driver).key_down(Keys.DOWN, page.canvas).perform()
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
        highlighted = self.highlighted(page)
        self.assertEqual(highlighted, '2)Practice Game', 'the held key went on after the focus left')
        page.canvas.click()
        page.type(Keys.DOWN)
        page.wait_for(lambda: self.highlighted(page) == '3)About', 'the next key to move the highlight')
        self.assertEqual(self.driver.execute_script('return scrollY'), 0, 'game keys scrolled the page')

    def test_print_screen_and_alt_enter_belong_to_the_page(self):
        with tempfile.TemporaryDirectory() as folder:
            self.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': folder})
            page = Page(self.driver, self.url)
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
            ActionChains(self.driver).key_down(Keys.ALT, page.canvas).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()
            page.wait_for(lambda: self.driver.execute_script(fullscreen) == expected, 'full screen')
            self.assertEqual(self.driver.execute_script(fullscreen), expected)
        self.assertIn('Enter your Computer Speed', page.text(), 'a key of the page reached the game')

    def test_without_web_audio_the_game_plays_on_silent_and_says_so_once(self):
        self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                    {'source': 'delete window.AudioContext; delete window.webkitAudioContext;'})
        page = Page(self.driver, self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ')
        page.wait_text('Begin Game')
        status = self.driver.find_element('id', 'status')
        self.assertIn('No sound', status.text)
        self.assertIn('plays on silent', status.text)
        self.assertNotIn('No sound', self.driver.find_element('id', 'notice').text)

    def test_a_page_frozen_during_a_level_comes_back_playing(self):
        page = Page(self.driver, self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ', Keys.ENTER, Keys.ENTER, Keys.ENTER)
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

    def test_an_idle_menu_wakes_the_page_seldom_and_answers_a_key_at_once(self):
        page = Page(self.driver, self.url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ')
        page.wait_text('Begin Game')
        page.count_wakes()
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
        time.sleep(2)
        before = page.wakes()
        time.sleep(2)
        per_second = (page.wakes() - before) / 2
        self.assertLess(per_second, 20, 'the still menu wakes the page %.0f times a second' % per_second)
        # A key during such a long wait is answered at once, not when the wait would have ended.
        expected = ['2)Practice Game', '3)About', '4)Exit', '1)Begin Game', '2)Practice Game']
        for item in expected:
            time.sleep(1.3)
            page.type(Keys.DOWN)
            page.wait_for(lambda: self.driver.execute_script('return seen.answeredAt'), 'the key to be shown')
            delay = self.driver.execute_script('return seen.answeredAt - seen.keyAt')
            self.assertLess(delay, 50, 'a key at the still menu was shown after %.0f ms' % delay)
            page.wait_for(lambda: self.highlighted(page) == item, 'the highlight on ' + item)

    def highlighted(self, page):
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


class StillWaitForKeyTest(unittest.TestCase):
    """waitForKey at a still screen (the win screen's wait), on a page of its own."""

    def test_a_still_wait_for_a_key_wakes_the_page_seldom_and_takes_the_key(self):
        if not (TEST_SITE / 'froze.wasm').exists():
            self.skipTest('no test pages in %s: run scripts/web.sh build' % TEST_SITE)
        server = serve(TEST_SITE)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        driver = start_browser()
        self.addCleanup(driver.quit)
        page = Page(driver, 'http://127.0.0.1:%d/' % server.server_address[1])
        time.sleep(2)
        page.count_wakes()
        time.sleep(2)
        per_second = page.wakes() / 2
        self.assertLess(per_second, 20, 'the still wait wakes the page %.0f times a second' % per_second)
        page.type('x')
        page.wait_for(lambda: 'key taken' in driver.execute_script('return froze.printed()'), 'the key to be taken')


class OnScreenKeysTest(SiteTest):
    """A whole level played on the on-screen keys of a touch screen, listening to the sound."""

    def test_a_whole_level_on_the_on_screen_keys(self):
        driver = start_browser(412, 915, touch=True)
        self.addCleanup(driver.quit)
        page = Page(driver, self.url)
        self.assertTrue(driver.find_element('id', 'touch-keys').is_displayed(), 'no on-screen keys on a touch screen')
        page.touch('1')
        page.start_tap()
        page.wait_text('Presents')
        page.touch(' ')
        page.wait_text('Begin Game')
        # Silence lets the output sleep; the level's sound must wake it.
        page.wait_for(lambda: driver.execute_script('return froze.audio.context.state') == 'suspended',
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


if __name__ == '__main__':
    result = unittest.main(exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print('browser tests: %d passed, %d failed' % (result.testsRun - failed - len(result.skipped), failed))
    sys.exit(1 if failed else 0)
