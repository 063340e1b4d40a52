// The record table in the page, in headless Chromium against a real giftrelay-server (SQLite in
// a folder of the test's own, a port the system picks): a game played in the page is submitted,
// seen at its rank, watched from the table and removed; a table that is down and one that is
// busy are one line each while the game plays on; and a page with no table configured sends no
// request beyond its own files.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { serve } from './static_server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.GR_SITE || path.join(root, 'build-web/site');
const native = process.env.GR_NATIVE || path.join(root, 'build/giftrelay');
const serverProgram = process.env.GR_SERVER || path.join(root, 'build/giftrelay-server');
const recordings = path.join(root, 'tests/fixtures/recordings');

let browser;
const temporary = [];
const servers = [];

function tempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  temporary.push(dir);
  return dir;
}

// A giftrelay-server of the test's own; resolves to its address once it listens.
function startTable(args = []) {
  const dir = tempDir('gr-web-table-');
  const child = spawn(serverProgram, ['--listen', '127.0.0.1:0', '--db', `sqlite:${dir}/table.db`, ...args],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  servers.push(child);
  return new Promise((resolve, reject) => {
    let out = '';
    const take = (chunk) => {
      out += chunk;
      const m = out.match(/listening on (http:\/\/[0-9.]+:\d+)\//);
      if (m) resolve({ url: m[1], db: `${dir}/table.db`, child });
    };
    child.stdout.on('data', take);
    child.stderr.on('data', take);
    child.on('exit', () => reject(new Error(`giftrelay-server ended: ${out}`)));
  });
}

function stopTable(table) {
  return new Promise((resolve) => {
    if (table.child.exitCode !== null) return resolve();
    table.child.removeAllListeners('exit');
    table.child.on('exit', () => resolve());
    table.child.kill('SIGTERM');
  });
}

function submitNatively(url, file) {
  const run = spawnSync(native, ['--submit', url, '--name', 'Seed', path.join(recordings, file)], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
}

async function json(url, options) {
  const res = await fetch(url, options);
  return { status: res.status, body: await res.json() };
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'records.js')), `no web build at ${site} (make web)`);
  assert.ok(fs.existsSync(serverProgram), `no ${serverProgram} (make)`);
  browser = await launchChromium(tempDir('gr-web-records-'));
});

after(async () => {
  await browser?.close();
  for (const child of servers) if (child.exitCode === null) child.kill('SIGTERM');
  for (const dir of temporary) fs.rmSync(dir, { recursive: true, force: true });
});

// A page of its own, every request and console error it makes noted.
async function freshPage(viewport = { width: 960, height: 700 }) {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.setViewport(viewport);
  page.requests = [];
  page.errors = [];
  page.on('request', (r) => page.requests.push(r.url()));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  page.on('pageerror', (e) => page.errors.push(String(e)));
  return page;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function started(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.giftRelayPage && window.giftRelayPage.draws > 0, { timeout: 60000 });
}

// A short game played with the keyboard: a new game, a few moves, Escape; the page offers it
// (`offered`: the button that shows then).
async function playAGame(page, offered = '#submit-game, #more') {
  await page.focus('#screen');
  await pause(1500);
  await page.keyboard.press('u');
  await pause(1200);
  for (const key of ['ArrowRight', 'ArrowLeft', 'ArrowRight']) {
    await page.keyboard.press(key);
    await pause(200);
  }
  await page.keyboard.press('Escape');
  // In the button row, or in its "More" menu where the row has no room for it.
  await page.waitForFunction((s) => document.querySelector(s) && !document.querySelector(s).hidden, { timeout: 30000 }, offered);
  if (await page.$eval(offered, (b) => b.offsetParent === null)) await page.click('#more');
  await page.waitForSelector(offered, { visible: true, timeout: 30000 });
}

const text = (page, selector) => page.$eval(selector, (e) => e.textContent);

// Presses a button of the page's row, opening More first when the row had no room for it.
async function pressRowButton(page, selector) {
  if (!(await page.$eval(selector, (b) => b.offsetParent !== null))) await page.click('#more');
  await page.click(selector);
}

