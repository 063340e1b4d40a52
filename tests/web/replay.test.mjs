// Replays in the page (index.html#replay=CODE) in headless Chromium: a game recorded in the
// window (tests/fixtures/recordings/window_game.keys) and others, made a link by the native
// `giftrelay --share` gives the native headless replay's result and trace; a link that cannot
// be read is one line on the page, and the visit goes on to the menu.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { serve } from './static_server.mjs';
import { gifFrames, pngRgb } from './pictures.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.GR_SITE || path.join(root, 'build-web/site');
const native = process.env.GR_NATIVE || path.join(root, 'build/giftrelay');
const pictures = process.env.GR_PICTURES || path.join(root, 'build/pictures');
const recordings = path.join(root, 'tests/fixtures/recordings');


let browser, server, base;
const temporary = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'replay.js')), `no web build at ${site} (make web)`);
  server = await serve(site);
  base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-web-replay-'));
  temporary.push(profile);
  browser = await launchChromium(profile);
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

// The native headless replay of a recording (a file, or a link): its trace, and for a file,
// what the page says of it (`summary`) and the first retrace the page shows (`origin`).
function nativeReplay(recording) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-native-replay-'));
  temporary.push(dir);
  for (const f of fs.readdirSync(pictures)) fs.copyFileSync(path.join(pictures, f), path.join(dir, f));
  const run = spawnSync(native, ['--headless', '-C', dir, '--replay', recording, '--trace', 'trace.jsonl'],
    { encoding: 'utf8' });
  const trace = fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').split('\n');
  trace.pop();
  if (!fs.existsSync(recording)) return { status: run.status, trace };
  const origin = nativeOpening(dir, ['--replay', recording], trace);
  return { status: run.status, trace, summary: { status: run.status, ...openedGame(trace, origin), retraces: JSON.parse(trace.at(-1)).retrace },
    origin };
}

// The player's games of a run, from its trace: how many.
const gamesPlayed = (trace) => trace.map((l) => JSON.parse(l))
  .filter((l, i, all) => l.state === 'PlayFrame' && l.demo === 0 && (i === 0 || all[i - 1].state !== 'PlayFrame')).length;

