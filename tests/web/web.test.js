// The web build in headless Chromium, driven by real key presses: the
// title, the menu, questions with their countdown, the box, the ending and
// a new start, a saved name that survives a reload, a failed save, the
// tones on the audio clock, the keys the page takes and leaves alone, and a
// hidden tab's clock.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { HtmlValidate } from 'html-validate';
import { KnownDevices } from 'puppeteer-core';
import { launch, screenText, serve, waitForText, WEB_DIR } from './harness.js';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const TIMER_HZ = 1193182;
const speakerHz = (hz) => TIMER_HZ / Math.round(TIMER_HZ / hz);
const TICK = 1 / 18.2;

// Each entry's question lines and its correct answer (the first listed).
const BANK = readFileSync(new URL('../../src/bank/questions.txt', import.meta.url), 'utf8')
    .split(/\n\s*\n/)
    .map((block) => block.split('\n').filter((l) => !l.startsWith('#')))
    .map((lines) => ({
      question: lines.filter((l) => l.startsWith('Q: ')).map((l) => l.slice(3).trim()),
      answer: lines.find((l) => l.startsWith('A: '))?.slice(3).trim(),
    }))
    .filter((e) => e.question.length > 0);

// What the page's voice makes of `tone` alone, placed 10 ms into an offline
// render: its frequency from the rising edges, and whether it is silent
// before and after.
async function rendered(page, tone) {
  const rate = 48000;
  const length = tone.end - tone.at;
  const samples = await page.evaluate((t, seconds, r) => ZarnWeb.renderTones([t], seconds, r),
      { hz: tone.hz, at: 0.01, end: 0.01 + length }, length + 0.03, rate);
  const from = Math.ceil(0.01 * rate);
  const to = Math.floor((0.01 + length) * rate);
  const edges = [];
  for (let i = from + 1; i < to; ++i) if (samples[i - 1] <= 0 && samples[i] > 0) edges.push(i);
  const hz = ((edges.length - 1) * rate) / (edges.at(-1) - edges[0]);
  const quiet = (a, b) => samples.slice(a, b).every((x) => Math.abs(x) < 1e-3);
  return { hz, silentAround: quiet(0, from - 1) && quiet(to + 2, samples.length) };
}

let server;
let browser;

before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// A page of its own (empty storage), at the main menu.
async function openAtMenu() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  page.errors = errors;
  await page.goto(server.url);
  await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
  await page.keyboard.press('x');
  await waitForText(page, /\(P\)lay Game/);
  return page;
}

// The table as the page stored it, as text (one byte a character).
function storedTable(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('zarnovelle');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('files').objectStore('files').get('highscor.sys');
      get.onsuccess = () => resolve(String.fromCharCode(...new Uint8Array(get.result)));
    };
  }));
}

const bonusOf = (text) => Number(/BONUS =\s*(\d+)/.exec(text)?.[1]);

// The position (1-4) of the right answer on the question screen.
function correctPosition(text) {
  const rows = text.split('\n').map((r) => r.replace(/[│]/g, '').trim());
  const entry = BANK.find((e) => e.question.every((q) => rows.includes(q)));
  assert.ok(entry, 'the question on screen is in the bank:\n' + text);
  const row = rows.find((r) => /^[1-4]\. /.test(r) && r.slice(3) === entry.answer);
  assert.ok(row, `the answer "${entry.answer}" is on screen`);
  return Number(row[0]);
}

async function waitForQuestion(page, number) {
  await waitForText(page, new RegExp(`Question #: ${number}\\b[^]*Enter Answer \\(1-4\\)\\?`));
  // The answers are on screen once the prompt is.
  return screenText(page);
}

// Plays from the menu until the name entry: two right answers (200 points,
// above the table's last row), then wrong ones until the misses run out.
async function playToNameEntry(page, press = (key) => page.keyboard.press(key)) {
  await press('p');
  for (let n = 1; ; ++n) {
    await waitForText(page, new RegExp(`Question #: ${n}\\b[^]*Enter Answer|Enter Name:`), 30000);
    let text = await screenText(page);
    if (/Enter Name:/.test(text)) return;
    const right = correctPosition(text);
    const key = n <= 2 ? right : (right % 4) + 1;
    await press(String(key));
    await waitForText(page, /Press Any Key\.\.\.|Enter Name:/, 30000);
    text = await screenText(page);
    if (/Enter Name:/.test(text)) return;
    await press('Space');
  }
}

// The PC's sixteen colours, as the reference table has them.
const PC_COLORS = ['000000', '0000AA', '00AA00', '00AAAA', 'AA0000', 'AA00AA', 'AA5500', 'AAAAAA',
                    '555555', '5555FF', '55FF55', '55FFFF', 'FF5555', 'FF55FF', 'FFFF55', 'FFFFFF'];

