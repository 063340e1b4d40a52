// Writes a screenshot of the page from headless Chromium: the game's menu in real time, or
// the library demo. Usage: node page_screenshot.mjs OUT.png [index.html|demo.html]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { serve } from './static_server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.GR_SITE || path.join(root, 'build-web/site');
const [out, pageName = 'index.html'] = process.argv.slice(2);
const server = await serve(site);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-shot-'));
const browser = await launchChromium(profile);
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  // How to play stays closed, as on every visit after the first.
  await page.evaluateOnNewDocument(() => localStorage.setItem('help-seen:' + location.pathname, '1'));
  await page.goto(`http://127.0.0.1:${server.address().port}/${pageName}`);
  if (pageName === 'index.html') {
    await new Promise((r) => setTimeout(r, 1500));
    await page.keyboard.press('Space');  // past the title; the menu fades in and the snow falls
    await new Promise((r) => setTimeout(r, 6000));
  } else {
    await new Promise((r) => setTimeout(r, 1500));
    await page.mouse.move(600, 300);
    await page.keyboard.down('KeyA');
    await page.keyboard.down('ArrowLeft');
    await new Promise((r) => setTimeout(r, 500));
  }
  await page.screenshot({ path: out });
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
