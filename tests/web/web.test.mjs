// The browser build in headless Chromium: the same pixels and trace as the native headless
// machine, the real-time page with keys, the record kept across a reload and between tabs,
// start errors shown on the page, a hidden page that stands still, what the canvas shows and
// how often it is drawn, the touch controls, and the site working offline.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, launchChromium } from './chromium.mjs';
import { serve, serveFile } from './static_server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.GR_SITE || path.join(root, 'build-web/site');
const native = process.env.GR_NATIVE || path.join(root, 'build/giftrelay');
const pictures = process.env.GR_PICTURES || path.join(root, 'build/pictures');
const packager = process.env.GR_FILE_PACKAGER || '/usr/share/emscripten/tools/file_packager.py';

const urlOf = (server) => `http://127.0.0.1:${server.address().port}/`;

let browser, server;
const temporary = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no web build at ${site} (make web)`);
  assert.ok(fs.existsSync(chromium), `Chromium is needed for these tests: ${chromium}`);
  server = await serve(site);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-web-profile-'));
  temporary.push(profile);
  // The site's service worker is left to the browser: attaching to it is of no use here, and
  // closing a context while it is being attached trips the driver up.
  browser = await launchChromium(profile, {
    targetFilter: (target) => target.type() !== 'service_worker' });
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
    assert.equal(text, expected.stderr.split('\n').pop().replace('screenshot shot-', 'screenshot /test/shot-'), c.name);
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
  await press('KeyL', 100);              // leaves the menu: the program starts again at its title
  await page.waitForFunction(() => window.giftRelay !== undefined, { timeout: 15000 });
  const result = await page.evaluate(() => window.giftRelay);
  assert.equal(result.status, 0);
  const trace = lines(result.trace);
  assert.ok(trace.some((l) => l.state === 'MenuFrame'), 'menu frames');
  const play = trace.filter((l) => l.state === 'PlayFrame');
  assert.ok(play.length > 0, 'a game was played');
  assert.deepEqual(laneChanges(play), [0, 1, 2, 1]);
  await page.close();
});

// A player's game that delivers gifts: the pilot's lane changes in a demo, played back as the
// player's arrow keys. The game is left with Escape once `delivered` gifts are in (all the
// demo's by default), and the map and the menu are left with Escape too.
let pilotFrames = null;
function pilotGame(delivered = Infinity) {
  pilotFrames ??= lines(nativeRun('450 d\n6000 Space\n6200 Esc\n', '12:00:00', []).trace)
    .filter((l) => l.state === 'PlayFrame');
  const last = pilotFrames.findIndex((f) => f.delivered >= delivered);
  const frames = last < 0 ? pilotFrames : pilotFrames.slice(0, last + 1);
  let keys = '450 u\n';
  let lane = 0;
  for (const f of frames) {
    // A key queued one retrace before a frame is the key that frame reads.
    if (f.lane !== lane) keys += `${f.retrace - 1} ${f.lane > lane ? 'Right' : 'Left'}\n`;
    lane = f.lane;
  }
  const end = frames.at(-1).retrace;
  keys += `${end} Esc\n${end + 400} Esc\n${end + 600} Esc\n`;
  return { keys, delivered: frames.at(-1).delivered };
}

test('a game that beats the record keeps it after a reload', async () => {
  const { keys, delivered } = pilotGame();
  assert.ok(delivered > 1, 'the pilot delivers gifts');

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
  fs.cpSync(site, broken, { recursive: true });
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
    // The page's folder for the program is its own business: the line names the file.
    assert.equal(text, 'giftrelay: picture peli.pcx is missing');
    await page.close();
  } finally {
    brokenServer.close();
  }
});

test('a browser without storage or without WebAssembly gets one line on the page', async () => {
  const cases = [
    // As in a private window whose browser gives no IndexedDB: the game runs, and the page says
    // at the start that the record will not be kept.
    { lacks: 'indexedDB', status: 0, message: 'This browser keeps nothing for this page: the record will not be kept.' },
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
  assert.equal(await desktop.$$eval('.pad button', (bs) => bs.every((b) => b.offsetParent === null)), true,
    'no touch buttons without a touch screen');
  await desktop.close();

  const page = await freshPage();
  await page.setViewport({ width: 800, height: 700, hasTouch: true, isMobile: true });
  await page.goto(urlOf(server) + 'index.html?trace=1');
  await page.waitForSelector('.pad button', { visible: true });
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const button = async (code, wait) => {
    await (await page.$(`.pad button[data-code="${code}"]`)).tap();
    await pause(wait);
  };
  const canvas = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
  const half = async (right, wait) => {
    await page.touchscreen.tap(canvas[0] + canvas[2] * (right ? 0.75 : 0.25), canvas[1] + canvas[3] / 2);
    await pause(wait);
  };
  await pause(1500);
  await button('KeyU', 5500);     // skips the title and acts in the menu: a game
  await half(true, 300);
  await half(true, 300);
  await half(false, 300);
  await button('Escape', 3000);   // the game ends; the map
  await button('Escape', 2500);   // back to the menu
  await button('Escape', 100);    // leaves the menu
  await page.waitForFunction(() => window.giftRelay !== undefined, { timeout: 15000 });
  const result = await page.evaluate(() => window.giftRelay);
  assert.equal(result.status, 0);
  const play = lines(result.trace).filter((l) => l.state === 'PlayFrame');
  assert.deepEqual(laneChanges(play), [0, 1, 2, 1]);
  await page.close();
});

// --- the page as players feel it ---------------------------------------------------------------

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

async function realTimePage(context, query = 'trace=1') {
  const page = await freshPage(context);
  await page.goto(urlOf(server) + 'index.html?' + query);
  await page.waitForFunction(() => window.giftRelayPage?.display !== undefined, { timeout: 20000 });
  return page;
}

async function press(page, key, wait) {
  await page.keyboard.press(key);
  await pause(wait);
}

// What the display holds now, through its colours, as the canvas should show it.
const canvasShowsDisplay = (page) => page.evaluate(() => {
  const { frame, colours, picture } = window.giftRelayPage.display;
  const heap = window.Module.HEAPU8;
  const got = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data;
  const six = (v) => ((v & 63) << 2) | ((v & 63) >> 4);
  let differ = 0;
  for (let i = 0; i < 64000; i++) {
    const c = colours + heap[frame + i] * 3;
    const want = picture ? [six(heap[c]), six(heap[c + 1]), six(heap[c + 2])] : [0, 0, 0];
    if (got[i * 4] !== want[0] || got[i * 4 + 1] !== want[1] || got[i * 4 + 2] !== want[2]) differ++;
  }
  return differ;
});

const somePicture = (page) => page.waitForFunction(() => {
  const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data;
  for (let i = 0; i < d.length; i += 4 * 97) if (d[i] + d[i + 1] + d[i + 2] > 60) return true;
  return false;
}, { timeout: 5000, polling: 50 });

test('leaving the menu starts the game again at its title, with the record kept', async () => {
  const { keys, delivered } = pilotGame();
  const context = await browser.createBrowserContext();
  const setter = await freshPage(context);
  assert.equal((await runTestMode(setter, urlOf(server), { keys })).status, 0);
  await setter.close();

  const page = await realTimePage(context);
  // The record stands beside the picture from the start.
  await page.waitForFunction((n) => document.getElementById('record').textContent === `Your record: ${n} gifts`,
    { timeout: 5000 }, delivered);
  assert.equal(await page.$('#again'), null, 'no "Play again" button');
  for (let run = 1; run <= 2; run++) {
    await somePicture(page);
    await pause(1500);
    await press(page, 'Space', 2500);      // past the title to the menu
    await press(page, run === 1 ? 'KeyL' : 'Escape', 100);
    await page.waitForFunction((n) => window.giftRelayPage.runs === n && window.giftRelay?.runs === n,
      { timeout: 15000 }, run);
    const result = await page.evaluate(() => window.giftRelay);
    assert.equal(result.status, 0);
    const menu = lines(result.trace).filter((l) => l.state === 'MenuFrame');
    assert.ok(menu.length > 0, `run ${run} reached the menu`);
    assert.equal(menu[0].record, delivered, `run ${run} starts with the record`);
    assert.equal(await page.$eval('#message', (e) => e.innerText.trim()), '');
  }
  // The title came back a second time: the page never ended.
  await somePicture(page);
  await context.close();
});

test('a hidden page stands still: no retraces pass and nothing is drawn until it is shown again', async () => {
  const context = await browser.createBrowserContext();
  const page = await realTimePage(context);
  await pause(1500);
  await press(page, 'Space', 2500);
  const started = Date.now();
  await press(page, 'KeyU', 4000);         // a game under way, past its fade-in
  const other = await context.newPage();
  await other.bringToFront();
  const before = await page.evaluate(() => ({ hidden: document.hidden, draws: window.giftRelayPage.draws }));
  assert.equal(before.hidden, true, 'the page is hidden behind another tab');
  await pause(5000);
  assert.equal(await page.evaluate(() => window.giftRelayPage.draws), before.draws, 'no draws while hidden');
  await page.bringToFront();
  await pause(2000);
  await press(page, 'Escape', 100);
  const wall = (Date.now() - started) / 1000;
  await pause(3000);
  await press(page, 'Space', 2500);
  await press(page, 'KeyL', 100);
  await page.waitForFunction(() => window.giftRelay !== undefined, { timeout: 15000 });
  const play = lines((await page.evaluate(() => window.giftRelay)).trace).filter((l) => l.state === 'PlayFrame');
  assert.ok(play.length > 100, 'frames of a game');
  const gaps = play.slice(1).map((l, i) => l.retrace - play[i].retrace);
  // A busy moment of the browser (switching tabs) may hold a frame up, but not for seconds.
  assert.ok(Math.max(...gaps) <= 30, `no retraces lost while hidden; the longest gap was ${Math.max(...gaps)}`);
  const seconds = (play.at(-1).retrace - play[0].retrace) / 70.086;
  assert.ok(seconds < wall - 4, `the game went on for ${seconds.toFixed(1)} s of ${wall.toFixed(1)} s, 5 of them hidden`);
  await context.close();
});

test('the canvas is drawn at most once a retrace at the menu, not at all while paused, and shows what the display holds', async () => {
  const page = await realTimePage();
  const drawsPerSecond = async (ms) => {
    const a = await page.evaluate(() => [window.giftRelayPage.draws, performance.now()]);
    await pause(ms);
    const b = await page.evaluate(() => [window.giftRelayPage.draws, performance.now()]);
    return (b[0] - a[0]) / ((b[1] - a[1]) / 1000);
  };
  await pause(1500);
  await press(page, 'Space', 3000);
  const menu = await drawsPerSecond(2000);
  assert.ok(menu > 5 && menu <= 71, `the menu's snow drawn ${menu.toFixed(1)} times a second`);
  await press(page, 'KeyU', 7000);         // a game, its gifts in the picture
  assert.equal(await page.$eval('#paused', (e) => e.hidden), true);
  await press(page, 'KeyP', 500);
  assert.equal(await page.$eval('#paused', (e) => !e.hidden && e.textContent), 'Paused');
  assert.equal(await drawsPerSecond(2000), 0, 'a paused game is not drawn again');
  assert.equal(await canvasShowsDisplay(page), 0, 'the paused picture is the display');
  await press(page, 'KeyP', 500);
  assert.equal(await page.$eval('#paused', (e) => e.hidden), true);
  // On a loaded machine the browser may take a moment to paint again.
  const drawn = await page.evaluate(() => window.giftRelayPage.draws);
  await page.waitForFunction((n) => window.giftRelayPage.draws > n + 10, { timeout: 10000 }, drawn)
    .catch(() => assert.fail('the game goes on'));
  await page.close();
});