test('served by giftrelay-server: a game played here goes on the table at its rank, is watched from it and removed', async () => {
  const table = await startTable(['--site', site]);
  submitNatively(table.url, 'level_ten.keys');  // 48 gifts: the page's short game comes second
  const page = await freshPage();
  await started(page, table.url + '/index.html');
  await page.waitForSelector('#records-button', { visible: true });
  // From the keyboard: Enter on the button opens the table, Escape closes it and the keys are
  // the game's again.
  await page.focus('#records-button');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#records-top tbody tr', { visible: true });
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#records', (e) => e.hidden), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await playAGame(page);

  // A name the table would refuse is one line, before anything is sent; then a name it takes,
  // with a quote in it.
  await pressRowButton(page, '#submit-game');
  await page.type('#submit-name', 'x<b>');
  const sent = page.requests.length;
  await page.click('#submit-send');
  assert.equal(await text(page, '#submit-result'), "A name is 1 to 16 letters, digits, spaces and -_.' only.");
  assert.equal(page.requests.length, sent);
  await page.$eval('#submit-name', (e) => { e.value = ''; });
  await page.type('#submit-name', "Aino's elf");
  await page.click('#submit-send');
  await page.waitForFunction(() => /^On the table/.test(document.getElementById('submit-result').textContent),
    { timeout: 20000 });
  assert.match(await text(page, '#submit-result'), /^On the table at rank 2: \d+ gifts?, level \d+\.$/);
  // The same game again is the entry already there.
  await page.click('#submit-send');
  await page.waitForFunction(() => /already/.test(document.getElementById('submit-result').textContent));
  assert.match(await text(page, '#submit-result'), /^This game is already on the table, at rank 2: /);

  // The table: both entries in order, the name as text; the player's own below with its rank.
  await pressRowButton(page, '#records-button');
  await page.waitForFunction(() => document.querySelectorAll('#records-top tbody tr').length === 2);
  await page.waitForSelector('#records-own tbody tr', { visible: true });
  const rows = await page.$$eval('#records-top tbody tr', (trs) => trs.map((tr) =>
    [...tr.querySelectorAll('td')].slice(0, 4).map((td) => td.textContent)));
  assert.deepEqual(rows.map((r) => [r[0], r[1]]), [['1', 'Seed'], ['2', "Aino's elf"]]);
  assert.deepEqual(rows[0].slice(2), ['48', '10']);
  assert.equal(await text(page, '#records-own tbody tr .records-rank'), '2');
  const own = await page.$eval('#records-own tbody tr', (tr) => tr.dataset.id);

  // ▶ watches the entry's own game: the page opens #replay= with the code the table holds.
  const entry = await json(`${table.url}/api/v1/entries/${own}`);
  await page.click('#records-top tbody tr:nth-child(2) .records-watch');
  await page.waitForFunction(() => window.giftRelay && window.giftRelay.replay, { timeout: 120000 });
  assert.equal(new URL(page.url()).hash, '#replay=' + entry.body.code);

  // Back on the page: the name is remembered, and the entry is taken back with the kept token.
  await started(page, table.url + '/index.html');
  await page.waitForSelector('#records-button', { visible: true });
  assert.equal(await page.$eval('#submit-name', (e) => e.value), "Aino's elf");
  await page.click('#records-button');
  await page.waitForSelector('#records-own tbody tr .records-remove', { visible: true });
  await page.click('#records-own tbody tr .records-remove');
  await page.waitForFunction(() => document.querySelector('#records .records-status').textContent === 'Removed from the table.');
  const top = await json(`${table.url}/api/v1/top`);
  assert.deepEqual(top.body.entries.map((e) => e.name), ['Seed']);
  assert.deepEqual(page.errors, []);
  await page.close();
  await stopTable(table);
});

test('a table that is down or busy is one line, and the game plays on', async () => {
  // The page from a plain web server, the table elsewhere: it lets that page in (CORS). One
  // page is told its table by ?records=, the other by its site's records.json, as a build
  // with -DGR_RECORDS_URL= writes it.
  const files = await serve(site);
  const base = `http://127.0.0.1:${files.address().port}/`;
  const copy = tempDir('gr-web-site-');
  fs.cpSync(site, copy, { recursive: true });
  const copied = await serve(copy);
  const copyBase = `http://127.0.0.1:${copied.address().port}/`;
  const busy = await startTable(['--allow-origin', copyBase.replace(/\/$/, '')]);
  fs.writeFileSync(path.join(copy, 'records.json'), JSON.stringify({ url: busy.url }) + '\n');
  submitNatively(busy.url, 'short_game.keys');
  const down = await startTable();
  await stopTable(down);
  // The busy table's database held by another writer: its submissions are answered 503.
  const holder = spawn('sqlite3', [busy.db], { stdio: ['pipe', 'ignore', 'ignore'] });
  holder.stdin.write('BEGIN EXCLUSIVE;\n');
  const cases = [
    { what: 'down', page: `${base}index.html?records=${encodeURIComponent(down.url)}`,
      line: 'The record table does not answer; the game plays on.' },
    { what: 'busy', page: `${copyBase}index.html`, line: 'The table is busy, try again.' },
  ];
  try {
    for (const c of cases) {
      const page = await freshPage();
      await started(page, c.page);
      await page.waitForSelector('#records-button', { visible: true });
      await playAGame(page);
      await pressRowButton(page, '#submit-game');
      await page.type('#submit-name', 'Aino');
      await page.click('#submit-send');
      await page.waitForFunction((line) => document.getElementById('submit-result').textContent === line,
        { timeout: 20000 }, c.line);
      // The game goes on: a key leaves the map for the menu, whose snow keeps falling.
      const draws = await page.evaluate(() => window.giftRelayPage.draws);
      await page.focus('#screen');
      await page.keyboard.press('x');
      await pause(1500);
      assert.ok(await page.evaluate(() => window.giftRelayPage.draws) > draws, `${c.what}: the page still draws`);
      // Only the browser's own note of the failed request, nothing of the page's.
      assert.deepEqual(page.errors.filter((e) => !/^Failed to load resource/.test(e)), [], c.what);
      await page.close();
    }
  } finally {
    holder.stdin.end('ROLLBACK;\n');
    files.close();
    copied.close();
    await stopTable(busy);
  }
});

