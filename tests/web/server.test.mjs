// The record table with the page it serves, in headless Chromium: the page is served by
// giftrelay-server on its own origin, codes the page itself makes of the golden recordings are
// verified natively, each gets what the native headless replay of the recording delivers, and
// the native `giftrelay --share` code of the same recording is the same entry.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.GR_SITE || path.join(root, 'build-web/site');
const native = process.env.GR_NATIVE || path.join(root, 'build/giftrelay');
const serverProgram = process.env.GR_SERVER || path.join(root, 'build/giftrelay-server');
const pictures = process.env.GR_PICTURES || path.join(root, 'build/pictures');
const recordings = path.join(root, 'tests/fixtures/recordings');

let browser, server, base;
const temporary = [];

function folder(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  temporary.push(dir);
  return dir;
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'replay.js')), `no web build at ${site} (make web)`);
  assert.ok(fs.existsSync(serverProgram), `no server at ${serverProgram}`);
  const db = path.join(folder('gr-web-server-'), 'table.db');
  server = spawn(serverProgram, ['--listen', '127.0.0.1:0', '--db', `sqlite:${db}`, '--site', site,
    '--pictures', pictures, '--rate', '0', '--verify-time', '30'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolve, reject) => {
    readline.createInterface({ input: server.stdout }).once('line', resolve);
    server.once('exit', (status) => reject(new Error(`the server ended with ${status}`)));
  });
  const port = /127\.0\.0\.1:(\d+)/.exec(line)[1];
  base = `http://127.0.0.1:${port}/`;
  browser = await launchChromium(folder('gr-web-server-profile-'));
});

after(async () => {
  await browser?.close();
  server?.kill('SIGTERM');
  for (const dir of temporary) fs.rmSync(dir, { recursive: true, force: true });
});

// The best game of a run as the native headless replay's trace shows it.
function nativeBest(recording) {
  const dir = folder('gr-web-server-native-');
  const run = spawnSync(native, ['--headless', '-C', pictures, '--replay', recording, '--trace', path.join(dir, 'trace.jsonl')],
    { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  let best = null, inGame = false, delivered = 0, level = 0;
  for (const line of fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').split('\n')) {
    if (!line) continue;
    const frame = JSON.parse(line);
    const playing = frame.state === 'PlayFrame' && frame.demo === 0;
    if (playing) {
      delivered = frame.delivered;
      level = frame.level;
    } else if (inGame && (best === null || delivered > best.gifts)) {
      best = { gifts: delivered, level };
    }
    inGame = playing;
  }
  return best;
}

test('codes the page makes verify natively, as the same entries as the native codes', async () => {
  const page = await (await browser.createBrowserContext()).newPage();
  const visit = await page.goto(base, { waitUntil: 'load' });
  assert.equal(visit.status(), 200);
  await page.waitForFunction(() => window.giftRelayReplayHooks && window.giftRelayReplayHooks.encode);
  for (const name of ['short_game.keys', 'two_games.keys', 'two_records.keys', 'window_game.keys', 'level_ten.keys']) {
    const file = path.join(recordings, name);
    const text = fs.readFileSync(file, 'utf8');
    const made = await page.evaluate(async (recording) => {
      const code = await window.giftRelayReplayHooks.encode(recording);
      const answer = await fetch('/api/v1/entries', { method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ code, name: 'page' }) });
      return { code, status: answer.status, body: await answer.json() };
    }, text);
    assert.equal(made.status, 201, `${name}: ${JSON.stringify(made.body)}`);
    const best = nativeBest(file);
    assert.equal(made.body.gifts, best.gifts, name);
    assert.equal(made.body.level, best.level, name);

    const share = spawnSync(native, ['--share', file], { encoding: 'utf8' });
    assert.equal(share.status, 0, share.stderr);
    const nativeCode = share.stdout.trim().replace(/^#replay=/, '');
    const again = await fetch(`${base}api/v1/entries`, { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ code: nativeCode, name: 'native' }) });
    const body = await again.json();
    assert.equal(again.status, 200, `${name}: ${JSON.stringify(body)}`);
    assert.equal(body.duplicate, true);
    assert.equal(body.id, made.body.id);
  }
  const top = await (await fetch(`${base}api/v1/top`)).json();
  assert.equal(top.entries.length, 5);
  assert.equal(top.entries[0].gifts, 48);
});