// The canvas takes again only the rows that changed, in bands: a row passed over wrongly, or a
// band put short, would keep a flake of the snow that is no longer on the display. Each draw
// the machine's show makes is checked at once against the whole display.
test('every draw of the falling snow of the menu leaves the canvas showing the display, every pixel', async () => {
  const page = await realTimePage();
  await pause(1500);
  await press(page, 'Space', 3000);
  await page.evaluate(() => {
    const shown = window.giftRelayPage;
    const show = window.Module.show;
    window.drawChecks = [];
    window.Module.show = function (frame, colours, picture) {
      const draws = shown.draws;
      show(frame, colours, picture);
      if (shown.draws === draws || !picture) return;
      const heap = window.Module.HEAPU8;
      const got = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data;
      const six = (v) => ((v & 63) << 2) | ((v & 63) >> 4);
      let differ = 0;
      for (let i = 0; i < 64000; i++) {
        const c = colours + heap[frame + i] * 3;
        if (got[i * 4] !== six(heap[c]) || got[i * 4 + 1] !== six(heap[c + 1]) || got[i * 4 + 2] !== six(heap[c + 2])) differ++;
      }
      window.drawChecks.push(differ);
    };
  });
  await pause(2000);
  const checks = await page.evaluate(() => window.drawChecks);
  assert.ok(checks.length > 20, `draws checked: ${checks.length}`);
  assert.deepEqual(checks.filter((n) => n !== 0), [], 'pixels that differ after a draw');
  await page.close();
});