// Resolves once the page has drawn two more frames: whatever a change of
// the window called for has been drawn.
function twoFrames(page) {
  return page.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame(() => requestAnimationFrame(() => resolve()));
  }));
}

// The widths, in device pixels, of the strokes of the menu's background
// crosses (screen rows 1 to 4 hold nothing else), from a screenshot of the
// page: the runs of lit pixels along each device row and down each device
// column of those rows, shorter than half a cell (a cross's horizontal
// stroke runs across the whole screen). Runs cut by the edge do not count.
// `cdp` is the session that set the page's device metrics, whose screenshot
// is in the device pixels they give.
async function crossStrokes(page, cdp) {
  const { data: shot } = await cdp.send('Page.captureScreenshot', { format: 'png' });
  return page.evaluate(async (png) => {
    const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + png)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext('2d');
    ctx.drawImage(bitmap, 0, 0);
    const { data, width } = ctx.getImageData(0, 0, bitmap.width, bitmap.height);
    const box = document.getElementById('screen').getBoundingClientRect();
    const x0 = Math.ceil(box.left * devicePixelRatio);
    const x1 = Math.floor(box.right * devicePixelRatio);
    const y0 = Math.ceil(box.top * devicePixelRatio);
    const y1 = Math.floor((box.top + box.height * 64 / 400) * devicePixelRatio);  // rows 1 to 4
    const cellWidth = (x1 - x0) / 80;
    const cellHeight = (y1 - y0) / 4;
    const lit = (x, y) => data[(y * width + x) * 4] >= 0x55;  // the red AA0000 on black
    const runs = (from, to, at, longest) => {
      const found = new Set();
      let run = 0;
      let start = from;
      for (let i = from; i <= to; ++i) {
        if (i < to && at(i)) {
          if (run++ === 0) start = i;
        } else {
          if (run > 0 && run < longest && start > from && i < to) found.add(run);
          run = 0;
        }
      }
      return found;
    };
    const across = new Set();
    const down = new Set();
    for (let y = y0; y < y1; ++y) for (const r of runs(x0, x1, (x) => lit(x, y), cellWidth / 2)) across.add(r);
    for (let x = x0; x < x1; ++x) for (const r of runs(y0, y1, (y) => lit(x, y), cellHeight / 2)) down.add(r);
    const sorted = (set) => [...set].sort((a, b) => a - b);
    return { across: sorted(across), down: sorted(down) };
  }, shot);
}

