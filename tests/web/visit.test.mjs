// The page as players visit it, in headless Chromium at desktop and phone sizes: replays that
// end on their last picture and take the window's keys, links that are no links or run long,
// the game a link opens at, the button row at every size, panels and text fields that keep
// keys from the game, the record's game between tabs and when storage goes, and what the page
// says of itself (messages, How to play, the console).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import zlib from 'node:zlib';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { serve } from './static_server.mjs';
import { gifFrames } from './pictures.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.GR_SITE || path.join(root, 'build-web/site');
const native = process.env.GR_NATIVE || path.join(root, 'build/giftrelay');
const pictures = process.env.GR_PICTURES || path.join(root, 'build/pictures');
const recordings = path.join(root, 'tests/fixtures/recordings');

let browser, server, base;
const temporary = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no web build at ${site} (make web)`);
  server = await serve(site);
  base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-visit-'));
  temporary.push(profile);
  browser = await launchChromium(profile, {
    targetFilter: (target) => target.type() !== 'service_worker' });
});

after(async () => {
  await browser?.close();
  server?.close();
  for (const dir of temporary) fs.rmSync(dir, { recursive: true, force: true });
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const desktop = { width: 960, height: 700 };
const phones = [{ width: 390, height: 844, hasTouch: true, isMobile: true },
  { width: 844, height: 390, hasTouch: true, isMobile: true }];
const sizeName = (v) => `${v.width} x ${v.height}${v.hasTouch ? ' touch' : ''}`;

// A page in a browser context of its own (empty storage), How to play seen unless `help`.
async function freshPage(viewport = desktop, { context, help = false } = {}) {
  const page = await (context ?? (await browser.createBrowserContext())).newPage();
  await page.setViewport(viewport);
  if (!help) await page.evaluateOnNewDocument(() => localStorage.setItem('help-seen:' + location.pathname, '1'));
  return page;
}

async function running(page, query = '') {
  await page.goto(base + 'index.html' + query);
  await page.waitForFunction(() => window.giftRelayPage?.display !== undefined, { timeout: 30000 });
}

function tempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  temporary.push(dir);
  return dir;
}

function linkOf(recordingFile) {
  const share = spawnSync(native, ['--share', recordingFile, '--share-base', base + 'index.html'], { encoding: 'utf8' });
  assert.equal(share.status, 0, share.stderr);
  return share.stdout.trim();
}

function recordingFile(text) {
  const file = path.join(tempDir('gr-visit-rec-'), 'run.keys');
  fs.writeFileSync(file, text);
  return file;
}

const messageLines = (page) => page.$$eval('#message div', (divs) => divs.map((d) => d.textContent));
const box = (page, selector) => page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return { l: r.left, t: r.top, r: r.right, b: r.bottom, w: r.width, h: r.height, shown: e.offsetParent !== null };
});

// How many of the canvas's pixels are not black.
const litPixels = (page) => page.evaluate(() => {
  const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data;
  let lit = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 0) lit++;
  return lit;
});

// --- replays ------------------------------------------------------------------------------------

test('Space and 1, 2, 4, 8 steer a replay as in the window, and its end keeps the last picture with what comes next', async () => {
  const page = await freshPage();
  await page.goto(linkOf(path.join(recordings, 'short_game.keys')));
  await page.waitForSelector('#replay-controls', { visible: true, timeout: 120000 });
  await page.focus('#screen');
  const pressed = () => page.$$eval('.speed', (bs) => bs.filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.dataset.speed));
  for (const [key, speed] of [['Digit2', '2'], ['Numpad4', '4'], ['Digit1', '1']]) {
    await page.keyboard.press(key);
    assert.deepEqual(await pressed(), [speed], key);
  }
  await page.keyboard.press('Space');
  assert.equal(await page.$eval('#replay-play', (b) => b.textContent), 'Play', 'Space pauses');
  await pause(300);  // the frame on its way when it paused
  const at = await page.evaluate(() => window.giftRelayPage.draws);
  await pause(1000);
  assert.equal(await page.evaluate(() => window.giftRelayPage.draws), at, 'nothing moves while paused');
  await page.keyboard.press('Space');
  assert.equal(await page.$eval('#replay-play', (b) => b.textContent), 'Pause', 'Space plays on');
  await page.keyboard.press('Digit8');
  assert.deepEqual(await pressed(), ['8']);
  await page.waitForFunction(() => window.giftRelay && window.giftRelay.status !== undefined, { timeout: 120000 });
  await pause(500);
  assert.ok(await litPixels(page) > 10000, 'the last picture stays on the canvas');
  const controls = await page.$$eval('#replay-controls > *', (all) => all.filter((e) => e.offsetParent !== null).map((e) => e.textContent));
  assert.deepEqual(controls, ['Replay over \u2014', 'Restart', 'Download GIF', 'Play yourself']);
  assert.equal(await page.$eval('#state', (s) => s.textContent), 'Replay over', 'and a screen reader hears it');
  await page.close();
});

test('a link that is no replay link says so; a long one shows its progress and Escape cancels it, and the visit goes on', async () => {
  const page = await freshPage();
  await page.goto(base + 'index.html#replay=hello%20world!!');
  await page.waitForFunction(() => window.giftRelay?.replay, { timeout: 60000 });
  assert.deepEqual(await messageLines(page), ['This is not a replay link.']);

  // One key a million retraces in: minutes of the page's pass.
  const long = linkOf(recordingFile('# giftrelay-recording 1\n# start-time 12:00:00.00\n1000000 Esc\n'));
  await page.goto('about:blank');
  await page.goto(long);
  await page.waitForFunction(() => /Reading the replay: \d+ %/.test(document.getElementById('replay-progress')?.textContent),
    { timeout: 60000 });
  await page.waitForFunction(() => parseInt(/(\d+) %/.exec(document.getElementById('replay-progress').textContent)[1], 10) >= 1,
    { timeout: 60000 });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.giftRelay?.replay, { timeout: 10000 });
  assert.deepEqual(await messageLines(page), ['The replay was cancelled.']);
  assert.equal(await page.$('iframe'), null, 'the pass is gone');
  assert.equal(await page.$('#replay-controls'), null);
  // The game runs: its title draws.
  const draws = await page.evaluate(() => window.giftRelayPage.draws);
  await page.waitForFunction((n) => window.giftRelayPage.draws > n + 5, { timeout: 10000 }, draws);
  await page.close();
});

// What the native program makes of a recording: its trace, and the GIF of the last game the
// player played in it (--gif-from and --gif-to that game), which starts where that game does.
function nativeOpening(recording) {
  const dir = tempDir('gr-visit-opening-');
  for (const f of fs.readdirSync(pictures)) fs.copyFileSync(path.join(pictures, f), path.join(dir, f));
  const traced = spawnSync(native, ['--headless', '-C', dir, '--replay', recording, '--trace', 'trace.jsonl'], { encoding: 'utf8' });
  assert.equal(traced.status, 0, traced.stderr);
  const trace = fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  const played = trace.filter((l, i) => l.state === 'PlayFrame' && l.demo === 0 && trace[i - 1]?.state !== 'PlayFrame').length;
  const run = spawnSync(native, ['--headless', '-C', dir, '--replay', recording, '--gif', 'run.gif',
    '--gif-from', `game ${played}`, '--gif-to', `game ${played}`], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  const gif = gifFrames(new Uint8Array(fs.readFileSync(path.join(dir, 'run.gif'))));
  return { gif, trace };
}

test('a replay opens at the last game played in it, and says that game\'s gifts and level and the time from it', async () => {
  // Two games played, and the menu after them.
  const recording = path.join(recordings, 'two_games.keys');
  const { gif, trace } = nativeOpening(recording);
  const games = trace.filter((l) => l.state === 'PlayFrame' && l.demo === 0);
  const first = games.filter((l) => l.retrace < gif.origin);
  const opened = games.filter((l) => l.retrace >= gif.origin);
  assert.ok(first.length > 0 && opened.length > 0, 'two games, the native replay opens at the second');
  const game = opened.at(-1);
  const seconds = Math.round((trace.at(-1).retrace - gif.origin) / 70.086);
  const time = seconds >= 60 ? `${Math.floor(seconds / 60)} min ${seconds % 60} s` : `${seconds} s`;

  const page = await freshPage();
  await page.goto(linkOf(recording).replace('index.html#', 'index.html?trace=1#'));
  await page.waitForFunction(() => window.giftRelay?.replay, { timeout: 120000 });
  assert.deepEqual(await page.evaluate(() => window.giftRelay.replay),
    { status: 0, delivered: game.delivered, level: game.level, retraces: trace.at(-1).retrace });
  assert.deepEqual(await messageLines(page),
    [`Replay: ${game.delivered} gift${game.delivered === 1 ? '' : 's'} delivered, level ${game.level}, ${time}`]);
  // Its GIF holds that game, as the native one.
  const downloads = tempDir('gr-visit-gif-');
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads,
    browserContextId: page.browserContext().id });
  await page.click('#replay-gif');
  const file = path.join(downloads, 'giftrelay-replay.gif');
  await page.waitForFunction(() => !document.getElementById('replay-gif').disabled, { timeout: 120000 });
  for (let i = 0; i < 50 && (!fs.existsSync(file) || fs.readdirSync(downloads).some((f) => f.endsWith('.crdownload'))); i++) await pause(200);
  const made = gifFrames(new Uint8Array(fs.readFileSync(file)));
  assert.equal(made.origin, gif.origin);
  assert.equal(made.frames.length, gif.frames.length);
  // Watched to the end, the run is the whole recording's.
  await page.click('.speed[data-speed="8"]');
  await page.waitForFunction(() => window.giftRelay?.trace, { timeout: 300000 });
  assert.equal((await page.evaluate(() => window.giftRelay.trace)).length, trace.length);
  await page.close();
});

// --- the button row and the picture -------------------------------------------------------------

// The buttons a game's end brings, as the machine tells the page of a game: a recording.
const windowGame = () => fs.readFileSync(path.join(recordings, 'window_game.keys'), 'utf8');

test('after a game every button fits the width on one line at every size, phones\' are 48 px tall, and the picture keeps its size', async () => {
  for (const viewport of [...phones, { width: 320, height: 240 }, { width: 1280, height: 800 }, desktop]) {
    const name = sizeName(viewport);
    const page = await freshPage(viewport);
    await running(page);
    await pause(300);
    const before = await box(page, '#screen');
    await page.evaluate((text) => window.Module.gameEnded(text), windowGame());
    await page.waitForFunction(() => !document.getElementById('share-game').hidden);
    await pause(300);
    const after = await box(page, '#screen');
    assert.deepEqual([after.w, after.h], [before.w, before.h], `${name}: the picture keeps its size`);
    const shown = await page.evaluate(() => [...document.querySelectorAll('#bar button')].filter((b) => b.offsetParent !== null)
      .map((b) => { const r = b.getBoundingClientRect(); return { text: b.textContent, l: r.left, r: r.right, h: r.height }; }));
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), viewport.width, `${name}: the page keeps its width`);
    const single = await page.evaluate(() => [...document.querySelectorAll('#bar button')].filter((b) => b.offsetParent !== null)
      .every((b) => b.getClientRects().length === 1 && b.scrollWidth <= b.clientWidth + 1));
    assert.ok(single, `${name}: a button's words on one line`);
    for (const b of shown) {
      assert.ok(b.l >= 0 && b.r <= viewport.width, `${name}: "${b.text}" at ${b.l}-${b.r}`);
      if (viewport.hasTouch) assert.ok(b.h >= 48, `${name}: "${b.text}" is ${b.h} px tall`);
    }
    // Every button the game's end brings is there: in the row, or in "More".
    const inRow = shown.map((b) => b.text);
    if (!inRow.includes('Share this game')) {
      assert.ok(inRow.includes('More'), `${name}: the game's buttons in a menu`);
      await page.click('#more');
      const menu = await page.$$eval('#more-menu button', (bs) => bs.filter((b) => b.offsetParent !== null).map((b) => {
        const r = b.getBoundingClientRect();
        return { text: b.textContent, l: r.left, r: r.right, t: r.top, b: r.bottom, h: r.height };
      }));
      assert.deepEqual(menu.map((b) => b.text), ['Share this game', 'Watch it', 'Download GIF'], name);
      for (const b of menu) {
        assert.ok(b.l >= 0 && b.r <= viewport.width && b.t >= 0 && b.b <= viewport.height, `${name}: "${b.text}" in the menu off the screen`);
        if (viewport.hasTouch) assert.ok(b.h >= 48, `${name}: "${b.text}" in the menu is ${b.h} px tall`);
      }
      // Escape closes the menu, and nothing else.
      await page.keyboard.press('Escape');
      assert.equal(await page.$eval('#more-menu', (m) => m.hidden), true, `${name}: Escape closes the menu`);
    } else {
      assert.ok(inRow.includes('Watch it') && inRow.includes('Download GIF'), name);
    }
    // The link shown to copy by hand takes no room from the picture either.
    await page.evaluate(() => {
      Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText: () => Promise.reject(new Error('refused')) } });
    });
    if (await page.$eval('#share-game', (b) => b.offsetParent === null)) await page.click('#more');
    await page.click('#share-game');
    await page.waitForSelector('#share-link', { visible: true });
    const shared = await box(page, '#screen');
    assert.deepEqual([shared.w, shared.h], [before.w, before.h], `${name}: the picture keeps its size with the link shown`);
    const field = await box(page, '#share-link');
    assert.ok(field.l >= 0 && field.r <= viewport.width && field.b <= viewport.height, `${name}: the link's box on the screen`);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), viewport.width, `${name}: the page keeps its width with the link`);
    await page.close();
  }
});

