// Question packs in the web build, in headless Chromium: a pack opened by
// the file picker played to its own table and kept across a reload, the way
// back to the game's own questions and forgetting a pack, a spreadsheet
// dropped on the page during a game, a browser that keeps nothing and a kept
// pack refused at its start, and files that fail the check shown with their
// findings while nothing changes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch, screenText, serve, waitForText as waitForTextOnly } from './harness.js';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// Three invented questions, the right answer first as a pack has it.
const QUESTIONS = [
  ['THE HARBOUR', 'What colour is the lamp on the left of a harbour mouth?', 'Red', 'Green', 'White', 'Blue'],
  ['SHIPS', 'What does a ship drop to keep it in one place?', 'An anchor', 'A flag', 'A rudder', 'A mast'],
  ['TIDES', 'What pulls the tides up and down the shore?', 'The moon', 'The wind', 'The rivers', 'The fish'],
];
const HEADER = 'title: Harbour Lights\nauthor: Test Author\nlicence: MIT\nid: harbour-lights\n';
const PACK = HEADER + QUESTIONS.map(([h, q, ...a]) => `\nH: ${h}\nQ: ${q}\n${a.map((x) => `A: ${x}\n`).join('')}`).join('');
const CSV = 'question,correct,wrong1,wrong2,wrong3\n' +
    QUESTIONS.map(([, q, ...a]) => [q, ...a].join(',')).join('\n') + '\n';
// The built-in table as a player's browser might hold it.
const BUILT_IN_TABLE = 'Ada Lantern\r\n 900 \r\n' + 'Nobody\r\n 0 \r\n'.repeat(9);

// As the harness waits, with the screen in the error when it times out.
async function waitForText(page, pattern, timeout) {
  try {
    await waitForTextOnly(page, pattern, timeout);
  } catch (e) {
    e.message += ` for ${pattern} on the screen:\n${await screenText(page)}\n` +
        `status: ${await page.$eval('#status', (s) => s.textContent)}`;
    throw e;
  }
}

let dir;
let server;
let browser;

function fixture(name, text) {
  const file = path.join(dir, name);
  writeFileSync(file, text);
  return file;
}

before(async () => {
  dir = mkdtempSync(path.join(tmpdir(), 'zarn-web-packs-'));
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

// A page of its own (empty storage) at the main menu, its built-in table
// stored as BUILT_IN_TABLE.
async function openAtMenu() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(server.url);
  await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
  await page.evaluate((table) => new Promise((resolve) => {
    indexedDB.open('zarnovelle').onsuccess = (e) => {
      const tx = e.target.result.transaction('files', 'readwrite');
      tx.objectStore('files').put(new Uint8Array([...table].map((c) => c.charCodeAt(0))).buffer,
                                  'highscor.sys');
      tx.oncomplete = resolve;
    };
  }), BUILT_IN_TABLE);
  await page.keyboard.press('x');
  await waitForText(page, /\(P\)lay Game/);
  return page;
}

// A file the game keeps, as text (one byte a character), or null.
function storedFile(page, name) {
  return page.evaluate((key) => new Promise((resolve) => {
    indexedDB.open('zarnovelle').onsuccess = (e) => {
      const get = e.target.result.transaction('files').objectStore('files').get(key);
      get.onsuccess = () => resolve(get.result ? String.fromCharCode(...new Uint8Array(get.result)) : null);
    };
  }), name);
}

// The ids of the packs the page keeps.
function keptPacks(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('zarnovelle-packs');
    open.onupgradeneeded = () => open.result.createObjectStore('packs', { keyPath: 'id' });
    open.onsuccess = () => {
      const keys = open.result.transaction('packs').objectStore('packs').getAllKeys();
      keys.onsuccess = () => resolve(keys.result);
    };
  }));
}

async function openByPicker(page, file) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open-pack')]);
  await chooser.accept([file]);
}

// A file dropped on the screen, as a browser hands it over.
async function drop(page, name, text) {
  await page.evaluate((n, t) => {
    const data = new DataTransfer();
    data.items.add(new File([t], n, { type: 'text/plain' }));
    const screen = document.getElementById('screen');
    for (const type of ['dragenter', 'dragover', 'drop']) {
      screen.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    }
  }, name, text);
}

const status = (page) => page.$eval('#status', (e) => e.textContent);

// The title screen (the menu's box has the game's name too).
async function waitForTitle(page) {
  await page.waitForFunction(() => {
    const text = document.getElementById('text').textContent;
    return text.includes('Zarnovelle Trivia Game Vol.1') && !text.includes('(P)lay Game');
  }, { timeout: 15000, polling: 50 });
}