describe('the page', () => {
  test('the title in whole pixels of the PC palette, blinking as drawn, with a text copy',
       async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    const colors = await page.evaluate(() => {
      const canvas = ZarnWeb.source;
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const seen = new Set();
      for (let i = 0; i < data.length; i += 4) {
        seen.add(((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]).toString(16).padStart(6, '0'));
      }
      return [...seen].map((c) => c.toUpperCase());
    });
    for (const c of colors) assert.ok(PC_COLORS.includes(c), `#${c} is a PC colour`);
    assert.ok(colors.length >= 8, `the title uses ${colors.length} colours`);
    // The title's lamp (row 13, column 72) blinks: its glyph shows, then
    // only its background, a quarter second each.
    const lamp = await page.evaluate(async () => {
      const ctx = ZarnWeb.source.getContext('2d');
      const looks = new Set();
      for (let i = 0; i < 12; ++i) {
        looks.add(ctx.getImageData(71 * 9, 12 * 16, 9, 16).data.join());
        await new Promise((r) => setTimeout(r, 100));
      }
      return looks.size;
    });
    assert.equal(lamp, 2, 'two looks of the blinking cell');
    assert.equal((await screenText(page)).split('\n').length, 25);
    await context.close();
  });


  test('title, menu, a question counting down, an answer, the box, Q back to the menu; ' +
       'Q at the box and the quit choice end with the last screen, and a key starts again', async () => {
    const page = await openAtMenu();
    await page.keyboard.press('p');
    let text = await waitForQuestion(page, 1);
    const first = bonusOf(text);
    await waitForText(page, new RegExp(`BONUS =\\s*${first - 10}\\b`), 8000);
    text = await screenText(page);
    await page.keyboard.press(String(correctPosition(text)));
    await waitForText(page, /CORRECT[^]*Press Any Key\.\.\./);

    await page.keyboard.press('Space');
    await waitForQuestion(page, 2);
    await page.keyboard.press('q');
    await waitForText(page, /\(P\)lay Game/);

    await page.keyboard.press('p');
    text = await waitForQuestion(page, 1);
    await page.keyboard.press(String(correctPosition(text)));
    // The box is whole (its bottom edge drawn) before the screen is taken.
    await waitForText(page, /Press Any Key\.\.\.[^]*╚═+╝/);
    const last = await screenText(page);
    await page.keyboard.press('q');
    await page.waitForFunction(
        () => document.getElementById('status').textContent === 'Press any key to start again');
    assert.equal(await screenText(page), last, 'the last screen stays');
    await page.keyboard.press('Enter');
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    assert.equal(await page.$eval('#status', (e) => e.textContent), '');

    // The menu's quit choice ends the same way.
    await page.keyboard.press('x');
    await waitForText(page, /\(Q\)uit to DOS/);
    await page.keyboard.press('q');
    await page.waitForFunction(
        () => document.getElementById('status').textContent === 'Press any key to start again');
    assert.deepEqual(page.errors, []);
    await page.browserContext().close();
  });

  test('a name on the table survives a reload, kept as the same bytes with CR LF', async () => {
    const page = await openAtMenu();
    await playToNameEntry(page);
    // An accented letter goes in as its code page 437 byte (0x82), a
    // Backspace takes the last character back.
    await page.keyboard.type('W');
    await page.evaluate(() => window.dispatchEvent(
        new KeyboardEvent('keydown', { key: 'é', code: 'KeyE', cancelable: true })));
    await page.keyboard.type('b Testerx');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Enter');
    await waitForText(page, /Press any key\.\.\./);
    const stored = await storedTable(page);
    assert.match(stored, /^W\x82b Tester\r\n 200 \r\n/m);
    assert.equal(stored.split('\r\n').length, 21, 'ten names and ten scores, each ending CR LF');

    await page.reload();
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    await page.keyboard.press('x');
    await waitForText(page, /\(P\)lay Game/);
    await page.keyboard.press('h');
    await waitForText(page, /Wéb Tester/);
    await page.browserContext().close();
  });

  // A browser that refuses storage, or whose storage is full: the game goes
  // on with the table in memory for the visit, and the page says so once.
  for (const [what, refuse] of [
    ['refused', () => {
      const no = () => {
        throw new DOMException('refused', 'SecurityError');
      };
      IDBFactory.prototype.open = no;
      Storage.prototype.getItem = no;
      Storage.prototype.setItem = no;
    }],
    ['full', () => {
      IDBObjectStore.prototype.put = () => {
        throw new DOMException('full', 'QuotaExceededError');
      };
    }],
  ]) {
    test(`storage ${what}: the table lasts the visit and the page says so once`, async () => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.evaluateOnNewDocument(refuse);
      await page.goto(server.url);
      await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
      await page.keyboard.press('x');
      await waitForText(page, /\(P\)lay Game/);
      await playToNameEntry(page);
      await page.keyboard.type('Kept');
      await page.keyboard.press('Enter');
      await waitForText(page, /Kept[^]*Press any key\.\.\./);
      await page.keyboard.press('Space');
      await waitForText(page, /\(P\)lay Game/);
      // The table viewer reads it again: from memory.
      await page.keyboard.press('h');
      await waitForText(page, /Kept[^]*Press any key\.\.\./);
      const notice = await page.$eval('#notice', (e) => [e.hidden, e.textContent]);
      assert.deepEqual(notice, [false, 'This browser does not keep the scores: the high-score ' +
          'table lasts until the page is closed.']);
      assert.doesNotMatch(await screenText(page), /Error/);
      await context.close();
    });
  }

  test('two tabs saving at the same moment keep both rows, one of them hidden', async () => {
    const context = await browser.createBrowserContext();
    // Two windows, so that both are shown and play at full speed.
    const pages = [await context.newPage(), await context.newPage({ type: 'window' })];
    // A table of ten zero scores, so that both names have a place in it.
    await pages[0].goto(server.url);
    await waitForText(pages[0], /Zarnovelle Trivia Game Vol\.1/);  // the page made its store
    await pages[0].evaluate(() => new Promise((resolve) => {
      indexedDB.open('zarnovelle', 1).onsuccess = (e) => {
        const tx = e.target.result.transaction('files', 'readwrite');
        tx.objectStore('files').put(new TextEncoder().encode('Nobody\r\n 0 \r\n'.repeat(10)).buffer,
                                    'highscor.sys');
        tx.oncomplete = resolve;
      };
    }));
    await Promise.all(pages.map(async (page, i) => {
      await page.goto(server.url);
      await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
      await page.keyboard.press('x');
      await waitForText(page, /\(P\)lay Game/);
      await playToNameEntry(page);
      await page.keyboard.type(`Tab ${i + 1}`);
    }));
    // The second tab is hidden: its clock stands, but its save goes ahead.
    await pages[1].evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await Promise.all(pages.map((page) => page.evaluate(() => window.dispatchEvent(
        new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', cancelable: true })))));
    await pages[0].waitForFunction(async () => {
      const table = await new Promise((resolve) => {
        indexedDB.open('zarnovelle').onsuccess = (e) => {
          const get = e.target.result.transaction('files').objectStore('files').get('highscor.sys');
          get.onsuccess = () => resolve(new TextDecoder().decode(get.result || new ArrayBuffer(0)));
        };
      });
      return /Tab 1/.test(table) && /Tab 2/.test(table);
    }, { timeout: 10000, polling: 100 });
    await context.close();
  });

  // Tabs closed the moment after Enter, all at once: each row was noted the
  // moment Enter was pressed, and the next showing of the table, in a tab
  // still open, takes them in, each once.
  test('three tabs closed the moment after Enter keep their rows, each once', async () => {
    const context = await browser.createBrowserContext();
    const viewer = await context.newPage();
    await viewer.goto(server.url);
    await waitForText(viewer, /Zarnovelle Trivia Game Vol\.1/);  // the page made its store
    await viewer.evaluate(() => new Promise((resolve) => {
      indexedDB.open('zarnovelle', 1).onsuccess = (e) => {
        const tx = e.target.result.transaction('files', 'readwrite');
        tx.objectStore('files').put(new TextEncoder().encode('Nobody\r\n 0 \r\n'.repeat(10)).buffer,
                                    'highscor.sys');
        tx.oncomplete = resolve;
      };
    }));
    // Windows, so that all are shown and play at full speed.
    const names = ['Tab 1', 'Tab 2', 'Tab 3'];
    const players = [];
    for (const name of names) players.push(await context.newPage({ type: 'window' }));
    await Promise.all(players.map(async (page, i) => {
      await page.goto(server.url);
      await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
      await page.keyboard.press('x');
      await waitForText(page, /\(P\)lay Game/);
      await playToNameEntry(page);
      await page.keyboard.type(names[i]);
    }));
    await Promise.all(players.map(async (page) => {
      await page.evaluate(() => window.dispatchEvent(
          new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', cancelable: true })));
      await page.close();
    }));
    await viewer.keyboard.press('x');
    await waitForText(viewer, /\(P\)lay Game/);
    await viewer.keyboard.press('h');
    await waitForText(viewer, /Press any key\.\.\./);
    const shown = await screenText(viewer);
    const stored = await storedTable(viewer);
    for (const name of names) {
      assert.match(shown, new RegExp(`${name}\\s+200\\b`), shown);
      assert.equal(stored.split(`${name}\r\n 200 \r\n`).length, 2, `${name} once in:\n${stored}`);
    }
    const notesLeft = await viewer.evaluate(() => new Promise((resolve) => {
      indexedDB.open('zarnovelle').onsuccess = (e) => {
        const keys = e.target.result.transaction('files').objectStore('files').getAllKeys();
        keys.onsuccess = () => resolve(keys.result.filter((k) => Array.isArray(k)).length);
      };
    }));
    assert.equal(notesLeft, 0);
    await context.close();
  });
});

describe('sound', () => {
  test('the title prompt and a countdown tick go to the audio clock at the PC frequencies',
       async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    assert.equal(await page.evaluate(() => ZarnWeb.audioTime()), null, 'no sound before a key or click');
    // Sound starts with a click (beside the screen: a click on it is a key).
    await page.mouse.click(3, (await page.evaluate(() => innerHeight)) - 3);
    await waitForText(page, /Press any key\.\.\./, 10000);
    const scheduled = () => page.evaluate(() => ZarnWeb.stats.scheduled);
    const prompt = (await scheduled()).find((t) => Math.abs(t.hz - speakerHz(680)) < 1e-6);
    assert.ok(prompt, 'the 680 Hz prompt tone is scheduled');
    assert.ok(Math.abs(prompt.end - prompt.at - TICK) < 1e-9, 'for one tick');
    const heard = await rendered(page, prompt);
    assert.ok(Math.abs(heard.hz - speakerHz(680)) < 2, `the voice sounds ${heard.hz} Hz`);
    assert.ok(heard.silentAround);

    await page.keyboard.press('x');
    await waitForText(page, /\(P\)lay Game/);
    await page.keyboard.press('p');
    await waitForQuestion(page, 1);
    const before = (await scheduled()).length;
    await page.waitForFunction(
        (n, hz) => ZarnWeb.stats.scheduled.slice(n).some((t) => Math.abs(t.hz - hz) < 1e-6),
        { timeout: 8000 }, before, speakerHz(780));
    const tick = (await scheduled()).slice(before).find((t) => Math.abs(t.hz - speakerHz(780)) < 1e-6);
    assert.ok(Math.abs(tick.end - tick.at - TICK) < 1e-9);
    const tickHeard = await rendered(page, tick);
    assert.ok(Math.abs(tickHeard.hz - speakerHz(780)) < 2, `the voice sounds ${tickHeard.hz} Hz`);
    const now = await page.evaluate(() => ZarnWeb.audioTime());
    assert.ok(tick.at <= now + 0.2, 'scheduled just ahead of the audio clock');
    await context.close();
  });

  test('tones that follow each other join on the audio clock without a gap', async () => {
    const page = await openAtMenu();  // its key started the sound
    await page.keyboard.press('p');
    const text = await waitForQuestion(page, 1);
    await page.keyboard.press(String((correctPosition(text) % 4) + 1));
    await waitForText(page, /INCORRECT[^]*Press Any Key\.\.\./);
    // The falling sweep of a wrong answer: 168 tones of a tenth of a tick.
    const sweep = (await page.evaluate(() => ZarnWeb.stats.scheduled))
        .filter((t) => Math.abs(t.end - t.at - TICK / 10) < 1e-9);
    assert.equal(sweep.length, 168);
    assert.ok(Math.abs(sweep[0].hz - speakerHz(1000)) < 1e-6);
    assert.ok(Math.abs(sweep[167].hz - speakerHz(165)) < 1e-6);
    for (let i = 1; i < sweep.length; ++i) {
      assert.ok(Math.abs(sweep[i].at - sweep[i - 1].end) < 1e-9, `tone ${i} starts as ${i - 1} ends`);
    }
    await page.browserContext().close();
  });
});

describe('keys and the clock', () => {
  test('keys map to the PC codes; the browser keeps its own shortcuts', async () => {
    const page = await openAtMenu();
    const cases = await page.evaluate(() => {
      const of = (init) => ZarnWeb.keyOf(new KeyboardEvent('keydown', init));
      const byte = (b) => (2 << 24) | b;
      const scan = (s) => (3 << 24) | s;
      const ch = (c) => (1 << 24) | c.codePointAt(0);
      return [
        [of({ key: 'Enter', code: 'Enter' }), byte(13)],
        [of({ key: 'Backspace', code: 'Backspace' }), byte(8)],
        [of({ key: 'Escape', code: 'Escape' }), byte(27)],
        [of({ key: 'ArrowUp', code: 'ArrowUp' }), scan(72)],
        [of({ key: 'ArrowDown', code: 'ArrowDown' }), scan(80)],
        [of({ key: 'F1', code: 'F1' }), scan(59)],
        [of({ key: 'F10', code: 'F10' }), scan(68)],
        [of({ key: 'End', code: 'Numpad1' }), byte(49)],  // keypad without NumLock: a digit
        [of({ key: '7', code: 'Numpad7' }), byte(55)],
        [of({ key: 'Delete', code: 'NumpadDecimal' }), byte(46)],
        [of({ key: 'é', code: 'KeyE' }), ch('é')],
        [of({ key: 'Q', code: 'KeyQ', shiftKey: true }), ch('Q')],
        [of({ key: 'w', code: 'KeyW', ctrlKey: true }), null],
        [of({ key: 'F5', code: 'F5' }), null],
        [of({ key: 'F11', code: 'F11' }), null],
        [of({ key: 'F12', code: 'F12' }), null],
        [of({ key: 'Shift', code: 'ShiftLeft' }), null],
        [of({ key: 'Tab', code: 'Tab' }), null],
      ];
    });
    for (const [got, want] of cases) assert.equal(got, want);

    // The page does not cancel the browser's own keys, and takes the game's.
    const kept = await page.evaluate(() => ['F5', 'F11', 'F12', 'w'].map((key) => window.dispatchEvent(
        new KeyboardEvent('keydown', { key, code: key, ctrlKey: key === 'w', cancelable: true }))));
    assert.deepEqual(kept, [true, true, true, true]);
    const taken = await page.evaluate(() => window.dispatchEvent(
        new KeyboardEvent('keydown', { key: 'ArrowDown', code: 'ArrowDown', cancelable: true })));
    assert.equal(taken, false);
    await page.browserContext().close();
  });

  test('the screen fills the window in the monitor\'s 4:3; square pixels are a remembered switch; ' +
       'the button makes it full screen', async () => {
    const page = await openAtMenu();
    const shape = () => page.$eval('#screen', (c) => {
      const r = c.getBoundingClientRect();
      return { width: r.width, height: r.height };
    });
    const fills = async (aspect) => {
      for (const [width, height] of [[1200, 500], [600, 900]]) {
        await page.setViewport({ width, height });
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));  // after resize
        const { width: w, height: h } = await shape();
        assert.ok(Math.abs(w / h - aspect) < 0.02, `${w} x ${h} is ${aspect}`);
        assert.ok(w >= 0.9 * width - 2 || h >= 0.9 * (height - 60), `${w} x ${h} fills ${width} x ${height}`);
      }
    };
    await fills(4 / 3);
    await page.click('#shape');
    await fills(720 / 400);
    await page.reload();
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    assert.equal(await page.$eval('#shape', (b) => b.getAttribute('aria-pressed')), 'true');
    await fills(720 / 400);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    await page.browserContext().close();
  });

  test('the sound switch mutes and is remembered across a reload', async () => {
    const page = await openAtMenu();  // its key started the sound
    const state = () => page.evaluate(() => {
      const b = document.getElementById('sound');
      return [b.textContent, b.getAttribute('aria-pressed'), ZarnWeb.volume() > 0];
    });
    assert.deepEqual(await state(), ['Sound on', 'true', true]);
    await page.click('#sound');
    assert.deepEqual(await state(), ['Sound off', 'false', false]);
    await page.reload();
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    await page.keyboard.press('x');
    assert.deepEqual(await state(), ['Sound off', 'false', false]);
    await page.click('#sound');
    assert.deepEqual(await state(), ['Sound on', 'true', true]);
    await page.browserContext().close();
  });

  test('a hidden tab\'s time does not count: the countdown stands still', async () => {
    const page = await openAtMenu();
    await page.keyboard.press('p');
    await waitForQuestion(page, 1);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const clockBefore = await page.evaluate(() => ZarnWeb.now());
    const bonusBefore = bonusOf(await screenText(page));
    await setHidden(true);
    await new Promise((r) => setTimeout(r, 3000));
    await setHidden(false);
    const clockAfter = await page.evaluate(() => ZarnWeb.now());
    assert.ok(clockAfter - clockBefore < 0.5, `the clock moved ${clockAfter - clockBefore} s`);
    assert.ok(bonusOf(await screenText(page)) >= bonusBefore - 10);
    await page.browserContext().close();
  });
});

describe('every player', () => {
  // The page's accessibility rules, as axe-core checks them: no violation.
  async function axeClean(page, where) {
    if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE });
    const violations = await page.evaluate(async () => (await axe.run(document)).violations
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
    assert.deepEqual(violations, [], where);
  }

  test('a phone plays by taps alone: the title, a question answered, a name typed on its ' +
       'keyboard; the strip below the screen upright, beside it sideways', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate(KnownDevices['Pixel 5']);
    await page.goto(server.url);
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    const box = (sel) => page.$eval(sel, (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, shown: r.width > 0 };
    });
    const [screen, keys] = [await box('#screen'), await box('#keys')];
    assert.ok(keys.shown, 'the strip shows');
    assert.ok(screen.right - screen.left >= 393 - 2, `the screen fills the width: ${screen.left}..${screen.right}`);
    assert.ok(keys.top >= screen.bottom - 1, 'the strip is below the screen');

    const tap = (key) => page.tap(key === 'Space' ? '#screen' : `#keys [data-key="${key.toLowerCase()}"]`);
    await tap('Space');  // the title
    await waitForText(page, /\(P\)lay Game/);
    await playToNameEntry(page, tap);
    await page.tap('#typing');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'type', 'the text field has the focus');
    // What a device's keyboard sends: text input, and its own delete.
    for (const ch of 'Tapx') await page.keyboard.sendCharacter(ch);
    await page.evaluate(() => {
      const field = document.getElementById('type');
      field.dispatchEvent(new InputEvent('beforeinput', { inputType: 'deleteContentBackward', cancelable: true }));
    });
    await waitForText(page, /Enter Name: Tap\b/);
    await tap('Enter');
    await waitForText(page, /Tap[^]*Press any key\.\.\./);
    assert.match(await storedTable(page), /^Tap\r\n 200 \r\n/m);

    await page.emulate(KnownDevices['Pixel 5 landscape']);
    const [wide, side] = [await box('#screen'), await box('#keys')];
    assert.ok(side.left >= wide.right - 1, 'sideways the strip is beside the screen');
    await context.close();
  });

  test('no strip on a desktop with a keyboard', async () => {
    const page = await openAtMenu();
    assert.equal(await page.$eval('#keys', (e) => getComputedStyle(e).display), 'none');
    await page.browserContext().close();
  });

  test('the live region says what changed, in words, once the screen is still; axe-core ' +
       'finds nothing on the title, a question and the results', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    await axeClean(page, 'the title');
    await page.keyboard.press('x');
    await waitForText(page, /\(P\)lay Game/);
    // The menu's move says the item chosen.
    await page.waitForFunction(() => /\(P\)lay Game/.test(ZarnWeb.stats.said.at(-1)?.text));
    const before = await page.evaluate(() => ZarnWeb.stats.said.length);
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction((n) => ZarnWeb.stats.said.length > n, {}, before);
    assert.match(await page.evaluate(() => ZarnWeb.stats.said.at(-1).text), /^\S?\(I\)nstructions$/);
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('p');
    const question = await waitForQuestion(page, 1);
    await axeClean(page, 'a question');
    const bonus = bonusOf(question);
    await waitForText(page, new RegExp(`BONUS =\\s*${bonus - 30}\\b`), 10000);
    await new Promise((r) => setTimeout(r, 600));
    const said = await page.evaluate(() => ZarnWeb.stats.said);
    for (const s of said) assert.doesNotMatch(s.text, /[\u2500-\u259F]/, 'no line-drawing or blocks');
    for (let i = 1; i < said.length; ++i) {
      assert.ok(said[i].at - said[i - 1].at >= 990, 'at most one announcement a second');
    }
    // The question was said whole once, and each bonus after it alone.
    const asked = said.findIndex((s) => /Enter Answer \(1-4\)\?/.test(s.text));
    assert.ok(asked >= 0, 'the question was said');
    assert.match(said[asked].text, /1\. [^]*2\. [^]*3\. [^]*4\. /);
    const ticks = said.slice(asked + 1).map((s) => s.text);
    assert.ok(ticks.some((t) => new RegExp(`BONUS = ${bonus - 20}\\b`).test(t)), ticks.join(' | '));
    assert.ok(ticks.every((t) => t.length < 80), 'a tick says one short row: ' + ticks.join(' | '));
    await page.keyboard.press('q');
    await waitForText(page, /\(P\)lay Game/);
    await page.keyboard.press('h');
    await waitForText(page, /Press any key\.\.\./);
    await axeClean(page, 'the results');
    await context.close();
  });

  // Each source pixel covers a span of device pixels; a device pixel wholly
  // inside one span must be that pixel's colour exactly, and one across an
  // edge a blend of the two sides. Windows of whole and of broken scales,
  // both shapes.
  test('sharp at any size: one colour inside each pixel, blends only across an edge', async () => {
    const page = await openAtMenu();
    for (const [width, height, dpr, square] of [
      [1440, 860, 1, true], [700, 500, 1, false], [1000, 640, 1, false], [393, 700, 2.75, false],
      [1101, 733, 1.5, true],
    ]) {
      await page.setViewport({ width, height, deviceScaleFactor: dpr });
      const wanted = square ? 'true' : 'false';
      if (await page.$eval('#shape', (b) => b.getAttribute('aria-pressed')) !== wanted) {
        await page.click('#shape');
      }
      // A change after the whole screen was drawn: only its part is drawn again.
      await page.keyboard.press('ArrowDown');
      await new Promise((r) => setTimeout(r, 150));
      const result = await page.evaluate(() => {
        const view = document.getElementById('screen');
        const src = ZarnWeb.source.getContext('2d').getImageData(0, 0, 720, 400).data;
        const got = view.getContext('2d').getImageData(0, 0, view.width, view.height).data;
        const tx = view.width / 720;
        const ty = view.height / 400;
        let wrong = 0;
        let blended = 0;
        const at = (x, y, c) => src[(y * 720 + x) * 4 + c];
        for (let y = 0; y < view.height; ++y) {
          const y0 = Math.floor(y / ty);
          const y1 = Math.min(399, Math.floor((y + 1) / ty - 1e-9));
          for (let x = 0; x < view.width; ++x) {
            const x0 = Math.floor(x / tx);
            const x1 = Math.min(719, Math.floor((x + 1) / tx - 1e-9));
            for (let c = 0; c < 3; ++c) {
              const v = got[(y * view.width + x) * 4 + c];
              const vs = [];
              for (let sy = y0; sy <= y1; ++sy) for (let sx = x0; sx <= x1; ++sx) vs.push(at(sx, sy, c));
              const lo = Math.min(...vs) - 2;
              const hi = Math.max(...vs) + 2;
              if (x0 === x1 && y0 === y1 ? Math.abs(v - vs[0]) > 1 : v < lo || v > hi) ++wrong;
              if (v !== vs[0]) ++blended;
            }
          }
        }
        return { wrong, blended, size: [view.width, view.height], whole: Number.isInteger(tx) && Number.isInteger(ty) };
      });
      const what = `${width} x ${height} at ${dpr}, square ${square}: ${JSON.stringify(result)}`;
      assert.equal(result.wrong, 0, what);
      if (result.whole) assert.equal(result.blended, 0, what);
    }
    await page.browserContext().close();
  });

  // A window moved to a screen of another scale: the device pixel ratio
  // changes, the window's size does not. The page draws anew for the new
  // ratio, so every stroke of the menu's crosses is one width in device
  // pixels, the same as on a page opened at that ratio; and again at the
  // next change. Square pixels, so that both ratios scale by whole numbers.
  test('a change of the device pixel ratio alone draws the screen anew, strokes even', async () => {
    const size = { width: 1200, height: 700, mobile: false };
    const page = await openAtMenu();
    await page.click('#shape');  // remembered for the pages opened below
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setDeviceMetricsOverride', { ...size, deviceScaleFactor: 1 });
    await twoFrames(page);
    for (const ratio of [1.25, 2]) {
      await cdp.send('Emulation.setDeviceMetricsOverride', { ...size, deviceScaleFactor: ratio });
      await twoFrames(page);
      const moved = await crossStrokes(page, cdp);
      const fresh = await page.browserContext().newPage();
      const freshCdp = await fresh.createCDPSession();
      await freshCdp.send('Emulation.setDeviceMetricsOverride', { ...size, deviceScaleFactor: ratio });
      await fresh.goto(server.url);
      await waitForText(fresh, /Zarnovelle Trivia Game Vol\.1/);
      await fresh.keyboard.press('x');
      await waitForText(fresh, /\(P\)lay Game/);
      await twoFrames(fresh);
      const opened = await crossStrokes(fresh, freshCdp);
      await fresh.close();
      const what = `at ${ratio}: moved ${JSON.stringify(moved)}, opened ${JSON.stringify(opened)}`;
      assert.equal(moved.across.length, 1, what);
      assert.equal(moved.down.length, 1, what);
      assert.deepEqual(moved, opened, what);
    }
    await page.browserContext().close();
  });

  test('a second visit starts offline from the service worker', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    await page.setOfflineMode(true);
    await page.reload();
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    await page.keyboard.press('x');
    await page.keyboard.press('i');  // a file the title did not need
    await waitForText(page, /[A-Za-z]{4}/);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
    assert.equal(await page.evaluate(() => document.querySelector('link[rel=manifest]').href.endsWith('manifest.webmanifest')), true);
    await context.close();
  });

  // The companion opened from the bar: a tab of its own, so the game stands
  // where it was.
  async function openCompanion(page) {
    const context = page.browserContext();
    await page.focus('#bar a#companion');
    await page.keyboard.press('Enter');
    const target = await context.waitForTarget((t) => t.url().endsWith('/companion.html'));
    const guide = await target.page();
    await guide.waitForSelector('main h2');
    return guide;
  }

  test('the Companion link beside the screen opens the guide in a tab of its own; ' +
      'the game keeps its menu; valid HTML5, axe-core clean', async () => {
    const page = await openAtMenu();
    assert.equal(await page.$eval('#bar a#companion', (a) => a.getAttribute('href')), 'companion.html');
    const guide = await openCompanion(page);
    assert.equal(await guide.title(), 'The Zarnovelle Companion');
    assert.equal(await guide.$eval('html', (h) => h.lang), 'en');
    const landmarks = await guide.$$eval('header, nav, main, footer', (all) => all.map((e) => e.localName));
    assert.deepEqual(landmarks, ['header', 'nav', 'main', 'footer']);
    // Every story has its entry, and the table of contents leads to it.
    assert.equal(await guide.$$eval('main h4[id^="story-"]', (all) => all.length), 30);
    await guide.click('nav a[href="#the-characters"]');
    assert.equal(await guide.evaluate(() => location.hash), '#the-characters');
    await axeClean(guide, 'the companion');
    // Enter on the link opened it and did not choose from the menu.
    assert.match(await screenText(page), /\(P\)lay Game/);
    assert.doesNotMatch(await screenText(page), /Question #/);
    await axeClean(page, 'the game with its companion link');
    await page.browserContext().close();

    const report = await new HtmlValidate({ extends: ['html-validate:recommended'] })
        .validateFile(`${WEB_DIR}/companion.html`);
    const messages = report.results.flatMap((r) => r.messages.map((m) => `${m.line}:${m.column} ${m.ruleId}: ${m.message}`));
    assert.deepEqual(messages, [], 'html-validate');
  });

  test('the companion reads on a phone: no page wider than the screen', async () => {
    const context = await browser.createBrowserContext();
    const guide = await context.newPage();
    // A phone held upright: 393 CSS pixels wide, its own viewport rules.
    await guide.setViewport({ width: 393, height: 851, deviceScaleFactor: 2.75, isMobile: true,
                              hasTouch: true });
    await guide.goto(server.url + 'companion.html');
    const widths = await guide.evaluate(() => ({
      page: document.documentElement.scrollWidth, screen: window.innerWidth,
      text: parseFloat(getComputedStyle(document.querySelector('main p')).fontSize),
    }));
    assert.ok(widths.page <= widths.screen, JSON.stringify(widths));
    assert.ok(widths.text >= 16, JSON.stringify(widths));
    await context.close();
  });

  test('after a first visit the companion opens offline too', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    // The worker keeps it with the game's files, and gives it to a tab that
    // has no network at all.
    assert.equal(await page.evaluate(async () => (await caches.match('companion.html'))?.ok), true);
    const guide = await context.newPage();
    await guide.setOfflineMode(true);
    await guide.goto(server.url + 'companion.html');
    assert.equal(await guide.$eval('h1', (h) => h.textContent), 'The Zarnovelle Companion');
    assert.ok(await guide.$eval('#story-30', (h) => h.textContent.includes('Where the Fog Ends')));
    await context.close();
  });
});