test('the picture is scaled by a whole number where that loses little, and fills the room otherwise', async () => {
  // [viewport, game pixels to a screen pixel across]: 3.14 and 4.3 made whole, 1.22 kept.
  const cases = [[{ width: 1280, height: 800 }, 3], [{ width: 1920, height: 1080 }, 4],
    [{ width: 390, height: 844, hasTouch: true, isMobile: true }, 390 / 320]];
  for (const [viewport, scale] of cases) {
    const page = await freshPage(viewport);
    await running(page);
    await pause(300);
    const picture = await box(page, '#screen');
    assert.equal(picture.w, 320 * scale, `${sizeName(viewport)}: ${picture.w} px across`);
    assert.ok(Math.abs(picture.h - picture.w * 3 / 4) < 1, `${sizeName(viewport)}: ${picture.w} x ${picture.h} is 4:3`);
    await page.close();
  }
});

// --- keys that are not the game's ------------------------------------------------------------------

const traceLines = (page) => page.evaluate(() => window.Module.readTrace().map((l) => JSON.parse(l)));

test('keys typed into the share link\'s box are the box\'s, never the game\'s', async () => {
  const page = await freshPage();
  // A browser that refuses the clipboard: the link is shown in its box, to copy by hand.
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'clipboard', { configurable: true,
      value: { writeText: () => Promise.reject(new DOMException('refused', 'NotAllowedError')) } });
  });
  await running(page, '?trace=1');
  await pause(1500);
  await page.keyboard.press('Space');  // past the title to the menu
  await pause(2500);
  await page.evaluate((text) => window.Module.gameEnded(text), windowGame());
  await page.click('#share-game');
  await page.waitForFunction(() => document.activeElement.id === 'share-link');
  const before = (await traceLines(page)).length;
  for (const key of ['KeyE', 'KeyU', 'KeyD', 'ArrowLeft', 'Space', 'Escape']) {
    await page.keyboard.press(key);
    await pause(150);
  }
  await pause(500);
  const after = (await traceLines(page)).slice(before);
  assert.ok(after.length > 30 && after.every((l) => l.state === 'MenuFrame'), 'the menu went on');
  assert.deepEqual(after.filter((l) => l.key !== ''), [], 'the menu read none of the keys');
  // Escape closed the box, and the game has its keys again.
  assert.equal(await page.$eval('#share-box', (b) => b.hidden), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await page.close();
});

