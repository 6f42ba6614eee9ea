// The page around the game: it loads the program and the game's files, shows the screen on the
// canvas, hands keys (and the on-screen keys) to the game, plays its sound through Web Audio,
// and plays a record back (?replay=FILE, the "Watch a record" button, a record dropped on it).
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const screenArea = document.getElementById('screen');
  const playArea = document.getElementById('play');
  const statusLine = document.getElementById('status');
  const notice = document.getElementById('notice');
  const touchKeys = document.getElementById('touch-keys');
  const maxCanvasSide = 8192;
  const query = new URLSearchParams(location.search);

  // What the page and the program wrote to the console, and the errors nobody caught, kept for a
  // test that fails to show beside its log.
  const consoleLines = [];
  for (const level of ['log', 'info', 'warn', 'error']) {
    const write = console[level].bind(console);
    console[level] = (...parts) => { consoleLines.push(level + ': ' + parts.join(' ')); write(...parts); };
  }
  window.addEventListener('error', (event) => consoleLines.push('uncaught: ' + (event.message || event.target)), true);
  window.addEventListener('unhandledrejection', (event) => consoleLines.push('unhandled rejection: ' + event.reason));

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  if (location.protocol === 'file:') {
    canvas.style.display = 'none';
    showNotice('Browsers do not run this game from a file: serve the folder (scripts/web.sh, or ' +
               'python3 -m http.server in it) and open it at http://localhost:8080/.');
    window.Module = { instantiateWasm: () => ({}) };  // the program's script, next, stays idle
    return;
  }
  window.addEventListener('error', (event) => {
    if (event.target instanceof HTMLScriptElement) showNotice('The game could not be loaded (froze.js is missing).');
  }, true);

  // The game's files are fetched at once, beside the program, not after it has compiled. The
  // pictures travel gzipped (a sixth of their size) and are unpacked here.
  function fetchBytes(name, unpack) {
    return fetch(name, { cache: 'no-cache' })
      .then((response) => {
        if (!response.ok) return null;
        if (!unpack) return response.arrayBuffer();
        return new Response(response.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
      })
      .catch(() => null);
  }
  // The program has been compiling since the page's head asked for it (index.html); where that
  // could not stream (a server that does not call it WebAssembly, say), it compiles from bytes.
  const program = (window.frozeProgram || Promise.resolve(null)).then((compiled) => compiled ||
    fetch('froze.wasm').then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
  const gameFiles = new Map([['froze.bmp', 'froze.bmp.gz'], ['win.bmp', 'win.bmp.gz'], ['froze.qvx', 'froze.qvx']]
    .map(([name, file]) => [name, fetchBytes(file, file.endsWith('.gz'))]));
  // Each game file in the program's file system once it has arrived (missing, it stays missing).
  const filesInPlace = new Map();

  let state = 0;  // the backend's state while the game runs
  let ended = false;
  const frame = document.createElement('canvas');  // the screen at its own size
  let frameWidth = 0, frameHeight = 0;

  // The screen area's size and the pixel ratio the canvas was last laid out for.
  const laidOutFor = { width: -1, height: -1, ratio: 0, count: 0 };
  // How large the picture is (the help's setting, kept for the next visit): by default at the
  // largest whole factor where that fills nearly the height that fitting would, else as large as
  // fits; 'whole' keeps whole factors, 'fill' always fills.
  const scalingKey = 'froze-scaling';
  const scalings = ['whole', 'fill'];
  const wholeFillsEnough = 0.85;
  let scaling = '';
  try { scaling = localStorage.getItem(scalingKey) || ''; } catch (error) { /* no storage: the default */ }
  if (!scalings.includes(scaling)) scaling = '';
  // The picture on the canvas, in device pixels: `factor` is its whole factor, or 0 where the
  // page reduces it smoothly itself; the play area it was laid out in.
  const picture = { factor: 0, width: 0, height: 0, fitWidth: 0, fitHeight: 0, area: [0, 0] };
  const enlarged = document.createElement('canvas');  // the frame at a whole factor
  const halvings = [];  // the steps of a reduction by more than 2

  // A size of at most `size` device pixels, a few less where that makes it whole CSS pixels:
  // a size between them is one that engines round, and then scale the canvas to.
  function wholeCssPixels(size, ratio) {
    for (let fewer = 0; fewer < 8; ++fewer) {
      const css = (size - fewer) / ratio;
      if (Math.abs(css - Math.round(css)) < 1e-3) return size - fewer;
    }
    return size;
  }
  // The largest 4:3 rectangle in the play area, in device pixels, and the canvas on whole device
  // pixels in its middle, its backing store one canvas pixel to one device pixel: the browser
  // then scales nothing, and every engine shows what the page drew.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    Object.assign(laidOutFor, { width: screenArea.clientWidth, height: screenArea.clientHeight, ratio, count: laidOutFor.count + 1 });
    const area = screenArea.getBoundingClientRect();
    const areaWidth = Math.floor(area.width * ratio), areaHeight = Math.floor(area.height * ratio);
    let width = areaWidth, height = Math.floor(areaWidth * 3 / 4);
    if (height > areaHeight) { height = areaHeight; width = Math.floor(areaHeight * 4 / 3); }
    Object.assign(picture, { factor: 0, fitWidth: width, fitHeight: height, area: [areaWidth, areaHeight] });
    if (frameWidth && frameWidth * 3 === frameHeight * 4) {
      const limit = Math.floor(maxCanvasSide / frameWidth);
      const whole = Math.min(limit, Math.floor(width / frameWidth));
      if (whole >= 1 && (scaling === 'whole' || (!scaling && whole * frameHeight >= wholeFillsEnough * height))) {
        picture.factor = whole;
        width = whole * frameWidth;
        height = whole * frameHeight;
      }
    }
    if (!picture.factor) {
      width = wholeCssPixels(width, ratio);
      height = wholeCssPixels(height, ratio);
    }
    picture.width = width;
    picture.height = height;
    const left = Math.round((area.left + window.scrollX) * ratio + (area.width * ratio - width) / 2);
    const top = Math.round((area.top + window.scrollY) * ratio + (area.height * ratio - height) / 2);
    canvas.style.left = (left / ratio - area.left - window.scrollX) + 'px';
    canvas.style.top = (top / ratio - area.top - window.scrollY) + 'px';
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    draw();
  }
  new ResizeObserver(layout).observe(screenArea);
  // A window moved to a screen of another pixel ratio keeps its size in CSS pixels: no resize.
  function followPixelRatio() {
    if (!window.matchMedia) return;
    matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)')
      .addEventListener('change', () => { layout(); followPixelRatio(); }, { once: true });
  }
  followPixelRatio();
  window.addEventListener('resize', layout);  // a zoom, or another screen's pixel ratio

  // Every canvas of the picture is drawn by the processor: a frame changes a few small
  // rectangles, and drawing them on a GPU canvas (or the software that stands in for a GPU)
  // doubles what a level costs WebKit; the other engines draw as fast either way.
  function drawingOf(target) {
    return target.getContext('2d', { willReadFrequently: true });
  }
  function resized(target, width, height) {
    if (target.width !== width || target.height !== height) {
      target.width = width;
      target.height = height;
    }
    const context = drawingOf(target);
    context.imageSmoothingQuality = 'low';
    return context;
  }
  // A whole factor is nearest neighbour, exact everywhere. Any other size is the frame enlarged
  // by the smallest whole factor that covers the canvas, then reduced linearly by at most 2 at a
  // step: sharp pixels, none of them uneven, the same on every engine. Each step draws a canvas
  // from the one before: [source, target, smoothed].
  let steps = [];
  function stepsOfDraw() {
    if (picture.factor) return [[frame, resized(canvas, canvas.width, canvas.height).canvas, false]];
    const limit = Math.floor(maxCanvasSide / Math.max(frameWidth, frameHeight));
    const up = Math.max(1, Math.min(limit, Math.ceil(Math.max(canvas.width / frameWidth, canvas.height / frameHeight) - 1e-6)));
    resized(enlarged, frameWidth * up, frameHeight * up);
    const list = [[frame, enlarged, false]];
    let source = enlarged;
    for (let step = 0; source.width > 2 * canvas.width || source.height > 2 * canvas.height; ++step) {
      if (!halvings[step]) halvings[step] = document.createElement('canvas');
      const half = halvings[step];
      resized(half, Math.max(canvas.width, Math.ceil(source.width / 2)), Math.max(canvas.height, Math.ceil(source.height / 2)));
      list.push([source, half, true]);
      source = half;
    }
    list.push([source, canvas, true]);
    return list;
  }
  // A linear reduction blends a pixel with its neighbours: a change reaches a pixel or two
  // beyond its own area in the next canvas, and a pixel is made from a pixel or two around it.
  const blendReach = 3;
  // The region [x, y, width, height] of a canvas of `from`'s size, and what it touches in one of
  // `to`'s size.
  function mapped([x, y, width, height], from, to) {
    const across = to.width / from.width, down = to.height / from.height;
    const left = Math.max(0, Math.floor(x * across) - blendReach), top = Math.max(0, Math.floor(y * down) - blendReach);
    const right = Math.min(to.width, Math.ceil((x + width) * across) + blendReach);
    const bottom = Math.min(to.height, Math.ceil((y + height) * down) + blendReach);
    return [left, top, right - left, bottom - top];
  }
  const crops = [];  // small canvases, each a region of a step's canvas
  function cropCanvas(index, [, , width, height]) {
    if (!crops[index]) crops[index] = document.createElement('canvas');
    return resized(crops[index], width, height).canvas;
  }
  // Draws again the part of the canvas that a change of the frame in `rect` reaches, through
  // small canvases that hold only what that part is made from: WebKit copies the whole of a
  // canvas it draws from, and redrawing the whole picture for a moved flake costs it most of a
  // core. Each step draws at the same scale and place as a whole draw does.
  function drawChange(image, rect) {
    let reach = rect;
    for (const [source, target] of steps) reach = mapped(reach, source, target);
    const regions = [];  // regions[k]: what step k draws, in its target
    for (let k = steps.length - 1; k >= 0; --k) {
      regions[k] = reach;
      reach = mapped(reach, steps[k][1], steps[k][0]);
    }
    let from = reach;
    let crop = cropCanvas(0, from);
    drawingOf(crop).putImageData(image, -from[0], -from[1], from[0], from[1], from[2], from[3]);
    steps.forEach(([source, target, smoothed], k) => {
      const to = regions[k];
      const last = k === steps.length - 1;
      const into = last ? canvas : cropCanvas(k + 1, to);
      const context = drawingOf(into);
      const across = target.width / source.width, down = target.height / source.height;
      const [left, top] = last ? [0, 0] : to;
      context.save();
      if (last) {
        context.beginPath();
        context.rect(...to);
        context.clip();
      }
      context.imageSmoothingEnabled = smoothed;
      context.drawImage(crop, from[0] * across - left, from[1] * down - top, from[2] * across, from[3] * down);
      context.restore();
      crop = into;
      from = to;
    });
  }
  function draw() {
    if (!frameWidth || !canvas.width) return;
    steps = stepsOfDraw();
    for (const [source, target, smoothed] of steps) {
      const context = drawingOf(target);
      context.imageSmoothingEnabled = smoothed;
      context.drawImage(source, 0, 0, target.width, target.height);
    }
  }
  const scalingChoice = document.getElementById('scaling');
  scalingChoice.value = scaling || 'auto';
  scalingChoice.addEventListener('change', () => {
    scaling = scalings.includes(scalingChoice.value) ? scalingChoice.value : '';
    try {
      if (scaling) localStorage.setItem(scalingKey, scaling);
      else localStorage.removeItem(scalingKey);
    } catch (error) { /* no storage: kept for this visit */ }
    layout();
  });

  // What can wait until the program's first frame is out: the service worker, which fetches
  // the whole site into its cache.
  function afterProgramStarted() {
    if ('serviceWorker' in navigator && window.isSecureContext) {
      // A new version that takes over while the page runs (its worker claims the page) is
      // offered with a button, never forced on a game; the first worker's claim is no update.
      let controlled = !!navigator.serviceWorker.controller;
      navigator.serviceWorker.addEventListener('controllerchange', () => {
        if (controlled) updateButton.hidden = false;
        controlled = true;
      });
      navigator.serviceWorker.register('service_worker.js').catch(() => {});
    }
  }
  const updateButton = document.getElementById('update');
  updateButton.addEventListener('click', () => location.reload());

  // firstFrameAt: when a first picture was on the canvas; programFrameAt: the program's own.
  let firstFrameAt = 0, programFrameAt = 0, frameTime = 0, frameNumber = 0;
  // `changed`: the rectangles of the frame that differ from the one before, if known.
  function show(image, changed) {
    const newSize = frameWidth !== image.width || frameHeight !== image.height;
    if (newSize) {
      frame.width = frameWidth = image.width;
      frame.height = frameHeight = image.height;
    }
    const frameContext = drawingOf(frame);
    if (changed && !newSize && steps.length) {
      for (const rect of changed) {
        frameContext.putImageData(image, 0, 0, ...rect);
        drawChange(image, rect);
      }
    } else {
      frameContext.putImageData(image, 0, 0);
      if (newSize) layout();
      else draw();
    }
    if (!firstFrameAt) firstFrameAt = performance.now();
  }
  // For screen readers: the words of the game's screen (the same reading of it as the native
  // dumps), and in a live region what changed: a new screen whole, a moved highlight, a line
  // that changed outside a level (in one, only its start and its end are said).
  const screenWords = document.getElementById('screen-words');
  const announcer = document.getElementById('announcer');
  const readEvery = 400;
  const highlightColour = '0f';
  let readerTimer = 0, readRows = [], readHighlight = '';
  function wordsOf(row) {
    return row.replace(/\u25c4/g, ' left ').replace(/\u25ba/g, ' right ').replace(/[^ -~]/g, ' ').replace(/ +/g, ' ').trim();
  }
  // A row whose every letter is in the highlight's colour: the chosen item of a menu.
  function isHighlighted(row, attrs) {
    let letters = 0;
    for (let at = 0; at < row.length; ++at) {
      if (!/[!-~]/.test(row[at])) continue;
      if (attrs.substr(2 * at, 2) !== highlightColour) return false;
      ++letters;
    }
    return letters >= 3;
  }
  function readScreen() {
    readerTimer = 0;
    const dump = window.froze.screenText();
    if (!dump) return;
    const [textPart, attrPart = ''] = dump.split(/\n--- attrs[^\n]*\n/);
    const raw = textPart.split('\n').slice(1);
    const attrRows = attrPart.split('\n');
    const rows = raw.map(wordsOf);
    const highlightAt = rows.findIndex((words, row) => words && isHighlighted(raw[row], attrRows[row] || ''));
    const highlight = highlightAt >= 0 ? rows[highlightAt] : '';
    const changed = rows.filter((words, row) => words !== (readRows[row] || ''));
    const inLevel = (words) => words.some((row) => row.startsWith('Flakes left'));
    const newScreen = changed.length > 2 && !(inLevel(rows) && inLevel(readRows));
    let said = '';
    if (newScreen) said = rows.filter(Boolean).join('. ') + (highlight ? '. Chosen: ' + highlight : '');
    else if (highlight && highlight !== readHighlight) said = highlight;
    else if (!inLevel(rows)) said = changed.filter(Boolean).join('. ');
    // Text set again, even the same, has some engines (WebKit) paint the whole page anew.
    const words = rows.filter(Boolean).join('\n');
    if (screenWords.textContent !== words) screenWords.textContent = words;
    readRows = rows;
    readHighlight = highlight;
    if (said) announcer.textContent = said;
  }
  function readScreenSoon() {
    if (!readerTimer) readerTimer = setTimeout(readScreen, readEvery);
  }

  // Keys typed at the first screen before the program was on it: it reads them from its first
  // frame on, within its wait for the next, as it would have read them had it been there.
  const keysBeforeStart = [];
  function present(image, timeOfDay, changed) {
    frameTime = timeOfDay;
    ++frameNumber;
    show(image, changed);
    readScreenSoon();
    if (!programFrameAt) {
      programFrameAt = performance.now();
      for (const typed of keysBeforeStart.splice(0)) typed();
      setTimeout(afterProgramStarted);
    }
  }

  // The program's first screen, which the build wrote into the page (tools/first_screen): it is
  // on the canvas at once, while the program loads and starts, and the program's own first frame
  // is the same picture. Its pixels come as runs: a letter for the colour, then a count.
  function showFirstScreen({ width, height, colours, runs }) {
    const image = new ImageData(width, height);
    const pixels = new Uint32Array(image.data.buffer);
    const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
    const colourValues = colours.map((hex) => {
      const [red, green, blue] = [0, 2, 4].map((at) => parseInt(hex.slice(at, at + 2), 16));
      return (littleEndian ? (255 << 24 | blue << 16 | green << 8 | red) : (red << 24 | green << 16 | blue << 8 | 255)) >>> 0;
    });
    let at = 0;
    for (const [, letter, count] of runs.matchAll(/([a-z])(\d+)/g)) {
      const length = Number(count);
      pixels.fill(colourValues[letter.charCodeAt(0) - 97], at, at + length);
      at += length;
    }
    show(image);
  }
  if (window.frozeFirstScreen) showFirstScreen(window.frozeFirstScreen);

  // Sleeps for whole milliseconds. A short timer starts from a message task, never from a timer
  // task, so the browser never clamps it to 4 ms as it does nested timers; a longer one starts
  // at once, which saves the page a task per wait.
  const channel = new MessageChannel();
  const waiting = [];
  channel.port1.onmessage = () => {
    const [milliseconds, resolve] = waiting.shift();
    if (milliseconds > 0) setTimeout(resolve, milliseconds);
    else resolve();
  };
  const nestedTimerClamp = 4;
  // A key or another event of the player's ends a long sleep at once: the game's idle waits are
  // long, and it must see what the player did.
  let sleepTimer = 0, sleepEnd = null;
  function endSleep() {
    const resolve = sleepEnd;
    sleepEnd = null;
    resolve();
  }
  function wakeGame() {
    if (!sleepEnd) return;
    clearTimeout(sleepTimer);
    endSleep();
  }
  function sleep(milliseconds) {
    return new Promise((resolve) => {
      if (milliseconds > nestedTimerClamp) {
        sleepEnd = resolve;
        sleepTimer = setTimeout(endSleep, milliseconds);
        return;
      }
      waiting.push([milliseconds, resolve]);
      channel.port2.postMessage(0);
    });
  }

  // Sound. A browser lets a page start its audio only from what it counts as a user activation,
  // and browsers count different events (a touch's touchend, not its pointerdown; a click; a
  // key), so every one of them tries until the sound runs, for the whole session. The output
  // also sleeps while the game is silent; that sleep and its wake, however slow, are no failure.
  const audioBlockFrames = 1024;
  const blocksAhead = 2;
  const noSoundAfter = 3000;
  // recordStartedWithSound: whether a watched record started once its output ran, or without it
  // (an output still not running after noSoundAfter).
  const audio = { context: null, node: null, asleep: false, waking: false, wakes: 0, latency: 0, tap: null, tries: 0,
                  recordStartedWithSound: null };
  const noSoundYet = 'No sound yet: the browser held it back. Tap or press a key to start it.';
  const soundStatus = document.getElementById('sound-status');
  function setAudioStatus(text) {
    if (soundStatus.textContent !== text) soundStatus.textContent = text;
    soundStatus.hidden = !text;
  }
  function audioRunning() { return audio.context && audio.context.state === 'running'; }
  function noteAudioState() {
    if (audioRunning()) {
      audio.waking = false;
      setAudioStatus('');
    }
  }
  // The page's own resume, out of the silence sleep: a browser may refuse it outside a key or tap
  // (as a phone does after an audio interruption) or never answer it. Then the page gives up on
  // it, says there is no sound, and the player's next key or tap resumes.
  const wakeGivesUpAfter = 10000;
  function wakeAudio() {
    if (!audio.asleep) return;
    audio.asleep = false;
    audio.waking = true;
    const wake = ++audio.wakes;
    const giveUp = () => {
      if (wake !== audio.wakes || !audio.waking) return;
      audio.waking = false;
      if (!audioRunning() && !ended) setAudioStatus(noSoundYet);
    };
    audio.context.resume().then(noteAudioState, giveUp);
    setTimeout(giveUp, wakeGivesUpAfter);
  }
  // An output's running state can come seconds before it asks for its first block.
  let firstBlockAsked;
  const outputPlays = new Promise((resolve) => { firstBlockAsked = resolve; });
  // Renders the next block of the game's sound; then the output may sleep if the game is silent.
  function renderBlock(out) {
    firstBlockAsked();
    if (!state || out.length > audioBlockFrames) { out.fill(0); return; }
    if (!audio.buffer) audio.buffer = Module._malloc(audioBlockFrames * 4);
    Module._froze_web_fill_audio(state, audio.buffer, out.length, audio.context.sampleRate);
    out.set(Module.HEAPF32.subarray(audio.buffer >> 2, (audio.buffer >> 2) + out.length));
    if (audio.tap) audio.tap.push(out.slice());
    // A watched record keeps its output awake: it plays at its own speed, and a slow wake would
    // cut the start of its next sound.
    if (!audio.asleep && !replaying.active && Module._froze_web_audio_may_sleep(state)) {
      audio.asleep = true;
      audio.context.suspend().catch(() => {});
    }
  }
  // In a secure context an AudioWorklet plays blocks the page renders when it asks for them;
  // elsewhere a ScriptProcessor asks for them itself.
  async function connectOutput(context) {
    let node = null;
    if (window.isSecureContext && context.audioWorklet && window.AudioWorkletNode) {
      try {
        await context.audioWorklet.addModule('audio_output.js');
        node = new AudioWorkletNode(context, 'froze-output', {
          numberOfInputs: 0, outputChannelCount: [1], processorOptions: { blocksAhead },
        });
        node.port.onmessage = () => {
          const block = new Float32Array(audioBlockFrames);
          renderBlock(block);
          node.port.postMessage(block, [block.buffer]);
        };
      } catch (error) {
        node = null;
      }
    }
    if (!node) {
      node = context.createScriptProcessor(audioBlockFrames, 0, 1);
      node.onaudioprocess = (event) => renderBlock(event.outputBuffer.getChannelData(0));
    }
    // The player's volume, on the way out only: what the game renders stays as it is.
    audio.gain = context.createGain();
    node.connect(audio.gain).connect(context.destination);
    applyVolume();
    audio.node = node;
    audio.latency = blocksAhead * audioBlockFrames / context.sampleRate + (context.baseLatency || 0);
    if (state) Module._froze_web_audio_started(state, audio.latency);
  }
  function startAudio() {
    if (ended) return;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) {
      setAudioStatus('No sound: this browser has no Web Audio. The game plays on silent.');
      if (state) Module._froze_web_audio_failed(state);
      startWatching(Promise.resolve());
      return;
    }
    if (audioRunning() || audio.asleep || audio.waking) {
      startWatching(Promise.resolve());
      return;
    }
    const tryNumber = ++audio.tries;
    try {
      if (!audio.context) {
        // At the FM chip's own rate the browser does the conversion to the device's.
        try { audio.context = new AudioContext({ sampleRate: 49716, latencyHint: 'interactive' }); }
        catch (error) { audio.context = new AudioContext({ latencyHint: 'interactive' }); }
        audio.context.addEventListener('statechange', noteAudioState);
        audio.output = connectOutput(audio.context);
      }
      const resumed = audio.context.resume().then(noteAudioState, () => {});
      startWatching(Promise.all([audio.output, resumed, outputPlays]));
    } catch (error) {
      audio.context = null;  // the next activation makes a new one
      startWatching(Promise.resolve());
    }
    // Said while it is true, and only then: the next tap or key tries again.
    setTimeout(() => {
      if (tryNumber === audio.tries && !audioRunning() && !audio.asleep && !audio.waking && !ended) {
        setAudioStatus(noSoundYet);
      }
    }, noSoundAfter);
  }
  for (const type of ['keydown', 'mousedown', 'pointerup', 'touchend', 'click']) {
    window.addEventListener(type, startAudio, { capture: true, passive: true });
  }

  // The volume slider and the mute button in the header, kept for the next visit. The level is
  // squared, as in the window, so that its steps sound even.
  const volumeSlider = document.getElementById('volume');
  const muteButton = document.getElementById('mute');
  const volumeKey = 'froze-volume', muteKey = 'froze-mute';
  function kept(key) { try { return localStorage.getItem(key); } catch (error) { return null; } }
  function keep(key, value) { try { localStorage.setItem(key, value); } catch (error) { /* not kept: still in force */ } }
  const keptVolume = Number(kept(volumeKey));
  if (kept(volumeKey) !== null && keptVolume >= 0 && keptVolume <= 100) volumeSlider.value = String(keptVolume);
  muteButton.setAttribute('aria-pressed', String(kept(muteKey) === 'yes'));
  function applyVolume() {
    const muted = muteButton.getAttribute('aria-pressed') === 'true';
    muteButton.textContent = muted ? 'Unmute' : 'Mute';
    volumeSlider.setAttribute('aria-valuetext', muted ? 'muted' : volumeSlider.value + ' per cent');
    if (audio.gain) audio.gain.gain.value = muted ? 0 : (Number(volumeSlider.value) / 100) ** 2;
  }
  volumeSlider.addEventListener('input', () => { keep(volumeKey, volumeSlider.value); applyVolume(); });
  muteButton.addEventListener('click', () => {
    muteButton.setAttribute('aria-pressed', String(muteButton.getAttribute('aria-pressed') !== 'true'));
    keep(muteKey, muteButton.getAttribute('aria-pressed') === 'true' ? 'yes' : 'no');
    applyVolume();
  });
  applyVolume();

  // Keys. Alt+Enter and PrintScreen belong to the page; every other key goes to the game, and
  // the keys the game reads do not scroll or navigate the page.
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (playArea.requestFullscreen) playArea.requestFullscreen().catch(() => {});
    canvas.focus();
  }
  // Screenshots are the window's: an indexed PNG of the game's own frame, every pixel its
  // attribute and all 256 colours of the palette, named with the date and time.
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  function pngChunk(type, data) {
    const chunk = new Uint8Array(12 + data.length);
    const view = new DataView(chunk.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) chunk[4 + i] = type.charCodeAt(i);
    chunk.set(data, 8);
    let crc = 0xFFFFFFFF;
    for (let i = 4; i < 8 + data.length; ++i) crc = crcTable[(crc ^ chunk[i]) & 0xFF] ^ (crc >>> 8);
    view.setUint32(8 + data.length, (crc ^ 0xFFFFFFFF) >>> 0);
    return chunk;
  }
  async function indexedPng(width, height, colours, indices) {
    const rows = new Uint8Array(height * (width + 1));  // each row after its filter byte, 0: none
    for (let y = 0; y < height; ++y) rows.set(indices.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
    const zlib = new Uint8Array(
      await new Response(new Blob([rows]).stream().pipeThrough(new CompressionStream('deflate'))).arrayBuffer());
    // IDAT chunks of 8 KiB, as libpng writes them: the same zlib stream makes the same file.
    const idat = [];
    for (let at = 0; at < zlib.length; at += 8192) idat.push(pngChunk('IDAT', zlib.subarray(at, at + 8192)));
    const header = new Uint8Array(13);
    new DataView(header.buffer).setUint32(0, width);
    new DataView(header.buffer).setUint32(4, height);
    header.set([8, 3, 0, 0, 0], 8);  // 8 bits an index, a palette, no interlace
    return new Blob([new Uint8Array([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), pngChunk('IHDR', header),
      pngChunk('sRGB', new Uint8Array([0])), pngChunk('PLTE', colours), ...idat, pngChunk('IEND', new Uint8Array(0))],
    { type: 'image/png' });
  }
  // The game's screen as the program hands it: width and height, 256 colours, the attributes.
  function screenPicture() {
    const at = Module._froze_web_screen_picture(state);
    if (!at) return null;
    const bytes = Module.HEAPU8;
    const width = bytes[at] | bytes[at + 1] << 8, height = bytes[at + 2] | bytes[at + 3] << 8;
    return { width, height, colours: bytes.slice(at + 4, at + 4 + 768),
      indices: bytes.slice(at + 772, at + 772 + width * height) };
  }
  function screenshotName(time) {
    const two = (n) => String(n).padStart(2, '0');
    return 'froze-' + time.getFullYear() + '-' + two(time.getMonth() + 1) + '-' + two(time.getDate()) + '-' +
      two(time.getHours()) + two(time.getMinutes()) + two(time.getSeconds()) + '.png';
  }
  let finalPicture = null;  // the last screen, kept when the program ends
  function screenshotPng() {
    const picture = state && !ended ? screenPicture() : finalPicture;
    return picture ? indexedPng(picture.width, picture.height, picture.colours, picture.indices) : Promise.resolve(null);
  }
  function saveScreenshot() {
    const name = screenshotName(new Date());
    screenshotPng().then((blob) => {
      if (!blob) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    });
  }
  // Some systems send PrintScreen's key-up alone: it saves then, and after a key-down, only that does.
  let printScreenHeld = false;
  function printScreenKey(down) {
    if (down || !printScreenHeld) saveScreenshot();
    printScreenHeld = down;
  }
  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
  }
  const keysDown = new Set();  // codes of keys that went to the game and are down
  // Short texts for the game, in two buffers of its memory. (ccall would turn every call made
  // while the game sleeps into a promise.)
  let textBuffers = 0;
  const textBufferSize = 64;
  function cText(text, index) {
    if (!textBuffers) textBuffers = Module._malloc(2 * textBufferSize);
    const at = textBuffers + index * textBufferSize;
    const written = new TextEncoder().encodeInto(text, Module.HEAPU8.subarray(at, at + textBufferSize - 1)).written;
    Module.HEAPU8[at + written] = 0;
    return at;
  }
  // The game asks for a digit only on its first screen, the speed question, which 1 to 8 and 0
  // answer (9 asks again): the digit keys are shown until then, the keys of play after it.
  let askingForDigit = true;
  function keyDown(key, code, mods) {
    if (!programFrameAt && !ended) {
      keysBeforeStart.push(() => keyDown(key, code, mods));
      return true;
    }
    if (!state) return false;
    const typed = Module._froze_web_key_down(state, cText(key, 0), cText(code, 1), mods) === 1;
    wakeGame();
    if (typed && askingForDigit && /^[0-8]$/.test(key)) {
      askingForDigit = false;
      touchKeys.classList.remove('digits-wanted');
    }
    return typed;
  }
  function keyUp(code) {
    if (!programFrameAt && !ended) {
      keysBeforeStart.push(() => keyUp(code));
      return;
    }
    if (!state) return;
    Module._froze_web_key_up(state, cText(code, 1));
    wakeGame();
  }
  // The game sleeps long at a still screen; whatever the player does wakes it at once.
  function playerEvent() {
    if (!state) return;
    Module._froze_web_page_event(state);
    wakeGame();
  }
  for (const type of ['pointerdown', 'resize']) window.addEventListener(type, playerEvent, { capture: true, passive: true });
  document.addEventListener('visibilitychange', playerEvent);
  function releaseKeys() {
    keysDown.clear();
    if (state) Module._froze_web_release_keys(state);
  }
  canvas.addEventListener('keydown', (event) => {
    // Tab and Shift+Tab move the focus on, as on any page: the game never reads them.
    if (event.key === 'Tab') return;
    if (event.key === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (event.key === 'PrintScreen') {
      event.preventDefault();
      if (!event.repeat) printScreenKey(true);
      return;
    }
    showTouchKeys(false);
    // Browser shortcuts (Ctrl, Alt, Meta) still work; the game's keys stay with the game.
    const quiet = !(event.ctrlKey || event.altKey || event.metaKey) || /^F\d+$/.test(event.key);
    if (event.repeat) {
      if (keysDown.has(event.code) && quiet) event.preventDefault();
      return;
    }
    if (keyDown(event.key, event.code, modifiers(event))) {
      keysDown.add(event.code);
      if (quiet) event.preventDefault();
    }
  });
  canvas.addEventListener('keyup', (event) => {
    if (event.key === 'PrintScreen') { event.preventDefault(); printScreenKey(false); return; }
    if (event.key === 'Tab') return;
    keysDown.delete(event.code);
    keyUp(event.code);
  });
  canvas.addEventListener('pointerdown', () => canvas.focus());
  canvas.addEventListener('blur', releaseKeys);
  document.addEventListener('visibilitychange', releaseKeys);
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', () => canvas.focus());

  // On-screen keys for devices without a keyboard; a held one repeats as a held key does.
  function showTouchKeys(show) {
    touchKeys.hidden = !show;
    playArea.classList.toggle('with-touch-keys', show);
  }
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  const touchScreen = coarse || (navigator.maxTouchPoints > 0 && !(window.matchMedia && window.matchMedia('(pointer: fine)').matches));
  if (touchScreen) canvas.setAttribute('aria-label', "The game's screen: play it with the on-screen keys");
  for (const button of touchKeys.querySelectorAll('button')) {
    const key = button.dataset.key;
    const code = 'Screen' + key;
    button.tabIndex = -1;
    const release = () => {
      if (!button.classList.contains('held')) return;
      button.classList.remove('held');
      keyUp(code);
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // the canvas keeps the focus
      if (button.setPointerCapture) button.setPointerCapture(event.pointerId);
      button.classList.add('held');
      keyDown(key, code, 0);
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('lostpointercapture', release);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // Game pads, through the Gamepad API, type what the window's pads type (README): the D-pad and
  // the left stick are the arrows, A, B, X, Y, Start and Back the keys chosen for them in the help
  // (Enter, Q, none, none, the space bar, none at first), and while Back is held the D-pad and the
  // buttons type digits; Back let go without one types its own key. A button with none, and every
  // other one, types Esc, which the game reads only where any key will do. Every pad is the same
  // one pad. Browsers send no event for a button, only for a pad that comes (once a button is
  // pressed) and goes: the page looks at the pads 30 times a second while one is there, and a
  // press wakes a sleeping game.
  const padLookInterval = 1000 / 30;
  const padBack = 8;
  const anyKey = 'Escape';
  // The window's setting names, their buttons in the standard layout, their defaults.
  const padSettings = [['a', 0, 'enter'], ['b', 1, 'q'], ['x', 2, 'none'], ['y', 3, 'none'], ['start', 9, 'space'],
    ['back', padBack, 'none']];
  // The keys a button can take, by the names of the window's settings, and what the page types for them.
  const padChoices = [['none', 'none (Esc)', anyKey], ['enter', 'Enter', 'Enter'],
    ['space', 'space bar', ' '], ['q', 'Q', 'q'], ['esc', 'Esc', 'Escape'], ['up', 'up arrow', 'ArrowUp'],
    ['down', 'down arrow', 'ArrowDown'], ['left', 'left arrow', 'ArrowLeft'], ['right', 'right arrow', 'ArrowRight'],
    ...'0123456789'.split('').map((digit) => [digit, digit, digit])];
  const padKeys = {};  // by button
  for (const [name, button, fallback] of padSettings) {
    const choice = document.getElementById('pad-' + name);
    for (const [value, label] of padChoices) choice.add(new Option(label, value));
    const stored = kept('froze-pad_' + name);
    choice.value = padChoices.some(([value]) => value === stored) ? stored : fallback;
    const take = () => { padKeys[button] = padChoices.find(([value]) => value === choice.value)[2]; };
    take();
    choice.addEventListener('change', () => { keep('froze-pad_' + name, choice.value); take(); });
  }
  const padArrows = { 12: 'ArrowUp', 13: 'ArrowDown', 14: 'ArrowLeft', 15: 'ArrowRight' };
  const padDigits = { 12: '1', 15: '2', 13: '3', 14: '4', 0: '5', 1: '6', 2: '7', 3: '8', 9: '0' };
  // The stick counts as pushed past half way, and as back once under a quarter.
  const stickPushed = 0.5, stickBack = 0.25;
  const pad = { timer: 0, buttons: new Set(), held: new Set(), stick: [0, 0], backHeld: false, digitWhileBack: false };
  function padPress(code, key) {
    pad.held.add(code);
    keyDown(key, code, 0);
  }
  function padRelease(code) {
    if (pad.held.delete(code)) keyUp(code);
  }
  function padButton(button, down) {
    const code = 'Pad' + button;
    if (!down) {
      padRelease(code);
      if (button !== padBack || !pad.backHeld) return;
      pad.backHeld = false;
      if (!pad.digitWhileBack) {
        padPress(code, padKeys[padBack]);
        padRelease(code);
      }
      return;
    }
    if (button === padBack) {
      pad.backHeld = true;
      pad.digitWhileBack = false;
      return;
    }
    const key = pad.backHeld ? padDigits[button] : padArrows[button] || padKeys[button] || anyKey;
    if (pad.backHeld && key) pad.digitWhileBack = true;
    if (key) padPress(code, key);
  }
  function padStick(axis, value) {
    const was = pad.stick[axis];
    const wanted = value <= -stickPushed ? -1 : value >= stickPushed ? 1 : Math.abs(value) < stickBack ? 0 : was;
    if (wanted === was) return;
    padRelease('PadStick' + axis + was);
    pad.stick[axis] = wanted;
    const arrows = axis === 0 ? ['ArrowLeft', 'ArrowRight'] : ['ArrowUp', 'ArrowDown'];
    if (wanted) padPress('PadStick' + axis + wanted, arrows[wanted < 0 ? 0 : 1]);
  }
  function lookAtPads() {
    const pads = [...(navigator.getGamepads ? navigator.getGamepads() : [])].filter((p) => p && p.connected);
    const buttons = new Set();
    const axes = [0, 0];
    for (const one of pads) {
      one.buttons.forEach((button, index) => { if (button.pressed) buttons.add(index); });
      for (const axis of [0, 1]) if (Math.abs(one.axes[axis] || 0) > Math.abs(axes[axis])) axes[axis] = one.axes[axis];
    }
    for (const button of pad.buttons) if (!buttons.has(button)) padButton(button, false);
    for (const button of buttons) if (!pad.buttons.has(button)) padButton(button, true);
    pad.buttons = buttons;
    padStick(0, axes[0]);
    padStick(1, axes[1]);
    if (!pads.length) {
      clearInterval(pad.timer);
      pad.timer = 0;
    }
  }
  function watchPads() {
    if (!pad.timer) pad.timer = setInterval(lookAtPads, padLookInterval);
    lookAtPads();
  }
  window.addEventListener('gamepadconnected', watchPads);
  window.addEventListener('gamepaddisconnected', lookAtPads);

  // A record to watch: ?replay=FILE on this site, or one picked or dropped, which the page keeps
  // for the reload that starts the program on it.
  const watchedKey = 'froze-watched-record';
  const watchedRecord = 'watched.record';
  const replaying = { name: query.get('replay'), bytes: null, active: query.has('replay') || query.has('watch') };
  // The game's own limits on a record's lines; the page keeps a record for its reload in the
  // session's storage, which holds a few megabytes.
  const recordLineLimit = 64 * 1024;
  const watchableBytes = 4 * 1024 * 1024;
  const recordStart = 'froze-record ';
  function megabytes(bytes) { return (bytes / (1024 * 1024)).toFixed(1) + ' MB'; }
  // What keeps a file from being a record, from its first `head` bytes (`whole`: all of it), or null.
  function notARecord(name, head, whole) {
    if (!head) return name + ' is empty: it is no record of the game.';
    if (!head.startsWith(recordStart)) return name + ' is no record of the game: a record starts with "' + recordStart.trim() + '".';
    const lines = head.split('\n');
    if (!whole && lines[lines.length - 1].length <= recordLineLimit) lines.pop();  // it may go on beyond what was read
    if (lines.some((line) => line.length > recordLineLimit)) {
      return name + ' has a line longer than 64 KB: it is no record of the game.';
    }
    return null;
  }
  function watchFile(file) {
    const name = file.name;
    const headBytes = 2 * recordLineLimit;
    file.slice(0, headBytes).text().then((head) => {
      const wrong = notARecord(name, head, file.size <= headBytes);
      if (wrong) { statusLine.textContent = wrong; return null; }
      if (file.size > watchableBytes) {
        statusLine.textContent = name + ' is ' + megabytes(file.size) + ': the page watches records of up to ' +
          megabytes(watchableBytes) + '; the game itself takes longer ones: froze --replay ' + name;
        return null;
      }
      return file.text();
    }).then((text) => {
      if (text === null) return;
      try {
        sessionStorage.setItem(watchedKey, JSON.stringify({ name, text }));
      } catch (error) {
        statusLine.textContent = 'The browser has no room to keep ' + name + ' for watching; the game itself takes it: ' +
          'froze --replay ' + name;
        return;
      }
      location.search = '?watch';
    }).catch(() => { statusLine.textContent = name + ' could not be read.'; });
  }
  const picker = document.getElementById('watch-file');
  picker.addEventListener('change', () => { if (picker.files[0]) watchFile(picker.files[0]); });
  document.addEventListener('dragover', (event) => { event.preventDefault(); });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (file) watchFile(file);
  });
  // The record's name and bytes, or its name and why it cannot be watched.
  function loadWatchedRecord() {
    if (query.has('watch')) {
      const kept = JSON.parse(sessionStorage.getItem(watchedKey) || 'null');
      if (!kept) return Promise.resolve(['', null, 'No record is waiting to be watched: pick one with "Watch a record", or drop one on the page.']);
      return Promise.resolve([kept.name, new TextEncoder().encode(kept.text)]);
    }
    if (!replaying.name) return Promise.resolve(['', null, 'The address names no record: give one on this site, as in ?replay=session.record.']);
    const address = new URL(replaying.name, location.href);
    if (address.origin !== location.origin) {
      return Promise.resolve([replaying.name, null, 'The record ' + replaying.name + ' is not on this site: the page plays records of its own site only.']);
    }
    return fetchBytes(address.href).then((bytes) => bytes ? [replaying.name, new Uint8Array(bytes)]
      : [replaying.name, null, 'The record ' + replaying.name + ' could not be loaded from this site.']);
  }
  const watched = replaying.active ? loadWatchedRecord() : Promise.resolve(null);
  // A record plays from the first key or tap, which starts its sound too: once the output plays
  // (or a moment has passed without it), the program starts.
  let watchGate = null;
  function startWatching(soundReady) {
    if (!watchGate) return;
    const open = watchGate;
    watchGate = null;
    Promise.race([soundReady.then(() => true), new Promise((resolve) => setTimeout(resolve, noSoundAfter, false))])
      .then((withSound) => { audio.recordStartedWithSound = withSound && audioRunning(); open(); });
  }
  if (replaying.active) {
    document.getElementById('about').hidden = true;
    statusLine.textContent = 'Loading the record...';
  } else {
    touchKeys.classList.add('digits-wanted');
    showTouchKeys(touchScreen);
  }

  const errorLines = [];  // what the program writes to its standard error
  let finalText = '';
  function finish(status, recordFile) {
    finalText = window.froze.screenText();
    finalPicture = state ? screenPicture() : null;
    ended = true;
    readScreen();
    releaseKeys();
    showTouchKeys(false);
    const again = document.getElementById('again');
    again.href = location.pathname;
    again.hidden = false;
    // The session's record, for `froze --replay`: it plays the game again exactly.
    const bytes = recordFile && Module.FS.analyzePath(recordFile).exists ? Module.FS.readFile(recordFile) : null;
    if (bytes) {
      const link = document.getElementById('record');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
      link.download = recordFile;
      link.hidden = false;
    }
    setAudioStatus('');
    const last = errorLines.length ? errorLines[errorLines.length - 1].replace(/^froze: /, '') : '';
    if (replaying.unloaded || refusedAddress) return;  // the page has said why already
    const named = last.split("'" + watchedRecord + "'").join(replaying.shownName);
    if (replaying.active && status !== 0) statusLine.textContent = 'This record cannot be played: ' + named;
    else if (replaying.active) statusLine.textContent = 'The record has played to its end.';
    else if (status !== 0) statusLine.textContent = 'The game ended after an error' + (last ? ': ' + last : '.');
    else statusLine.textContent = '';
  }

  // What the tests and the curious may look at. A test waits for one of these states, never for
  // a time: the page at its address with this object in it is the page's document ready.
  window.froze = {
    screenText: () => (state && !ended ? Module.UTF8ToString(Module._froze_web_screen_text(state)) : finalText),
    ended: () => ended,
    frameSize: () => [frameWidth, frameHeight],
    // The frame at its own size, and how it is shown: its whole factor (0: reduced smoothly by
    // the page), the canvas's size, the 4:3 rectangle that fits and the play area, in device pixels.
    frameCanvas: frame,
    picture: () => ({ scaling: scaling || 'auto', ...picture }),
    firstFrameAt: () => firstFrameAt,
    programFrameAt: () => programFrameAt,
    // The time of day, in the program's clock, at which the frame on the canvas went out, and how
    // many frames of the program's have gone out: a test that must see the game move on waits for
    // a later one.
    frameTime: () => frameTime,
    frameNumber: () => frameNumber,
    // True once the canvas is laid out for the screen area's size and the pixel ratio as they are
    // now: after a resize or a turn of the phone, the boxes are the new layout's from then on.
    layoutSettled: () => laidOutFor.width === screenArea.clientWidth && laidOutFor.height === screenArea.clientHeight
      && laidOutFor.ratio === (window.devicePixelRatio || 1),
    layoutCount: () => laidOutFor.count,
    consoleLines: () => consoleLines.slice(),
    readFile: (name) => { try { return Module.FS.readFile(name, { encoding: 'utf8' }); } catch (error) { return null; } },
    started: () => state !== 0,
    // The pad buttons the page has seen down.
    padButtons: () => [...pad.buttons],
    screenshotPng,
    audio,
    canvas,
  };

  const page = {
    attach(pointer) {
      state = pointer;
      if (state && audio.node) Module._froze_web_audio_started(state, audio.latency);
    },
    present,
    sleep,
    wakeAudio,
    finish,
    fileWanted: (name) => filesInPlace.get(name) || Promise.resolve(),
    // A record that can be played starts at the viewer's first key or tap, which starts its
    // sound too.
    waitForWatcher: () => new Promise((resolve) => {
      statusLine.textContent = 'Watching ' + replaying.shownName + ': press a key or tap the screen to start it.';
      watchGate = () => {
        statusLine.textContent = 'Watching ' + replaying.shownName;
        resolve();
      };
      if (audioRunning()) startWatching(Promise.resolve());
    }),
  };

  // The FM emulator: the help's choice, kept and taken at the next visit; ?opl= in the address
  // wins for one visit, as --opl does over the window's settings.
  const fmCores = ['nuked', 'mame'];
  const fmChoice = document.getElementById('opl');
  const keptCore = kept('froze-opl');
  fmChoice.value = fmCores.includes(keptCore) ? keptCore : fmCores[0];
  fmChoice.addEventListener('change', () => keep('froze-opl', fmChoice.value));
  const fmCore = query.get('opl') || (fmCores.includes(keptCore) ? keptCore : null);
  const refusedAddress = query.get('opl') && !fmCores.includes(query.get('opl'));
  if (refusedAddress) {
    showNotice('?opl=' + fmCore + ' in the address names no FM emulator of the game: it takes ' +
               fmCores.map((core) => '?opl=' + core).join(' or ') + '.');
  }

  const printed = [];  // what the program writes to its standard output
  window.froze.printed = () => printed.join('\n');
  window.Module = {
    frozePage: page,
    // ?trace writes the trace into trace.txt (froze.readFile).
    arguments: [...(fmCore ? ['--opl', fmCore] : []),
                ...(query.has('trace') ? ['--trace', 'trace.txt'] : []),
                ...(replaying.active ? ['--replay', watchedRecord] : [])],
    // The game's files, read through the same file code as on disk; one that is missing is
    // missing for the game too, which says so on its screen. The program starts before they
    // are in place: its first screen needs none, and it waits for one it opens too soon. A
    // record to watch is read at the start, so that one is waited for.
    preRun: [() => {
      for (const [name, bytes] of gameFiles) {
        filesInPlace.set(name, bytes.then((contents) => { if (contents) Module.FS.writeFile(name, new Uint8Array(contents)); }));
      }
      if (!replaying.active) return;
      Module.addRunDependency('the record');
      watched.then(([name, bytes, why]) => {
        replaying.shownName = name;
        if (bytes) {
          Module.FS.writeFile(watchedRecord, bytes);
        } else {
          replaying.unloaded = true;
          statusLine.textContent = why;
        }
        Module.removeRunDependency('the record');
      });
    }],
    instantiateWasm: (imports, receive) => {
      program.then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled)))
        .catch((error) => showNotice('The game could not be loaded: ' + error));
      return {};
    },
    print: (text) => { printed.push(text); console.log(text); },
    printErr: (text) => { errorLines.push(text); console.warn(text); },
    onAbort: (what) => { showNotice('The game stopped: ' + what); },
  };
  canvas.focus();
})();
