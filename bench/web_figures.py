#!/usr/bin/python3
"""Figures of the web build, after scripts/web.sh build: the site's download size, the time from
navigation to the first frame, the renderer's CPU at the idle main menu, pause accuracy in the
browser, and the FM emulation's cost as WebAssembly against the native build.

    /usr/bin/python3 bench/web_figures.py
"""
import gzip
import os
import pathlib
import re
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'tests/web'))
from browser import Page, serve, start_browser  # noqa: E402

SITE = ROOT / 'build-web/site'
# What the page loads before the game starts; the licence text only when it is opened.
LOADED = ['index.html', 'page.css', 'page.js', 'froze.js', 'froze.wasm', 'froze.bmp', 'win.bmp', 'froze.qvx']


def download_size():
    raw = zipped = 0
    for name in LOADED:
        data = (SITE / name).read_bytes()
        raw += len(data)
        zipped += len(gzip.compress(data, 9))
    program = sum((SITE / name).stat().st_size for name in ('froze.js', 'froze.wasm'))
    print('download size: %.0f KB uncompressed, %.0f KB gzip -9 (program %.0f KB; goal 1000 and 400 KB)'
          % (raw / 1000, zipped / 1000, program / 1000))


def first_frame(url):
    times = []
    for _ in range(5):
        driver = start_browser()
        try:
            driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
            page = Page(driver, url)
            times.append(page.wait_for(lambda: driver.execute_script('return froze.firstFrameAt()'), 'a frame'))
        finally:
            driver.quit()
    print('navigation to first frame: median %.0f ms, runs %s (goal 500 ms)'
          % (statistics.median(times), ', '.join('%.0f' % t for t in times)))


def descendants(pid):
    parents = {}
    for stat in pathlib.Path('/proc').glob('[0-9]*/stat'):
        try:
            fields = stat.read_text().rsplit(')', 1)[1].split()
        except OSError:
            continue
        parents.setdefault(int(fields[1]), []).append(int(stat.parent.name))
    found, waiting = [], [pid]
    while waiting:
        children = parents.get(waiting.pop(), [])
        found += children
        waiting += children
    return found


def renderer_seconds(driver):
    """CPU seconds of the browser's renderer processes (the page's own and any spare one)."""
    total = 0.0
    for pid in descendants(driver.service.process.pid):
        try:
            command = pathlib.Path('/proc/%d/cmdline' % pid).read_bytes()
            fields = pathlib.Path('/proc/%d/stat' % pid).read_text().rsplit(')', 1)[1].split()
        except OSError:
            continue
        if b'--type=renderer' in command:
            total += (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
    return total


def idle_cpu(url):
    driver = start_browser()
    try:
        page = Page(driver, url)
        page.type('1')
        page.wait_text('Presents')
        page.type(' ')
        page.wait_text('Begin Game')
        time.sleep(2)
        page.count_wakes()
        before, start = renderer_seconds(driver), time.monotonic()
        time.sleep(10)
        spent, elapsed = renderer_seconds(driver) - before, time.monotonic() - start
        wakes = page.wakes() / elapsed
        print('renderer CPU, main menu idle for %.0f s, sound started: %.2f %% of one core (goal 3 %%); '
              'the game woken %.1f times a second' % (elapsed, 100 * spent / elapsed, wakes))
    finally:
        driver.quit()


def pause_accuracy():
    """bench/web_pause_accuracy.cpp in its own page: 100 p20 pauses through the browser backend."""
    server = serve(ROOT / 'build-web/bench-site')
    driver = start_browser()
    try:
        driver.get('http://127.0.0.1:%d/' % server.server_address[1])
        deadline = time.monotonic() + 60
        while 'pause accuracy' not in (driver.execute_script('return window.froze ? froze.printed() : ""') or ''):
            if time.monotonic() > deadline:
                raise RuntimeError('the pause benchmark did not finish')
            time.sleep(0.5)
        print(driver.execute_script('return froze.printed()').strip() + ' (goal 1 and 4 ms)')
    finally:
        driver.quit()
        server.shutdown()


def fm_cost():
    native = subprocess.run([str(ROOT / 'build-web/native/bench/song_fm_cpu')], capture_output=True, text=True).stdout
    song = str(ROOT / 'build-web/native/game/froze.qvx')
    wasm = subprocess.run(['node', str(ROOT / 'build-web/wasm/song_fm_cpu.js'), song],
                          capture_output=True, text=True).stdout
    print('FM emulation of the game\'s song, 60 s of audio:')
    for label, output in (('native', native), ('WebAssembly (node)', wasm)):
        for core, seconds in re.findall(r'^(\w+)\s+([0-9.]+) s', output, re.M):
            print('  %-19s %-6s %.3f s' % (label, core, float(seconds)))


def main():
    download_size()
    server = serve(SITE)
    url = 'http://127.0.0.1:%d/' % server.server_address[1]
    try:
        first_frame(url)
        idle_cpu(url)
    finally:
        server.shutdown()
    pause_accuracy()
    fm_cost()


if __name__ == '__main__':
    main()