test('How to play over the picture of a short screen takes the keys first: the first closes it, and Escape over it ends no game', async () => {
  const phone = phones[1];
  const page = await freshPage(phone, { help: true });
  await running(page, '?trace=1');
  // The first visit shows it by itself, over the picture.
  assert.equal(await page.$eval('#help', (h) => !h.hidden && getComputedStyle(h).position), 'fixed');
  await pause(1500);
  await page.keyboard.press('KeyU');
  await pause(300);
  assert.equal(await page.$eval('#help', (h) => h.hidden), true, 'U closed How to play');
  await pause(2500);
  assert.deepEqual((await traceLines(page)).filter((l) => l.state === 'PlayFrame'), [], 'and started no game');
  await page.keyboard.press('Space');  // past the title
  await pause(2500);
  await page.keyboard.press('KeyU');   // a game
  await pause(3000);
  await page.tap('#help-button');
  assert.equal(await page.$eval('#help', (h) => h.hidden), false);
  await page.keyboard.press('Escape');
  await pause(300);
  assert.equal(await page.$eval('#help', (h) => h.hidden), true, 'Escape closed How to play');
  const played = (await traceLines(page)).filter((l) => l.state === 'PlayFrame').length;
  await pause(1000);
  const trace = await traceLines(page);
  assert.ok(trace.filter((l) => l.state === 'PlayFrame').length > played + 30, 'the game goes on');
  assert.equal(trace.filter((l) => l.key === '\u001b').length, 0, 'no Escape reached it');
  await page.close();
});

