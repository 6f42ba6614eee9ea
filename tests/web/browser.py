"""What the browser tests and the web benchmarks share: a local server for a folder, the three
browser engines (Chromium and WebKitGTK through Selenium, Firefox through puppeteer-core over
WebDriver BiDi) behind one small interface, and the game's page as the tests drive it."""
import atexit
import base64
import functools
import http.server
import json
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import threading
import warnings

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / 'support'))
from harness import (WAIT_LIMIT, VirtualDisplay, command_line, descendants, process_name,  # noqa: E402
                     profile_folder, resident_kilobytes, wait_for_end, wait_until)

ROOT = pathlib.Path(__file__).resolve().parents[2]
ENGINES = ('chromium', 'firefox', 'webkit')
# Where scripts/web.sh installs puppeteer-core for the Firefox bridge.
NODE_MODULES = pathlib.Path(os.environ.get('FROZE_NODE_MODULES', ROOT / 'build-web/node/node_modules'))
WEBKIT_BROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'
# Everything a browser writes (its profile, caches, temporary files, what it prints) goes into a
# folder of its own under the build folder, removed when it quits: nothing in $HOME or /tmp.
BROWSER_FOLDERS = pathlib.Path(os.environ.get('FROZE_BROWSER_FOLDERS', ROOT / 'build-web/browsers'))


def engines():
    """The engines to test: FROZE_WEB_ENGINES (comma-separated), else all three."""
    chosen = os.environ.get('FROZE_WEB_ENGINES', ','.join(ENGINES)).split(',')
    unknown = set(chosen) - set(ENGINES)
    if unknown:
        raise SystemExit('unknown browser engine: ' + ', '.join(sorted(unknown)))
    return [engine for engine in ENGINES if engine in chosen]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
                      '.js': 'text/javascript'}

    def log_message(self, *args):
        pass


class QuietServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a browser that quits while it loads a file drops the connection


def http_server_on(folder, port, address='127.0.0.1', handler=QuietHandler):
    server = QuietServer((address, port), functools.partial(handler, directory=str(folder)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def serve(folder, handler=QuietHandler):
    """Serves `folder` on a free port of 127.0.0.1 (through `handler`, a QuietHandler)."""
    return http_server_on(folder, 0, handler=handler)


def insecure_address():
    """An IPv4 address of this machine other than loopback's: a page served there over http is
    not a secure context. None when the machine has no other."""
    try:
        addresses = subprocess.run(['hostname', '-I'], capture_output=True, text=True, timeout=10).stdout.split()
    except (OSError, subprocess.SubprocessError):
        return None
    return next((a for a in addresses if '.' in a and not a.startswith('127.')), None)


def browser_folder(engine):
    """A new folder for one browser's files, and the environment that sends them there."""
    folder, environment = profile_folder(BROWSER_FOLDERS, engine)
    environment['MESA_SHADER_CACHE_DIR'] = folder + '/cache/mesa'
    os.makedirs(folder + '/cache/mesa')
    return folder, environment


_display = None


def virtual_display():
    """An X display of its own for WebKitGTK, which has no headless mode: its windows never open
    on the user's screen."""
    global _display
    if _display is None:
        _display = VirtualDisplay('4000x2400x24')
        atexit.register(_display.close)
    return _display.name


class Browser:
    """One browser with one page. Scripts are function bodies, as Selenium's execute_script takes
    them; keys are named as KeyboardEvent.key names them ('Enter', 'ArrowDown', ' ', 'q')."""
    touch = False

    def run(self, body, *args):
        raise NotImplementedError

    def run_async(self, body, *args):
        """Runs `body` with a callback as its last argument; returns what it is called with."""
        raise NotImplementedError

    def set_size(self, width, height, ratio=1):
        """A viewport of width x height CSS pixels at `ratio` device pixels each."""
        raise NotImplementedError

    def screenshot(self):
        """The viewport as PNG bytes."""
        raise NotImplementedError

    def output(self):
        """What the browser and its driver printed (kept out of the test's own output)."""
        try:
            return pathlib.Path(self.profile, 'output.log').read_text(errors='replace')
        except OSError:
            return ''


class SeleniumBrowser(Browser):
    def __init__(self, driver):
        from selenium.webdriver.common.keys import Keys
        self.driver = driver
        self.keys = {'Enter': Keys.ENTER, 'ArrowUp': Keys.UP, 'ArrowDown': Keys.DOWN, 'ArrowLeft': Keys.LEFT,
                     'ArrowRight': Keys.RIGHT, 'Alt': Keys.ALT, 'Escape': Keys.ESCAPE, 'Tab': Keys.TAB,
                     'Shift': Keys.SHIFT}

    def get(self, url):
        self.driver.get(url)

    def run(self, body, *args):
        return self.driver.execute_script(body, *args)

    def run_async(self, body, *args):
        return self.driver.execute_async_script(body, *args)

    def press(self, key):
        """Types `key` into the canvas, clicking it first as a player would."""
        from selenium.webdriver.common.action_chains import ActionChains
        canvas = self.driver.find_element('id', 'canvas')
        ActionChains(self.driver).send_keys_to_element(canvas, self.keys.get(key, key)).perform()

    def key_down(self, key):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).key_down(self.keys.get(key, key)).perform()

    def key_up(self, key):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).key_up(self.keys.get(key, key)).perform()

    def screenshot(self):
        return self.driver.get_screenshot_as_png()

    def accessible(self, role, name):
        """Whether the page's accessibility tree holds a node of `role` named `name`."""
        raise NotImplementedError("%s's driver shows no accessibility tree" % self.engine)

    def quit(self):
        self.driver.quit()


