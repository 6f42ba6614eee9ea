#!/usr/bin/python3
"""Lighthouse's four scores (performance, accessibility, best practices, SEO) of the built site,
as a phone and as a desktop computer, in Debian's chromium, after scripts/web.sh build:

    /usr/bin/python3 bench/lighthouse_scores.py          (bench/web_figures.py runs it too)

Lighthouse, pinned in bench/lighthouse, is installed into build-web/lighthouse on the first run
(npm ci, its cache in build-web/npm).

The site is served as a host would: text compressed, the service worker and the page always
asked for again, the other files kept a day (the worker fetches its own past any cache)."""
import gzip
import json
import pathlib
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'tests/web'))
from browser import QuietHandler, browser_folder, serve  # noqa: E402

SITE = ROOT / 'build-web/site'
INSTALLED = ROOT / 'build-web/lighthouse'
LIGHTHOUSE = INSTALLED / 'node_modules/lighthouse/cli/index.js'
CATEGORIES = ('performance', 'accessibility', 'best-practices', 'seo')
GOALS = {'mobile': 95, 'desktop': 100}
COMPRESSED = ('.html', '.js', '.wasm', '.webmanifest', '.md', '.txt', '.ico', '.qvx')


class HostLike(QuietHandler):
    def send_head(self):
        path = pathlib.Path(self.translate_path(self.path))
        if path.is_dir():
            path = path / 'index.html'
        if (not path.is_file() or path.suffix not in COMPRESSED
                or 'gzip' not in self.headers.get('Accept-Encoding', '')):
            return super().send_head()
        body = gzip.compress(path.read_bytes(), 9)
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(str(path)))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        return None

    def end_headers(self):
        name = self.path.split('?')[0].rsplit('/', 1)[-1]
        fresh = name in ('', 'index.html', 'service_worker.js')
        self.send_header('Cache-Control', 'no-cache' if fresh else 'max-age=86400')
        super().end_headers()


def scores(url, form):
    """{category: score out of 100} of one Lighthouse run, and the audits that cost points."""
    folder, environment = browser_folder('lighthouse')
    report = pathlib.Path(folder, 'report.json')
    command = ['node', str(LIGHTHOUSE), url, '--output=json', '--output-path=' + str(report), '--quiet',
               '--only-categories=' + ','.join(CATEGORIES),
               '--chrome-flags=--headless=new --no-sandbox --disable-gpu --user-data-dir=' + folder + '/profile']
    if form == 'desktop':
        command.append('--preset=desktop')
    environment['CHROME_PATH'] = '/usr/bin/chromium'
    try:
        run = subprocess.run(command, env=environment, capture_output=True, text=True, timeout=600)
        if not report.exists():
            raise RuntimeError('Lighthouse wrote no report:\n' + run.stderr[-3000:])
        result = json.loads(report.read_text())
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    found = {name: round(100 * (result['categories'][name]['score'] or 0)) for name in CATEGORIES}
    weighed = {ref['id'] for name in CATEGORIES for ref in result['categories'][name]['auditRefs'] if ref['weight']}
    failed = sorted('%s (%s)' % (key, audit['title']) for key, audit in result['audits'].items()
                    if key in weighed and audit['score'] is not None and audit['score'] < 0.9)
    return found, failed


def install_lighthouse():
    INSTALLED.mkdir(parents=True, exist_ok=True)
    for name in ('package.json', 'package-lock.json'):
        shutil.copy(ROOT / 'bench/lighthouse' / name, INSTALLED / name)
    subprocess.run(['npm', 'ci', '--prefix', str(INSTALLED), '--cache', str(ROOT / 'build-web/npm'),
                    '--no-audit', '--no-fund', '--loglevel=error'], check=True, timeout=600)


def lighthouse_scores():
    if not LIGHTHOUSE.exists():
        install_lighthouse()
    server = serve(SITE, HostLike)
    try:
        url = 'http://127.0.0.1:%d/' % server.server_address[1]
        for form in ('mobile', 'desktop'):
            found, failed = scores(url, form)
            print('Lighthouse %s: %s (goal %d in each)%s' % (
                form, ', '.join('%s %d' % (name, found[name]) for name in CATEGORIES), GOALS[form],
                '; below 90: ' + ', '.join(failed) if failed else ''))
    finally:
        server.shutdown()
        server.server_close()


if __name__ == '__main__':
    lighthouse_scores()
