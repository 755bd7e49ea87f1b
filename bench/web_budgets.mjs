// The web build's budgets, measured in Debian's headless Chromium from a
// local server: load to title (locally, on the browser's Slow 3G profile,
// and a second visit with the network off), key to changed frame, idle CPU
// while waiting for a key, and the size of all files compressed. Exits 1
// when one is over.
//
//   node bench/web_budgets.mjs      (after ./check web or ./play web built build-web/web/)
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, PredefinedNetworkConditions, serve, waitForText, WEB_DIR } from '../tests/web/harness.js';

const LOADS = 10;
const SLOW_LOADS = 3;
const KEYS = 30;
const IDLE_SECONDS = 10;

// User and system seconds of `root` and every process below it.
function chromiumCpuSeconds(root) {
  const parent = {};
  const ticks = {};
  for (const pid of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
      parent[pid] = fields[1];
      ticks[pid] = Number(fields[11]) + Number(fields[12]);
    } catch { /* gone */ }
  }
  const below = (pid) => pid === String(root) || (parent[pid] && parent[pid] !== '0' && below(parent[pid]));
  let sum = 0;
  for (const pid of Object.keys(ticks)) if (below(pid)) sum += ticks[pid];
  return sum / 100;  // USER_HZ
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const results = [];
function report(what, budget, measured, ok) {
  results.push({ what, budget, measured, ok });
}

const server = await serve();
const browser = await launch();
try {
  // Load to title: navigation start to the first drawn frame (the title).
  const loads = [];
  for (let i = 0; i < LOADS; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setCacheEnabled(false);
    await page.goto(server.url);
    await page.waitForFunction(() => ZarnWeb.stats.firstFrameAt !== null);
    loads.push(await page.evaluate(() => ZarnWeb.stats.firstFrameAt));
    await context.close();
  }
  report('page loaded to title (cold cache, gzip)', 'under 150 ms',
         `median ${median(loads).toFixed(0)} ms, worst ${Math.max(...loads).toFixed(0)} ms`,
         median(loads) < 150);

  // The same on Chromium's Slow 3G profile (2 s of latency a request, about
  // 400 kbit/s), against the naive way: the page and its files as they are,
  // uncompressed.
  const slowLoad = async (headers) => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setCacheEnabled(false);
    if (headers) await page.setExtraHTTPHeaders(headers);
    await page.emulateNetworkConditions(PredefinedNetworkConditions['Slow 3G']);
    await page.goto(server.url);
    await page.waitForFunction(() => ZarnWeb.stats.firstFrameAt !== null, { timeout: 60000 });
    const ms = await page.evaluate(() => ZarnWeb.stats.firstFrameAt);
    await context.close();
    return ms;
  };
  const slow = [];
  for (let i = 0; i < SLOW_LOADS; ++i) slow.push(await slowLoad());
  const slowPlain = await slowLoad({ 'Accept-Encoding': 'identity' });
  report('page loaded to title on Slow 3G (cold cache, gzip)', 'under 2500 ms',
         `median ${median(slow).toFixed(0)} ms, worst ${Math.max(...slow).toFixed(0)} ms ` +
         `(uncompressed: ${slowPlain.toFixed(0)} ms)`, median(slow) < 2500);

  // A second visit with the network off: the service worker's copy.
  {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.setOfflineMode(true);
    const offline = [];
    for (let i = 0; i < LOADS; ++i) {
      await page.reload();
      await page.waitForFunction(() => ZarnWeb.stats.firstFrameAt !== null);
      offline.push(await page.evaluate(() => ZarnWeb.stats.firstFrameAt));
    }
    report('second visit to title, network off (service worker)', 'under 100 ms',
           `median ${median(offline).toFixed(0)} ms, worst ${Math.max(...offline).toFixed(0)} ms`,
           median(offline) < 100);
    await context.close();
  }

  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(server.url);
  await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
  await waitForText(page, /Press any key\.\.\./, 10000);
  const cdp = await page.createCDPSession();
  const busy = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  // The tab's main thread through the DevTools metrics, then every Chromium
  // process from /proc with those metrics off (they cost CPU themselves).
  const idle = async () => {
    await cdp.send('Performance.enable');
    let t0 = performance.now();
    const b0 = await busy();
    await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
    const tab = (100 * (await busy() - b0)) / ((performance.now() - t0) / 1000);
    await cdp.send('Performance.disable');
    t0 = performance.now();
    const c0 = chromiumCpuSeconds(browser.process().pid);
    await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
    const all = (100 * (chromiumCpuSeconds(browser.process().pid) - c0)) /
        ((performance.now() - t0) / 1000);
    return { tab, all };
  };
  const titleIdle = await idle();
  await page.keyboard.press('x');
  await waitForText(page, /\(P\)lay Game/);
  await new Promise((r) => setTimeout(r, 500));
  const menuIdle = await idle();
  report('CPU of the tab waiting for a key (its main thread busy)', 'under 1 % of a core',
         `title ${titleIdle.tab.toFixed(2)} %, menu ${menuIdle.tab.toFixed(2)} %`,
         Math.max(titleIdle.tab, menuIdle.tab) < 1);
  report('the same, all of Chromium\'s processes (browser, GPU, renderers)', '-',
         `title ${titleIdle.all.toFixed(2)} %, menu ${menuIdle.all.toFixed(2)} %`, true);

  // Key to changed frame: the menu's highlight moves with each arrow. A rAF
  // loop runs only for this part, noting every frame, to count the frames
  // that came between a key and the frame that showed its change.
  await page.evaluate(() => {
    window.benchFrames = [];
    const tick = (t) => {
      window.benchFrames.push(t);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const latencies = [];
  const frames = [];
  for (let i = 0; i < KEYS; ++i) {
    const before = await page.evaluate(() => ({ n: ZarnWeb.stats.keyLatencies.length }));
    await page.keyboard.press(i % 2 === 0 ? 'ArrowDown' : 'ArrowUp');
    await page.waitForFunction((n) => ZarnWeb.stats.keyLatencies.length > n, {}, before.n);
    const got = await page.evaluate((n) => {
      const k = ZarnWeb.stats.keyLatencies[n];
      return { ms: k.ms, between: benchFrames.filter((f) => f > k.keyAt && f < k.frameTime).length };
    }, before.n);
    latencies.push(got.ms);
    frames.push(got.between);
    await new Promise((r) => setTimeout(r, 50));
  }
  report('key to changed frame (menu arrows)', 'within one animation frame',
         `median ${median(latencies).toFixed(1)} ms, worst ${Math.max(...latencies).toFixed(1)} ms; ` +
         `drawn in the first frame after the key ${frames.filter((f) => f === 0).length} of ${KEYS} times`,
         frames.every((f) => f === 0));
  await context.close();
} finally {
  await browser.close();
  server.close();
}

let raw = 0;
let compressed = 0;
for (const name of readdirSync(WEB_DIR)) {
  const bytes = readFileSync(path.join(WEB_DIR, name));
  raw += bytes.length;
  compressed += gzipSync(bytes, { level: 9 }).length;
}
report('all files of build-web/web/, gzip -9', 'under 1 MB',
       `${(compressed / 1024).toFixed(0)} KiB (${(raw / 1024).toFixed(0)} KiB uncompressed)`,
       compressed < 1024 * 1024);

for (const r of results) console.log(`${r.ok ? 'ok  ' : 'OVER'} ${r.what}: ${r.measured} (budget ${r.budget})`);
process.exitCode = results.every((r) => r.ok) ? 0 : 1;