test('with no table configured the page shows none and sends nothing beyond its own files', async () => {
  const files = await serve(site);
  const base = `http://127.0.0.1:${files.address().port}/`;
  const page = await freshPage();
  await started(page, base + 'index.html');
  await playAGame(page, '#share-game');  // a game to share, none to submit
  assert.equal(await page.$('#records-button'), null);
  assert.equal(await page.$('#submit-game'), null);
  const elsewhere = page.requests.filter((u) => !u.startsWith(base) || u.includes('/api/'));
  assert.deepEqual(elsewhere, []);
  assert.deepEqual(page.errors, []);
  await page.close();
  files.close();
});

test('More pages on by the table\'s cursor', async () => {
  const table = await startTable(['--site', site, '--rate', '0']);
  // Eleven different games: the short game, its first key a retrace later each time.
  const dir = tempDir('gr-web-games-');
  const game = fs.readFileSync(path.join(recordings, 'short_game.keys'), 'utf8');
  for (let i = 0; i < 11; i++) {
    const file = path.join(dir, `game${i}.keys`);
    fs.writeFileSync(file, game.replace(/^50 u$/m, `${50 + i} u`));
    const run = spawnSync(native, ['--submit', table.url, '--name', `Elf ${i}`, file], { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
  }
  const page = await freshPage();
  await started(page, table.url + '/index.html');
  await page.waitForSelector('#records-button', { visible: true });
  await page.click('#records-button');
  await page.waitForSelector('#records-more', { visible: true });
  const ranks = () => page.$$eval('#records-top tbody tr .records-rank', (tds) => tds.map((td) => td.textContent));
  assert.deepEqual(await ranks(), ['1', '2', '3', '4', '5', '6', '7', '8', '9', '10']);
  await page.click('#records-more');
  await page.waitForFunction(() => document.querySelectorAll('#records-top tbody tr').length === 11);
  assert.equal((await ranks())[10], '11');
  assert.equal(await page.$eval('#records-more', (b) => b.hidden), true, 'nothing more after the last');
  assert.deepEqual(page.errors, []);
  await page.close();
  await stopTable(table);
});

test('on a phone the table and its buttons are 48 px targets and the panel fits the screen', async () => {
  const table = await startTable(['--site', site]);
  submitNatively(table.url, 'short_game.keys');
  for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
    const page = await freshPage({ ...viewport, hasTouch: true, isMobile: true });
    await started(page, table.url + '/index.html');
    await page.waitForSelector('#records-button', { visible: true });
    await page.tap('#records-button');
    await page.waitForSelector('#records-top tbody tr .records-watch', { visible: true });
    const sizes = await page.evaluate(() => [...document.querySelectorAll('#records-button, #records button')]
      .filter((b) => b.offsetParent !== null)
      .map((b) => { const r = b.getBoundingClientRect(); return [b.textContent, r.width, r.height, r.right]; }));
    for (const [label, w, h, right] of sizes) {
      assert.ok(w >= 48 && h >= 48, `${label}: ${w} x ${h} at ${viewport.width} x ${viewport.height}`);
      assert.ok(right <= viewport.width + 0.5, `${label} inside the screen's width`);
    }
    await page.close();
  }
  await stopTable(table);
});

test('on a phone, after a game, every button of the page is on the screen and a 48 px target', async () => {
  // After a game the page gains Share, Watch, GIF and Submit: more than a phone's row holds.
  const table = await startTable(['--site', site]);
  for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
    const page = await freshPage({ ...viewport, hasTouch: true, isMobile: true });
    await started(page, table.url + '/index.html');
    await page.waitForSelector('#help-close', { visible: true });
    const where = `at ${viewport.width} x ${viewport.height}`;
    const help = await page.$eval('#help-close', (b) => { const r = b.getBoundingClientRect(); return [r.width, r.height]; });
    assert.ok(help[0] >= 48 && help[1] >= 48, `How to play's Close: ${help[0]} x ${help[1]} ${where}`);
    await page.tap('#help-close');
    // Submit shows in the row, or under More where the row has no room; More is opened so
    // that its buttons are measured too.
    await playAGame(page, '#submit-game, #more');
    if (await page.$eval('#more', (b) => b.offsetParent !== null)) await page.tap('#more');
    const buttons = await page.evaluate(() => [...document.querySelectorAll('#bar button, #more-menu button')]
      .filter((b) => b.offsetParent !== null)
      .map((b) => { const r = b.getBoundingClientRect(); return [b.textContent, r.width, r.height, r.left, r.right]; }));
    assert.ok(buttons.some(([label]) => label === 'Submit to the table'), JSON.stringify(buttons));
    for (const [label, w, h, left, right] of buttons) {
      assert.ok(w >= 48 && h >= 48, `${label}: ${w} x ${h} ${where}`);
      assert.ok(left >= -0.5 && right <= viewport.width + 0.5, `${label} from ${left} to ${right}, off the screen ${where}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  }
  await stopTable(table);
});
