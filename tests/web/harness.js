// The web build served from a local server and opened in Debian's
// headless Chromium. Used by the tests and the budget benchmark.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import process from 'node:process';
import puppeteer, { PredefinedNetworkConditions } from 'puppeteer-core';

export { PredefinedNetworkConditions };

export const WEB_DIR = path.resolve(
    process.env.ZARN_WEB_DIR || new URL('../../build-web/web', import.meta.url).pathname);

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

// Serves WEB_DIR on 127.0.0.1 (a free port), gzip-compressed when the
// browser asks, as a static host would.
export async function serve() {
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/$/, '/index.html');
    const file = path.join(WEB_DIR, path.normalize(name));
    if (!file.startsWith(WEB_DIR + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      let body = await readFile(file);
      const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache' };
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        body = gzipSync(body);
        headers['Content-Encoding'] = 'gzip';
      }
      res.writeHead(200, headers).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

export async function launch() {
  // Sound plays as in any browser, after the first key or click; unheard.
  const args = ['--mute-audio', '--disable-dev-shm-usage'];
  // Chromium's sandbox cannot start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
  });
}

// The 25 rows as the page's text copy has them.
export function screenText(page) {
  return page.$eval('#text', (e) => e.textContent);
}

export async function waitForText(page, pattern, timeout = 15000) {
  await page.waitForFunction(
      (source, flags) => new RegExp(source, flags).test(document.getElementById('text').textContent),
      { timeout, polling: 50 }, pattern.source, pattern.flags);
}
