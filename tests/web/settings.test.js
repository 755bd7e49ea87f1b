// The settings for players the PC's defaults leave out, in headless
// Chromium: what a screen reader hears over a whole game (every change of
// the live region, counted against its budget), the time left on demand,
// the name field only while a name is entered, the pace list and the high
// contrast switch, both remembered.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { launch, screenText, serve, waitForText } from './harness.js';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// Each entry's question lines and its correct answer (the first listed).
const BANK = readFileSync(new URL('../../src/bank/questions.txt', import.meta.url), 'utf8')
    .split(/\n\s*\n/)
    .map((block) => block.split('\n').filter((l) => !l.startsWith('#')))
    .map((lines) => ({
      question: lines.filter((l) => l.startsWith('Q: ')).map((l) => l.slice(3).trim()),
      answer: lines.find((l) => l.startsWith('A: '))?.slice(3).trim(),
    }))
    .filter((e) => e.question.length > 0);

// The colours of src/console/palette.h, as #RRGGBB.
const PALETTE_HEADER = readFileSync(new URL('../../src/console/palette.h', import.meta.url), 'utf8');
function paletteTable(name) {
  const body = new RegExp(`k${name} = \\{([^}]*)\\}`).exec(PALETTE_HEADER)[1];
  return body.match(/0x[0-9A-Fa-f]{6}/g).map((h) => h.slice(2).toUpperCase());
}
const HIGH_FG = paletteTable('HighContrastForegrounds');
const HIGH_BG = paletteTable('HighContrastBackgrounds');
const PC_COLORS = paletteTable('PcColors');

// Glyphs that are no words, and marks standing alone ("=" aside, which
// reads as "equals" in "BONUS = 80").
const GLYPHS = /[\u2190-\u23FF\u2500-\u26FF\u2022\u00B7\u00A0]/;
const LONE_MARK = /(^|\s)[^\p{L}\p{N}\s=]+(?=\s|$)/mu;
const OUTCOME = /^(Correct, \d+ points|Incorrect|Time expired)$/m;

// A line of text as it is to be said: a gap to fill as "blank", no mark
// standing alone, one space between words.
const spoken = (line) => line.replace(/_{2,}/g, 'blank').split(/\s+/)
    .filter((w) => w === '=' || /[\p{L}\p{N}]/u.test(w)).join(' ');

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

// A page of its own (empty storage) that records every change of the live
// region, as a screen reader would hear it.
async function openRecorded() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  page.errors = errors;
  await page.evaluateOnNewDocument(() => {
    window.zarnHeard = [];
    document.addEventListener('DOMContentLoaded', () => {
      const region = document.getElementById('said');
      new MutationObserver(() => {
        if (region.textContent !== '') {
          window.zarnHeard.push({ at: performance.now(), text: region.textContent });
        }
      }).observe(region, { childList: true, characterData: true, subtree: true });
    });
  });
  await page.goto(server.url);
  await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
  return page;
}

const heard = (page) => page.evaluate(() => window.zarnHeard);

// Waits until an announcement after the first `from` matches; returns it.
async function waitHeard(page, pattern, from = 0, timeout = 20000) {
  await page.waitForFunction((source, flags, n) => window.zarnHeard.slice(n)
      .some((h) => new RegExp(source, flags).test(h.text)),
  { timeout, polling: 50 }, pattern.source, pattern.flags, from);
  return (await heard(page)).slice(from).find((h) => pattern.test(h.text));
}

function correctPosition(text) {
  const rows = text.split('\n').map((r) => r.replace(/[│]/g, '').trim());
  const entry = BANK.find((e) => e.question.every((q) => rows.includes(q)));
  assert.ok(entry, 'the question on screen is in the bank:\n' + text);
  const row = rows.find((r) => /^[1-4]\. /.test(r) && r.slice(3) === entry.answer);
  assert.ok(row, `the answer "${entry.answer}" is on screen`);
  return { entry, right: Number(row[0]) };
}

async function axeClean(page, where) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE });
  const violations = await page.evaluate(async () => (await axe.run(document)).violations
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  assert.deepEqual(violations, [], where);
}

