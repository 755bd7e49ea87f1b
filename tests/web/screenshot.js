// Photographs the web page for the README (docs/web.png): the main menu in
// a 1000 x 640 window of headless Chromium.
//
//   node tests/web/screenshot.js      (after ./play web or ./check web built build-web/web/)
import { launch, serve, waitForText } from './harness.js';

const server = await serve();
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 640 });
  await page.goto(server.url);
  await waitForText(page, /Zarnovelle Trivia Game Vol\.1/);
  await page.keyboard.press('x');
  await waitForText(page, /\(P\)lay Game/);
  await new Promise((r) => setTimeout(r, 300));
  await page.screenshot({ path: new URL('../../docs/web.png', import.meta.url).pathname });
} finally {
  await browser.close();
  server.close();
}