// The first retrace a page shows of a run (`watch`: the native options that replay it, in
// `dir`): the start of the last game the player played in it, where the native GIF of that
// game starts.
function nativeOpening(dir, watch, trace) {
  const game = `game ${gamesPlayed(trace)}`;
  const run = spawnSync(native, ['--headless', '-C', dir, ...watch, '--gif', 'run.gif', '--gif-from', game, '--gif-to', game],
    { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return gifFrames(new Uint8Array(fs.readFileSync(path.join(dir, 'run.gif')))).origin;
}

// The gifts and level of the game a replay opens at, at its last frame: the player's game
// whose frames come first from `origin` on.
function openedGame(trace, origin) {
  const lines = trace.map((l) => JSON.parse(l));
  let at = lines.findIndex((l) => l.retrace >= origin && l.state === 'PlayFrame');
  while (at + 1 < lines.length && lines[at + 1].state === 'PlayFrame') at++;
  return { delivered: lines[at].delivered, level: lines[at].level };
}

// What the page says of a replay: its gifts, level and the time of the part it shows, from the
// retrace the native record game's GIF starts at (the game it opens at's first frame) to the
// run's end. `recording`: a recording, or a folder to watch the record's game of.
function nativeSummaryLine(recording, summary) {
  const from = fs.statSync(recording).isDirectory() ? nativeOpening(recording, ['--replay-record'], nativeRecordReplay(recording).trace)
    : nativeReplay(recording).origin;
  const seconds = Math.round((summary.retraces - from) / 70.086);
  const time = seconds >= 60 ? `${Math.floor(seconds / 60)} min ${seconds % 60} s` : `${seconds} s`;
  return `Replay: ${summary.delivered} gift${summary.delivered === 1 ? '' : 's'} delivered, level ${summary.level}, ${time}`;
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
    assert.equal(said, nativeSummaryLine(recording, expected.summary), name);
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

test('on a touch screen a replay shows its own controls as large as the touch buttons, and not the game\'s', async () => {
  const share = spawnSync(native, ['--share', path.join(recordings, 'short_game.keys'), '--share-base', base + 'index.html'],
    { encoding: 'utf8' });
  assert.equal(share.status, 0, share.stderr);
  const page = await freshPage();
  await page.setViewport({ width: 393, height: 851, hasTouch: true, isMobile: true });
  await page.goto(share.stdout.trim());
  await page.waitForSelector('#replay-controls', { visible: true, timeout: 120000 });
  const shown = await page.evaluate(() => {
    const size = (e) => { const r = e.getBoundingClientRect(); return [r.width, r.height]; };
    return { pads: [...document.querySelectorAll('.pad button')].map((b) => b.offsetParent !== null),
      hint: document.getElementById('hint').offsetParent !== null,
      controls: [...document.querySelectorAll('#replay-controls button')].map(size) };
  });
  assert.deepEqual(shown.pads.filter(Boolean), [], 'no game buttons during a replay');
  assert.equal(shown.hint, false, 'no hint to tap the picture during a replay');
  assert.ok(shown.controls.length >= 7);
  for (const [w, h] of shown.controls) assert.ok(w >= 64 && h >= 64, `a replay control of ${w} x ${h}`);
  await page.close();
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

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The buttons a game's end brings: in the button row, or where the row has no room for them,
// in its "More" menu, opened.
async function showGameButtons(page) {
  await page.waitForFunction(() => !document.getElementById('share-game').hidden, { timeout: 30000 });
  if (await page.$eval('#share-game', (b) => b.offsetParent === null)) await page.click('#more');
  await page.waitForSelector('#share-game', { visible: true });
}

// What the page's "Share this game" shows once the clipboard has answered.
async function shareShown(page) {
  await showGameButtons(page);
  await page.click('#share-game');
  await page.waitForSelector('#share-link', { visible: true });
  return page.evaluate(() => ({ note: document.getElementById('share-note').textContent,
    link: document.getElementById('share-link').value, focused: document.activeElement.id }));
}

test('a game played in the page in real time, shared as a link, plays in a fresh page as the native headless replay', async () => {
  const page = await freshPage();
  // A browser that refuses the clipboard, as one without the permission does.
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'clipboard', { configurable: true,
      value: { writeText: () => Promise.reject(new DOMException('refused', 'NotAllowedError')) } });
  });
  // ?trace=1 keeps the live run's trace, to hold against the replay's.
  await page.goto(base + 'index.html?trace=1');
  await page.waitForFunction(() => window.giftRelayPage && window.giftRelayPage.draws > 0, { timeout: 60000 });
  assert.equal(await page.$eval('#share-game', (b) => b.hidden), true, 'nothing to share before a game');
  assert.equal(await page.$eval('#watch-record-game', (b) => b.hidden), true, 'no record game without a record');
  await page.evaluate(() => {
    window.games = [];
    window.giftRelayPage.onGameEnd((recording) => {
      window.games.push(recording);
      window.liveTrace = window.Module.readTrace();
    });
  });
  await page.focus('#screen');
  // Played as a player does, at the moments the keys happen to come.
  await pause(1500);
  await page.keyboard.press('u');
  await pause(1200);
  for (const key of ['ArrowRight', 'ArrowRight', 'ArrowLeft', 'p', 'p', 'ArrowLeft', 'ArrowRight']) {
    await page.keyboard.press(key);
    await pause(150 + Math.floor(Math.random() * 250));
  }
  await page.keyboard.press('Escape');
  await page.waitForSelector('#share-game', { visible: true, timeout: 30000 });
  const recording = (await page.evaluate(() => window.games))[0];
  assert.match(recording, /^# giftrelay-recording 1\n# start-time \d\d:\d\d:\d\d\.\d\d\n/);
  assert.match(recording, /\d+ u\n(.*\n)*\d+ Right\n(.*\n)*\d+ Esc\n\d+ Quit\n$/);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'gr-page-game-')), 'page_game.keys');
  temporary.push(path.dirname(file));
  fs.writeFileSync(file, recording);
  const expected = nativeReplay(file);
  assert.equal(expected.status, 0);
  assert.ok(expected.trace.some((line) => line.includes('"PlayFrame"')), 'the replay plays the game');
  // The game as it was played live, frame for frame, is the replay's.
  const live = await page.evaluate(() => window.liveTrace);
  assert.ok(live.some((line) => line.includes('"PlayFrame"')), 'the live trace has the game');
  assert.deepEqual(live, expected.trace.slice(0, live.length), 'the live run and its replay part');

  // Refused, the link is shown selected, to copy by hand; given, it is copied and shown too.
  const refused = await shareShown(page);
  assert.equal(refused.note, 'Copy this link:');
  assert.equal(refused.focused, 'share-link');
  assert.match(refused.link, new RegExp(`^${base}index\\.html#replay=1[A-Za-z0-9_-]+$`));
  await page.evaluate(() => {
    window.copied = [];
    Object.defineProperty(navigator, 'clipboard', { configurable: true,
      value: { writeText: (text) => { window.copied.push(text); return Promise.resolve(); } } });
  });
  await page.click('#share-game');
  await page.waitForFunction(() => window.copied.length === 1);
  assert.equal(await page.evaluate(() => window.copied[0]), refused.link);
  assert.equal(await page.$eval('#share-note', (n) => n.textContent), 'Link copied:');
  // The native program reads the page's link as the same game.
  assert.deepEqual(nativeReplay(refused.link).trace, expected.trace);

  const fresh = await freshPage();
  await fresh.goto(refused.link.replace('index.html#', 'index.html?trace=1#'));
  await fresh.waitForFunction(() => window.giftRelay && window.giftRelay.replay, { timeout: 120000 });
  assert.deepEqual(await fresh.evaluate(() => window.giftRelay.replay), expected.summary);
  await fresh.click('.speed[data-speed="8"]');
  await fresh.waitForFunction(() => window.giftRelay && window.giftRelay.trace, { timeout: 300000 });
  const got = await fresh.evaluate(() => window.giftRelay);
  assert.equal(got.status, 0);
  assert.deepEqual(got.trace, expected.trace);
  await fresh.close();

  // "Watch it" replays the game in this page.
  await page.click('#watch-game');
  await page.waitForFunction(() => window.giftRelay && window.giftRelay.replay, { timeout: 120000 });
  assert.equal(page.url(), refused.link);
  assert.deepEqual(await page.evaluate(() => window.giftRelay.replay), expected.summary);
  assert.notEqual(await page.$('#replay-controls'), null);
  assert.equal(await page.$('#share-game'), null, 'a replay offers nothing to share');
  await page.close();
});

