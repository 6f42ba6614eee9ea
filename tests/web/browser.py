"""What the browser tests and the web benchmarks share: a local server for a folder, headless
chromium, and the game's page as the tests drive it."""
import base64
import functools
import http.server
import struct
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0),
                                             functools.partial(QuietHandler, directory=str(folder)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_browser(width=1280, height=960, touch=False):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=%d,%d' % (width, height),
                     '--autoplay-policy=user-gesture-required'):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    if touch:
        driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
    return driver


# The canvas holds the screen scaled up by a whole number: one pixel from the middle of each
# block is the screen's pixel. The screen's text is read in the same script, so both show one
# moment of the game.
READ_CANVAS = """
const [width, height] = froze.frameSize();
const canvas = froze.canvas;
const factor = canvas.width / width;
const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
const rgb = new Uint8Array(width * height * 3);
const middle = Math.floor(factor / 2);
for (let y = 0; y < height; ++y)
  for (let x = 0; x < width; ++x) {
    const from = ((y * factor + middle) * canvas.width + x * factor + middle) * 4;
    const to = (y * width + x) * 3;
    rgb[to] = pixels[from]; rgb[to + 1] = pixels[from + 1]; rgb[to + 2] = pixels[from + 2];
  }
let text = '';
for (let i = 0; i < rgb.length; i += 32768) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 32768));
return [width, height, factor, canvas.height / factor === height, btoa(text), froze.screenText()];
"""


class Page:
    def __init__(self, driver, url):
        self.driver = driver
        driver.get(url)
        self.wait_for(lambda: driver.execute_script('return window.froze && froze.started()'), 'the game to start')
        self.canvas = driver.find_element('id', 'canvas')
        self.wait_for(lambda: self.frame_size()[0] > 0, 'a first frame')

    def wait_for(self, condition, what, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError('timed out waiting for ' + what + '; the screen shows:\n' + self.text())

    def text(self):
        return self.driver.execute_script('return window.froze ? froze.screenText() : ""')

    def wait_text(self, words, timeout=20):
        return self.wait_for(lambda: words in self.text(), repr(words), timeout)

    def frame_size(self):
        return self.driver.execute_script('return froze.frameSize()')

    def canvas_frame(self):
        width, height, factor, whole, pixels, text = self.driver.execute_script(READ_CANVAS)
        assert factor == int(factor) and factor >= 1 and whole, 'the canvas is not a whole-number upscale'
        return (width, height, base64.b64decode(pixels)), text

    def type(self, *keys):
        for key in keys:
            ActionChains(self.driver).send_keys_to_element(self.canvas, key).perform()
            time.sleep(0.05)

    def touch(self, key, hold=0.0):
        """Touches the on-screen key `key` (its data-key) for `hold` seconds."""
        x, y = self.driver.execute_script(
            'const r = document.querySelector(`#touch-keys button[data-key="${arguments[0]}"]`)'
            '.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];', key)
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
        if hold:
            time.sleep(hold)
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

    def count_wakes(self):
        """From now on counts the game's sleeps: each ends in one wake of the page."""
        self.driver.execute_script('const page = Module.frozePage, sleep = page.sleep; window.frozeSleeps = 0;'
                                   'page.sleep = (milliseconds) => { ++frozeSleeps; return sleep(milliseconds); };')

    def wakes(self):
        return self.driver.execute_script('return window.frozeSleeps')

    def start_tap(self):
        self.driver.execute_script('froze.audio.tap = []')

    def take_tap(self):
        """The audio output since start_tap (or the last take_tap), and its rate."""
        encoded, rate = self.driver.execute_script("""
            const blocks = froze.audio.tap || []; froze.audio.tap = [];
            const all = new Float32Array(blocks.reduce((n, b) => n + b.length, 0));
            let at = 0; for (const b of blocks) { all.set(b, at); at += b.length; }
            const bytes = new Uint8Array(all.buffer); let text = '';
            for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
            return [btoa(text), froze.audio.context ? froze.audio.context.sampleRate : 0];""")
        raw = base64.b64decode(encoded)
        return struct.unpack('<%df' % (len(raw) // 4), raw), rate