class ChromiumBrowser(SeleniumBrowser):
    engine = 'chromium'

    def __init__(self, width, height, touch):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        self.profile, environment = browser_folder('chromium')
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=%d,%d' % (width, height),
                         '--autoplay-policy=user-gesture-required', '--user-data-dir=' + self.profile):
            options.add_argument(argument)
        service = Service('/usr/bin/chromedriver', env=environment, log_path=self.profile + '/output.log',
                          service_args=['--log-level=WARNING'])
        super().__init__(webdriver.Chrome(service=service, options=options))
        self.touch = touch
        if touch:
            self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})

    def set_size(self, width, height, ratio=1):
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': ratio, 'mobile': self.touch})

    def touch_start(self, x, y):
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})

    def touch_end(self):
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

    def swipe(self, x, y, dy, steps=10):
        touch = lambda kind, at: self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': at})
        touch('touchStart', [{'x': x, 'y': y}])
        for step in range(1, steps + 1):
            touch('touchMove', [{'x': x, 'y': y + dy * step / steps}])
        touch('touchEnd', [])

    def accessible(self, role, name):
        nodes = self.driver.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
        return any(node.get('role', {}).get('value', '').lower() == role.lower()
                   and node.get('name', {}).get('value', '').strip() == name for node in nodes if not node.get('ignored'))

    def page_processes(self):
        return [pid for pid in descendants(self.driver.service.process.pid) if b'--type=renderer' in command_line(pid)]

    def browser_processes(self):
        return descendants(self.driver.service.process.pid)

    def quit(self):
        super().quit()
        shutil.rmtree(self.profile, ignore_errors=True)


class WebKitBrowser(SeleniumBrowser):
    engine = 'webkit'

    def __init__(self, width, height, touch):
        from selenium import webdriver
        from selenium.webdriver.remote.webdriver import WebDriver
        from selenium.webdriver.webkitgtk.service import Service
        self.profile, environment = browser_folder('webkit')
        environment['DISPLAY'] = virtual_display()
        options = webdriver.WebKitGTKOptions()
        options.binary_location = WEBKIT_BROWSER
        options.add_argument('--automation')
        # The driver started here rather than by webdriver.WebKitGTK, which can give it no
        # environment and passes its options in the deprecated way.
        self.service = Service('/usr/bin/WebKitWebDriver', log_path=self.profile + '/output.log', env=environment)
        self.service.start()
        with warnings.catch_warnings():
            # Debian's Selenium warns of the names in its own WebKitGTK options.
            warnings.filterwarnings('ignore', 'platform is not a w3c capability', DeprecationWarning)
            super().__init__(WebDriver(command_executor=self.service.service_url, options=options))
        self.set_size(width, height)

    # The page's count of its resizes, from the first call on.
    COUNT_RESIZES = """if (!('frozeResizes' in window)) {
                           window.frozeResizes = 0;
                           addEventListener('resize', () => ++window.frozeResizes);
                       }
                       return window.frozeResizes;"""

    def set_size(self, width, height, ratio=1):
        """The window's size; WebKitGTK's driver cannot set the pixel ratio, which stays 1. The
        window is the page and the browser's own bar: the bar's size is what the page lacks of a
        window of the size asked for, read once the page has taken that size."""
        resizes = self.driver.execute_script(self.COUNT_RESIZES)
        before = self.driver.get_window_size()
        self.driver.set_window_size(width, height)
        if self.driver.get_window_size() != before:
            wait_until(lambda: self.driver.execute_script(self.COUNT_RESIZES) > resizes,
                       'the page to take a window of %dx%d' % (width, height))
        inner = self.driver.execute_script('return [innerWidth, innerHeight]')
        self.driver.set_window_size(2 * width - inner[0], 2 * height - inner[1])

    def page_processes(self):
        return [pid for pid in descendants(self.service.process.pid) if b'WebKitWebProcess' in command_line(pid)]

    def browser_processes(self):
        return descendants(self.service.process.pid)

    def quit(self):
        processes = self.browser_processes()
        try:
            super().quit()
        finally:
            self.service.stop()
            # Its web process may still be writing its caches on its way out.
            wait_for_end(processes, "WebKitGTK's processes to end")
            shutil.rmtree(self.profile, ignore_errors=True)