test('on a touch screen the game buttons are as large as the touch controls, and a game becomes the native link', async () => {
  const page = await freshPage();
  await page.setViewport({ width: 844, height: 390, hasTouch: true, isMobile: true });
  await page.goto(base + 'index.html');
  await page.waitForFunction(() => window.giftRelayPage && window.giftRelayPage.draws > 0, { timeout: 60000 });
  // The game's end as the machine tells it, with a recording made in the window.
  const recording = fs.readFileSync(path.join(recordings, 'window_game.keys'), 'utf8');
  await page.evaluate((text) => window.Module.gameEnded(text), recording);
  await showGameButtons(page);
  const sizes = await page.evaluate(() => {
    const size = (e) => { const r = e.getBoundingClientRect(); return [r.width, r.height]; };
    return { pad: size(document.querySelector('.pad button')),
      games: ['share-game', 'watch-game', 'gif-game'].map((id) => size(document.getElementById(id))) };
  });
  for (const [w, h] of sizes.games) assert.ok(w >= sizes.pad[0] && h >= sizes.pad[1], `a button of ${w} x ${h}`);
  const link = (await shareShown(page)).link;
  const share = spawnSync(native, ['--share', path.join(recordings, 'window_game.keys')], { encoding: 'utf8' });
  assert.deepEqual(nativeReplay(link).trace, nativeReplay(path.join(recordings, 'window_game.keys')).trace);
  assert.ok(link.length - link.indexOf('#') < share.stdout.trim().length + 40, 'about as short as the native link');
  // "Download GIF": the game's GIF, as the native --gif writes it for the same recording.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-game-gif-'));
  temporary.push(dir);
  await downloadsInto(page, dir);
  await showGameButtons(page);
  await page.click('#gif-game');
  const gif = gifFrames(new Uint8Array(await downloaded(dir, 'giftrelay-replay.gif', 120000)));
  for (const f of fs.readdirSync(pictures)) fs.copyFileSync(path.join(pictures, f), path.join(dir, f));
  assert.equal(spawnSync(native, ['--headless', '-C', dir, '--replay', path.join(recordings, 'window_game.keys'),
    '--gif', 'native.gif']).status, 0);
  const nativeGif = gifFrames(new Uint8Array(fs.readFileSync(path.join(dir, 'native.gif'))));
  assert.deepEqual(gif.frames.map((f) => [f.retrace, f.delay]), nativeGif.frames.map((f) => [f.retrace, f.delay]));
  assert.ok(gif.frames.every((f, i) => f.rgb.equals(nativeGif.frames[i].rgb)), 'the same pictures');
  await page.close();
});

