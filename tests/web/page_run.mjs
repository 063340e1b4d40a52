// Runs a page folder made by giftrelay_add_web_page in headless Chromium, in the page's test
// mode, and writes what the run ended with into OUTDIR: status (the exit status), message.txt
// (the page's message lines), trace.jsonl and shot-N.png for each screenshot asked for, and
// what the visitor's browser saw of the page: title.txt (its title) and failed.txt (every
// request that failed or was refused, one a line).
//   node page_run.mjs FOLDER 'keys=...&screenshots=N,N&max-retraces=N' OUTDIR [PAGE.html]
// The query is the page's, URL-encoded as it would be in the address; an empty one is a visit
// in real time. With GR_CANVAS_AT=MS, canvas.png is what the page's canvas showed MS
// milliseconds after the page loaded.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchChromium } from './chromium.mjs';
import { serve } from './static_server.mjs';

const [folderArg, query, outdir, pageName = 'index.html'] = process.argv.slice(2);
if (!folderArg || query === undefined || !outdir) {
  console.error('usage: node page_run.mjs FOLDER QUERY OUTDIR [PAGE.html]');
  process.exit(2);
}
const folder = path.resolve(folderArg);
if (!fs.existsSync(path.join(folder, pageName))) {
  console.error(`page_run: no ${pageName} in ${folder}`);
  process.exit(1);
}
const server = await serve(folder);

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-page-run-'));
const browser = await launchChromium(profile);
let failed = false;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 760 });
  page.on('pageerror', (e) => console.error(`page_run: page error: ${e.message}`));
  const refused = [];
  page.on('response', (r) => { if (r.status() >= 400) refused.push(`${r.status()} ${new URL(r.url()).pathname}`); });
  page.on('requestfailed', (r) => refused.push(`failed ${new URL(r.url()).pathname}`));
  await page.goto(`http://127.0.0.1:${server.address().port}/${pageName}?${query}`);
  fs.mkdirSync(outdir, { recursive: true });
  if (process.env.GR_CANVAS_AT) {
    await new Promise((resolve) => setTimeout(resolve, Number(process.env.GR_CANVAS_AT)));
    const url = await page.$eval('#screen', (c) => c.toDataURL('image/png'));
    fs.writeFileSync(path.join(outdir, 'canvas.png'), Buffer.from(url.replace(/^data:image\/png;base64,/, ''), 'base64'));
  }
  await page.waitForFunction(() => window.giftRelay !== undefined, { timeout: 120000 });
  const result = await page.evaluate(() => window.giftRelay);
  const message = await page.$eval('#message', (e) => e.innerText.trim());
  fs.writeFileSync(path.join(outdir, 'status'), `${result.status}\n`);
  fs.writeFileSync(path.join(outdir, 'title.txt'), `${await page.title()}\n`);
  fs.writeFileSync(path.join(outdir, 'failed.txt'), refused.map((l) => l + '\n').join(''));
  fs.writeFileSync(path.join(outdir, 'message.txt'), message === '' ? '' : `${message}\n`);
  fs.writeFileSync(path.join(outdir, 'trace.jsonl'), result.trace.map((l) => l + '\n').join(''));
  for (const [n, url] of Object.entries(result.screenshots)) {
    fs.writeFileSync(path.join(outdir, `shot-${n}.png`), Buffer.from(url.replace(/^data:image\/png;base64,/, ''), 'base64'));
  }
} catch (e) {
  console.error(`page_run: ${e.message}`);
  failed = true;
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
