// Drives Debian's firefox-esr over WebDriver BiDi for the Python browser tests: one JSON request
// a line on standard input, one JSON answer a line on standard output.
//   {"op": "goto", "url": ...}            {"op": "script", "body": ..., "args": [...], "async": false}
//   {"op": "key", "action": "down"|"up"|"press", "key": ...}    {"op": "size", "width": .., "height": .., "ratio": ..}
//   {"op": "touch", "action": "start"|"end", "x": .., "y": ..}   {"op": "screenshot"} (PNG, base64)
//   {"op": "wait", "body": ..., "timeout": ms} (until the body returns true, across navigations)   {"op": "quit"}
//   {"op": "swipe", "x": .., "y": .., "dy": .., "steps": ..}   {"op": "accessible", "role": .., "name": ..} (whether the accessibility tree has that node)
import { createRequire } from 'node:module';
import readline from 'node:readline';

// puppeteer-core is installed into the build folder (FROZE_NODE_MODULES names its node_modules).
const puppeteer = createRequire(process.env.FROZE_NODE_MODULES + '/')('puppeteer-core');

const [width, height] = [Number(process.argv[2] || 1280), Number(process.argv[3] || 960)];
// A touch screen: a coarse pointer that touches, as a phone's.
const touch = process.argv[4] === 'touch' ? {
  'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1,
  'dom.w3c_touch_events.enabled': 1, 'dom.maxtouchpoints.testing.value': 5,
} : {};
const browser = await puppeteer.launch({
  browser: 'firefox',
  executablePath: process.env.FROZE_FIREFOX || '/usr/bin/firefox-esr',
  headless: true,
  defaultViewport: { width, height },
  // Sound starts only after a key or a tap, as on a player's first visit; with no sound device
  // here, a stand-in output that runs on its own clock.
  extraPrefsFirefox: { 'media.autoplay.default': 5, 'media.autoplay.blocking_policy': 0,
                       'media.cubeb.force_mock_context': true, ...touch },
});
const page = (await browser.pages())[0] || await browser.newPage();

// The body of a function, as Selenium's execute_script takes it; an async one gets a callback.
function runBody(body, args, isAsync) {
  const run = new Function(body);
  if (!isAsync) return run.apply(null, args);
  return new Promise((resolve) => run.apply(null, [...args, resolve]));
}

const operations = {
  goto: ({ url }) => page.goto(url, { waitUntil: 'load' }).then(() => null),
  script: ({ body, args, async: isAsync }) => page.evaluate(runBody, body, args || [], !!isAsync),
  key: ({ action, key }) => page.keyboard[action](key).then(() => null),
  size: ({ width: w, height: h, ratio }) => page.setViewport({ width: w, height: h, deviceScaleFactor: ratio || 1 })
    .then(() => null),
  touch: ({ action, x, y }) => (action === 'start' ? page.touchscreen.touchStart(x, y) : page.touchscreen.touchEnd())
    .then(() => null),
  // Unlike a script, a wait goes on in the next document when the page navigates meanwhile.
  wait: ({ body, timeout }) => page.waitForFunction(new Function(body), { polling: 50, timeout }).then(() => null),
  swipe: async ({ x, y, dy, steps }) => {
    await page.touchscreen.touchStart(x, y);
    for (let step = 1; step <= steps; ++step) await page.touchscreen.touchMove(x, y + dy * step / steps);
    await page.touchscreen.touchEnd();
    return null;
  },
  screenshot: () => page.screenshot({ encoding: 'base64' }),
  // Whether the accessibility tree holds a node of this role and name (a BiDi accessibility query).
  accessible: async ({ role, name }) => !!(await page.$(`::-p-aria([name=${JSON.stringify(name)}][role=${JSON.stringify(role)}])`)),
  pid: () => browser.process().pid,
  quit: () => browser.close().then(() => null),
};

const lines = readline.createInterface({ input: process.stdin });
for await (const line of lines) {
  const request = JSON.parse(line);
  let answer;
  try {
    answer = { value: (await operations[request.op](request)) ?? null };
  } catch (error) {
    answer = { error: String(error && error.message || error) };
  }
  process.stdout.write(JSON.stringify(answer) + '\n');
  if (request.op === 'quit') break;
}
process.exit(0);