// The record's game and record of a session played natively from `keys`, in a folder of its
// own; `record` in place of the record the session set, when given.
function nativeRecordGame(keys, record) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-record-game-'));
  temporary.push(dir);
  for (const f of fs.readdirSync(pictures)) fs.copyFileSync(path.join(pictures, f), path.join(dir, f));
  assert.equal(spawnSync(native, ['--headless', '-C', dir, '--keys', keys]).status, 0);
  if (record !== undefined) fs.writeFileSync(path.join(dir, 'enkka.dat'), Buffer.from([record & 255, record >> 8]));
  return dir;
}

// A browser whose storage holds the record and record's game of `dir`: the files as the game
// writes them in the page's folder when it sets the record (the record's game first, then the
// record), which the page stores both. Its next page, at the page.
async function storedInBrowser(dir) {
  const played = await freshPage();
  await played.goto(base + 'index.html');
  await played.waitForFunction(() => window.giftRelayPage && window.giftRelayPage.draws > 0, { timeout: 60000 });
  assert.equal(await played.$eval('#watch-record-game', (b) => b.hidden), true);
  await played.evaluate((rec, dat) => {
    window.Module.FS.writeFile('/game/enkka.rec', rec);
    window.Module.FS.writeFile('/game/enkka.dat', new Uint8Array(dat));
  }, fs.readFileSync(path.join(dir, 'enkka.rec'), 'utf8'), [...fs.readFileSync(path.join(dir, 'enkka.dat'))]);
  // Kept here, it is offered at once.
  await played.waitForSelector('#watch-record-game', { visible: true, timeout: 10000 });
  const page = await played.browserContext().newPage();
  await played.close();
  await page.goto(base + 'index.html');
  return page;
}

