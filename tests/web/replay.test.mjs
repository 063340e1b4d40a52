// Replays in the page (index.html#replay=CODE) in headless Chromium: a game recorded in the
// window (tests/fixtures/recordings/window_game.keys) and others, made a link by the native
// `giftrelay --share` gives the native headless replay's result and trace; a link that cannot
// be read is one line on the page, and the visit goes on to the menu.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.GR_SITE || path.join(root, 'build-web/site');
const native = process.env.GR_NATIVE || path.join(root, 'build/giftrelay');
const pictures = process.env.GR_PICTURES || path.join(root, 'build/pictures');
const chromium = process.env.GR_CHROMIUM || '/usr/bin/chromium';
const recordings = path.join(root, 'tests/fixtures/recordings');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let browser, server, base;
const temporary = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'replay.js')), `no web build at ${site} (make web)`);
  server = await serve(site);
  base = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--mute-audio'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-web-replay-'));
  temporary.push(profile);
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
});

after(async () => {
  await browser?.close();
  server?.close();
  for (const dir of temporary) fs.rmSync(dir, { recursive: true, force: true });
});

async function freshPage() {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.setViewport({ width: 960, height: 700 });
  return page;
}

// The native headless replay of a recording: its trace, and what it ended with.
function nativeReplay(recording) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-native-replay-'));
  temporary.push(dir);
  for (const f of fs.readdirSync(pictures)) fs.copyFileSync(path.join(pictures, f), path.join(dir, f));
  const run = spawnSync(native, ['--headless', '-C', dir, '--replay', recording, '--trace', 'trace.jsonl'],
    { encoding: 'utf8' });
  const trace = fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').split('\n');
  trace.pop();
  const last = JSON.parse(trace[trace.length - 1]);
  return { status: run.status, trace, summary: { status: run.status, delivered: last.delivered, level: last.level, retraces: last.retrace } };
}

test('a shared link plays in the page as the native headless replay, first pass and real speed', async () => {
  // A game played in the window, and ones recorded headless.
  for (const name of ['window_game.keys', 'two_games.keys', 'level_ten.keys']) {
    const recording = path.join(recordings, name);
    const share = spawnSync(native, ['--share', recording, '--share-base', base + 'index.html'], { encoding: 'utf8' });
    assert.equal(share.status, 0, share.stderr);
    const link = share.stdout.trim();
    const expected = nativeReplay(recording);
    assert.equal(expected.status, 0);

    const page = await freshPage();
    // ?trace=1 has the page keep the run's trace, as the native --trace does.
    await page.goto(link.replace('index.html#', 'index.html?trace=1#'));
    await page.waitForFunction(() => window.giftRelay && window.giftRelay.replay, { timeout: 120000 });
    assert.deepEqual(await page.evaluate(() => window.giftRelay.replay), expected.summary, name);
    const said = await page.evaluate(() => document.getElementById('message').textContent);
    assert.match(said, new RegExp(`^Replay: ${expected.summary.delivered} gifts? delivered, level ${expected.summary.level}, `));
    // The controls: pause, then the fastest speed to the end.
    await page.click('#replay-play');
    assert.equal(await page.$eval('#replay-play', (b) => b.textContent), 'Play');
    await page.click('#replay-play');
    await page.click('.speed[data-speed="8"]');
    await page.waitForFunction(() => window.giftRelay && window.giftRelay.trace, { timeout: 300000 });
    const got = await page.evaluate(() => window.giftRelay);
    assert.equal(got.status, 0);
    assert.equal(got.trace.length, expected.trace.length, name);
    for (let i = 0; i < expected.trace.length; i++) assert.equal(got.trace[i], expected.trace[i], `${name}: trace line ${i + 1}`);
    assert.deepEqual(got.replay, expected.summary);
    await page.close();
  }
});

test('a link that is cut, damaged or of an unknown version is one line, then the menu', async () => {
  const share = spawnSync(native, ['--share', path.join(recordings, 'short_game.keys')], { encoding: 'utf8' });
  const code = share.stdout.trim().replace('#replay=', '');
  const cases = [
    [code.slice(0, code.length >> 1), 'The replay link is cut or damaged.'],
    ['7' + code.slice(1), "The replay link is of version '7', which this build does not know (it plays version 1)."],
    [code.slice(0, 6) + '*' + code.slice(7), 'The replay link is malformed (not base64url).'],
  ];
  for (const [bad, line] of cases) {
    const page = await freshPage();
    await page.goto(base + 'index.html#replay=' + bad);
    await page.waitForFunction(() => window.giftRelay && window.giftRelay.replay, { timeout: 60000 });
    assert.equal((await page.evaluate(() => window.giftRelay.replay)).status, 2);
    const lines = await page.$$eval('#message div', (divs) => divs.map((d) => d.textContent));
    assert.deepEqual(lines, [line]);
    assert.equal(await page.$('#replay-controls'), null);
    // The visit goes on as any: the game is running (its title and menu), not ended.
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(await page.evaluate(() => window.giftRelay.status), undefined);
    await page.close();
  }
});
