// The page's side of the web platform (web_platform.cc calls ZarnWeb): the
// 80 x 25 screen on a canvas, keys, tones through Web Audio, the clock, and
// the files. Nothing here runs while the program waits for a key (but a
// timer at each blink phase while something blinks): a wait is one pending
// promise, woken by a key or by one timer at its deadline.
'use strict';

const ZarnWeb = (() => {
  const COLS = 80;
  const ROWS = 25;
  const CELL_W = 9;  // the VGA text mode's 9-pixel cells
  const CELL_H = 16;
  const BLINK_HALF_PERIOD = 250;  // ms shown, then as long hidden
  const STORAGE_PREFIX = 'zarnovelle/';
  const DATA_FILES = ['monitor.dat', '001.scr', '001.sci', '003.scr', 'highscor.sys'];
  const VOLUME = 0.15;
  const AUDIO_PAD = 0.03;  // s between handing a tone over and its first sample
  const AUDIO_REST = 2;    // s of silence after which the audio device is let go

  // The PC's sixteen colours (VGA defaults, brown at AA5500).
  const PALETTE = [
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  ].map((rgb) => [rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF]);

  // Keys without a character: the PC's scan codes. F5, F11 and F12 stay the
  // browser's.
  const SCAN_CODES = {
    ArrowUp: 72, ArrowLeft: 75, ArrowRight: 77, ArrowDown: 80, Home: 71, End: 79,
    PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  };
  // Tab stays the browser's, to reach the buttons.
  const BYTES = { Enter: 13, Backspace: 8, Escape: 27 };
  // What web_platform.cc expects in the top byte of a queued key.
  const CHARACTER = 1 << 24;
  const BYTE = 2 << 24;
  const SCAN = 3 << 24;

  const dataFiles = Object.fromEntries(DATA_FILES.map((name) => [name, fetchBytes(name)]));
  const glyphData = fetchBytes('glyphs.bin');
  const loaded = {};

  // --- Clock: hidden time does not count -------------------------------------
  let hiddenTotal = 0;
  let hiddenSince = document.hidden ? performance.now() : null;
  function nowMs() {
    const t = hiddenSince !== null ? hiddenSince : performance.now();
    return t - hiddenTotal;
  }

  // --- Screen ----------------------------------------------------------------
  const canvas = document.getElementById('screen');
  const ctx2d = canvas.getContext('2d', { alpha: false });
  const image = ctx2d.createImageData(COLS * CELL_W, ROWS * CELL_H);
  const textBox = document.getElementById('text');
  const cells = new Uint8Array(COLS * ROWS * 2);
  const drawn = new Uint8Array(COLS * ROWS * 2);
  let drawnBlinkVisible = [];
  let glyphs = null;     // Uint8Array, 16 bytes a glyph
  let unicode = '';      // the character of each byte, for the text copy
  let framePending = false;
  let blinkTimer = null;
  let firstFrame = true;
  let lastText = '';

  function blinkVisible() {
    return Math.floor(performance.now() / BLINK_HALF_PERIOD) % 2 === 0;
  }

  function drawCell(i, showBlink) {
    const ch = cells[2 * i];
    const attr = cells[2 * i + 1];
    const fg = PALETTE[(attr & 0x80) && !showBlink ? (attr >> 4) & 7 : attr & 15];
    const bg = PALETTE[(attr >> 4) & 7];
    // Line-drawing bytes carry their last column into the ninth.
    const wide = ch >= 0xC0 && ch <= 0xDF;
    const x0 = (i % COLS) * CELL_W;
    const y0 = Math.floor(i / COLS) * CELL_H;
    const px = image.data;
    for (let y = 0; y < CELL_H; ++y) {
      const bits = glyphs[ch * CELL_H + y];
      let p = ((y0 + y) * COLS * CELL_W + x0) * 4;
      for (let x = 0; x < CELL_W; ++x, p += 4) {
        const on = x < 8 ? (bits >> (7 - x)) & 1 : wide && (bits & 1);
        const c = on ? fg : bg;
        px[p] = c[0];
        px[p + 1] = c[1];
        px[p + 2] = c[2];
        px[p + 3] = 255;
      }
    }
  }

  function rowsText() {
    const rows = [];
    for (let r = 0; r < ROWS; ++r) {
      let row = '';
      for (let c = 0; c < COLS; ++c) row += unicode[cells[2 * (r * COLS + c)]];
      rows.push(row.trimEnd());
    }
    return rows.join('\n');
  }

  // Draws the cells that changed (and blinking cells whose phase changed),
  // then puts the smallest rectangle around them on the canvas.
  function drawFrame(frameTime) {
    framePending = false;
    const showBlink = blinkVisible();
    let top = ROWS;
    let bottom = -1;
    let left = COLS;
    let right = -1;
    let blinking = false;
    let contentChanged = false;
    for (let i = 0; i < COLS * ROWS; ++i) {
      const blinks = (cells[2 * i + 1] & 0x80) !== 0;
      blinking ||= blinks;
      const changed = firstFrame || cells[2 * i] !== drawn[2 * i] ||
          cells[2 * i + 1] !== drawn[2 * i + 1];
      if (!changed && !(blinks && drawnBlinkVisible[i] !== showBlink)) continue;
      contentChanged ||= changed;
      drawCell(i, showBlink);
      drawn[2 * i] = cells[2 * i];
      drawn[2 * i + 1] = cells[2 * i + 1];
      drawnBlinkVisible[i] = showBlink;
      const row = Math.floor(i / COLS);
      const col = i % COLS;
      top = Math.min(top, row);
      bottom = Math.max(bottom, row);
      left = Math.min(left, col);
      right = Math.max(right, col);
    }
    if (bottom >= 0) {
      ctx2d.putImageData(image, 0, 0, left * CELL_W, top * CELL_H, (right - left + 1) * CELL_W,
                         (bottom - top + 1) * CELL_H);
    }
    if (contentChanged) {
      if (stats.keyAt !== null) {
        note(stats.keyLatencies, { keyAt: stats.keyAt, frameTime, ms: performance.now() - stats.keyAt });
        stats.keyAt = null;
      }
      const text = rowsText();
      if (text !== lastText) {
        textBox.textContent = text;
        lastText = text;
      }
      if (firstFrame) stats.firstFrameAt = performance.now();
      firstFrame = false;
    }
    // Only while something blinks, one timer at each change of phase.
    clearTimeout(blinkTimer);
    blinkTimer = null;
    if (blinking && !document.hidden) {
      const t = performance.now();
      const next = (Math.floor(t / BLINK_HALF_PERIOD) + 1) * BLINK_HALF_PERIOD;
      blinkTimer = setTimeout(requestFrame, next - t + 1);
    }
  }

  function requestFrame() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(drawFrame);
  }

  // The screen as large as the window allows, its shape kept.
  function fit() {
    const frame = document.getElementById('frame');
    const scale = Math.min(frame.clientWidth / canvas.width, frame.clientHeight / canvas.height);
    canvas.style.width = Math.floor(canvas.width * scale) + 'px';
    canvas.style.height = Math.floor(canvas.height * scale) + 'px';
    // Whole pixels when enlarged; shrunk, dropped rows would cut glyphs.
    canvas.style.imageRendering = scale * devicePixelRatio >= 1 ? '' : 'auto';
  }

  // --- Keys ------------------------------------------------------------------
  const keys = [];
  let waiter = null;

  function queuedKeyOf(e) {
    if (e.ctrlKey || e.metaKey || (e.altKey && !e.getModifierState('AltGraph'))) return null;
    // The keypad types digits whatever NumLock says, as the game expects.
    const pad = /^Numpad([0-9])$/.exec(e.code);
    if (pad) return BYTE | (48 + Number(pad[1]));
    if (e.code === 'NumpadDecimal') return BYTE | 46;
    if (e.key in BYTES) return BYTE | BYTES[e.key];
    if (e.key in SCAN_CODES) return SCAN | SCAN_CODES[e.key];
    const chars = [...e.key];
    if (chars.length === 1) return CHARACTER | chars[0].codePointAt(0);
    return null;
  }

  function onKeyDown(e) {
    startAudio();
    // A focused button takes its own Enter and Space.
    if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return;
    const key = queuedKeyOf(e);
    if (key === null) return;  // the browser's own, or no key of the PC's
    e.preventDefault();
    keys.push(key);
    if (stats.keyAt === null) stats.keyAt = performance.now();
    wake();
  }

  // --- Waiting -----------------------------------------------------------------
  let waitTimer = null;

  function wake() {
    if (waiter === null) return;
    clearTimeout(waitTimer);
    waitTimer = null;
    const resolve = waiter.resolve;
    waiter = null;
    resolve();
  }

  // One timer at the deadline; none while the tab is hidden (its clock stands).
  // The timer hands over to a message before the program goes on: browsers
  // stretch a timer set from inside a chain of timers to 4 ms, which would
  // stretch every 3 ms pace of the screen effects.
  const relay = new MessageChannel();
  relay.port1.onmessage = () => arm();
  function arm() {
    clearTimeout(waitTimer);
    waitTimer = null;
    if (waiter === null || hiddenSince !== null || waiter.deadline === Infinity) return;
    const ms = waiter.deadline * 1000 - nowMs();
    if (ms <= 0) {
      wake();
    } else {
      waitTimer = setTimeout(() => relay.port2.postMessage(0), ms);
    }
  }

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
      if (audio.ctx) audio.ctx.suspend();
    } else {
      if (hiddenSince !== null) hiddenTotal += performance.now() - hiddenSince;
      hiddenSince = null;
      if (audio.ctx) audio.offset = null;  // the next tone resumes it
      requestFrame();
      arm();
    }
  });

  // --- Sound -------------------------------------------------------------------
  // One square-wave oscillator behind a gain that opens for each tone, both
  // changed at exact times on the audio clock, so tones that follow each
  // other join without a gap.
  const audio = { ctx: null, osc: null, gate: null, master: null, offset: null, restTimer: null };
  let muted = false;
  try {
    muted = localStorage.getItem(STORAGE_PREFIX + 'muted') === '1';
  } catch (e) { /* no storage: sound on */ }

  // The speaker on a context: the oscillator and its gate into a volume.
  function makeVoice(ctx, volume) {
    const osc = ctx.createOscillator();
    osc.type = 'square';
    const gate = ctx.createGain();
    gate.gain.value = 0;
    const master = ctx.createGain();
    master.gain.value = volume;
    osc.connect(gate).connect(master).connect(ctx.destination);
    osc.start();
    return { osc, gate, master };
  }

  // One tone at `at` on the voice's audio clock. The gate closes at its end
  // unless the next tone, set later at the same time, opens it again.
  function schedule(voice, hz, at, duration) {
    if (hz > 0) voice.osc.frequency.setValueAtTime(hz, at);
    voice.gate.gain.setValueAtTime(hz > 0 ? 1 : 0, at);
    voice.gate.gain.setValueAtTime(0, at + duration);
  }

  // Browsers let a page make sound only after a key or click.
  function startAudio() {
    if (audio.ctx) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    const ctx = new Context();
    Object.assign(audio, makeVoice(ctx, muted ? 0 : VOLUME));
    audio.ctx = ctx;
    restAfter(nowMs() / 1000);
  }

  function setMuted(on, remember) {
    muted = on;
    const button = document.getElementById('sound');
    button.textContent = on ? 'Sound off' : 'Sound on';
    button.setAttribute('aria-pressed', String(!on));
    if (audio.master) audio.master.gain.value = on ? 0 : VOLUME;
    if (!remember) return;
    try {
      localStorage.setItem(STORAGE_PREFIX + 'muted', on ? '1' : '0');
    } catch (e) { /* the switch still works for this visit */ }
  }

  // `start` is on the program's clock; the first tone of a run fixes where
  // that clock stands on the audio clock, and the tones after it keep to it.
  function tone(hz, start, duration) {
    note(stats.tones, { hz, start, duration });
    if (!audio.ctx) return;
    const ctx = audio.ctx;
    if (ctx.state === 'suspended' && !document.hidden) ctx.resume();
    if (audio.offset === null || start + audio.offset < ctx.currentTime) {
      audio.offset = ctx.currentTime + AUDIO_PAD - start;
    }
    const at = start + audio.offset;
    schedule(audio, hz, at, duration);
    note(stats.scheduled, { hz, at, end: at + duration });
    restAfter(start + duration);
  }

  // A running audio context costs CPU even in silence: it is suspended
  // after a rest, and its clock placed anew with the next tone.
  function restAfter(end) {
    clearTimeout(audio.restTimer);
    audio.restTimer = setTimeout(() => {
      if (hiddenSince !== null) return;  // the visibility handler owns it then
      audio.ctx.suspend();
      audio.offset = null;
    }, (end - nowMs() / 1000 + AUDIO_REST) * 1000);
  }

  // --- Files ---------------------------------------------------------------------
  function fetchBytes(name) {
    return fetch(name).then((r) => {
      if (!r.ok) throw new Error(name + ': ' + r.status);
      return r.arrayBuffer();
    }).then((b) => new Uint8Array(b), () => null);
  }

  function stored(name) {
    try {
      return localStorage.getItem(STORAGE_PREFIX + name);
    } catch (e) {
      return null;
    }
  }

  function readFile(name) {
    const kept = stored(name);
    if (kept !== null) return Uint8Array.from(kept, (c) => c.charCodeAt(0));
    return loaded[name] || null;
  }

  // 0 stored, 2 storage full, 3 storage not allowed (web_file_system.cc).
  function writeFile(name, bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 4096) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    }
    try {
      localStorage.setItem(STORAGE_PREFIX + name, text);
      return 0;
    } catch (e) {
      return e && e.name === 'QuotaExceededError' ? 2 : 3;
    }
  }

  // --- Page ------------------------------------------------------------------------
  // What the tests and the benchmark read: the first frame, key to frame
  // times, every tone the program started and every one scheduled on the
  // audio clock.
  const stats = {
    firstFrameAt: null, keyAt: null, keyLatencies: [],
    tones: [], scheduled: [],
  };

  // The last few thousand of each, so a long visit does not pile them up.
  function note(list, entry) {
    if (list.length >= 4000) list.splice(0, 1000);
    list.push(entry);
  }

  function showStatus(text) {
    document.getElementById('status').textContent = text;
  }

  async function start(table) {
    unicode = table;
    for (const name of DATA_FILES) {
      const bytes = await dataFiles[name];
      if (bytes !== null) loaded[name] = bytes;
    }
    glyphs = await glyphData;
    if (glyphs === null) {
      showStatus('The page could not load its glyphs.');
      glyphs = new Uint8Array(256 * CELL_H);
    }
  }

  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('pointerdown', startAudio);
  window.addEventListener('resize', fit);
  document.getElementById('sound').addEventListener('click', (e) => {
    setMuted(!muted, true);
    e.currentTarget.blur();
  });
  document.getElementById('fullscreen').addEventListener('click', (e) => {
    e.currentTarget.blur();
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  });
  setMuted(muted, false);
  fit();

  return {
    start,
    now: () => nowMs() / 1000,
    secondsSinceMidnight() {
      const d = new Date();
      const midnight = new Date(d.getFullYear(), d.getMonth(), d.getDate());
      return (d - midnight) / 1000;
    },
    present(bytes) {
      cells.set(bytes);
      for (let i = 0; i < cells.length; ++i) {
        if (cells[i] !== drawn[i]) {
          requestFrame();
          break;
        }
      }
      if (firstFrame) requestFrame();
    },
    wait(deadline) {
      return new Promise((resolve) => {
        if (keys.length > 0) {
          resolve();
          return;
        }
        waiter = { deadline, resolve };
        arm();
      });
    },
    takeKey: () => (keys.length > 0 ? keys.shift() : 0),
    dropKeys() {
      keys.length = 0;
    },
    tone,
    showRestart(shown) {
      showStatus(shown ? 'Press any key to start again' : '');
    },
    readFile,
    writeFile,
    text: () => lastText,
    // For the tests and the benchmark.
    keyOf: queuedKeyOf,
    audioTime: () => (audio.ctx ? audio.ctx.currentTime : null),
    volume: () => (audio.master ? audio.master.gain.value : null),
    // The samples the same voice makes of `tones` ({hz, at, end}), offline.
    async renderTones(tones, seconds, rate = 48000) {
      const ctx = new OfflineAudioContext(1, Math.ceil(seconds * rate), rate);
      const voice = makeVoice(ctx, 1);
      for (const t of tones) schedule(voice, t.hz, t.at, t.end - t.at);
      return Array.from((await ctx.startRendering()).getChannelData(0));
    },
    stats,
  };
})();

// Emscripten's module: the program starts once the runtime is up; its first
// call (ZarnWeb.start) waits for the data files. Should the program ever
// abort, the page says so rather than stand still.
var Module = {
  printErr: (text) => console.warn(text),
  onAbort: () => {
    document.getElementById('status').textContent = 'The game has stopped. Reload the page to start again.';
  },
};