// The native `--replay-record` of a folder: its trace and summary.
function nativeRecordReplay(dir) {
  fs.rmSync(path.join(dir, 'trace.jsonl'), { force: true });
  const run = spawnSync(native, ['--headless', '-C', dir, '--replay-record', '--trace', 'trace.jsonl'], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  const trace = fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').trim().split('\n');
  const last = JSON.parse(trace[trace.length - 1]);
  return { trace, summary: { status: 0, delivered: last.delivered, level: last.level, retraces: last.retrace } };
}

test('the game that set the record is kept with the record in the browser, and the page offers to watch it', async () => {
  // A game to level ten; a session of two games that each set a record, the second the higher.
  for (const name of ['level_ten.keys', 'two_records.keys']) {
    const dir = nativeRecordGame(path.join(recordings, name));
    const expected = nativeRecordReplay(dir);
    // A later visit in the same browser offers the record's game, once it plays to the record,
    // and watches it as --replay-record does: from the game that set the record.
    const page = await storedInBrowser(dir);
    await page.waitForSelector('#watch-record-game', { visible: true, timeout: 60000 });
    await page.click('#watch-record-game');
    await page.waitForFunction(() => window.giftRelay && window.giftRelay.replay, { timeout: 120000 });
    assert.equal(new URL(page.url()).hash, '#replay-record');
    assert.deepEqual(await page.evaluate(() => window.giftRelay.replay), expected.summary, name);
    assert.equal(await page.evaluate(() => document.getElementById('message').textContent),
      nativeSummaryLine(dir, expected.summary), name);
    // Its GIF opens where the native one does, with the game that set the record.
    const downloads = path.join(dir, 'downloads');
    fs.mkdirSync(downloads);
    await downloadsInto(page, downloads);
    await page.click('#replay-gif');
    const gif = gifFrames(new Uint8Array(await downloaded(downloads, 'giftrelay-replay.gif', 120000)));
    const nativeGif = gifFrames(new Uint8Array(fs.readFileSync(path.join(dir, 'run.gif'))));
    assert.equal(gif.origin, nativeGif.origin, name);
    assert.equal(gif.frames.length, nativeGif.frames.length, name);
    // Watched to its end at the fastest speed, it is the native replay's run.
    await page.click('.speed[data-speed="8"]');
    await page.waitForFunction(() => window.giftRelay && window.giftRelay.status !== undefined, { timeout: 300000 });
    assert.equal(await page.evaluate(() => window.giftRelay.status), 0);
    await page.close();
  }
});

test('a stored record game that does not play to the stored record is not offered, and says so in one line', async () => {
  // The level-ten game (48 gifts) kept with a record of 60, as a record file put back would leave it.
  const dir = nativeRecordGame(path.join(recordings, 'level_ten.keys'), 60);
  const check = spawnSync(native, ['--headless', '-C', dir, '--replay-record'], { encoding: 'utf8' });
  assert.equal(check.status, 1);
  const line = check.stderr.trim();
  assert.equal(line, 'giftrelay: enkka.rec does not end in the record of enkka.dat (60): it is ignored');
  const page = await storedInBrowser(dir);
  await page.waitForFunction((said) => document.getElementById('message').textContent === said, { timeout: 60000 }, line);
  assert.equal(await page.$eval('#watch-record-game', (b) => b.hidden), true);
  assert.deepEqual(await page.$$eval('#message div', (divs) => divs.map((d) => d.textContent)), [line]);
  // The visit goes on as any: the record is the stored one.
  assert.match(await page.$eval('#record', (r) => r.textContent), /60 gifts/);
  await page.close();
});

// Downloads into `dir`: the page's downloads go there, and the file once it is whole.
async function downloadsInto(page, dir) {
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir,
    browserContextId: page.browserContext().id });
}

async function downloaded(dir, name, timeout) {
  const file = path.join(dir, name);
  for (const end = Date.now() + timeout; Date.now() < end; await pause(200)) {
    if (fs.existsSync(file) && !fs.readdirSync(dir).some((f) => f.endsWith('.crdownload'))) return fs.readFileSync(file);
  }
  assert.fail(`no ${name} downloaded within ${timeout} ms`);
}

