// The page's side of question packs (page.js loads it once the title is
// drawn, or at once when a kept pack is to be played): "Open a pack…" and a
// file dropped on the page, the packs kept in the browser's storage, the
// choice of questions and what the check found. Whether a file can be
// played is the program's to say (main_web.cc, with the game's own parser
// and check); this only hands the file over, shows the answer and keeps
// what passed.
'use strict';

const ZarnPacks = ((web) => {
  const CHOICE = 'zarnovelle/pack';  // localStorage: the id of the pack chosen, none for the built-in
  const DB_NAME = 'zarnovelle-packs';
  const DB_STORE = 'packs';
  const list = document.getElementById('questions');
  const forget = document.getElementById('forget-pack');
  const findings = document.getElementById('findings');
  const findingsTitle = document.getElementById('findings-title');
  const findingsSummary = document.getElementById('findings-summary');
  const findingsList = document.getElementById('findings-list');
  const save = document.getElementById('findings-save');

  // --- Kept packs: one IndexedDB record each, by the pack's id ---------------
  // { id, title, entries, name, bytes }: bytes is the pack's text (an
  // import's is the pack the importers made), name its file name. Where the
  // browser keeps nothing they live in `memory` for the visit.
  const memory = new Map();
  let memoryChoice = null;
  let database = null;

  function openDatabase() {
    database ||= new Promise((resolve) => {
      try {
        const request = indexedDB.open(DB_NAME, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(DB_STORE, { keyPath: 'id' });
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => resolve(null);
      } catch (e) {
        resolve(null);  // storage refused outright
      }
    });
    return database;
  }

  // Runs `work` on the store in one transaction; resolves its request's
  // result once the transaction is done, or rejects.
  async function inStore(mode, work) {
    const db = await openDatabase();
    if (db === null) throw new Error('no storage');
    return new Promise((resolve, reject) => {
      const tx = db.transaction(DB_STORE, mode, { durability: 'strict' });
      const request = work(tx.objectStore(DB_STORE));
      tx.oncomplete = () => resolve(request.result);
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error);
    });
  }

  async function allPacks() {
    let stored = [];
    try {
      stored = await inStore('readonly', (store) => store.getAll());
    } catch (e) { /* none kept */ }
    const byId = new Map(stored.map((p) => [p.id, p]));
    for (const [id, p] of memory) byId.set(id, p);
    return [...byId.values()].sort((a, b) => a.title.localeCompare(b.title) || a.id.localeCompare(b.id));
  }

  async function packOf(id) {
    if (memory.has(id)) return memory.get(id);
    try {
      return (await inStore('readonly', (store) => store.get(id))) ?? null;
    } catch (e) {
      return null;
    }
  }

  // Kept for good when the browser allows (true), else for the visit.
  async function keep(pack) {
    try {
      await inStore('readwrite', (store) => store.put(pack));
      memory.delete(pack.id);
      return true;
    } catch (e) {
      memory.set(pack.id, pack);
      return false;
    }
  }

  async function drop(id) {
    memory.delete(id);
    try {
      await inStore('readwrite', (store) => store.delete(id));
    } catch (e) { /* nothing kept to forget */ }
  }

  function choice() {
    try {
      return localStorage.getItem(CHOICE) ?? memoryChoice;
    } catch (e) {
      return memoryChoice;
    }
  }

  function choose(id) {
    memoryChoice = id;
    try {
      if (id === null) localStorage.removeItem(CHOICE);
      else localStorage.setItem(CHOICE, id);
    } catch (e) { /* the choice holds for this visit */ }
  }

  // --- The bar: the list of questions and the forget button -----------------
  async function showList() {
    const packs = await allPacks();
    const chosen = choice();
    const titles = packs.map((p) => p.title);
    while (list.options.length > 1) list.remove(1);
    for (const p of packs) {
      const twice = titles.indexOf(p.title) !== titles.lastIndexOf(p.title);
      list.add(new Option(twice ? `${p.title} (${p.id})` : p.title, p.id));
    }
    list.value = packs.some((p) => p.id === chosen) ? chosen : '';
    forget.hidden = list.value === '';
  }

  const quoted = (text) => `"${text}"`;

  // The program starts afresh at its title with the questions chosen; a game
  // under way is played to its end first. `said` goes under the screen,
  // with the wait when there is one.
  function startWith(id, title, said = '') {
    choose(id);
    if (web.requestRestart()) {
      web.showStatus(said);
      return;
    }
    const which = title === null ? "the game's own questions" : quoted(title);
    web.showStatus(`${said} This game is played to its end; then ${which} start at the title.`
        .trim(), 'start');
  }

  async function onListChange() {
    const id = list.value === '' ? null : list.value;
    const pack = id === null ? null : await packOf(id);
    hideFindings();
    if (id !== null && pack === null) {
      web.showStatus('That pack is no longer kept in this browser.');
      await showList();
      return;
    }
    startWith(id, pack === null ? null : pack.title,
              pack === null ? "Playing the game's own questions." : `Playing ${quoted(pack.title)}.`);
    forget.hidden = id === null;
  }

  async function onForget() {
    const id = list.value;
    if (id === '') return;
    const pack = await packOf(id);
    await drop(id);
    const said = `${quoted(pack ? pack.title : id)} is forgotten; its high-score tables stay ` +
        'in this browser, for the day it is opened again.';
    await showList();
    if (choice() === id) startWith(null, null, said);
    else web.showStatus(said);
  }

  // --- What the check found ----------------------------------------------------
  let saved = null;  // the object URL of an import's pack, offered to save

  function hideFindings() {
    if (findings.hidden) return;
    findings.hidden = true;
    web.refit();
  }

  // The findings, one a line, as the program wrote them; an import's pack
  // offered to save, since the check's places are in it.
  function showFindings(report, title) {
    findingsTitle.textContent = title;
    findingsSummary.textContent = report.summary;
    findingsList.replaceChildren(...report.findings.map((line) => {
      const item = document.createElement('li');
      item.textContent = line;
      return item;
    }));
    findingsList.hidden = report.findings.length === 0;
    if (saved !== null) URL.revokeObjectURL(saved);
    saved = null;
    save.hidden = !report.text;
    if (report.text) {
      saved = URL.createObjectURL(new Blob([report.text], { type: 'text/plain' }));
      save.href = saved;
      save.download = report.packName;
      save.textContent = `Save the pack made from it (${report.packName})`;
    }
    findings.hidden = false;
    web.refit();
  }

  // --- Opening a file ------------------------------------------------------------
  let opening = null;  // { name, size, bytes }: what the program reads (main_web.cc)
  let report = null;   // what the program found, for the file being opened

  // One file at a time, in the order given.
  let queue = Promise.resolve();
  function open(file) {
    queue = queue.then(() => openNow(file), () => openNow(file));
    return queue;
  }

  async function openNow(file) {
    if (!file) return;
    await web.ready;
    hideFindings();
    opening = { name: file.name, size: file.size, bytes: null };
    report = null;
    let bytes = null;
    try {
      // A file too big is refused by its size, before it is read.
      if (Module._zarn_refuse_by_size() === 0) {
        bytes = new Uint8Array(await file.arrayBuffer());
        opening.bytes = bytes;
        Module._zarn_open_pack();
      }
    } catch (e) {
      report = null;
    } finally {
      opening = null;
    }
    if (report === null) {
      web.showStatus(`${file.name} could not be read.`);
      return;
    }
    if (!report.playable) {
      web.showStatus(`${report.summary} Nothing has changed.`);
      showFindings(report, `What the check found in ${file.name}`);
      // Where a screen reader goes on reading: the findings, or the reason.
      (findingsList.hidden ? findingsSummary : findingsList).focus();
      return;
    }
    const text = report.text ? new TextEncoder().encode(report.text) : bytes;
    const pack = { id: report.id, title: report.title, entries: report.entries,
                   name: report.packName, bytes: text.buffer };
    const kept = await keep(pack);
    await showList();
    const only = kept ? '' : ' This browser does not keep packs: it lasts until the page is closed.';
    if (report.findings.length > 0) showFindings(report, `What the check found in ${file.name}`);
    list.value = pack.id;
    forget.hidden = false;
    startWith(pack.id, pack.title, `Playing ${report.summary}${only}`);
  }

  // --- At each start of the program --------------------------------------------------
  // The chosen pack's name and text, or null for the built-in questions.
  async function take() {
    const id = choice();
    if (id === null) return null;
    const pack = await packOf(id);
    if (pack === null) {
      choose(null);
      showList();
      return null;
    }
    return { name: pack.name, bytes: new Uint8Array(pack.bytes) };
  }

  // A kept pack the program no longer plays (a later check refuses it):
  // the built-in questions instead, and why.
  function started(result) {
    if (result.playable) return;
    choose(null);
    showList();
    web.showStatus(`${result.summary} The game's own questions are played instead.`);
    showFindings(result, `What the check found in ${result.packName}`);
  }

  // Another tab kept, chose or forgot a pack.
  window.addEventListener('storage', (e) => {
    if (e.key === CHOICE || e.key === null) showList();
  });
  list.addEventListener('change', onListChange);
  forget.addEventListener('click', (e) => {
    e.currentTarget.blur();
    onForget();
  });
  document.getElementById('findings-close').addEventListener('click', hideFindings);
  showList();

  return {
    open,
    take,
    started,
    opening: () => opening,
    opened(json) {
      report = JSON.parse(json);
    },
  };
})(ZarnWeb);