// Whether the name field is in the accessibility tree, and in the Tab order
// (focusable by the keyboard).
async function nameField(page) {
  const snapshot = await page.accessibility.snapshot({ interestingOnly: false });
  const names = [];
  (function walk(node) {
    if (node.role === 'textbox') names.push(node.name);
    for (const child of node.children ?? []) walk(child);
  })(snapshot);
  const tabbable = await page.evaluate(() => {
    const field = document.getElementById('type');
    return !field.hidden && field.offsetParent !== null && field.tabIndex >= 0;
  });
  return { inTree: names.includes('Name'), tabbable };
}

describe('the voice', () => {
  test('a whole game heard: the title\'s words once; each question once, whole and in ' +
       'reading order; then at most four announcements, the outcome among them; no glyph ' +
       'said; the name field only while a name is entered', async () => {
    const page = await openRecorded();
    await waitHeard(page, /^Press any key\.\.\.$/, 0, 10000);
    await page.keyboard.press('x');
    await waitHeard(page, /\(P\)lay Game/);
    assert.deepEqual(await nameField(page), { inTree: false, tabbable: false }, 'at the menu');
    let mark = (await heard(page)).length;  // what was heard before the next question came
    await page.keyboard.press('p');

    // Ten right answers at once (the tenth earns a free miss), one after
    // the first time told, one run out, then wrong ones to the end.
    const asked = [];
    for (let n = 1; ; ++n) {
      await waitForText(page, new RegExp(`Question #: ${n}\\b[^]*Enter Answer|Enter Name:`), 30000);
      let text = await screenText(page);
      if (/Enter Name:/.test(text)) break;
      const { entry, right } = correctPosition(text);
      const question = await waitHeard(page, new RegExp(spoken(entry.question[0]).replace(/[^\w ]/g, '.')),
                                       mark);
      asked.push({ n, entry, text: question.text, screen: text });
      const before = (await heard(page)).length;
      if (n === 11) await waitHeard(page, /^BONUS = 80\b/, before);
      if (n !== 12) await page.keyboard.press(String(n <= 11 ? right : (right % 4) + 1));
      await waitForText(page, /Press Any Key\.\.\.|Enter Name:/, 30000);
      text = await screenText(page);
      if (/Enter Name:/.test(text)) break;
      await waitHeard(page, OUTCOME, before);
      mark = (await heard(page)).length;
      await page.keyboard.press('Space');
    }

    await waitForText(page, /Enter Name:/);
    await waitHeard(page, /Questions Answered/);
    assert.deepEqual(await nameField(page), { inTree: true, tabbable: true }, 'at the name entry');
    await axeClean(page, 'the name entry');
    await page.keyboard.type('Voice');
    await page.keyboard.press('Enter');
    await waitForText(page, /Voice[^]*Press any key\.\.\./);
    await page.waitForFunction(() => document.getElementById('type').hidden);
    assert.deepEqual(await nameField(page), { inTree: false, tabbable: false }, 'once saved');
    await page.keyboard.press('Space');
    await waitForText(page, /\(P\)lay Game/);

    const all = await heard(page);
    const texts = all.map((h) => h.text);
    for (const t of texts) {
      assert.doesNotMatch(t, GLYPHS, 'no line, block or symbol glyph: ' + t);
      assert.doesNotMatch(t, LONE_MARK, 'no mark standing alone: ' + t);
    }
    for (let i = 1; i < all.length; ++i) {
      assert.ok(all[i].at - all[i - 1].at >= 990, `at most one a second: ${texts[i - 1]} | ${texts[i]}`);
    }

    // The title: its words, once, then its prompt.
    const menuAt = texts.findIndex((t) => /\(P\)lay Game/.test(t));
    assert.deepEqual(texts.slice(0, menuAt).map((t) => /Trivia Game Vol\.1/.test(t)), [true, false]);
    assert.match(texts[0], /^Zarnovelle Trivia Game Vol\.1\nWhere the lamps burn, the city remembers\n/);

    assert.ok(asked.length >= 15, `${asked.length} questions asked`);
    const questionAt = texts.map((t, i) => (/Enter Answer \(1-4\)\?/.test(t) ? i : -1)).filter((i) => i >= 0);
    assert.equal(questionAt.length, asked.length, 'each question said once');
    const resultsAt = texts.findIndex((t) => /Questions Answered/.test(t));
    for (const [k, q] of asked.entries()) {
      const where = `question ${q.n}`;
      // Once, whole, in reading order: heading, lines, answers 1 to 4, prompt.
      const first = spoken(q.entry.question[0]);
      assert.equal(texts.filter((t) => t.includes(first)).length, 1, where);
      const lines = q.text.split('\n');
      const heading = spoken(q.screen.split('\n')[5].replace(/[│]/g, ''));
      assert.deepEqual(lines.slice(0, 1 + q.entry.question.length),
                       [heading, ...q.entry.question.map(spoken)], where);
      assert.deepEqual(lines.slice(-5).map((l) => l.slice(0, 3)), ['1. ', '2. ', '3. ', '4. ', 'Ent'], where);
      // Then at most four, the outcome among them: until the next question,
      // or the results that the last miss goes to.
      const after = texts.slice(questionAt[k] + 1, k + 1 < questionAt.length ? questionAt[k + 1] : resultsAt + 1);
      assert.ok(after.length <= 4, `${where}: ${after.length} announcements: ${after.join(' | ')}`);
      const outcomes = after.filter((t) => OUTCOME.test(t));
      assert.equal(outcomes.length, 1, `${where}: ${after.join(' | ')}`);
      const outcome = outcomes[0].split('\n')[0];
      if (q.n <= 10) assert.equal(outcome, 'Correct, 100 points', where);
      if (q.n === 11) assert.equal(outcome, 'Correct, 80 points', where);
      if (q.n === 12) assert.equal(outcome, 'Time expired', where);
      if (q.n > 12) assert.equal(outcome, 'Incorrect', where);
      assert.equal(/^Free miss earned$/m.test(outcomes[0]), q.n === 10, where);
      // The time left: at 80, 50 and 20 points, and only there.
      const told = after.filter((t) => /^BONUS =/.test(t));
      const expected = q.n === 11 ? [80] : q.n === 12 ? [80, 50, 20] : [];
      assert.deepEqual(told.map((t) => Number(/\d+/.exec(t)[0])), expected, `${where}: ${told}`);
      for (const t of told) {
        const [, bonus, seconds] = /^BONUS = (\d+), about (\d+) seconds? left$/.exec(t);
        assert.ok(Math.abs(Number(seconds) - bonus / 10) <= 1, t);
      }
    }
    assert.match(texts[resultsAt], /^Incorrect\n/, 'the last miss, then the results');
    assert.deepEqual(page.errors, []);
    await page.browserContext().close();
  });

  test('the time left on demand: the seconds at the PC\'s pace, none untimed, and nothing ' +
       'to tell outside a question', async () => {
    const page = await openRecorded();
    await page.keyboard.press('x');
    await waitForText(page, /\(P\)lay Game/);
    await page.click('#time-left');
    await waitHeard(page, /^No question is waiting for an answer\.$/);
    await page.keyboard.press('p');
    await waitForText(page, /Enter Answer \(1-4\)\?/);
    let from = (await heard(page)).length;
    await page.click('#time-left');
    const pc = await waitHeard(page, /^BONUS = 100, about \d+ seconds left$/, from);
    const seconds = Number(/about (\d+)/.exec(pc.text)[1]);
    assert.ok(seconds >= 10 && seconds <= 13, pc.text);
    // Asked twice, said twice.
    from = (await heard(page)).length;
    await page.click('#time-left');
    await waitHeard(page, /^BONUS = 100, about \d+ seconds left$/, from);

    await page.keyboard.press('q');
    await waitForText(page, /\(P\)lay Game/);
    await page.select('#pace', 'untimed');
    await page.keyboard.press('p');
    await waitForText(page, /Enter Answer \(1-4\)\?/);
    from = (await heard(page)).length;
    await page.click('#time-left');
    await waitHeard(page, /^BONUS = 100, no time limit$/, from);
    await page.browserContext().close();
  });

  test('a key typed ahead answers before the question was ever still: its outcome is said', async () => {
    const page = await openRecorded();
    await page.keyboard.press('x');
    await waitForText(page, /\(P\)lay Game/);
    const from = (await heard(page)).length;
    await page.keyboard.press('p');
    await page.keyboard.press('1');
    await waitForText(page, /Press Any Key\.\.\./);
    const outcome = await waitHeard(page, OUTCOME, from);
    assert.match(outcome.text, /^(Correct, 100 points|Incorrect)\n/);
    assert.deepEqual(page.errors, []);
    await page.browserContext().close();
  });
});

