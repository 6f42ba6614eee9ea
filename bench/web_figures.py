#!/usr/bin/python3
"""Figures of the web build, after scripts/web.sh build (and the browser tests' npm install): the
site's size, then on each browser engine (Chromium, Firefox, WebKitGTK) the time from navigation to
the first frame, the CPU of the idle main menu and of a level; pause accuracy in the browser, the
FM emulation's cost as WebAssembly against the native build, and Lighthouse's scores
(bench/lighthouse_scores.py).

    /usr/bin/python3 bench/web_figures.py        (FROZE_WEB_ENGINES=chromium,firefox picks engines)

FROZE_NATIVE_BUILD names the native build the site was made from, as for scripts/web.sh.
"""
import gzip
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT / 'tests/web'), str(ROOT / 'tests/support')]
from browser import Page, engines, level_page, main_menu, serve, start_browser  # noqa: E402
from harness import cpu_seconds  # noqa: E402
from lighthouse_scores import lighthouse_scores  # noqa: E402

SITE = ROOT / 'build-web/site'


def site_size():
    """Every file of the site, which the service worker caches for play with no network."""
    files = [path for path in SITE.rglob('*') if path.is_file()]
    raw = sum(path.stat().st_size for path in files)
    zipped = sum(len(gzip.compress(path.read_bytes(), 9)) for path in files)
    program = sum((SITE / name).stat().st_size for name in ('froze.js', 'froze.wasm'))
    print('site size, %d files with the service worker and manifest: %.1f KB, %.1f KB gzip -9 '
          '(program %.0f KB; goal 800 and 250 KB)' % (len(files), raw / 1000, zipped / 1000, program / 1000))


def first_frame(engine, url, elsewhere):
    """As a player comes to the game: from another site in a browser that is running. (The first
    page a browser opens after it started also pays for setting up its profile and network.)"""
    first, program = [], []
    for _ in range(5):
        browser = start_browser(engine)
        try:
            if engine == 'chromium':
                browser.driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
            browser.get(elsewhere)
            page = Page(browser, url)
            first.append(page.wait_for(lambda: browser.run('return froze.firstFrameAt()'), 'a frame'))
            program.append(page.wait_for(lambda: browser.run('return froze.programFrameAt()'), "the program's frame"))
        finally:
            browser.quit()
    print('  navigation to first frame: median %.0f ms, runs %s (goal 100 ms); the program\'s own first '
          'frame: median %.0f ms' % (statistics.median(first), ', '.join('%.0f' % t for t in first),
                                     statistics.median(program)))


def cpu_share(browser, seconds=10):
    """The share of one core that the page's process and the whole browser take for `seconds`,
    in per cent, and how long that was."""
    pages, everything = browser.page_processes(), browser.browser_processes()
    before = cpu_seconds(pages), cpu_seconds(everything)
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return (100 * (cpu_seconds(pages) - before[0]) / elapsed, 100 * (cpu_seconds(everything) - before[1]) / elapsed,
            elapsed)


def idle_cpu(engine, url):
    browser = start_browser(engine)
    try:
        page = main_menu(browser, url)
        time.sleep(2)
        page.count_wakes()
        in_page, in_browser, elapsed = cpu_share(browser)
        print('  CPU at the idle main menu for %.0f s, sound started: the page\'s process %.2f %% of one core '
              '(goal 1 %%), the whole browser %.2f %%; the game woken %.1f times a second'
              % (elapsed, in_page, in_browser, page.wakes() / elapsed))
    finally:
        browser.quit()


def level_cpu(engine, url, label=''):
    """A level's first seconds, untouched: flakes fall, the song plays, the picture changes some
    ten times a second."""
    browser = start_browser(engine)
    try:
        page = level_page(browser, url)
        time.sleep(2)
        frames = page.run('return froze.frameNumber()')
        in_page, in_browser, elapsed = cpu_share(browser)
        frames = page.run('return froze.frameNumber()') - frames
        size = browser.run('return innerWidth + "x" + innerHeight')
        print('  CPU in a level%s for %.0f s at %s: the page\'s process %.1f %% of one core, the whole browser '
              '%.1f %%; %.1f frames a second' % (label, elapsed, size, in_page, in_browser, frames / elapsed))
    finally:
        browser.quit()