// --- what the page says of itself -----------------------------------------------------------------------

test('with storage blocked How to play opens by itself, as on a first visit, and says what a dropped gift costs', async () => {
  const page = await freshPage(desktop, { help: true });
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'localStorage', { configurable: true,
      get: () => { throw new DOMException('The operation is insecure.', 'SecurityError'); } });
  });
  await running(page);
  assert.equal(await page.$eval('#help', (h) => h.hidden), false);
  const text = await page.$eval('#help p', (p) => p.textContent);
  assert.match(text, /every gift that falls costs 3 points/);
  assert.doesNotMatch(text, /li(fe|ves)/);
  await page.close();
});

test('a missing page.js is one line on the page, and the loading bar goes', async () => {
  const broken = tempDir('gr-visit-site-');
  fs.cpSync(site, broken, { recursive: true });
  fs.rmSync(path.join(broken, 'page.js'));
  const brokenServer = await serve(broken);
  try {
    const page = await freshPage();
    await page.goto(`http://127.0.0.1:${brokenServer.address().port}/index.html`);
    await page.waitForFunction(() => window.giftRelay !== undefined, { timeout: 20000 });
    assert.deepEqual(await messageLines(page), ['page.js could not be loaded.']);
    assert.equal(await page.$eval('#loading', (e) => e.hidden), true);
    await page.close();
  } finally {
    brokenServer.close();
  }
});

