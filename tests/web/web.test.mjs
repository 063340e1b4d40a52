// The browser build in headless Chromium: the same pixels and trace as the native headless
// machine, the real-time page with keys, the record kept across a reload, and a start error
// shown on the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync, execFileSync } from 'node:child_process';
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
const packager = process.env.GR_FILE_PACKAGER || '/usr/share/emscripten/tools/file_packager.py';
const chromium = process.env.GR_CHROMIUM || '/usr/bin/chromium';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

// A static server over `dir` on a free loopback port, as any web server would serve the folder.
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
const urlOf = (server) => `http://127.0.0.1:${server.address().port}/`;

let browser, server;
const temporary = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no web build at ${site} (make web)`);
  assert.ok(fs.existsSync(chromium), `Chromium is needed for these tests: ${chromium}`);
  server = await serve(site);
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--mute-audio'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-web-profile-'));
  temporary.push(profile);
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
});

after(async () => {
  await browser?.close();
  server?.close();
  for (const dir of temporary) fs.rmSync(dir, { recursive: true, force: true });
});

// A page in a context of its own, so that every case starts from empty browser storage.
async function freshPage(context) {
  const page = await (context ?? (await browser.createBrowserContext())).newPage();
  await page.setViewport({ width: 960, height: 760 });
  return page;
}

async function runTestMode(page, base, query) {
  await page.goto(base + 'index.html?' + new URLSearchParams(query).toString());
  await page.waitForFunction(() => window.giftRelay !== undefined, { timeout: 120000 });
  return page.evaluate(() => window.giftRelay);
}

function nativeRun(keys, startTime, shots) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-native-'));
  temporary.push(dir);
  for (const f of fs.readdirSync(pictures)) fs.copyFileSync(path.join(pictures, f), path.join(dir, f));
  fs.writeFileSync(path.join(dir, 'keys.txt'), keys);
  const args = ['--headless', '-C', dir, '--keys', 'keys.txt', '--trace', 'trace.jsonl'];
  if (startTime) args.push('--start-time', startTime);
  for (const n of shots) args.push('--screenshot', `${n}:shot-${n}.png`);
  const run = spawnSync(native, args, { encoding: 'utf8' });
  const trace = fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').split('\n');
  trace.pop();
  const written = shots.filter((n) => fs.existsSync(path.join(dir, `shot-${n}.png`)));
  const screenshots = Object.fromEntries(written.map((n) => [n, fs.readFileSync(path.join(dir, `shot-${n}.png`))]));
  return { status: run.status, trace, screenshots, stderr: run.stderr.trim() };
}

const pngOf = (dataUrl) => Buffer.from(dataUrl.replace(/^data:image\/png;base64,/, ''), 'base64');

test('a demo run gives the native machine\'s screenshots and trace, byte for byte', async () => {
  // Title, menu, a demo at several moments, back to the menu, and quit.
  const keys = '450 d\n3000 Space\n3300 Esc\n';
  const startTime = '23:59:58.50';
  const shots = [100, 500, 1200, 2500, 3200];
  const expected = nativeRun(keys, startTime, shots);
  assert.equal(expected.status, 0);
  assert.ok(expected.trace.length > 2000);

  const page = await freshPage();
  const got = await runTestMode(page, urlOf(server),
    { keys, 'start-time': startTime, screenshots: shots.join(',') });
  assert.equal(got.status, expected.status);
  assert.equal(got.trace.length, expected.trace.length);
  for (let i = 0; i < expected.trace.length; i++) assert.equal(got.trace[i], expected.trace[i], `trace line ${i + 1}`);
  for (const n of shots) {
    assert.ok(got.screenshots[n], `screenshot at ${n}`);
    assert.ok(pngOf(got.screenshots[n]).equals(expected.screenshots[n]), `screenshot at retrace ${n} differs`);
  }
  await page.close();
});

// A recorded game names its start time in its first line; the page replays it from that time,
// as the native machine does, so the game's random gifts come out the same.
test('a recorded game replays in the page as on the native machine, from the time it names', async () => {
  const keys = '# start-time 07:41:13.27\n150 u\n420 Right\n600 Left\n900 Esc\n1300 l\n';
  const expected = nativeRun(keys, null, []);
  assert.equal(expected.status, 0);
  const page = await freshPage();
  const got = await runTestMode(page, urlOf(server), { keys });
  assert.equal(got.status, expected.status);
  assert.deepEqual(got.trace, expected.trace);
  await page.close();
});

// The demo's triangles have edges whose exact x is a half (39 across over 14 rows: -19.5 at the
// 7th row), where sums in the PC's 80-bit and WebAssembly's 128-bit long double would land on
// either side of it: the edges are summed in integers instead, and every pixel agrees.
test('the library demo page shows the native demo\'s pictures', async () => {
  const fbtool = process.env.GR_FBTOOL || path.join(root, 'build/fbtool');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-demo-'));
  temporary.push(dir);
  const shots = [1, 45, 90];
  const args = ['--headless', '-C', pictures];
  for (const n of shots) args.push('--screenshot', `${n}:${path.join(dir, `${n}.png`)}`);
  assert.equal(spawnSync(fbtool, [...args, 'demo']).status, 0);

  const page = await freshPage();
  await page.goto(urlOf(server) + 'demo.html?screenshots=' + shots.join(','));
  await page.waitForFunction(() => window.giftRelay !== undefined, { timeout: 60000 });
  const got = await page.evaluate(() => window.giftRelay);
  assert.equal(got.status, 0);
  for (const n of shots) {
    assert.ok(pngOf(got.screenshots[n]).equals(fs.readFileSync(path.join(dir, `${n}.png`))), `demo at retrace ${n}`);
  }
  await page.close();
});

test('a run limit and a bad option end with the native statuses and messages', async () => {
  const cases = [
    { name: 'run limit', query: { 'max-retraces': '300' }, status: 3,
      message: 'giftrelay: stopped at retrace 300 (--max-retraces)' },
    { name: 'bad start time', query: { 'start-time': '25:00:00' }, status: 2 },
  ];
  for (const c of cases) {
    const page = await freshPage();
    const got = await runTestMode(page, urlOf(server), c.query);
    assert.equal(got.status, c.status, c.name);
    const text = await page.$eval('#message', (e) => e.innerText.trim());
    if (c.message) assert.equal(text, c.message, c.name);
    else assert.match(text, /^giftrelay: /, c.name);
    await page.close();
  }
});

// Without max-retraces a script that is spent at the menu ends the run there, as natively: the
// same status, line and trace; a screenshot after that end is said and makes the status 5.
test('a spent key script ends the page\'s run at the menu as it ends the native one', async () => {
  const cases = [
    { name: 'spent at the menu', keys: '400 x\n', shots: [], status: 3 },
    { name: 'a screenshot never reached', keys: '100 Esc\n', shots: [200, 90000], status: 5 },
  ];
  for (const c of cases) {
    const expected = nativeRun(c.keys, null, c.shots);
    assert.equal(expected.status, c.status, c.name);
    const page = await freshPage();
    const query = { keys: c.keys };
    if (c.shots.length > 0) query.screenshots = c.shots.join(',');
    const got = await runTestMode(page, urlOf(server), query);
    assert.equal(got.status, expected.status, c.name);
    assert.deepEqual(got.trace, expected.trace, c.name);
    assert.deepEqual(Object.keys(got.screenshots), Object.keys(expected.screenshots).map(String), c.name);
    const text = await page.$eval('#message', (e) => e.innerText.trim());
    assert.equal(text, expected.stderr.split('\n').pop().replace('screenshot: shot-', 'screenshot: /test/shot-'), c.name);
    await page.close();
  }
});

const lines = (trace) => trace.map((l) => JSON.parse(l));
// The lanes the elf went through in a game. It starts in lane 0; in real time an arrow may
// come before the game's first frame, which then shows the elf moved already.
const laneChanges = (play) =>
  [0, ...play.map((l) => l.lane)].filter((lane, i, all) => i === 0 || lane !== all[i - 1]);

test('in real time the title shows at once, keys reach the menu and a game, and the arrows move the elf', async () => {
  const page = await freshPage();
  const started = Date.now();
  await page.goto(urlOf(server) + 'index.html?trace=1');
  // Some picture is on the canvas (the title fading in) within two seconds of loading.
  await page.waitForFunction(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    for (let i = 0; i < d.length; i += 4 * 97) if (d[i] + d[i + 1] + d[i + 2] > 60) return true;
    return false;
  }, { timeout: 2000, polling: 50 });
  assert.ok(Date.now() - started < 4000);
  // The canvas keeps the 4:3 picture centred in the page.
  const box = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
  assert.ok(box[0] > 0 && box[1] > 0);

  const press = async (key, wait = 400) => {
    await page.keyboard.press(key);
    await new Promise((r) => setTimeout(r, wait));
  };
  // Alt+Enter toggles full screen and is no key for the game.
  const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
  const altEnter = async () => {
    await page.keyboard.down('AltLeft');
    await press('Enter', 500);
    await page.keyboard.up('AltLeft');
  };
  await altEnter();
  assert.equal(await fullscreen(), true, 'Alt+Enter goes full screen');
  await altEnter();
  assert.equal(await fullscreen(), false, 'Alt+Enter again leaves it');
  await press('Space', 2500);            // skips the title; the menu fades in
  await press('KeyU', 2500);             // a game
  await press('ArrowRight', 300);
  await press('ArrowRight', 300);
  await press('ArrowLeft', 300);
  await press('Escape', 3000);           // ends the game; the map
  await press('Space', 2500);            // back to the menu
  await press('KeyL', 100);              // quit
  await page.waitForFunction(() => window.giftRelay !== undefined, { timeout: 15000 });
  const result = await page.evaluate(() => window.giftRelay);
  assert.equal(result.status, 0);
  const trace = lines(result.trace);
  assert.ok(trace.some((l) => l.state === 'MenuFrame'), 'menu frames');
  const play = trace.filter((l) => l.state === 'PlayFrame');
  assert.ok(play.length > 0, 'a game was played');
  assert.deepEqual(laneChanges(play), [0, 1, 2, 1]);
  assert.equal(await page.$eval('#again', (e) => e.hidden), false, 'the play-again button shows');
  await page.close();
});

test('a game that beats the record keeps it after a reload', async () => {
  // The pilot's lane changes in a demo, played back as the player's arrow keys, make a game
  // that delivers gifts; it is left with Escape, and the menu is left with Escape too.
  const demo = nativeRun('450 d\n6000 Space\n6200 Esc\n', '12:00:00', []);
  const frames = lines(demo.trace).filter((l) => l.state === 'PlayFrame');
  const delivered = frames[frames.length - 1].delivered;
  assert.ok(delivered > 0, 'the pilot delivers gifts');
  let keys = '450 u\n';
  let lane = 0;
  for (const f of frames) {
    // A key queued one retrace before a frame is the key that frame reads.
    if (f.lane !== lane) keys += `${f.retrace - 1} ${f.lane > lane ? 'Right' : 'Left'}\n`;
    lane = f.lane;
  }
  const end = frames[frames.length - 1].retrace;
  keys += `${end} Esc\n${end + 400} Esc\n${end + 600} Esc\n`;

  const context = await browser.createBrowserContext();
  const page = await freshPage(context);
  const first = await runTestMode(page, urlOf(server), { keys });
  assert.equal(first.status, 0);
  assert.equal(lines(first.trace)[0].record, 0);
  assert.equal(lines(first.trace).at(-1).record, delivered);
  // Reloaded in the same browser: the menu shows the record the first visit stored.
  const second = await runTestMode(page, urlOf(server), { keys: '450 Esc\n' });
  assert.equal(second.status, 0);
  assert.equal(lines(second.trace)[0].record, delivered);
  // Another browser profile has no record.
  const stranger = await freshPage();
  const third = await runTestMode(stranger, urlOf(server), { keys: '450 Esc\n' });
  assert.equal(lines(third.trace)[0].record, 0);
  await context.close();
});

test('without peli.pcx in the data the page shows the program\'s one-line error', async () => {
  const broken = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-site-'));
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-data-'));
  temporary.push(broken, data);
  for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(broken, f));
  for (const f of fs.readdirSync(pictures)) if (f !== 'peli.pcx') fs.copyFileSync(path.join(pictures, f), path.join(data, f));
  execFileSync('python3', [packager, 'data.data', '--preload', `${data}@/data`, '--js-output=data.js'],
    { cwd: broken, env: { ...process.env, NODE_PATH: '/usr/share/nodejs' }, stdio: 'pipe' });
  const brokenServer = await serve(broken);
  try {
    const page = await freshPage();
    await page.goto(urlOf(brokenServer) + 'index.html');
    await page.waitForFunction(() => window.giftRelay !== undefined, { timeout: 20000 });
    assert.equal(await page.evaluate(() => window.giftRelay.status), 1);
    const text = await page.$eval('#message', (e) => e.innerText.trim());
    assert.equal(text, 'giftrelay: picture peli.pcx in /game is missing');
    await page.close();
  } finally {
    brokenServer.close();
  }
});

test('a browser without storage or without WebAssembly gets one line on the page', async () => {
  const cases = [
    // As in a private window whose browser gives no IndexedDB: the game runs and says once
    // that the record will not be kept.
    { lacks: 'indexedDB', status: 0,
      message: 'giftrelay: cannot write enkka.dat in /game (Permission denied): the record will not be kept' },
    { lacks: 'WebAssembly', status: 1, message: 'This browser cannot run WebAssembly, which the game needs.' },
  ];
  for (const c of cases) {
    const page = await freshPage();
    await page.evaluateOnNewDocument((name) => {
      Object.defineProperty(window, name, { value: undefined, configurable: true });
    }, c.lacks);
    const got = await runTestMode(page, urlOf(server), { keys: '450 Esc\n' });
    assert.equal(got.status, c.status, c.lacks);
    assert.equal(await page.$eval('#message', (e) => e.innerText.trim()), c.message, c.lacks);
    await page.close();
  }
});

test('on a touch screen the buttons give the menu keys and the halves of the picture the arrows', async () => {
  const desktop = await freshPage();
  await desktop.goto(urlOf(server) + 'index.html');
  assert.equal(await desktop.$eval('#touch', (e) => e.hidden), true, 'no touch buttons without a touch screen');
  await desktop.close();

  const page = await freshPage();
  await page.setViewport({ width: 800, height: 700, hasTouch: true, isMobile: true });
  await page.goto(urlOf(server) + 'index.html?trace=1');
  await page.waitForSelector('#touch:not([hidden])');
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const button = async (label, wait) => {
    const labels = await page.$$eval('#touch button', (bs) => bs.map((b) => b.textContent));
    await (await page.$$('#touch button'))[labels.indexOf(label)].tap();
    await pause(wait);
  };
  const canvas = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
  const half = async (right, wait) => {
    await page.touchscreen.tap(canvas[0] + canvas[2] * (right ? 0.75 : 0.25), canvas[1] + canvas[3] / 2);
    await pause(wait);
  };
  await pause(1500);
  await button('U', 5500);     // skips the title and acts in the menu: a game
  await half(true, 300);
  await half(true, 300);
  await half(false, 300);
  await button('Esc', 3000);   // the game ends; the map
  await button('Esc', 2500);   // back to the menu
  await button('L', 100);      // quit
  await page.waitForFunction(() => window.giftRelay !== undefined, { timeout: 15000 });
  const result = await page.evaluate(() => window.giftRelay);
  assert.equal(result.status, 0);
  const play = lines(result.trace).filter((l) => l.state === 'PlayFrame');
  assert.deepEqual(laneChanges(play), [0, 1, 2, 1]);
  await page.close();
});