# What any change costs the engine: a page that only turns a 16-pixel square from white to grey
# and back, as often as a level's picture changes.
CHANGING_PAGE = """<!DOCTYPE html><title>A changing square</title>
<div id="square" style="position:absolute;left:100px;top:100px;width:16px;height:16px;background:#fff"></div>
<script>let turn = 0; (function change() {
  square.style.background = ++turn % 2 ? '#888' : '#fff'; setTimeout(change, 100); })();</script>"""


def change_cost(engine, url):
    browser = start_browser(engine)
    try:
        browser.get(url)
        time.sleep(2)
        in_page, in_browser, elapsed = cpu_share(browser)
        size = browser.run('return innerWidth + "x" + innerHeight')
        print('  CPU of a page that changes a 16-pixel square ten times a second, for %.0f s at %s (what the '
              'engine takes for any change): the page\'s process %.1f %% of one core, the whole browser %.1f %%'
              % (elapsed, size, in_page, in_browser))
    finally:
        browser.quit()


def pause_accuracy():
    """bench/web_pause_accuracy.cpp in its own page: 100 p20 pauses through the browser backend."""
    server = serve(ROOT / 'build-web/bench-site')
    browser = start_browser()
    try:
        browser.get('http://127.0.0.1:%d/' % server.server_address[1])
        deadline = time.monotonic() + 60
        while 'pause accuracy' not in (browser.run('return window.froze ? froze.printed() : ""') or ''):
            if time.monotonic() > deadline:
                raise RuntimeError('the pause benchmark did not finish')
            time.sleep(0.5)
        print(browser.run('return froze.printed()').strip() + ' (goal 1 and 4 ms)')
    finally:
        browser.quit()
        server.shutdown()


def fm_cost():
    # The native build the site was made from: scripts/web.sh's own, or the one it was given.
    build = ROOT / os.environ.get('FROZE_NATIVE_BUILD', 'build-web/native')
    bench = build / 'bench/song_fm_cpu'
    if not bench.exists():
        print('FM emulation: no %s (cmake --build %s --target song_fm_cpu)' % (bench, build))
        return
    native = subprocess.run([str(bench)], capture_output=True, text=True).stdout
    song = str(build / 'game/froze.qvx')
    wasm = subprocess.run(['node', str(ROOT / 'build-web/wasm/song_fm_cpu.js'), song],
                          capture_output=True, text=True).stdout
    print('FM emulation of the game\'s song, 60 s of audio:')
    for label, output in (('native', native), ('WebAssembly (node)', wasm)):
        for core, seconds in re.findall(r'^(\w+)\s+([0-9.]+) s', output, re.M):
            print('  %-19s %-6s %.3f s' % (label, core, float(seconds)))


def main():
    site_size()
    server = serve(SITE)
    url = 'http://127.0.0.1:%d/' % server.server_address[1]
    with tempfile.TemporaryDirectory() as folder:
        (pathlib.Path(folder) / 'index.html').write_text('<!DOCTYPE html><title>Elsewhere</title><p>A page of another site')
        (pathlib.Path(folder) / 'changing.html').write_text(CHANGING_PAGE)
        other = serve(folder)
        try:
            for engine in engines():
                print(engine + ':')
                first_frame(engine, url, 'http://127.0.0.1:%d/' % other.server_address[1])
                idle_cpu(engine, url)
                level_cpu(engine, url)
                change_cost(engine, 'http://127.0.0.1:%d/changing.html' % other.server_address[1])
                if engine == 'webkit':
                    # With no GPU, WebKitGTK composites the whole view in software GL (llvmpipe)
                    # at every change of the page, some 30 ms of CPU at 1280x960 however small
                    # the change (the changing square's figure); painting without compositing
                    # shows what the page itself costs.
                    os.environ['WEBKIT_DISABLE_COMPOSITING_MODE'] = '1'
                    try:
                        level_cpu(engine, url, ' with its compositing off (WEBKIT_DISABLE_COMPOSITING_MODE=1)')
                    finally:
                        del os.environ['WEBKIT_DISABLE_COMPOSITING_MODE']
        finally:
            server.shutdown()
            other.shutdown()
    pause_accuracy()
    fm_cost()
    lighthouse_scores()


if __name__ == '__main__':
    main()