// --- the record and its game ---------------------------------------------------------------------------

// A folder where the native game played `keys` and set its record: enkka.dat and enkka.rec.
function nativeRecordFolder(keys) {
  const dir = tempDir('gr-visit-record-');
  for (const f of fs.readdirSync(pictures)) fs.copyFileSync(path.join(pictures, f), path.join(dir, f));
  assert.equal(spawnSync(native, ['--headless', '-C', dir, '--keys', keys]).status, 0);
  return { game: fs.readFileSync(path.join(dir, 'enkka.rec'), 'utf8'), record: [...fs.readFileSync(path.join(dir, 'enkka.dat'))] };
}

// The program of `page` ends a game: it writes the record file and the record's game, as the
// game does when it keeps a record, in one go.
const programWrites = (page, record, game) => page.evaluate((dat, rec) => {
  window.Module.FS.writeFile('/game/enkka.dat', new Uint8Array(dat));
  window.Module.FS.writeFile('/game/enkka.rec', rec);
}, record, game);

// What the browser's storage holds for the page's folder.
const stored = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('records', 1);
  open.onerror = reject;
  open.onsuccess = () => {
    const files = open.result.transaction('files').objectStore('files');
    const dat = files.get('/enkka.dat');
    const rec = files.get('/enkka.rec');
    rec.onsuccess = () => {
      open.result.close();
      resolve({ record: dat.result ? [...new Uint8Array(dat.result)] : null,
        game: rec.result ? new TextDecoder().decode(rec.result) : null });
    };
  };
}));