class FirefoxBrowser(Browser):
    engine = 'firefox'

    def __init__(self, width, height, touch):
        if not (NODE_MODULES / 'puppeteer-core').is_dir():
            raise RuntimeError('puppeteer-core is not installed in %s: run scripts/web.sh build' % NODE_MODULES)
        self.profile, environment = browser_folder('firefox')
        with open(self.profile + '/output.log', 'w') as output:
            self.bridge = subprocess.Popen(
                ['node', str(ROOT / 'tests/web/firefox_bridge.mjs'), str(width), str(height)] + (['touch'] if touch else []),
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=output, text=True,
                env=dict(environment, FROZE_NODE_MODULES=str(NODE_MODULES)))
        self.touch = touch

    def call(self, **request):
        self.bridge.stdin.write(json.dumps(request) + '\n')
        self.bridge.stdin.flush()
        line = self.bridge.stdout.readline()
        if not line:
            raise RuntimeError('the Firefox bridge ended')
        answer = json.loads(line)
        if 'error' in answer:
            raise RuntimeError('Firefox: ' + answer['error'])
        return answer['value']

    def get(self, url):
        self.call(op='goto', url=url)

    def run(self, body, *args):
        return self.call(op='script', body=body, args=list(args))

    def run_async(self, body, *args):
        return self.call(op='script', body=body, args=list(args), **{'async': True})

    def press(self, key):
        self.run("document.getElementById('canvas').focus()")
        self.call(op='key', action='press', key=key)

    def key_down(self, key):
        self.call(op='key', action='down', key=key)

    def key_up(self, key):
        self.call(op='key', action='up', key=key)

    def set_size(self, width, height, ratio=1):
        self.call(op='size', width=width, height=height, ratio=ratio)

    def screenshot(self):
        return base64.b64decode(self.call(op='screenshot'))

    def swipe(self, x, y, dy, steps=10):
        self.call(op='swipe', x=x, y=y, dy=dy, steps=steps)

    def accessible(self, role, name):
        return self.call(op='accessible', role=role, name=name)

    def touch_start(self, x, y):
        self.call(op='touch', action='start', x=x, y=y)

    def touch_end(self):
        self.call(op='touch', action='end')

    def wait_in_page(self, body, timeout):
        """Waits until `body` returns true in the page, across the page's own navigations."""
        self.call(op='wait', body=body, timeout=timeout * 1000)

    def page_processes(self):
        """The tab process that holds the page. Firefox's other tab processes are its extensions'
        and spare ones kept for tabs to come, far smaller than one with the game in it."""
        tabs = [pid for pid in self.browser_processes() if b'-isForBrowser' in command_line(pid)
                and b' tab' in command_line(pid).replace(b'\0', b' ') and process_name(pid) != 'WebExtensions']
        return sorted(tabs, key=resident_kilobytes)[-1:]

    def browser_processes(self):
        return descendants(self.bridge.pid)

    def quit(self):
        try:
            self.call(op='quit')
        finally:
            self.bridge.wait(timeout=30)
            self.bridge.stdin.close()
            self.bridge.stdout.close()
            shutil.rmtree(self.profile, ignore_errors=True)


def start_browser(engine='chromium', width=1280, height=960, touch=False):
    kinds = {'chromium': ChromiumBrowser, 'firefox': FirefoxBrowser, 'webkit': WebKitBrowser}
    return kinds[engine](width, height, touch)


