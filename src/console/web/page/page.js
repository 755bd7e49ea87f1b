// The page's side of the web platform (web_platform.cc calls ZarnWeb): the
// 80 x 25 screen on a canvas, keys (from a keyboard, or from the on-screen
// strip and a text field on touch screens), what a screen reader hears,
// tones through Web Audio, the clock, and the files. Nothing here runs while
// the program waits for a key (but a timer at each blink phase while
// something blinks): a wait is one pending promise, woken by a key or by one
// timer at its deadline.
'use strict';

const ZarnWeb = (() => {
  const COLS = 80;
  const ROWS = 25;
  const CELL_W = 9;  // the VGA text mode's 9-pixel cells
  const CELL_H = 16;
  const BLINK_HALF_PERIOD = 250;  // ms shown, then as long hidden
  const STORAGE_PREFIX = 'zarnovelle/';
  // What the title needs (index.html carries it), and what comes after it,
  // asked for once the title is drawn.
  // The data files' names come from the one list (src/app/data_files.h),
  // put in by cmake/web_page.cmake.
  const FILES = {
    displayMode: '@ZARN_DISPLAY_MODE_FILE@',
    colorTitle: '@ZARN_COLOR_TITLE_IMAGE@',
    monoTitle: '@ZARN_MONO_TITLE_IMAGE@',
    instructions: '@ZARN_INSTRUCTIONS_IMAGE@',
    highScores: '@ZARN_HIGH_SCORE_FILE@',
  };
  const TITLE_FILES = [FILES.displayMode, FILES.colorTitle, FILES.monoTitle];
  const LATER_FILES = [FILES.instructions, FILES.highScores];
  // Files the game only reads: never looked for in the storage.
  const READ_ONLY = [FILES.displayMode, FILES.colorTitle, FILES.monoTitle, FILES.instructions];
  const VOLUME = 0.15;
  const AUDIO_PAD = 0.03;  // s between handing a tone over and its first sample
  const AUDIO_REST = 2;    // s of silence after which the audio device is let go

  // The colours of the PC's sixteen numbers, foregrounds and backgrounds:
  // the PC's own (VGA defaults, brown at AA5500), and high contrast's, in
  // which every text the game draws reads at 4.5 : 1 or more. Both come from
  // src/console/palette.h, put in by cmake/web_page.cmake.
  const rgbOf = (rgb) => [rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF];
  const PC_COLORS = @ZARN_PC_COLORS@.map(rgbOf);
  const PALETTES = {
    normal: { fg: PC_COLORS, bg: PC_COLORS.slice(0, 8) },
    high: {
      fg: @ZARN_HIGH_CONTRAST_FOREGROUNDS@.map(rgbOf),
      bg: @ZARN_HIGH_CONTRAST_BACKGROUNDS@.map(rgbOf),
    },
  };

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

  // index.html carries the glyphs and the title's files (ZarnInline, as
  // hexadecimal text); the rest come from the server.
  const inline = typeof ZarnInline === 'object' ? ZarnInline : {};
  const fromHex = (hex) => Uint8Array.from(hex.match(/../g) || [], (h) => parseInt(h, 16));
  const carried = (name) => (name in inline ? Promise.resolve(fromHex(inline[name])) : fetchBytes(name));
  const glyphData = carried('glyphs.bin');
  const dataFiles = Object.fromEntries(TITLE_FILES.map((name) => [name, carried(name)]));
  // Only the game's own files come from the server: any other name (a
  // pack's or a pace's table not yet saved) is not one of them.
  const PAGE_FILES = Object.values(FILES);
  function pageFile(name) {
    if (!PAGE_FILES.includes(name)) return Promise.resolve(null);
    if (!(name in dataFiles)) dataFiles[name] = fetchBytes(name);
    return dataFiles[name];
  }

  // --- Clock: hidden time does not count -------------------------------------
  let hiddenTotal = 0;
  let hiddenSince = document.hidden ? performance.now() : null;
  function nowMs() {
    const t = hiddenSince !== null ? hiddenSince : performance.now();
    return t - hiddenTotal;
  }

  // --- Screen ----------------------------------------------------------------
  // The cells are drawn at the PC's own 720 x 400 pixels into `source`; the
  // canvas on the page (`view`) shows it at the window's size (paint).
  const source = document.createElement('canvas');
  source.width = COLS * CELL_W;
  source.height = ROWS * CELL_H;
  const ctx2d = source.getContext('2d', { alpha: false });
  const view = document.getElementById('screen');
  const viewCtx = view.getContext('2d', { alpha: false });
  const between = document.createElement('canvas');  // the whole-number enlargement
  const betweenCtx = between.getContext('2d', { alpha: false });
  let scaling = { whole: true, kx: 1, ky: 1 };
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
  let repaint = false;   // every cell again (the palette changed)
  let lastText = '';
  let palette = PALETTES.normal;

  function blinkVisible() {
    return Math.floor(performance.now() / BLINK_HALF_PERIOD) % 2 === 0;
  }

  function drawCell(i, showBlink) {
    const ch = cells[2 * i];
    const attr = cells[2 * i + 1];
    const bg = palette.bg[(attr >> 4) & 7];
    const fg = (attr & 0x80) && !showBlink ? bg : palette.fg[attr & 15];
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
    if (unicode === '') return '';  // the title drawn before the program runs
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
    if (glyphs === null) return;  // nothing to draw with yet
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
      if (!changed && !repaint && !(blinks && drawnBlinkVisible[i] !== showBlink)) continue;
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
    repaint = false;
    if (bottom >= 0) {
      ctx2d.putImageData(image, 0, 0, left * CELL_W, top * CELL_H, (right - left + 1) * CELL_W,
                         (bottom - top + 1) * CELL_H);
      paint(left * CELL_W, top * CELL_H, (right - left + 1) * CELL_W, (bottom - top + 1) * CELL_H);
    }
    // The text copy also once the program's first screen comes, the same
    // as the title the page drew before it.
    if (contentChanged || (lastText === '' && unicode !== '')) {
      if (stats.keyAt !== null) {
        note(stats.keyLatencies, { keyAt: stats.keyAt, frameTime, ms: performance.now() - stats.keyAt });
        stats.keyAt = null;
      }
      const text = rowsText();
      if (text !== lastText) {
        textBox.textContent = text;
        lastText = text;
        sayLater();
      }
      if (firstFrame) {
        stats.firstFrameAt = performance.now();
        for (const name of LATER_FILES) pageFile(name);
        startOffline();
        packs().catch(() => {});
      }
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

  // The screen as large as the window allows, in the PC monitor's 4:3 or
  // with square pixels. Sharp at any size: scaled by whole numbers when they
  // come close to filling the window; otherwise each pixel is first enlarged
  // by whole numbers (no smoothing) and that image shrunk smoothly to the
  // window's size, so every stroke keeps one width and only the edges of a
  // glyph blend, over one device pixel at most.
  const MONITOR_SHAPE = 4 / 3;
  const WHOLE_FILL = 0.9;  // the share of the window a whole-number scale must fill
  let squarePixels = false;

  // The size in device pixels, and how to get there, for a box of w x h.
  function scalingFor(w, h, square) {
    const shape = square ? source.width / source.height : MONITOR_SHAPE;
    const width = Math.min(w, h * shape);
    const sx = width / source.width;
    const sy = width / shape / source.height;
    // Whole numbers as near the shape as the window allows: n across, m down.
    const n = Math.floor(sx);
    const m = Math.round(n * (sy / sx));
    if (n >= 1 && m >= 1 && n >= WHOLE_FILL * sx && m * source.height <= h &&
        Math.abs((m / n) / (sy / sx) - 1) < 0.02) {
      return { whole: true, kx: n, ky: m, width: n * source.width, height: m * source.height };
    }
    return {
      whole: false, kx: Math.max(1, Math.ceil(sx)), ky: Math.max(1, Math.ceil(sy)),
      width: Math.max(1, Math.round(sx * source.width)),
      height: Math.max(1, Math.round(sy * source.height)),
    };
  }

  function fit() {
    const frame = document.getElementById('frame');
    const ratio = devicePixelRatio || 1;
    let h = frame.clientHeight;
    // A phone held upright: the screen takes the width, the keys the rest.
    if (getComputedStyle(frame).flexGrow === '0') h = Math.round(window.innerHeight * 0.6);
    scaling = scalingFor(Math.floor(frame.clientWidth * ratio), Math.floor(h * ratio), squarePixels);
    view.width = scaling.width;
    view.height = scaling.height;
    view.style.width = scaling.width / ratio + 'px';
    view.style.height = scaling.height / ratio + 'px';
    if (!scaling.whole) {
      between.width = source.width * scaling.kx;
      between.height = source.height * scaling.ky;
    }
    paint(0, 0, source.width, source.height);
  }

  // Shows the part x, y, w, h of `source` (in its pixels) on the page.
  function paint(x, y, w, h) {
    if (scaling.whole) {
      viewCtx.imageSmoothingEnabled = false;
      viewCtx.drawImage(source, x, y, w, h, x * scaling.kx, y * scaling.ky, w * scaling.kx,
                        h * scaling.ky);
      return;
    }
    betweenCtx.imageSmoothingEnabled = false;
    betweenCtx.drawImage(source, x, y, w, h, x * scaling.kx, y * scaling.ky, w * scaling.kx,
                         h * scaling.ky);
    // Only the part that changed is shrunk again, from a little more than it
    // (so that its edge pixels blend with their real neighbours), clipped to
    // the device pixels it touches.
    const tx = view.width / source.width;
    const ty = view.height / source.height;
    const x0 = Math.max(0, x - 2);
    const y0 = Math.max(0, y - 2);
    const x1 = Math.min(source.width, x + w + 2);
    const y1 = Math.min(source.height, y + h + 2);
    viewCtx.save();
    viewCtx.beginPath();
    const cx = Math.floor(x * tx);
    const cy = Math.floor(y * ty);
    viewCtx.rect(cx, cy, Math.ceil((x + w) * tx) - cx, Math.ceil((y + h) * ty) - cy);
    viewCtx.clip();
    viewCtx.imageSmoothingEnabled = true;
    viewCtx.imageSmoothingQuality = 'low';  // bilinear: a blend of two neighbours at most
    viewCtx.drawImage(between, x0 * scaling.kx, y0 * scaling.ky, (x1 - x0) * scaling.kx,
                      (y1 - y0) * scaling.ky, x0 * tx, y0 * ty, (x1 - x0) * tx, (y1 - y0) * ty);
    viewCtx.restore();
  }

  // High contrast: the palette, redrawn whole at once, and remembered.
  function setHighContrast(on, remember) {
    palette = on ? PALETTES.high : PALETTES.normal;
    document.getElementById('contrast').setAttribute('aria-pressed', String(on));
    if (remember) {
      try {
        localStorage.setItem(STORAGE_PREFIX + 'contrast', on ? 'high' : 'normal');
      } catch (e) { /* the switch still works for this visit */ }
    }
    repaint = true;
    requestFrame();
  }

  function setSquarePixels(on, remember) {
    squarePixels = on;
    const button = document.getElementById('shape');
    button.setAttribute('aria-pressed', String(on));
    if (remember) {
      try {
        localStorage.setItem(STORAGE_PREFIX + 'square', on ? '1' : '0');
      } catch (e) { /* the switch still works for this visit */ }
    }
    fit();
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
    // A focused button or summary takes its own Enter and Space, a focused
    // link its Enter, the pace's list every key.
    if (e.target instanceof HTMLSelectElement) return;
    if ((e.target instanceof HTMLButtonElement || e.target.tagName === 'SUMMARY') &&
        (e.key === 'Enter' || e.key === ' ')) return;
    if (e.target instanceof HTMLAnchorElement && e.key === 'Enter') return;
    const key = queuedKeyOf(e);
    if (key === null) return;  // the browser's own, or no key of the PC's
    e.preventDefault();
    if (e.target !== typed) keyboardSeen();
    push(key);
  }

  function push(key) {
    noteKey(key);
    keys.push(key);
    if (stats.keyAt === null) stats.keyAt = performance.now();
    wake();
  }

  // --- Touch: the key strip, a tap on the screen, the device's keyboard -------
  // The strip shows on a touch screen, unless a keyboard was used there
  // before any touch. Its keys are the keyboard's: what they queue is what
  // queuedKeyOf makes of the same key.
  const STRIP_KEYS = {
    up: { key: 'ArrowUp', code: 'ArrowUp' }, down: { key: 'ArrowDown', code: 'ArrowDown' },
    enter: { key: 'Enter', code: 'Enter' },
  };
  const typed = document.getElementById('type');
  let touchSeen = false;

  function showStrip(shown) {
    document.body.classList.toggle('touch', shown);
    fit();
  }

  function keyboardSeen() {
    if (!touchSeen && document.body.classList.contains('touch')) showStrip(false);
  }

  function stripKey(name) {
    const init = STRIP_KEYS[name] || { key: name, code: '' };
    return queuedKeyOf(new KeyboardEvent('keydown', init));
  }

  function onStripClick(e) {
    const button = e.target.closest('button');
    if (!button) return;
    startAudio();
    if (button.id === 'typing') {
      typed.focus();  // brings up the device's keyboard
      return;
    }
    push(stripKey(button.dataset.key));
  }

  // Text from the device's keyboard arrives as input, not as keys it names.
  function onTyped(e) {
    if (e.isComposing) return;
    for (const ch of typed.value) push(CHARACTER | ch.codePointAt(0));
    typed.value = '';
  }

  function onBeforeInput(e) {
    // Keys that do not type: the field's own edits stand for the game's keys.
    if (e.inputType === 'deleteContentBackward') {
      e.preventDefault();
      push(BYTE | BYTES.Backspace);
    } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      e.preventDefault();
      push(BYTE | BYTES.Enter);
    }
  }

  // --- Spoken: what a screen reader hears ---------------------------------------
  // The live region speaks once the screen has been still for a moment, and
  // never more often than once a second. What it says comes from the
  // screen's words alone (never a line, block, symbol or punctuation glyph)
  // and from the countdown the program described:
  // - a question once, whole, in reading order: its heading, its lines, the
  //   four answers and the prompt;
  // - while it waits, the time left three times: at 80, 50 and 20 points at
  //   the PC's countdown, after the 2nd, 5th and 8th of the fall's nine
  //   steps. Evenly spread, the first once the question has had time to be
  //   heard, the last with time still left to act on it; a tick each
  //   second would talk over the player's thinking. On demand as well, by
  //   the Time left button;
  // - its outcome once: "Correct, 90 points", "Incorrect" or "Time
  //   expired", a free miss earned, the explanation and the box;
  // - any other screen as the rows whose words changed since it last spoke
  //   (a new screen whole, then what is new on it).
  // The whole screen stays in the text copy, which is not live.
  const SAY_STILL = 400;  // ms without a change
  const SAY_GAP = 1000;   // ms between two announcements
  const TIME_TOLD_AFTER_TICKS = [2, 5, 8];
  const said = document.getElementById('said');
  let saidRows = [];
  let saidAt = -Infinity;
  let sayTimer = null;
  // As the program described it (describeCountdown): the bonus at the
  // prompt, what a tick takes off, the seconds to the first tick and
  // between the later ones (0 and 0: untimed).
  let countdown = { start: 100, perTick: 10, first: 4, step: 1 };
  function freshQuestion(key, rows, at) {
    return { key, asked: false, told: new Set(), outcome: null, outcomeSaid: false,
             promptAt: at, bonus: bonusOn(rows), bonusAt: at, answeredAt: null };
  }
  let congratulated = false;

  // Lines, blocks, shapes, arrows, card suits, mathematical signs and the
  // like: code page 437's glyphs that are no words.
  const NOT_WORDS = /[\u2190-\u23FF\u2500-\u26FF\u2022\u203C\u00A0\u00A7\u00AC\u00B0\u00B1\u00B2\u00B6\u00B7\u00F7\u207F]/g;

  // A row's words: without those glyphs, and without a stray dot or other
  // mark standing alone. "=" stays: "BONUS = 80" says "equals". A question's
  // gap to fill ("a lantern of _____.") is said as "blank".
  function words(row) {
    return (row ?? '').replace(NOT_WORDS, ' ').replace(/_{2,}/g, 'blank').split(/\s+/)
        .filter((w) => w === '=' || /[\p{L}\p{N}]/u.test(w)).join(' ');
  }

  const onBoard = (rows) => (rows[0] ?? '').startsWith('╒') && (rows[22] ?? '').startsWith('╘');

  // The outcome shown on row 6, or null.
  function bannerOf(rows) {
    const row = words(rows[5]);
    if (/\bINCORRECT\b/.test(row)) return 'Incorrect';
    if (/\bTIME EXPIRED\b/.test(row)) return 'Time expired';
    if (/\bCORRECT\b/.test(row)) return 'Correct';
    return null;
  }

  function waitingForAnswer(rows) {
    return onBoard(rows) && bannerOf(rows) === null &&
        (rows[20] ?? '').includes('Enter Answer (1-4)?') &&
        !(rows[12] ?? '').includes('Press Any Key');
  }

  const bonusOn = (rows) => Number(/BONUS =\s*(\d+)/.exec(rows[18] ?? '')?.[1] ?? NaN);
  // The question on the board: told apart by its number and first line.
  let question = freshQuestion(null, [], 0);

  // Follows the question at every change of the screen: when it came, when
  // its bonus last changed, and the outcome that followed it (which the
  // results screen may clear before the screen is ever still).
  function noteScreen(rows) {
    noteGame(rows);
    const at = nowMs() / 1000;
    const key = words(rows[2]) + '\n' + words(rows[7]);
    if (waitingForAnswer(rows)) {
      if (key !== question.key) question = freshQuestion(key, rows, at);
      const bonus = bonusOn(rows);
      if (bonus !== question.bonus) {
        question.bonus = bonus;
        question.bonusAt = at;
      }
    } else if (onBoard(rows)) {
      const banner = bannerOf(rows);
      if (banner !== null) {
        // A key typed ahead can answer before the question was ever shown
        // still: its outcome is said all the same.
        if (key !== question.key) question = { ...freshQuestion(key, rows, at), asked: true };
        if (question.outcome === null) question.outcome = { kind: banner, bonus: question.bonus };
      }
    } else if (question.key !== null) {
      // Off the board. After the last miss the results come at once, and
      // its banner may never have been shown: the answer key, or none in
      // time, tells which miss it was. (After Q, the menu: nothing.)
      if (question.outcome === null && (rows[4] ?? '').includes('Questions Answered:')) {
        const wrongKey = question.answeredAt !== null &&
            (countdown.step <= 0 || secondsLeft(question.answeredAt) > 0);
        question.outcome = { kind: wrongKey ? 'Incorrect' : 'Time expired', bonus: question.bonus };
      }
      // Until then the screen may be half drawn.
      if (question.outcome !== null || (rows[7] ?? '').includes('(P)lay Game')) question.key = null;
    }
    showNameField(rows);
  }

  // An answer key while the question waits: when it was pressed.
  function noteKey(key) {
    const ch = key & 0xFFFFFF;
    if (question.key !== null && question.answeredAt === null && ch >= 0x31 && ch <= 0x34 &&
        waitingForAnswer(lastText.split('\n'))) {
      question.answeredAt = nowMs() / 1000;
    }
  }

  function outcomeWords(outcome) {
    return outcome.kind === 'Correct' ? `Correct, ${outcome.bonus} points` : outcome.kind;
  }

  // Seconds left on the question at `at` (at least 0), or null when untimed.
  function secondsLeft(at = nowMs() / 1000) {
    const c = countdown;
    if (c.step <= 0) return null;
    const elapsed = at - (question.bonus === c.start ? question.promptAt : question.bonusAt);
    const ahead = question.bonus === c.start ? c.first + (c.start / c.perTick - 1) * c.step
                                             : (question.bonus / c.perTick) * c.step;
    return Math.max(0, ahead - elapsed);
  }

  function timeLeftWords() {
    const left = secondsLeft();
    if (left === null) return `BONUS = ${question.bonus}, no time limit`;
    const n = Math.round(left);
    return `BONUS = ${question.bonus}, about ${n} ${n === 1 ? 'second' : 'seconds'} left`;
  }

  // What the board has to say now, or '' (and the rows are not news).
  function boardNews(rows) {
    if (waitingForAnswer(rows)) {
      if (!question.asked) {
        question.asked = true;
        return [words(rows[5]), words(rows[7]), words(rows[8]), ...rows.slice(10, 14).map(words),
                words(rows[20])].filter((w) => w !== '').join('\n');
      }
      const ticks = Math.round((countdown.start - question.bonus) / countdown.perTick);
      if (countdown.step > 0 && TIME_TOLD_AFTER_TICKS.includes(ticks) && !question.told.has(ticks)) {
        question.told.add(ticks);
        return timeLeftWords();
      }
      return '';
    }
    if (question.outcome !== null && !question.outcomeSaid && bannerOf(rows) !== null) {
      question.outcomeSaid = true;
      const lines = [outcomeWords(question.outcome)];
      if ((rows[10] ?? '').includes('FREE MISS')) lines.push('Free miss earned');
      if (question.outcome.kind === 'Correct') lines.push(words(rows[15]), words(rows[16]));
      if ((rows[12] ?? '').includes('Press Any Key...')) lines.push('Press Any Key...');
      return lines.filter((w) => w !== '').join('\n');
    }
    if ((rows[10] ?? '').includes('Congratulations.') && !congratulated) {
      congratulated = true;
      return [words(rows[10]), words(rows[11])].join('\n');
    }
    return '';
  }

  function sayLater() {
    noteScreen(lastText.split('\n'));
    clearTimeout(sayTimer);
    const t = performance.now();
    sayTimer = setTimeout(say, Math.max(SAY_STILL, saidAt + SAY_GAP - t));
  }

  function say() {
    sayTimer = null;
    const early = saidAt + SAY_GAP - performance.now();
    if (early > 0) {  // the Time left button spoke meanwhile
      sayTimer = setTimeout(say, early);
      return;
    }
    const screen = lastText.split('\n');
    const rows = screen.map(words);
    let news;
    if (onBoard(screen)) {
      news = boardNews(screen);
    } else {
      congratulated = false;
      // A row that only lost words (a marker moved away, a box wiped) is
      // not news: the menu's move says the item chosen, not the one left.
      const changed = rows.filter((row, i) => row !== '' && !(saidRows[i] ?? '').includes(row));
      // The last miss goes straight to the results: its outcome first.
      if (question.outcome && !question.outcomeSaid && changed.length > 0) {
        question.outcomeSaid = true;
        changed.unshift(outcomeWords(question.outcome));
      }
      news = changed.join('\n');
    }
    saidRows = rows;
    if (news !== '') speak(news);
  }

  function speak(text) {
    saidAt = performance.now();
    note(stats.said, { at: saidAt, text });
    if (said.textContent !== text) {
      said.textContent = text;
      return;
    }
    // The same words again (the time asked for twice): a region that does
    // not change is not read, so it is emptied first.
    said.textContent = '';
    setTimeout(() => { said.textContent = text; }, 100);
  }

  // The Time left button.
  function sayTimeLeft() {
    const rows = lastText.split('\n');
    speak(waitingForAnswer(rows) && question.key !== null ? timeLeftWords()
                                                         : 'No question is waiting for an answer.');
  }

  // The name field is there only while a name is entered: in the Tab order
  // and the accessibility tree nowhere else.
  function showNameField(rows) {
    const entering = (rows[7] ?? '').includes('Enter Name:') &&
        !(rows[22] ?? '').includes('Press any key...');
    if (typed.hidden === !entering) return;
    if (!entering && document.activeElement === typed) typed.blur();
    typed.hidden = !entering;
  }

  // --- Starting afresh: other questions chosen (packs.js) ----------------------
  // A run of the program plays one bank, so new questions start it afresh at
  // its title (web_platform.h, WebRestart). Never in the middle of a game: a
  // game is under way from its board's first showing until the menu, the
  // results' "Press any key..." (a name's row is saved by then) or the end
  // of the program, and the new start waits for that.
  let inGame = false;
  let restartPending = false;
  let restarting = false;

  function noteGame(rows) {
    if (onBoard(rows)) {
      inGame = true;
    } else if ((rows[7] ?? '').includes('(P)lay Game') ||
               ((rows[4] ?? '').includes('Questions Answered:') &&
                (rows[22] ?? '').includes('Press any key...'))) {
      inGame = false;
    }
    if (restartPending && !inGame) restartNow();
  }

  function restartNow() {
    restartPending = false;
    restarting = true;
    inGame = false;
    keys.length = 0;
    const status = document.getElementById('status');
    if (status.dataset.until === 'start') showStatus('');
    wake();
  }

  // True when the program starts afresh at once, false when a game under
  // way holds the new start back until its end.
  function requestRestart() {
    if (inGame) {
      restartPending = true;
      return false;
    }
    restartNow();
    return true;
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

  // The files the game writes: one IndexedDB record per name, read afresh
  // each time, so that another tab's save is seen. Where the browser refuses
  // or runs out of storage they live in `memory` for the visit instead.
  const DB_NAME = 'zarnovelle';
  const DB_STORE = 'files';
  const memory = new Map();
  let database = null;

  let opened = null;  // the database once open, for what must be written at once

  function openDatabase() {
    database ||= new Promise((resolve) => {
      try {
        const request = indexedDB.open(DB_NAME, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(DB_STORE);
        request.onsuccess = () => resolve(opened = request.result);
        request.onerror = () => resolve(null);
      } catch (e) {
        resolve(null);  // storage refused outright
      }
    });
    return database;
  }

  // A table saved by an earlier version of this page, in localStorage.
  function legacyBytes(name) {
    try {
      const kept = localStorage.getItem(STORAGE_PREFIX + name);
      return kept === null ? null : Uint8Array.from(kept, (c) => c.charCodeAt(0));
    } catch (e) {
      return null;
    }
  }

  // The stored copy of `name`, or null when there is none.
  async function storedBytes(name) {
    if (memory.has(name)) return memory.get(name);
    const db = await openDatabase();
    if (db !== null) {
      try {
        const value = await new Promise((resolve, reject) => {
          const request = db.transaction(DB_STORE).objectStore(DB_STORE).get(name);
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
        if (value !== undefined) return new Uint8Array(value);
      } catch (e) { /* as if there were none */ }
    }
    return legacyBytes(name);
  }

  async function readFile(name) {
    if (!READ_ONLY.includes(name)) {
      const kept = await storedBytes(name);
      if (kept !== null) return kept;
    }
    return pageFile(name);
  }

  // Resolves 0 once the bytes are written whole (or kept in memory). The
  // notes on the name that this tab kept or was handed go in the same step.
  async function writeFile(name, bytes) {
    const copy = bytes.slice();  // the program's memory is its own again after the first pause
    if (!memory.has(name)) {
      const db = await openDatabase();
      try {
        if (db === null) throw new Error('no storage');
        const cleared = [...(ownNotes.get(name) || []), ...(handedNotes.get(name) || [])];
        await new Promise((resolve, reject) => {
          const tx = db.transaction(DB_STORE, 'readwrite', { durability: 'strict' });
          tx.oncomplete = resolve;
          tx.onerror = () => reject(tx.error);
          tx.onabort = () => reject(tx.error);
          const store = tx.objectStore(DB_STORE);
          store.put(copy.buffer, name);
          for (const key of cleared) store.delete(key);
          tx.commit?.();
        });
        ownNotes.delete(name);
        handedNotes.delete(name);
        return 0;
      } catch (e) { /* refused or full: kept for this visit */ }
    }
    memory.set(name, copy);
    notKept();
    return 0;
  }

  // Notes (web_file_system.h): each a record of its own, keyed
  // ['note', name, time, tab, n], put the moment it is kept. A tab holds a
  // lock of its own for as long as it lives, so a note whose tab's lock is
  // free was left by a tab that closed before its save.
  const TAB = Date.now().toString(36) + Math.random().toString(36).slice(2);
  const tabLock = (tab) => STORAGE_PREFIX + 'tab/' + tab;
  navigator.locks?.request(tabLock(TAB), () => new Promise(() => {})).catch(() => {});
  const ownNotes = new Map();     // name -> the keys of this tab's notes
  const handedNotes = new Map();  // name -> the keys takeNotes handed over last
  let notesKept = 0;

  function keepNote(name, bytes) {
    if (opened === null || memory.has(name)) return;  // nothing outlives this tab then
    const key = ['note', name, Date.now(), TAB, ++notesKept];
    try {
      const tx = opened.transaction(DB_STORE, 'readwrite', { durability: 'strict' });
      tx.objectStore(DB_STORE).put(bytes.slice().buffer, key);
      tx.commit?.();
      if (!ownNotes.has(name)) ownNotes.set(name, []);
      ownNotes.get(name).push(key);
    } catch (e) { /* refused or full: the save itself still goes ahead */ }
  }

  // The notes on `name` of tabs that have closed, oldest first. Without Web
  // Locks a closed tab's note cannot be told from a saving one's: none.
  async function takeNotes(name) {
    handedNotes.delete(name);
    const db = await openDatabase();
    if (db === null || !navigator.locks || memory.has(name)) return [];
    try {
      const held = new Set(((await navigator.locks.query()).held || []).map((l) => l.name));
      const range = IDBKeyRange.bound(['note', name], ['note', name, []]);
      const [keys, values] = await new Promise((resolve, reject) => {
        const store = db.transaction(DB_STORE).objectStore(DB_STORE);
        const k = store.getAllKeys(range);
        const v = store.getAll(range);
        v.onsuccess = () => resolve([k.result, v.result]);
        v.onerror = () => reject(v.error);
      });
      const left = keys.map((key, i) => ({ key, bytes: new Uint8Array(values[i]) }))
          .filter(({ key }) => key[3] !== TAB && !held.has(tabLock(key[3])));
      handedNotes.set(name, left.map((n) => n.key));
      return left.map((n) => n.bytes);
    } catch (e) {
      return [];
    }
  }

  function notKept() {
    const notice = document.getElementById('notice');
    if (notice.textContent) return;
    notice.textContent = 'This browser does not keep the scores: the high-score table lasts ' +
        'until the page is closed.';
    notice.hidden = false;
  }

  // The browser's lock of a name, shared by every tab: held from the
  // program's lockFile to its unlockFile.
  const LOCK_WAIT = 5000;
  let releaseLock = null;

  function lockFile(name) {
    unlockFile();
    if (!navigator.locks) return Promise.resolve(0);
    return new Promise((answer) => {
      navigator.locks.request(STORAGE_PREFIX + name, { signal: AbortSignal.timeout(LOCK_WAIT) },
          () => new Promise((release) => {
            releaseLock = release;
            answer(0);
          })).catch(() => answer(4));  // not had in time: EAGAIN (web_file_system.cc)
    });
  }

  function unlockFile() {
    if (releaseLock === null) return;
    releaseLock();
    releaseLock = null;
  }

  // --- Page ------------------------------------------------------------------------
  // What the tests and the benchmark read: the first frame, key to frame
  // times, every tone the program started and every one scheduled on the
  // audio clock.
  const stats = {
    firstFrameAt: null, keyAt: null, keyLatencies: [],
    tones: [], scheduled: [], said: [],
  };

  // The last few thousand of each, so a long visit does not pile them up.
  function note(list, entry) {
    if (list.length >= 4000) list.splice(0, 1000);
    list.push(entry);
  }

  // `until` names what ends the text ('start': the program's new start).
  function showStatus(text, until = '') {
    const status = document.getElementById('status');
    status.textContent = text;
    status.dataset.until = until;
  }

  // The title as the program is about to draw it (its colour or monochrome
  // image, as monitor.dat says), drawn from the page alone while the program
  // itself is still on its way; the program's own first screen is the same.
  function drawTitleFirst() {
    if (!inline['glyphs.bin'] || !inline[FILES.displayMode]) return;
    const mode = /^\s*([01])\b/.exec(String.fromCharCode(...fromHex(inline[FILES.displayMode])));
    const image = mode && fromHex(inline[mode[1] === '1' ? FILES.colorTitle : FILES.monoTitle] || '');
    if (!image || image.length < 7 + cells.length) return;
    glyphs = fromHex(inline['glyphs.bin']);
    cells.set(image.subarray(7, 7 + cells.length));
    requestFrame();
  }

  // --- Packs: the file picker, a file dropped, the code in packs.js ----------------
  // packs.js comes once the title is drawn (or at once for a kept pack to
  // play), out of the first load's way.
  const PACK_CHOICE = STORAGE_PREFIX + 'pack';
  let packsLoaded = null;
  function packs() {
    packsLoaded ||= new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'packs.js';
      script.onload = () => resolve(ZarnPacks);
      script.onerror = () => {
        packsLoaded = null;
        reject(new Error('packs.js'));
      };
      document.head.append(script);
    });
    return packsLoaded;
  }

  function openPack(file) {
    packs().then((p) => p.open(file), () => showStatus('The page could not load its pack code.'));
  }

  // The chosen pack at a start of the program ({ name, bytes }), or null.
  async function takePack() {
    restarting = false;
    let chosen = null;
    try {
      chosen = localStorage.getItem(PACK_CHOICE);
    } catch (e) { /* packs.js knows a choice made this visit */ }
    if (chosen === null && packsLoaded === null) return null;
    try {
      return await (await packs()).take();
    } catch (e) {
      return null;
    }
  }

  let programReady;
  const ready = new Promise((resolve) => { programReady = resolve; });

  // Only the glyphs are waited for: each file is waited for when it is read.
  async function start(table) {
    unicode = table;
    programReady();
    openDatabase();
    glyphs = await glyphData;
    if (glyphs === null) {
      showStatus('The page could not load its glyphs.');
      glyphs = new Uint8Array(256 * CELL_H);
    }
  }

  // A second visit starts from the copy the service worker keeps, offline
  // too; it is set up once the title is drawn, out of the first load's way.
  function startOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch(() => { /* online only */ });
  }

  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('pointerdown', (e) => {
    startAudio();
    if (e.pointerType === 'touch' && !touchSeen) {
      touchSeen = true;
      showStrip(true);
    }
  });
  window.addEventListener('resize', fit);
  const packFile = document.getElementById('pack-file');
  document.getElementById('open-pack').addEventListener('click', (e) => {
    e.currentTarget.blur();
    packFile.click();
  });
  packFile.addEventListener('change', () => {
    openPack(packFile.files[0]);
    packFile.value = '';
  });
  // A file dropped anywhere on the page is opened as a pack, never shown
  // by the browser in the game's place.
  const dragsFiles = (e) => [...(e.dataTransfer?.types ?? [])].includes('Files');
  window.addEventListener('dragover', (e) => {
    if (!dragsFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
    document.body.classList.add('dropping');
  });
  window.addEventListener('dragleave', (e) => {
    if (e.relatedTarget === null) document.body.classList.remove('dropping');
  });
  window.addEventListener('drop', (e) => {
    document.body.classList.remove('dropping');
    if (!dragsFiles(e)) return;
    e.preventDefault();
    openPack(e.dataTransfer.files[0]);
  });
  // A window moved to a screen of another scale changes the device pixel
  // ratio without a resize: the canvas is sized anew for it. The query
  // names the ratio it was made for, so it is made again after each change.
  let ratioQuery = null;
  function watchRatio() {
    ratioQuery = matchMedia(`(resolution: ${devicePixelRatio}dppx)`);
    ratioQuery.addEventListener('change', () => {
      fit();
      watchRatio();
    }, { once: true });
  }
  watchRatio();
  // A tap on the screen is a key that any "press any key" takes and no
  // choice does.
  view.addEventListener('click', () => push(CHARACTER | 32));
  const strip = document.getElementById('keys');
  strip.addEventListener('click', onStripClick);
  // The strip's buttons do not take the focus, so the device's keyboard stays.
  strip.addEventListener('mousedown', (e) => e.preventDefault());
  typed.addEventListener('beforeinput', onBeforeInput);
  typed.addEventListener('input', onTyped);
  typed.addEventListener('compositionend', onTyped);
  document.getElementById('shape').addEventListener('click', (e) => {
    setSquarePixels(!squarePixels, true);
    e.currentTarget.blur();
  });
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
  document.getElementById('contrast').addEventListener('click', (e) => {
    setHighContrast(palette !== PALETTES.high, true);
    e.currentTarget.blur();
  });
  document.getElementById('time-left').addEventListener('click', sayTimeLeft);
  // What the settings do, opened under them, takes room from the screen.
  document.getElementById('about').addEventListener('toggle', fit);
  const paceList = document.getElementById('pace');
  paceList.addEventListener('change', () => {
    try {
      localStorage.setItem(STORAGE_PREFIX + 'pace', paceList.value);
    } catch (e) { /* the choice still holds for this visit */ }
    if (onBoard(lastText.split('\n'))) showStatus('The new pace counts from the next game.');
  });
  try {
    const pace = localStorage.getItem(STORAGE_PREFIX + 'pace');
    if ([...paceList.options].some((o) => o.value === pace)) paceList.value = pace;
    setHighContrast(localStorage.getItem(STORAGE_PREFIX + 'contrast') === 'high', false);
  } catch (e) { /* no storage: the PC's pace and colours */ }
  let square = false;
  try {
    square = localStorage.getItem(STORAGE_PREFIX + 'square') === '1';
  } catch (e) { /* no storage: the monitor's shape */ }
  document.body.classList.toggle('touch', matchMedia('(any-pointer: coarse)').matches);
  setSquarePixels(square, false);
  drawTitleFirst();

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
      if (firstFrame || lastText === '') requestFrame();
    },
    wait(deadline) {
      return new Promise((resolve) => {
        if (keys.length > 0 || restarting) {
          resolve();
          return;
        }
        waiter = { deadline, resolve };
        arm();
      });
    },
    takeKey: () => (keys.length > 0 ? keys.shift() : 0),
    // The pace list's choice, as the countdown's factor (0: untimed); the
    // program asks before each game.
    paceFactor() {
      const value = document.getElementById('pace').value;
      if (document.getElementById('status').textContent.startsWith('The new pace')) showStatus('');
      return value === 'untimed' ? 0 : Number(value);
    },
    describeCountdown(start, perTick, first, step) {
      countdown = { start, perTick, first, step };
    },
    dropKeys() {
      keys.length = 0;
    },
    tone,
    showRestart(shown) {
      showStatus(shown ? 'Press any key to start again' : '', shown ? 'start' : '');
      if (shown) {
        inGame = false;
        if (restartPending) restartNow();
      }
    },
    restartWanted: () => restarting,
    // For packs.js and the program's side of packs (main_web.cc).
    ready,
    requestRestart,
    showStatus,
    refit: fit,
    takePack,
    opening: () => ZarnPacks.opening(),
    opened: (json) => ZarnPacks.opened(json),
    packStarted(json) {
      packs().then((p) => p.started(JSON.parse(json)), () => {});
    },
    readFile,
    writeFile,
    lockFile,
    unlockFile,
    keepNote,
    takeNotes,
    text: () => lastText,
    source,
    scalingFor,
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