test('two tabs: the record\'s game stays the one that set the stored record, and a later visit offers it', async () => {
  const best = nativeRecordFolder(path.join(recordings, 'level_ten.keys'));
  const lower = fs.readFileSync(path.join(recordings, 'short_game.keys'), 'utf8');
  const context = await browser.createBrowserContext();
  const tabB = await freshPage(desktop, { context });
  await running(tabB);
  const tabA = await freshPage(desktop, { context });
  await running(tabA);
  // A sets the record; B hears of it.
  await programWrites(tabA, best.record, best.game);
  await tabB.bringToFront();  // a background tab's timers are slowed down
  await tabB.waitForFunction((n) => document.getElementById('record').textContent === `Your record: ${n} gifts`,
    { timeout: 20000 }, best.record[0]);
  // B's game ends lower: the record file keeps the higher, its game is B's.
  await programWrites(tabB, best.record, lower);
  await pause(1000);
  assert.deepEqual(await stored(tabB), { record: best.record, game: best.game });
  // In B too the record's game is again the one that set it.
  assert.equal(await tabB.evaluate(() => new TextDecoder().decode(window.Module.FS.readFile('/game/enkka.rec'))), best.game);
  const later = await freshPage(desktop, { context });
  await running(later);
  await later.waitForSelector('#watch-record-game', { visible: true, timeout: 60000 });
  assert.deepEqual(await messageLines(later), []);
  await context.close();
});

test('a stored record game is checked without a word in the console', async () => {
  const best = nativeRecordFolder(path.join(recordings, 'level_ten.keys'));
  const context = await browser.createBrowserContext();
  const setter = await freshPage(desktop, { context });
  await running(setter);
  await programWrites(setter, best.record, best.game);
  await pause(500);
  await setter.close();
  const page = await freshPage(desktop, { context });
  const said = [];
  page.on('console', (m) => said.push(`${m.type()}: ${m.text()}`));
  await running(page);
  await page.waitForSelector('#watch-record-game', { visible: true, timeout: 60000 });
  await pause(500);
  assert.deepEqual(said, []);
  await context.close();
});

test('storage cleared during a visit: one plain line, and the record stands for the rest of the visit', async () => {
  const page = await freshPage();
  await running(page);
  await pause(500);
  const cdp = await page.createCDPSession();
  await cdp.send('Storage.clearDataForOrigin', { origin: base.replace(/\/$/, ''), storageTypes: 'indexeddb' });
  await pause(500);
  await programWrites(page, [5, 0], '# giftrelay-recording 1\n');
  await page.waitForFunction(() => document.getElementById('message').childElementCount > 0, { timeout: 10000 });
  assert.deepEqual(await messageLines(page), ['The record could not be kept in this browser: it stands only until this page is closed.']);
  assert.equal(await page.$eval('#record', (r) => r.textContent), 'Your record: 5 gifts (not kept)');
  // The program's folder keeps it: the game's next run starts with it.
  assert.deepEqual(await page.evaluate(() => [...window.Module.FS.readFile('/game/enkka.dat')]), [5, 0]);
  await page.close();
});

// --- offline, and new versions ---------------------------------------------------------------------------

test('a first visit caches what the game\'s page needs, the showcase once it is opened, and a new version says it is ready', async () => {
  const copy = tempDir('gr-visit-offline-');
  fs.cpSync(site, copy, { recursive: true });
  const copyServer = await serve(copy);
  const at = `http://127.0.0.1:${copyServer.address().port}/`;
  try {
    const context = await browser.createBrowserContext();
    const page = await freshPage(desktop, { context });
    const cachedNames = () => page.evaluate(async () => {
      const keys = await caches.keys();
      const names = await Promise.all(keys.map(async (k) => (await (await caches.open(k)).keys()).map((r) => new URL(r.url).pathname)));
      return names.flat().sort();
    });
    await page.goto(at + 'index.html');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
    const showcase = ['/demo.html', '/fbtool.js', '/fbtool.wasm'];
    const first = await cachedNames();
    assert.ok(first.includes('/giftrelay.wasm') && first.includes('/data.data'), 'the game is cached');
    assert.deepEqual(showcase.filter((n) => first.includes(n)), [], 'the showcase is not');
    await page.goto(at + 'demo.html');
    await page.waitForFunction(() => window.giftRelayPage?.draws > 0, { timeout: 20000 });
    await page.waitForFunction(async (names) => {
      const cache = await caches.open((await caches.keys())[0]);
      const have = (await cache.keys()).map((r) => new URL(r.url).pathname);
      return names.every((n) => have.includes(n));
    }, { timeout: 10000 }, showcase);

    // A new build in the same place: the visit starts from the old files and says when the new
    // ones are ready.
    const listed = JSON.parse(fs.readFileSync(path.join(copy, 'files.json'), 'utf8'));
    fs.appendFileSync(path.join(copy, 'page.css'), '\n/* a new build */\n');
    spawnSync('cmake', [`-DSITE_DIR=${copy}`, `-DLATER=${listed.later.join('|')}`, '-P', path.join(root, 'platform/web/site_files.cmake')]);
    assert.notEqual(JSON.parse(fs.readFileSync(path.join(copy, 'files.json'), 'utf8')).version, listed.version);
    await page.goto(at + 'index.html');
    await page.waitForSelector('#new-version', { visible: true, timeout: 20000 });
    assert.equal(await page.$eval('#new-version', (e) => e.textContent), 'A new version is ready \u2014 reload');
    await page.click('#new-version button');
    await page.waitForFunction(() => window.giftRelayPage?.display !== undefined, { timeout: 20000 });
    assert.equal(await page.$('#new-version'), null, 'the new version runs');
    await context.close();
  } finally {
    copyServer.close();
  }
});