// The menu of a run that plays the pack: its title in the box under the
// menu. The title's key is a tap on the screen after a choice in the list,
// which keeps the keys while it has the focus.
async function menuOfPack(page, title, { tap = false } = {}) {
  await waitForTitle(page);
  if (tap) await page.click('#screen');
  else await page.keyboard.press('x');
  await waitForText(page, new RegExp(`\\(P\\)lay Game[^]*│ ${title} │`));
}

// Answers every question of the pack right, to the name entry after the
// last.
async function answerAll(page) {
  await page.keyboard.press('p');
  for (let n = 1; n <= QUESTIONS.length; ++n) {
    await waitForText(page, new RegExp(`Question #: ${n}\\b[^]*Enter Answer \\(1-4\\)\\?`));
    const rows = (await screenText(page)).split('\n').map((r) => r.replace(/│/g, '').trim());
    const entry = QUESTIONS.find(([, q]) => rows.includes(q));
    assert.ok(entry, 'a question of the pack:\n' + rows.join('\n'));
    const row = rows.find((r) => r === `1. ${entry[2]}` || r === `2. ${entry[2]}` ||
                                 r === `3. ${entry[2]}` || r === `4. ${entry[2]}`);
    await page.keyboard.press(row[0]);
    // The box whole (its bottom edge drawn) before the key.
    await waitForText(page, /Press Any Key\.\.\.[^]*╚═+╝|Enter Name:/);
    assert.doesNotMatch(await screenText(page), /Enter Name:/, 'no miss ends the game');
    await page.keyboard.press('Space');
  }
  // No fourth question: the pack has been asked whole.
  await waitForText(page, /You have answered all the questions![^]*╚═+╝/);
  await page.keyboard.press('Space');
  await waitForText(page, /Questions Answered:\s+3\s+Questions Correct:\s+3\s+Score:\s+300[^]*Enter Name:/);
}

async function axeClean(page, where) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE });
  const violations = await page.evaluate(async () => (await axe.run(document)).violations
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  assert.deepEqual(violations, [], where);
}