# A canvas's pixels as RGB bytes in base64.
RGB_OF = """
const rgbOf = (canvas) => {
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const rgb = new Uint8Array(canvas.width * canvas.height * 3);
  for (let from = 0, to = 0; from < pixels.length; from += 4, to += 3) {
    rgb[to] = pixels[from]; rgb[to + 1] = pixels[from + 1]; rgb[to + 2] = pixels[from + 2];
  }
  let text = '';
  for (let i = 0; i < rgb.length; i += 32768) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 32768));
  return btoa(text);
};
"""
# The game's frame at its own size (the page scales it onto the canvas). The screen's text and
# the program time of the frame are read in the same script, so all three show one moment of the game.
READ_FRAME = RGB_OF + """
const frame = froze.frameCanvas;
return [frame.width, frame.height, rgbOf(frame), froze.screenText(), froze.frameTime()];
"""
# The canvas as the page drew it, and its size in device pixels.
READ_CANVAS = RGB_OF + """
return [froze.canvas.width, froze.canvas.height, rgbOf(froze.canvas)];
"""


class Page:
    def __init__(self, browser, url, first_key=None, wait_for_the_game=True):
        """Opens the page; `first_key` is typed when the page asks for a key before the game
        starts (a record to watch). Returns at once without `wait_for_the_game`."""
        self.browser = browser
        browser.pages = getattr(browser, 'pages', []) + [self]
        browser.get(url)
        if wait_for_the_game:
            self.wait_for_the_game(first_key)

    @classmethod
    def arriving(cls, browser, search, first_key=None):
        """The page the browser goes to by itself (the page set its address): waits for the
        document at `search` to be the page's, with its test face in it."""
        page = cls.__new__(cls)
        page.browser = browser
        browser.pages = getattr(browser, 'pages', []) + [page]
        ready = 'return location.search === arguments[0] && !!window.froze'
        if hasattr(browser, 'wait_in_page'):
            browser.wait_in_page('return location.search === %r && !!window.froze' % search, WAIT_LIMIT)
        else:
            page.wait_for(lambda: browser.run(ready, search), 'the page at ' + search)
        page.wait_for_the_game(first_key)
        return page

    def wait_for_the_game(self, first_key):
        browser = self.browser
        if first_key:
            # What the page said when it asked.
            self.asked = self.wait_for(lambda: (lambda status: status if 'press a key' in status else None)(
                browser.run("return document.getElementById('status').textContent")), 'the page to ask for a key')
            browser.press(first_key)
        self.wait_for(lambda: browser.run('return !!window.froze && froze.started()'), 'the game to start')
        self.wait_for(lambda: self.frame_size()[0] > 0, 'a first frame')

    def run(self, body, *args):
        return self.browser.run(body, *args)

    def wait_for(self, condition, what, timeout=WAIT_LIMIT):
        return wait_until(condition, what, timeout, lambda: '; the screen shows:\n' + self.text())

    def wait_frames(self, count, what='frames'):
        """Waits until the program has shown `count` frames more than now: the game has moved on."""
        start = self.run('return froze.frameNumber()')
        self.wait_for(lambda: self.run('return froze.frameNumber()') >= start + count, '%d %s' % (count, what))

    def wait_settled(self, what):
        """Waits until the canvas is laid out for the window as it is now."""
        self.wait_for(lambda: self.run('return froze.layoutSettled()'), 'the layout of ' + what)

    def text(self):
        return self.run('return window.froze ? froze.screenText() : ""')

    def wait_text(self, words, timeout=30):
        return self.wait_for(lambda: words in self.text(), repr(words), timeout)

    def frame_size(self):
        return self.run('return froze.frameSize()')

    def canvas_frame(self):
        """The frame on the canvas, the screen's text, and the time of day the frame showed."""
        width, height, pixels, text, shown_at = self.run(READ_FRAME)
        return (width, height, base64.b64decode(pixels)), text, shown_at

    def canvas_pixels(self):
        """The canvas as drawn: its width and height in device pixels, and its RGB bytes."""
        width, height, pixels = self.run(READ_CANVAS)
        return width, height, base64.b64decode(pixels)

    def frame_after(self, time_of_day):
        """The first canvas_frame whose frame went out after `time_of_day` (a loaded browser may
        be slow to draw)."""
        return self.wait_for(lambda: (lambda frame: frame if frame[2] > time_of_day else None)(self.canvas_frame()),
                             'a frame after %.3f' % time_of_day)

    def type(self, *keys):
        for key in keys:
            self.browser.press(key)

    def touch_key_centre(self, key):
        return self.run(
            'const r = document.querySelector(`#touch-keys button[data-key="${arguments[0]}"]`)'
            '.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];', key)

    def touch(self, key):
        """Touches the on-screen key `key` (its data-key) and lets go."""
        self.touch_down(key)
        self.browser.touch_end()

    def touch_down(self, key):
        self.browser.touch_start(*self.touch_key_centre(key))

    def count_wakes(self):
        """From now on counts the game's sleeps: each ends in one wake of the page."""
        self.run('const page = Module.frozePage, sleep = page.sleep; window.frozeSleeps = 0;'
                 'page.sleep = (milliseconds) => { ++frozeSleeps; return sleep(milliseconds); };')

    def wakes(self):
        return self.run('return window.frozeSleeps')

    # The boxes of what the page shows, for a test to hold against what it expects and for a
    # failed test's report.
    BOXES = """const box = (e) => { const r = e.getBoundingClientRect();
                                 return [r.left, r.top, r.right, r.bottom].map(Math.round); };
               const shown = (q) => [...document.querySelectorAll(q)].filter((e) => e.offsetParent).map(box);
               return { header: box(document.querySelector('header')), canvas: box(froze.canvas),
                        canvasPixels: [froze.canvas.width, froze.canvas.height], screen: box(document.getElementById('screen')),
                        keys: box(document.getElementById('touch-keys')), digits: shown('.digits button'),
                        steer: shown('.steer button'), view: [innerWidth, innerHeight, devicePixelRatio] };"""

    def boxes(self):
        return self.run(self.BOXES)

    def start_tap(self):
        self.run('froze.audio.tap = []')

    def start_listening(self):
        """From now on keeps what the page renders (as start_tap) and, from the same moment, what
        its audio output node really plays, as a node after it hears it: take_tap(heard=True).
        The listener runs on the audio thread and posts each block it hears: a busy page gets
        them late, never loses one."""
        started = self.browser.run_async("""const done = arguments[arguments.length - 1];
            const context = froze.audio.context;
            const source = `registerProcessor('froze-listener', class extends AudioWorkletProcessor {
                process(inputs) {
                  if (inputs[0][0]) this.port.postMessage(inputs[0][0].slice());
                  return true;
                }
              });`;
            const module = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
            context.audioWorklet.addModule(module).then(() => {
              const listener = new AudioWorkletNode(context, 'froze-listener', { outputChannelCount: [1] });
              window.frozeHeard = [];
              listener.port.onmessage = (event) => frozeHeard.push(event.data);
              froze.audio.tap = [];
              froze.audio.node.connect(listener);
              listener.connect(context.destination);
              window.frozeListener = listener;
              done(true);
            }, (error) => done(String(error)));""")
        if started is not True:
            raise AssertionError('the listener at the output did not start: %s' % started)

    def take_tap(self, heard=False):
        """The audio the page rendered since start_tap (or the last take_tap), or with `heard`
        what its output played since start_listening, and its rate."""
        encoded, rate = self.run("""
            const kept = arguments[0] ? 'frozeHeard' : 'tap', holder = arguments[0] ? window : froze.audio;
            const blocks = holder[kept] || []; holder[kept] = [];
            const all = new Float32Array(blocks.reduce((n, b) => n + b.length, 0));
            let at = 0; for (const b of blocks) { all.set(b, at); at += b.length; }
            const bytes = new Uint8Array(all.buffer); let text = '';
            for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
            return [btoa(text), froze.audio.context ? froze.audio.context.sampleRate : 0];""", heard)
        raw = base64.b64decode(encoded)
        return struct.unpack('<%df' % (len(raw) // 4), raw), rate


def level_page(browser, url):
    """The page opened and taken into the first level."""
    page = Page(browser, url)
    page.type('1')
    page.wait_text('Presents')
    page.type(' ', 'Enter', 'Enter', 'Enter')
    page.wait_text('Flakes left')
    return page


def main_menu(browser, url):
    """The page opened and taken to the main menu over the title picture."""
    page = Page(browser, url)
    page.type('1')
    page.wait_text('Presents')
    page.type(' ')
    page.wait_text('Begin Game')
    return page