test('"Download GIF" makes in the page, on the headless machine, the GIF the native --gif writes', async () => {
  const recording = path.join(recordings, 'short_game.keys');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-gif-'));
  temporary.push(dir);
  for (const f of fs.readdirSync(pictures)) fs.copyFileSync(path.join(pictures, f), path.join(dir, f));
  // The native GIF, the trace of the run and screenshots at two neighbouring retraces here and
  // there: only every second retrace is held.
  const shots = [];
  for (let r = 420; r < 1500; r += 61) shots.push(r, r + 1);
  const run = spawnSync(native, ['--headless', '-C', dir, '--replay', recording, '--gif', 'native.gif',
    '--trace', 'trace.jsonl', ...shots.flatMap((r) => ['--screenshot', `${r}:shot-${r}.png`])], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  const end = JSON.parse(fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').trim().split('\n').pop()).retrace;
  const nativeGif = gifFrames(new Uint8Array(fs.readFileSync(path.join(dir, 'native.gif'))));

  const share = spawnSync(native, ['--share', recording, '--share-base', base + 'index.html'], { encoding: 'utf8' });
  const page = await freshPage();
  const downloads = path.join(dir, 'downloads');
  fs.mkdirSync(downloads);
  await downloadsInto(page, downloads);
  await page.goto(share.stdout.trim());
  await page.waitForSelector('#replay-gif', { visible: true, timeout: 120000 });
  // Made while the replay is paused: the GIF is the headless machine's, not what is watched.
  await page.click('#replay-play');
  await page.click('#replay-gif');
  assert.equal(await page.$eval('#replay-gif', (b) => b.disabled), true, 'pressed once while it is made');
  const gif = gifFrames(new Uint8Array(await downloaded(downloads, 'giftrelay-replay.gif', 120000)));
  await page.waitForFunction(() => !document.getElementById('replay-gif').disabled);
  assert.equal(await page.$eval('#replay-gif', (b) => b.textContent), 'Download GIF');
  await page.close();

  // 320 x 200, looping, in the 256 colours of the game, every frame drawn over the one before.
  assert.deepEqual([gif.width, gif.height, gif.loops], [320, 200, 0]);
  assert.ok(gif.frames.every((f) => f.paletteSize === 256 && f.disposal === 1 && f.delay >= 2));
  // The native file's frames, picture for picture and hundredth for hundredth.
  assert.equal(gif.origin, nativeGif.origin);
  assert.equal(gif.frames.length, nativeGif.frames.length);
  for (let i = 0; i < gif.frames.length; i++) {
    assert.equal(gif.frames[i].retrace, nativeGif.frames[i].retrace, `frame ${i}`);
    assert.equal(gif.frames[i].delay, nativeGif.frames[i].delay, `frame ${i}`);
    assert.ok(gif.frames[i].rgb.equals(nativeGif.frames[i].rgb), `frame ${i} at retrace ${gif.frames[i].retrace}`);
  }
  // What the headless machine shows at the held retraces of the run's best game (its only one),
  // from its fade in to the close of its map: past the key that closes it (the recording's last),
  // and short of the menu the run ends at.
  assert.ok(gif.origin > 250 && gif.origin < 400, `starts at retrace ${gif.origin}`);
  const mapClosed = Number(fs.readFileSync(recording, 'utf8').trim().split('\n').pop().split(' ')[0]);
  const seconds = gif.hundredths / 100;
  assert.ok(seconds >= (mapClosed - gif.origin) / 70.086 && seconds < (end - gif.origin) / 70.086,
    `${seconds} s from retrace ${gif.origin}: the map closes at ${mapClosed}, the run ends at ${end}`);
  // It plays at the game's own speed: its delays add up to the retraces its frames span.
  const spanned = (gif.frames.at(-1).retrace + 2 - gif.origin) / 70.086;
  assert.ok(Math.abs(seconds - spanned) <= spanned * 0.01, `${seconds} s for ${spanned} s`);
  let compared = 0;
  for (const r of shots) {
    if ((r - gif.origin) % 2 !== 0 || r >= mapClosed) continue;
    const shown = gif.frames.filter((f) => f.retrace <= r).pop();
    assert.ok(shown.rgb.equals(pngRgb(path.join(dir, `shot-${r}.png`)).rgb), `retrace ${r}`);
    compared++;
  }
  assert.ok(compared >= 10);
});
