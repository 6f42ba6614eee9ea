// The page around the game: it loads the program and the game's files, shows the screen on the
// canvas, hands keys (and the on-screen keys) to the game, plays its sound through Web Audio.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const screenArea = document.getElementById('screen');
  const playArea = document.getElementById('play');
  const statusLine = document.getElementById('status');
  const notice = document.getElementById('notice');
  const touchKeys = document.getElementById('touch-keys');
  const gameFiles = ['froze.bmp', 'win.bmp', 'froze.qvx'];
  const audioBlockFrames = 1024;
  const maxCanvasSide = 8192;

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  if (location.protocol === 'file:') {
    canvas.style.display = 'none';
    showNotice('Browsers do not run this game from a file: serve the folder (scripts/web.sh, or ' +
               'python3 -m http.server in it) and open it at http://localhost:8080/.');
    return;
  }

  let state = 0;  // the backend's state while the game runs
  let ended = false;
  const frame = document.createElement('canvas');  // the screen at its own size
  let frameWidth = 0, frameHeight = 0;

  // The largest 4:3 rectangle in the play area; the canvas holds the picture scaled up by the
  // whole number that brings it nearest that size, and the browser scales that smoothly the
  // rest of the way: sharp pixels without uneven ones.
  function layout() {
    const width = screenArea.clientWidth, height = screenArea.clientHeight;
    let cssWidth = width, cssHeight = Math.floor(width * 3 / 4);
    if (cssHeight > height) { cssHeight = height; cssWidth = Math.floor(height * 4 / 3); }
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    if (!frameWidth) return;
    const ratio = window.devicePixelRatio || 1;
    const limit = Math.floor(maxCanvasSide / Math.max(frameWidth, frameHeight));
    const factor = Math.max(1, Math.min(limit, Math.round(cssHeight * ratio / frameHeight)));
    if (canvas.width !== frameWidth * factor || canvas.height !== frameHeight * factor) {
      canvas.width = frameWidth * factor;
      canvas.height = frameHeight * factor;
    }
    const context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, 0, 0, canvas.width, canvas.height);
  }
  new ResizeObserver(layout).observe(screenArea);

  let firstFrameAt = 0;
  function present(image) {
    if (!firstFrameAt) firstFrameAt = performance.now();
    if (frame.width !== image.width || frame.height !== image.height) {
      frame.width = frameWidth = image.width;
      frame.height = frameHeight = image.height;
    }
    frame.getContext('2d').putImageData(image, 0, 0);
    layout();
  }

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
  // A key ends a long sleep at once: the game's idle waits are long, and it must see the key.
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

  // Sound: the first key or click starts it, as browsers allow.
  const audio = { context: null, failed: false, asleep: false, tap: null };
  function wakeAudio() {
    if (!audio.asleep) return;
    audio.asleep = false;
    audio.context.resume().catch(() => {});
  }
  function audioFailed(reason) {
    if (audio.failed) return;
    audio.failed = true;
    if (state) Module._froze_web_audio_failed(state);
    statusLine.textContent = 'No sound: ' + reason + '. The game plays on silent.';
  }
  function startAudio() {
    if (audio.failed) return;
    if (audio.context) {
      // A browser that held the sound back for want of a gesture lets the next one start it.
      if (audio.context.state === 'suspended' && !audio.asleep && audio.context.resume) audio.context.resume().catch(() => {});
      return;
    }
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) { audioFailed('this browser has no Web Audio'); return; }
    try {
      // At the FM chip's own rate the browser does the conversion to the device's.
      try { audio.context = new AudioContext({ sampleRate: 49716, latencyHint: 'interactive' }); }
      catch (error) { audio.context = new AudioContext({ latencyHint: 'interactive' }); }
      const context = audio.context;
      const node = context.createScriptProcessor(audioBlockFrames, 0, 1);
      const buffer = Module._malloc(audioBlockFrames * 4);
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        if (!state || out.length > audioBlockFrames) { out.fill(0); return; }
        Module._froze_web_fill_audio(state, buffer, out.length, context.sampleRate);
        out.set(Module.HEAPF32.subarray(buffer >> 2, (buffer >> 2) + out.length));
        if (audio.tap) audio.tap.push(out.slice());
        // While the game is silent the output sleeps: no callbacks, no audio thread at work.
        if (!audio.asleep && Module._froze_web_audio_may_sleep(state) && context.suspend) {
          audio.asleep = true;
          context.suspend().catch(() => {});
        }
      };
      node.connect(context.destination);
      audio.node = node;
      if (state) {
        Module._froze_web_audio_started(state, 2 * audioBlockFrames / context.sampleRate + (context.baseLatency || 0));
      }
      const running = context.resume ? context.resume() : Promise.resolve();
      running.catch(() => {});
      setTimeout(() => { if (context.state !== 'running' && !audio.asleep) audioFailed('the browser did not start it'); }, 3000);
    } catch (error) {
      audioFailed(String(error.message || error));
    }
  }

  // Keys. Alt+Enter and PrintScreen belong to the page; every other key goes to the game, and
  // the keys the game reads do not scroll or navigate the page.
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (playArea.requestFullscreen) playArea.requestFullscreen().catch(() => {});
    canvas.focus();
  }
  let shotNumber = 0;
  function saveScreenshot() {
    if (!frameWidth) return;
    frame.toBlob((blob) => {
      if (!blob) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'froze-' + String(++shotNumber).padStart(4, '0') + '.png';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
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
  function keyDown(key, code, mods) {
    startAudio();
    if (!state) return false;
    const typed = Module._froze_web_key_down(state, cText(key, 0), cText(code, 1), mods) === 1;
    if (typed) wakeGame();
    return typed;
  }
  function keyUp(code) {
    if (state) Module._froze_web_key_up(state, cText(code, 1));
  }
  function releaseKeys() {
    keysDown.clear();
    if (state) Module._froze_web_release_keys(state);
  }
  canvas.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (event.key === 'PrintScreen') {
      event.preventDefault();
      if (!event.repeat) saveScreenshot();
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
    // Some systems send PrintScreen's key-up alone.
    if (event.key === 'PrintScreen') { event.preventDefault(); saveScreenshot(); return; }
    keysDown.delete(event.code);
    keyUp(event.code);
  });
  canvas.addEventListener('pointerdown', () => { canvas.focus(); startAudio(); });
  canvas.addEventListener('blur', releaseKeys);
  document.addEventListener('visibilitychange', releaseKeys);
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', () => canvas.focus());

  // On-screen keys for devices without a keyboard; a held one repeats as a held key does.
  function showTouchKeys(show) { touchKeys.hidden = !show; }
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  showTouchKeys(coarse || (navigator.maxTouchPoints > 0 && !(window.matchMedia && window.matchMedia('(pointer: fine)').matches)));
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

  let finalText = '';
  function finish(status, recordFile) {
    finalText = window.froze.screenText();
    ended = true;
    releaseKeys();
    document.getElementById('again').hidden = false;
    // The session's record, for `froze --replay`: it plays the game again exactly.
    const bytes = recordFile && Module.FS.analyzePath(recordFile).exists ? Module.FS.readFile(recordFile) : null;
    if (bytes) {
      const link = document.getElementById('record');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
      link.download = recordFile;
      link.hidden = false;
    }
    if (status !== 0 && !statusLine.textContent) statusLine.textContent = 'The game ended after an error.';
  }

  // What the tests and the curious may look at.
  window.froze = {
    screenText: () => (state && !ended ? Module.UTF8ToString(Module._froze_web_screen_text(state)) : finalText),
    ended: () => ended,
    frameSize: () => [frameWidth, frameHeight],
    firstFrameAt: () => firstFrameAt,
    readFile: (name) => { try { return Module.FS.readFile(name, { encoding: 'utf8' }); } catch (error) { return null; } },
    started: () => state !== 0,
    audio,
    canvas,
  };

  const page = {
    attach(pointer) { state = pointer; if (state && audio.failed) Module._froze_web_audio_failed(state); },
    present,
    sleep,
    wakeAudio,
    finish,
  };

  const printed = [];  // what the program writes to its standard output
  window.froze.printed = () => printed.join('\n');
  const query = new URLSearchParams(location.search);
  window.Module = {
    frozePage: page,
    // ?opl=mame picks the other FM core; ?trace writes the trace into trace.txt (froze.readFile).
    arguments: [...(query.get('opl') ? ['--opl', query.get('opl')] : []), ...(query.has('trace') ? ['--trace', 'trace.txt'] : [])],
    // The game's files, read through the same file code as on disk; one that is missing is
    // missing for the game too, which says so on its screen.
    preRun: [() => {
      Module.addRunDependency('game files');
      Promise.all(gameFiles.map((name) => fetch(name, { cache: 'no-cache' })
        .then((response) => (response.ok ? response.arrayBuffer() : null))
        .catch(() => null)
        .then((bytes) => { if (bytes) Module.FS.writeFile(name, new Uint8Array(bytes)); })))
        .then(() => Module.removeRunDependency('game files'));
    }],
    print: (text) => { printed.push(text); console.log(text); },
    printErr: (text) => console.warn(text),
    onAbort: (what) => { showNotice('The game stopped: ' + what); },
  };
  canvas.focus();
  const script = document.createElement('script');
  script.src = 'froze.js';
  script.onerror = () => showNotice('The game could not be loaded (froze.js is missing).');
  document.body.appendChild(script);
})();