// The map puts its last marker on the display and then waits for a key: the canvas shows it.
test('after a flip and a wait for a key the canvas shows the new picture', async () => {
  const { keys, delivered } = pilotGame();
  const context = await browser.createBrowserContext();
  await runTestMode(await freshPage(context), urlOf(server), { keys });
  const page = await realTimePage(context);
  await pause(1500);
  await press(page, 'Space', 2500);
  await press(page, 'KeyE', 2500 + delivered * 100);  // the record on the map: a marker a gift
  const shown = await page.evaluate(() => {
    const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data;
    return d.some((v, i) => i % 4 !== 3 && v > 60);
  });
  assert.ok(shown, 'the map is on the canvas');
  assert.equal(await canvasShowsDisplay(page), 0, 'every pixel of the display, the last marker too');
  await context.close();
});

test('two tabs keep the higher record: a lower result saved later does not write over it', async () => {
  const high = pilotGame();
  const low = pilotGame(1);
  assert.ok(low.delivered >= 1 && low.delivered < high.delivered);
  const context = await browser.createBrowserContext();
  // The later tab reads the record (none yet), then waits for its program on a slow line
  // while the first tab sets a higher record. It hears nothing of it (no BroadcastChannel).
  const later = await freshPage(context);
  await later.evaluateOnNewDocument(() => { delete window.BroadcastChannel; });
  await later.setRequestInterception(true);
  let release;
  const held = new Promise((r) => { release = r; });
  later.on('request', (request) => {
    if (request.url().endsWith('.wasm')) held.then(() => request.continue());
    else request.continue();
  });
  await later.goto(urlOf(server) + 'index.html?' + new URLSearchParams({ keys: low.keys }));
  await later.waitForFunction(() => document.getElementById('record').textContent === 'Your record: 0 gifts');

  const first = await runTestMode(await freshPage(context), urlOf(server), { keys: high.keys });
  assert.equal(lines(first.trace).at(-1).record, high.delivered);
  release();
  await later.bringToFront();  // a background tab's timers are slowed down
  await later.waitForFunction(() => window.giftRelay !== undefined, { timeout: 60000 });
  const second = lines((await later.evaluate(() => window.giftRelay)).trace);
  assert.equal(second[0].record, 0, 'the later tab started with the older record');
  assert.equal(second.at(-1).record, low.delivered, 'and ended with its lower one');
  assert.equal(await later.$eval('#record', (e) => e.textContent), `Your record: ${high.delivered} gifts`);

  const after = await runTestMode(await freshPage(context), urlOf(server), { keys: '450 Esc\n' });
  assert.equal(lines(after.trace)[0].record, high.delivered, 'the higher record is kept');
  await context.close();
});