describe('the settings', () => {
  test('the pace list: remembered, and a change during a game counts from the next game', async () => {
    const page = await openRecorded();
    await page.select('#pace', '2');
    await page.reload();
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    assert.equal(await page.$eval('#pace', (s) => s.value), '2');
    await page.keyboard.press('x');
    await waitForText(page, /\(P\)lay Game/);
    await page.keyboard.press('p');
    await waitForText(page, /Enter Answer \(1-4\)\?/);
    const prompt = await page.evaluate(() => ZarnWeb.now());
    // Changed during the game: said so, and this game keeps its pace.
    await page.select('#pace', 'untimed');
    assert.equal(await page.$eval('#status', (e) => e.textContent), 'The new pace counts from the next game.');
    await waitForText(page, /BONUS =\s*90\b/, 15000);
    const tick = (await page.evaluate(() => ZarnWeb.now())) - prompt;
    assert.ok(tick >= 7.5 && tick < 10, `the first tick at ${tick} s`);

    await page.keyboard.press('q');
    await waitForText(page, /\(P\)lay Game/);
    await page.keyboard.press('p');
    await waitForText(page, /Enter Answer \(1-4\)\?/);
    assert.equal(await page.$eval('#status', (e) => e.textContent), '', 'the next game has it');
    await new Promise((r) => setTimeout(r, 5000));
    assert.match(await screenText(page), /BONUS =\s*100\b/, 'untimed: no tick after 5 s');
    await page.reload();
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    assert.equal(await page.$eval('#pace', (s) => s.value), 'untimed');
    await page.browserContext().close();
  });

  test('high contrast: its palette on the canvas, drawn from the first frame once remembered; ' +
       'the answer labels in its blue; axe-core clean with the settings open', async () => {
    const page = await openRecorded();
    const colors = () => page.evaluate(() => {
      const data = ZarnWeb.source.getContext('2d').getImageData(0, 0, 720, 400).data;
      const seen = new Set();
      for (let i = 0; i < data.length; i += 4) {
        seen.add(((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]).toString(16).padStart(6, '0').toUpperCase());
      }
      return [...seen];
    });
    const highColors = new Set([...HIGH_FG, ...HIGH_BG]);
    await page.click('#contrast');
    assert.equal(await page.$eval('#contrast', (b) => b.getAttribute('aria-pressed')), 'true');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const title = await colors();
    for (const c of title) assert.ok(highColors.has(c), `#${c} is a high-contrast colour`);
    assert.ok(title.some((c) => !PC_COLORS.includes(c)), 'not the PC\'s colours');

    // Remembered: the title the page draws before the program is in it.
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('DOMContentLoaded', () => {
        requestAnimationFrame(() => requestAnimationFrame(() => {
          const d = ZarnWeb.source.getContext('2d').getImageData(0, 0, 720, 400).data;
          const seen = new Set();
          for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
          window.zarnFirstColors = [...seen].map((c) => c.toString(16).padStart(6, '0').toUpperCase());
        }));
      });
    });
    await page.reload();
    await page.waitForFunction(() => window.zarnFirstColors !== undefined);
    for (const c of await page.evaluate(() => window.zarnFirstColors)) {
      assert.ok(highColors.has(c), `#${c} in the first frame is a high-contrast colour`);
    }
    await page.keyboard.press('x');
    await waitForText(page, /\(P\)lay Game/);
    await page.keyboard.press('p');
    await waitForText(page, /Enter Answer \(1-4\)\?/);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    // Some pixel of the "1." label (row 11, column 6) is its blue.
    const label = await page.evaluate(() => {
      const d = ZarnWeb.source.getContext('2d').getImageData(5 * 9, 10 * 16, 9, 16).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4) seen.add(((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]).toString(16).padStart(6, '0').toUpperCase());
      return [...seen];
    });
    assert.deepEqual(label.sort(), [HIGH_BG[0], HIGH_FG[1]].sort());
    await page.click('#about summary');
    await axeClean(page, 'a question in high contrast, the settings explained');
    await page.click('#contrast');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    for (const c of await colors()) assert.ok(PC_COLORS.includes(c), `#${c} is a PC colour again`);
    assert.deepEqual(page.errors, []);
    await page.browserContext().close();
  });
});