// --- hostile links ----------------------------------------------------------------------------------

test('a link past the limits of a run is refused in the program\'s own line, and the visit goes on', async () => {
  // One key at retrace 10^12: about six days of a run.
  const code = '1eNpruNbO1NjAxLivYcGUpb2yADWjBqU';
  const refused = spawnSync(native, ['--headless', '--replay', `#replay=${code}`], { encoding: 'utf8' });
  assert.equal(refused.status, 2);
  const page = await freshPage();
  const started = Date.now();
  await page.goto(base + 'index.html#replay=' + code);
  await page.waitForFunction(() => window.giftRelay?.replay, { timeout: 60000 });
  assert.ok(Date.now() - started < 30000, 'refused before it runs');
  assert.equal((await page.evaluate(() => window.giftRelay.replay)).status, 2);
  // The native line for the link, which the page reads itself: the same limit, of the link.
  assert.match(refused.stderr.trim(), /^giftrelay: the replay link runs past a day of game time \(\d+ retraces\)$/);
  const limit = /\(\d+ retraces\)/.exec(refused.stderr)[0];
  assert.deepEqual(await messageLines(page), [`giftrelay: the replay link: retrace 1000000000000 is past a day of game time ${limit}`]);
  const draws = await page.evaluate(() => window.giftRelayPage.draws);
  await page.waitForFunction((n) => window.giftRelayPage.draws > n + 5, { timeout: 10000 }, draws);
  await page.close();
});

// --- the README's figures -----------------------------------------------------------------------------