test('a file of the site that does not load is named in one line on the page', async () => {
  const cases = [
    { missing: 'data.data', message: 'data.data could not be loaded (HTTP 404).' },
    { missing: 'giftrelay.wasm', message: 'giftrelay.wasm could not be loaded (HTTP 404).' },
    { missing: 'giftrelay.js', message: 'giftrelay.js could not be loaded.' },
  ];
  for (const c of cases) {
    const broken = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-site-'));
    temporary.push(broken);
    fs.cpSync(site, broken, { recursive: true });
    fs.rmSync(path.join(broken, c.missing));
    const brokenServer = await serve(broken);
    try {
      const page = await freshPage();
      await page.goto(urlOf(brokenServer) + 'index.html');
      await page.waitForFunction(() => window.giftRelay !== undefined, { timeout: 20000 });
      assert.equal(await page.evaluate(() => window.giftRelay.status), 1, c.missing);
      assert.equal(await page.$eval('#message', (e) => e.innerText.trim()), c.message, c.missing);
      assert.equal(await page.$eval('#loading', (e) => e.hidden), true, `${c.missing}: the loading bar goes`);
      await page.close();
    } finally {
      brokenServer.close();
    }
  }
});

test('a normal visit logs no error, and Tab reaches the page\'s buttons without the game taking it', async () => {
  const page = await freshPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`); });
  await page.goto(urlOf(server) + 'index.html?trace=1');
  // The loading bar names the game and goes once the program runs.
  await page.waitForFunction(() => document.getElementById('loading').hidden, { timeout: 20000 });
  await pause(1500);
  await press(page, 'Space', 2500);
  await press(page, 'KeyU', 1500);
  await press(page, 'Escape', 3000);
  await press(page, 'Space', 2500);
  await press(page, 'KeyL', 100);
  await page.waitForFunction(() => window.giftRelay !== undefined, { timeout: 15000 });
  await pause(7000);  // the title again, and by itself the menu
  // Tab leaves the picture for the page's buttons; Enter or Space presses one, and focus goes back.
  const before = await page.evaluate(() => window.Module.readTrace().length);
  await press(page, 'Tab', 200);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'help-button');
  await press(page, 'Enter', 300);
  assert.equal(await page.$eval('#help', (e) => e.hidden), true, 'Enter closed How to play, open on a first visit');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'focus is back on the picture');
  await press(page, 'Tab', 100);
  await press(page, 'Tab', 200);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'fullscreen');
  await press(page, 'Space', 500);
  assert.equal(await page.evaluate(() => document.fullscreenElement !== null), true, 'Space pressed the button');
  await page.evaluate(() => document.exitFullscreen());
  // The menu read none of those keys.
  await pause(500);
  const menu = lines(await page.evaluate(() => window.Module.readTrace())).slice(before);
  assert.ok(menu.length > 50 && menu.every((l) => l.state === 'MenuFrame'), 'the menu ran meanwhile');
  assert.deepEqual(menu.filter((l) => l.key), [], 'the keys went to the buttons, not the game');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the touch buttons are at least 48 px, beside the picture in landscape and under it in portrait', async () => {
  for (const [width, height] of [[844, 390], [390, 844]]) {
    const page = await freshPage();
    await page.setViewport({ width, height, hasTouch: true, isMobile: true });
    await page.goto(urlOf(server) + 'index.html');
    await page.waitForSelector('.pad button', { visible: true });
    await pause(300);
    const got = await page.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return { l: r.left, t: r.top, r: r.right, b: r.bottom }; };
      return { picture: box(document.getElementById('screen')),
        left: [...document.querySelectorAll('#pad-left button')].map(box),
        right: [...document.querySelectorAll('#pad-right button')].map(box),
        hint: document.getElementById('hint').offsetParent !== null };
    });
    const name = `${width} x ${height}`;
    const p = got.picture;
    assert.ok(p.r - p.l > width * 0.5, `${name}: the picture keeps most of the width`);
    assert.ok(got.hint, `${name}: the hint for the halves of the picture`);
    for (const b of [...got.left, ...got.right]) {
      assert.ok(b.r - b.l >= 48 && b.b - b.t >= 48, `${name}: a button of ${b.r - b.l} x ${b.b - b.t}`);
      const overlaps = b.l < p.r && b.r > p.l && b.t < p.b && b.b > p.t;
      assert.ok(!overlaps, `${name}: a button over the picture`);
      assert.ok(b.r <= width && b.b <= height, `${name}: a button off the screen`);
      if (width < height) assert.ok(b.t >= p.b && b.t - p.b < 40, `${name}: a button ${b.t - p.b} px under the picture`);
    }
    if (width > height) {
      for (const pad of [got.left, got.right]) assert.ok(pad.at(-1).b > height * 0.6, `${name}: buttons under the thumbs`);
      assert.ok(got.left.every((b) => b.r <= p.l), `${name}: the left buttons left of the picture`);
      assert.ok(got.right.every((b) => b.l >= p.r), `${name}: the right buttons right of the picture`);
    }
    await page.close();
  }
});

test('after one visit the site starts with the network off, and a new build replaces the old cache', async () => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-offline-'));
  temporary.push(copy);
  fs.cpSync(site, copy, { recursive: true });
  let offlineServer = await serve(copy);
  const port = offlineServer.address().port;
  const base = urlOf(offlineServer);
  const context = await browser.createBrowserContext();
  const page = await freshPage(context);
  const cached = () => page.evaluate(async () => {
    const keys = await caches.keys();
    const counts = await Promise.all(keys.map(async (k) => (await (await caches.open(k)).keys()).length));
    return keys.map((k, i) => [k.split(' ').at(-1), counts[i]]);
  });
  const version = () => JSON.parse(fs.readFileSync(path.join(copy, 'files.json'), 'utf8')).version;
  await page.goto(base + 'index.html');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
  // What the game's page needs, and the folder's address and list: the other pages' files
  // come when they are opened.
  const listed = JSON.parse(fs.readFileSync(path.join(copy, 'files.json'), 'utf8'));
  const files = Object.keys(listed.files).length - listed.later.length;
  assert.deepEqual(await cached(), [[version(), files + 2]]);

  offlineServer.closeAllConnections();
  await new Promise((r) => offlineServer.close(r));
  await page.reload();
  await somePicture(page);
  assert.equal(await page.$eval('#message', (e) => e.innerText.trim()), '');

  // A new build on the same address: its files are cached at the next visit, the old go.
  fs.appendFileSync(path.join(copy, 'page.css'), '\n/* a new build */\n');
  execFileSync('cmake', [`-DSITE_DIR=${copy}`, `-DLATER=${listed.later.join('|')}`, '-P',
    path.join(root, 'platform/web/site_files.cmake')]);
  offlineServer = await new Promise((resolve) => {
    const s = http.createServer((req, res) => serveFile(copy, req, res));
    s.listen(port, '127.0.0.1', () => resolve(s));
  });
  await page.reload();
  await page.waitForFunction(async (v) => (await caches.keys()).every((k) => k.endsWith(' ' + v)), { timeout: 20000 }, version());
  assert.deepEqual(await cached(), [[version(), files + 2]]);
  offlineServer.close();
  await context.close();
});

test('the library demo\'s end returns to its start, as the game\'s does', async () => {
  const page = await freshPage();
  await page.goto(urlOf(server) + 'demo.html');
  await page.waitForFunction(() => window.giftRelayPage?.display !== undefined, { timeout: 20000 });
  await pause(1000);
  await press(page, 'Escape', 100);
  await page.waitForFunction(() => window.giftRelayPage.runs === 1 && window.giftRelay?.status === 0, { timeout: 10000 });
  const draws = await page.evaluate(() => window.giftRelayPage.draws);
  await pause(1000);
  assert.ok(await page.evaluate(() => window.giftRelayPage.draws) > draws + 10, 'the demo runs again');
  assert.equal(await page.$eval('#message', (e) => e.innerText.trim()), '');
  await page.close();
});

test('a record kept by the page\'s earlier store is taken over', async () => {
  const context = await browser.createBrowserContext();
  const page = await freshPage(context);
  await page.goto(urlOf(server) + 'files.json');
  // As the earlier page kept it: a file system store of the folder /save.
  await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/save', 21);
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    open.onsuccess = () => {
      const t = open.result.transaction('FILE_DATA', 'readwrite');
      t.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array([7, 0]) }, '/save/enkka.dat');
      t.oncomplete = () => { open.result.close(); resolve(); };
      t.onerror = reject;
    };
    open.onerror = reject;
  }));
  const got = await runTestMode(page, urlOf(server), { keys: '450 Esc\n' });
  assert.equal(lines(got.trace)[0].record, 7);
  await context.close();
});