describe('packs', () => {
  test('a pack opened by the picker is played to its own table and kept across a reload; ' +
       'the built-in table stays byte for byte', async () => {
    const page = await openAtMenu();
    await openByPicker(page, fixture('harbour.txt', PACK));
    await menuOfPack(page, 'Harbour Lights');
    assert.equal(await status(page), 'Playing "Harbour Lights", 3 questions, from harbour.txt.');
    assert.equal(await page.$eval('#questions', (e) => e.selectedOptions[0].textContent), 'Harbour Lights');
    assert.deepEqual(await keptPacks(page), ['harbour-lights']);

    // Every question asked is the pack's; after its last, the answered-all
    // ending, then the pack's own table.
    await answerAll(page);
    await page.keyboard.type('Harbour Ace');
    await page.keyboard.press('Enter');
    await waitForText(page, /Harbour Ace[^]*Press any key\.\.\./);
    assert.match(await storedFile(page, 'pack-harbour-lights.sys'), /^Harbour Ace\r\n 300 \r\n/);
    assert.equal(await storedFile(page, 'highscor.sys'), BUILT_IN_TABLE);

    await page.reload();
    await menuOfPack(page, 'Harbour Lights');
    assert.equal(await page.$eval('#questions', (e) => e.value), 'harbour-lights');
    await page.keyboard.press('h');
    await waitForText(page, /Harbour Ace\s+300\b[^]*Press any key\.\.\./);
    assert.doesNotMatch(await screenText(page), /Ada Lantern/);
    assert.deepEqual(page.errors, []);
    await page.browserContext().close();
  });

  test('the game\'s own questions are chosen back from the list; a pack forgotten leaves ' +
       'its table', async () => {
    const page = await openAtMenu();
    await openByPicker(page, fixture('harbour.txt', PACK));
    await menuOfPack(page, 'Harbour Lights');

    await page.select('#questions', '');
    await waitForTitle(page);
    await page.click('#screen');
    await waitForText(page, /\(P\)lay Game/);
    assert.doesNotMatch(await screenText(page), /Harbour Lights/, 'no pack named under the menu');
    await page.keyboard.press('h');
    await waitForText(page, /Ada Lantern\s+900\b[^]*Press any key\.\.\./);
    await page.keyboard.press('Space');
    await waitForText(page, /\(P\)lay Game/);

    // Chosen again from the list, then forgotten: the game's own questions
    // from the title, the pack gone from the list and the storage.
    await page.select('#questions', 'harbour-lights');
    await menuOfPack(page, 'Harbour Lights', { tap: true });
    await page.evaluate(() => new Promise((resolve) => {
      indexedDB.open('zarnovelle').onsuccess = (e) => {
        const tx = e.target.result.transaction('files', 'readwrite');
        tx.objectStore('files').put(new TextEncoder().encode('Kept Row\r\n 50 \r\n'.repeat(10)).buffer,
                                    'pack-harbour-lights.sys');
        tx.oncomplete = resolve;
      };
    }));
    assert.equal(await page.$eval('#forget-pack', (e) => e.hidden), false);
    await page.click('#forget-pack');
    await waitForTitle(page);
    await page.keyboard.press('x');
    await waitForText(page, /\(P\)lay Game/);
    assert.doesNotMatch(await screenText(page), /Harbour Lights/);
    assert.deepEqual(await page.$$eval('#questions option', (o) => o.map((x) => x.value)), ['']);
    assert.equal(await page.$eval('#forget-pack', (e) => e.hidden), true);
    assert.deepEqual(await keptPacks(page), []);
    assert.match(await storedFile(page, 'pack-harbour-lights.sys'), /^Kept Row/);
    assert.match(await status(page), /^"Harbour Lights" is forgotten; its high-score tables stay/);
    await page.reload();
    await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
    await page.keyboard.press('x');
    await waitForText(page, /\(P\)lay Game/);
    assert.doesNotMatch(await screenText(page), /Harbour Lights/);
    await page.browserContext().close();
  });

  test('a spreadsheet dropped during a game is made a pack and waits for the game\'s end', async () => {
    const page = await openAtMenu();
    await page.keyboard.press('p');
    await waitForText(page, /Question #: 1\b[^]*Enter Answer \(1-4\)\?/);
    const question = await screenText(page);
    await drop(page, 'Harbour_quiz.csv', CSV);
    await page.waitForFunction(() => /then "Harbour quiz" start at the title/.test(
        document.getElementById('status').textContent));
    assert.match(await status(page), /^Playing "Harbour quiz", 3 questions, from Harbour_quiz\.csv\./);
    // The import's word on the file, and the pack it made offered to save.
    assert.match(await page.$eval('#findings-list', (e) => e.textContent),
                 /Harbour_quiz\.csv: note: the pack's author and licence are "unknown"/);
    const saved = await page.$eval('#findings-save', (a) => [a.hidden, a.download]);
    assert.deepEqual(saved, [false, 'Harbour_quiz.txt']);
    const made = await page.$eval('#findings-save', (a) => fetch(a.href).then((r) => r.text()));
    assert.match(made, /^title: Harbour quiz\n[^]*\nQ: What pulls the tides up and down the shore\?\n/);
    await axeClean(page, 'an import\'s findings and its pack to save, during a question');
    // The game goes on, its question still asked.
    assert.equal((await screenText(page)).split('\n')[7], question.split('\n')[7]);
    await page.keyboard.press('q');
    await menuOfPack(page, 'Harbour quiz');
    assert.equal(await status(page), '');
    await page.browserContext().close();
  });

  // Where the browser keeps nothing the pack lasts the visit; a kept pack
  // the check refuses at a later start (storage is outside input too) gives
  // way to the game's own questions, with its findings.
  test('storage refused: a pack for the visit; a kept pack refused at its start', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      const no = () => {
        throw new DOMException('refused', 'SecurityError');
      };
      IDBFactory.prototype.open = no;
      Storage.prototype.getItem = no;
      Storage.prototype.setItem = no;
    });
    await page.goto(server.url);
    await waitForTitle(page);
    await page.keyboard.press('x');
    await waitForText(page, /\(P\)lay Game/);
    await openByPicker(page, fixture('harbour.txt', PACK));
    await menuOfPack(page, 'Harbour Lights');
    assert.equal(await status(page), 'Playing "Harbour Lights", 3 questions, from harbour.txt. ' +
        'This browser does not keep packs: it lasts until the page is closed.');
    await context.close();

    const kept = await openAtMenu();
    await kept.evaluate((text) => new Promise((resolve) => {
      const open = indexedDB.open('zarnovelle-packs', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('packs', { keyPath: 'id' });
      open.onsuccess = () => {
        const tx = open.result.transaction('packs', 'readwrite');
        tx.objectStore('packs').put({ id: 'harbour-lights', title: 'Harbour Lights', entries: 3,
                                      name: 'harbour.txt', bytes: new TextEncoder().encode(text).buffer });
        tx.oncomplete = resolve;
      };
      localStorage.setItem('zarnovelle/pack', 'harbour-lights');
    }), PACK.replace('A: White', 'A: Red'));
    await kept.reload();
    await waitForTitle(kept);
    await kept.waitForFunction(() => !document.getElementById('findings').hidden);
    assert.equal(await status(kept), 'harbour.txt cannot be played: 1 error. The game\'s own ' +
                 'questions are played instead.');
    assert.match(await kept.$eval('#findings-list', (e) => e.textContent),
                 /^harbour\.txt:10:4: error: .*\[repeated-answer\]/);
    await kept.keyboard.press('x');
    await waitForText(kept, /\(P\)lay Game/);
    assert.doesNotMatch(await screenText(kept), /Harbour Lights/);
    assert.equal(await kept.$eval('#questions', (e) => e.value), '');
    assert.deepEqual(kept.errors, []);
    await kept.browserContext().close();
  });

  test('a file the check refuses shows its findings in the page, and nothing changes', async () => {
    const page = await openAtMenu();
    await openByPicker(page, fixture('harbour.txt', PACK));
    await menuOfPack(page, 'Harbour Lights');
    await page.evaluate(() => {
      window.readsOfFiles = 0;
      const read = Blob.prototype.arrayBuffer;
      Blob.prototype.arrayBuffer = function () {
        ++window.readsOfFiles;
        return read.call(this);
      };
    });
    const menu = await screenText(page);
    const tables = async () => [await storedFile(page, 'highscor.sys'),
                                await storedFile(page, 'pack-harbour-lights.sys')];
    const tablesBefore = await tables();

    const wide = PACK.replace('A: White', `A: ${'w'.repeat(71)}`);
    const big = fixture('big.txt', '');
    truncateSync(big, 16 * 1024 * 1024 + 1);
    const cases = [
      { how: 'picker', name: 'wide.txt', file: fixture('wide.txt', wide),
        status: 'wide.txt cannot be played: 1 error. Nothing has changed.',
        findings: [/^wide\.txt:10:74: error: the answer is 71 characters wide; its row of the board holds 70 \[width\]$/] },
      { how: 'drop', name: 'twice.txt', text: PACK + PACK.slice(HEADER.length),
        status: 'twice.txt cannot be played: 3 errors. Nothing has changed.',
        findings: [/^twice\.txt:27:4: error: the same question and right answer as the entry at line 6 \[duplicate-entry\]$/,
                   /^twice\.txt:29:4: warning: .*\[same-options\]$/] },
      // An import that cannot be read: its own findings, in the file's places.
      { how: 'drop', name: 'columns.csv', text: 'question,right\nWhy?,Because\n',
        status: 'columns.csv cannot be played: 4 errors. Nothing has changed.',
        findings: [/^columns\.csv:1:1: error: the header row has no column "correct"/,
                   /^columns\.csv:1:10: warning: the column "right" is ignored/] },
      { how: 'picker', name: 'big.txt', file: big, reads: 0,
        status: 'big.txt is 16.0 MiB (16777217 bytes), over the 16 MiB a pack may hold: it ' +
                'was not read. Nothing has changed.', findings: [] },
    ];
    for (const c of cases) {
      const reads = await page.evaluate(() => window.readsOfFiles);
      if (c.how === 'picker') await openByPicker(page, c.file);
      else await drop(page, c.name, c.text);
      await page.waitForFunction((name) => document.getElementById('status').textContent
          .startsWith(name), {}, c.name);
      const shown = await status(page);
      assert.equal(shown, c.status, c.name);
      const lines = await page.$$eval('#findings-list li', (l) => l.map((x) => x.textContent));
      for (const pattern of c.findings) {
        assert.ok(lines.some((l) => pattern.test(l)), `${c.name}: ${pattern} in\n${lines.join('\n')}`);
      }
      assert.equal(await page.$eval('#findings', (e) => e.hidden), false, c.name);
      assert.equal(await page.$eval('#findings-title', (e) => e.textContent),
                   `What the check found in ${c.name}`);
      // A screen reader is taken to the findings, or to the reason when
      // there are none.
      assert.equal(await page.evaluate(() => document.activeElement.id),
                   c.findings.length > 0 ? 'findings-list' : 'findings-summary', c.name);
      assert.equal(await page.$eval('#findings-summary', (e) => e.textContent),
                   shown.replace(' Nothing has changed.', ''), c.name);
      if (c.reads !== undefined) {
        assert.equal(await page.evaluate(() => window.readsOfFiles) - reads, c.reads,
                     `${c.name} is not read`);
      }
      if (c.name === 'wide.txt') await axeClean(page, 'the findings of a pack refused');
      // Nothing changed: the menu as it was, no new start, the same pack
      // chosen and kept, the tables as they were.
      assert.equal(await screenText(page), menu, c.name);
      assert.equal(await page.$eval('#questions', (e) => e.value), 'harbour-lights', c.name);
      assert.deepEqual(await keptPacks(page), ['harbour-lights'], c.name);
      assert.deepEqual(await tables(), tablesBefore, c.name);
    }
    // The game still answers its keys, with the pack it had.
    await page.keyboard.press('h');
    await waitForText(page, /Press any key\.\.\./);
    await page.keyboard.press('Space');
    await waitForText(page, /\(P\)lay Game[^]*│ Harbour Lights │/);
    await page.click('#findings-close');
    assert.equal(await page.$eval('#findings', (e) => e.hidden), true);
    assert.deepEqual(page.errors, []);
    await page.browserContext().close();
  });
});