test('the README names every file of the site and gives its size within a tenth of the build\'s', async () => {
  const readme = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
  const section = readme.slice(readme.indexOf('## Play in the browser'), readme.indexOf('**Putting it on a web server.**'));
  const listed = JSON.parse(fs.readFileSync(path.join(site, 'files.json'), 'utf8'));
  const files = ['files.json', 'sw.js', ...Object.keys(listed.files)];
  const named = new Set([...section.matchAll(/`([^`\s]+)`/g)].map((m) => m[1]));
  const missing = files.filter((f) => !named.has(f) && !(f.startsWith('icons/') && named.has('icons/')));
  assert.deepEqual(missing, [], 'files the README does not name');
  const sizes = (names) => names.reduce((sum, n) => {
    const bytes = fs.readFileSync(path.join(site, n));
    return [sum[0] + bytes.length, sum[1] + zlib.gzipSync(bytes, { level: 9 }).length];
  }, [0, 0]);
  const rows = [...section.matchAll(/^\| (.+?) \| ([\d,]+) \| ([\d,]+) \|$/gm)].map((m) => [m[1], Number(m[2].replace(/,/g, '')), Number(m[3].replace(/,/g, ''))]);
  assert.equal(rows.length, 2, 'the table of sizes');
  const expected = [sizes(files), sizes(files.filter((f) => !listed.later.includes(f)))];
  rows.forEach(([what, bytes, packed], i) => {
    for (const [said, built] of [[bytes, expected[i][0]], [packed, expected[i][1]]]) {
      assert.ok(Math.abs(said - built) <= built / 10, `${what}: the README says ${said}, the build has ${built}`);
    }
  });
});

// --- a hidden page ----------------------------------------------------------------------------------------

test('a game left behind a hidden page comes back paused, with Paused shown; the menu comes back as it was', async () => {
  const context = await browser.createBrowserContext();
  const page = await freshPage(desktop, { context });
  await running(page, '?trace=1');
  await pause(1500);
  await page.keyboard.press('Space');  // past the title
  await pause(2500);
  // The menu, hidden and shown again, goes on unpaused.
  const other = await context.newPage();
  await other.bringToFront();
  await pause(500);
  await page.bringToFront();
  await pause(500);
  assert.equal(await page.$eval('#paused', (p) => p.hidden), true, 'no pause at the menu');
  await page.keyboard.press('KeyU');   // a game
  await pause(3000);
  await other.bringToFront();
  await pause(1000);
  await page.bringToFront();
  await pause(1000);
  assert.equal(await page.$eval('#paused', (p) => !p.hidden && p.textContent), 'Paused');
  const play = (await traceLines(page)).filter((l) => l.state === 'PlayFrame');
  assert.ok(play.length > 30 && play.at(-1).paused !== 0, 'the game is paused');
  await pause(500);
  const still = (await traceLines(page)).filter((l) => l.state === 'PlayFrame');
  assert.ok(still.slice(play.length).every((l) => l.paused !== 0 && l.delivered === play.at(-1).delivered), 'and stays so');
  // P plays on, as ever.
  await page.keyboard.press('KeyP');
  await pause(500);
  assert.equal(await page.$eval('#paused', (p) => p.hidden), true);
  await context.close();
});

test('a screen reader hears the game\'s state as it changes: playing, paused, the game\'s end, a demo, a new record', async () => {
  const page = await freshPage();
  await running(page);
  assert.equal(await page.$eval('#state', (s) => s.getAttribute('aria-live')), 'polite');
  const heard = () => page.$eval('#state', (s) => s.textContent);
  await pause(1500);
  await page.keyboard.press('Space');
  await pause(2500);
  const steps = [['KeyU', 3000, 'Playing'], ['KeyP', 500, 'Paused'], ['KeyP', 500, 'Playing'],
    ['Escape', 1500, 'Game over: 0 gifts delivered; the record is 0']];
  for (const [key, wait, said] of steps) {
    await page.keyboard.press(key);
    await pause(wait);
    assert.equal(await heard(), said, key);
  }
  await page.keyboard.press('Space');   // the map closes; the menu
  await pause(2500);
  assert.equal(await heard(), 'Menu');
  await page.keyboard.press('KeyD');    // a demo
  await pause(2500);
  assert.equal(await heard(), 'Demo');
  await programWrites(page, [7, 0], '# giftrelay-recording 1\n');
  await page.waitForFunction(() => document.getElementById('state').textContent === 'A new record: 7 gifts', { timeout: 5000 });
  await page.close();
});

test('a screen reader hears a scripted game\'s menu, each gift delivered with its level, and the map\'s record', async () => {
  const page = await freshPage();
  // Every text the line takes, in order (each is a text node of its own): the run goes faster
  // than anyone could read it.
  await page.evaluateOnNewDocument(() => {
    window.heard = [];
    document.addEventListener('DOMContentLoaded', () => {
      new MutationObserver((changes) => changes.forEach((c) => c.addedNodes.forEach((n) => window.heard.push(n.textContent))))
        .observe(document.getElementById('state'), { childList: true });
    });
  });
  const keys = fs.readFileSync(path.join(recordings, 'level_ten.keys'), 'utf8');
  await page.goto(base + 'index.html?' + new URLSearchParams({ keys, 'start-time': '12:00:00.00' }));
  await page.waitForFunction(() => window.giftRelay && window.giftRelay.status !== undefined, { timeout: 120000 });
  const heard = await page.evaluate(() => window.heard);
  const delivered = heard.filter((s) => /^Delivered /.test(s));
  assert.equal(heard[0], 'Menu', heard.join(' | '));
  assert.deepEqual(delivered.slice(0, 6), ['Delivered 1, level 1', 'Delivered 2, level 1', 'Delivered 3, level 1',
    'Delivered 4, level 1', 'Delivered 5, level 2', 'Delivered 6, level 2']);
  assert.equal(delivered.at(-1), 'Delivered 48, level 10');
  const map = heard.indexOf('48 gifts delivered; the record is 48');
  assert.ok(map > heard.lastIndexOf('Delivered 48, level 10'), heard.slice(-5).join(' | '));
  assert.equal(heard[map + 1], 'Menu', 'the menu again after the map');
  await page.close();
});
