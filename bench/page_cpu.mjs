// The CPU the game's picture costs: the page in headless Chromium (its renderer process and the
// GPU process that composites it) and the native window under Xvfb (the game and the X server
// that draws it), side by side in the same run, at the menu (its snow moves), in a demo, in a
// game played with the arrows and in a paused game. CPU time is read from /proc (the
// scheduler's run time of every thread), so it is what the processes used, whatever else the
// machine does; only the ratio between the two is compared. Also the page's draws a second: at
// most one a retrace, and none while paused.
//
// Usage: node bench/page_cpu.mjs [SECONDS]   (needs build/giftrelay, build-web/site, Xvfb, xdotool)
// Env: GR_SITE, GR_NATIVE, GR_PICTURES, GR_CHROMIUM, GR_VIEWPORT (e.g. 1920x1080).
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const puppeteer = createRequire(path.join(root, 'tests/web/package.json'))('puppeteer-core');
const site = process.env.GR_SITE || path.join(root, 'build-web/site');
const native = process.env.GR_NATIVE || path.join(root, 'build/giftrelay');
const pictures = process.env.GR_PICTURES || path.join(root, 'build/pictures');
const chromium = process.env.GR_CHROMIUM || '/usr/bin/chromium';
const [viewW, viewH] = (process.env.GR_VIEWPORT || '1280x800').split('x').map(Number);
const seconds = Number(process.argv[2] || 10);
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU seconds of a process so far, all its threads; 0 once it is gone. The scheduler's count in
// nanoseconds (/proc/PID/task/TID/schedstat) where the kernel keeps it: the user + system
// times of /proc/PID/stat count whole clock ticks, too coarse for a window's tenths of a percent.
function cpuSeconds(pid) {
  try {
    let ns = 0;
    for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
      try {
        ns += Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
      } catch { /* a thread that ended */ }
    }
    if (ns > 0) return ns / 1e9;
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
  } catch {
    return 0;
  }
}

// The descendants of `pid` whose command line has `flag`.
function processesWith(pid, flag) {
  const found = [];
  const children = (p) => {
    try {
      return fs.readFileSync(`/proc/${p}/task/${p}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number);
    } catch {
      return [];
    }
  };
  const walk = (p) => {
    for (const c of children(p)) {
      try {
        if (fs.readFileSync(`/proc/${c}/cmdline`, 'utf8').includes(flag)) found.push(c);
      } catch { /* gone */ }
      walk(c);
    }
  };
  walk(pid);
  return found;
}

// The CPU of each group of processes over a stretch, in % of a core, while `drive` (when
// given) plays; and the page's draws a second when `draws` is given.
async function measure(groups, { draws, drive } = {}) {
  const names = Object.keys(groups);
  const total = (pids) => pids.reduce((sum, pid) => sum + cpuSeconds(pid), 0);
  const cpu0 = names.map((n) => total(groups[n]));
  const d0 = draws ? await draws() : 0;
  const t0 = performance.now();
  const end = t0 + seconds * 1000;
  if (drive) await drive(end);
  await pause(Math.max(0, end - performance.now()));
  const wall = (performance.now() - t0) / 1000;
  const d1 = draws ? await draws() : 0;
  const result = { drawsPerSecond: (d1 - d0) / wall };
  names.forEach((n, i) => { result[n] = (100 * (total(groups[n]) - cpu0[i])) / wall; });
  return result;
}

// Arrows as a player presses them until `end`; `press(name)` presses one of 'left', 'right'
// and 'next' (which starts the next game when one has ended and does nothing during a game).
async function play(press, end) {
  for (let n = 0; performance.now() < end - 400; n++) {
    const step = n % 8;
    if (step === 0 || step === 1) await press('left');
    if (step === 4 || step === 5) await press('right');
    if (step === 7) await press('next');
    await pause(400);
  }
}

// --- the page --------------------------------------------------------------------------------
async function measurePage() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
    '.json': 'application/json', '.png': 'image/png' };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return res.writeHead(404).end();
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-bench-profile-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--mute-audio'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile,
    targetFilter: (target) => target.type() !== 'service_worker' });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: viewW, height: viewH });
    // How to play stays closed, as on every visit after the first.
    await page.evaluateOnNewDocument(() => localStorage.setItem('help-seen:' + location.pathname, '1'));
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await page.waitForFunction(() => window.giftRelayPage?.display !== undefined, { timeout: 30000 });
    const browserPid = browser.process().pid;
    const groups = { renderer: processesWith(browserPid, '--type=renderer'), gpu: processesWith(browserPid, '--type=gpu-process') };
    const draws = () => page.evaluate(() => window.giftRelayPage.draws);
    const keys = { left: 'ArrowLeft', right: 'ArrowRight', next: 'KeyU' };
    const press = (name) => page.keyboard.press(keys[name]);
    const scene = async (name, drive) => ({ name, ...(await measure(groups, { draws, drive })) });
    const results = [];
    await pause(1500);
    await page.keyboard.press('Space');
    await pause(4000);
    results.push(await scene('menu'));
    await page.keyboard.press('KeyD');
    await pause(8000);  // past the fades, the gifts in the picture
    results.push(await scene('demo'));
    await page.keyboard.press('Escape');
    await pause(4000);
    await page.keyboard.press('KeyU');
    await pause(6000);
    await page.keyboard.press('KeyP');
    await pause(1000);
    results.push(await scene('paused'));
    await page.keyboard.press('KeyP');
    await pause(1000);
    results.push(await scene('game', (end) => play(press, end)));
    return results;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// --- the native window under Xvfb ----------------------------------------------------------------
// An X server of its own on a display number it picks itself, told through a pipe once it listens.
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${viewW}x${viewH}x24`, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    xvfb.on('exit', () => reject(new Error('Xvfb ended before it listened')));
    setTimeout(() => reject(new Error('Xvfb did not start')), 20000);
  });
  return { xvfb, display: `:${number}` };
}

async function measureWindow() {
  const { xvfb, display } = await startXvfb();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-bench-window-'));
  let game = null;
  try {
    for (const f of fs.readdirSync(pictures)) fs.copyFileSync(path.join(pictures, f), path.join(dir, f));
    const env = { ...process.env, DISPLAY: display };
    game = spawn(native, ['-C', dir], { env, stdio: 'ignore' });
    const key = (name) => {
      try {
        execFileSync('xdotool', ['search', '--sync', '--pid', String(game.pid), 'windowactivate', '--sync', '%1', 'key', name],
          { env, stdio: 'ignore', timeout: 5000 });
      } catch {
        // Without a window manager activation is refused; the key still goes to the focused window.
        execFileSync('xdotool', ['key', name], { env, stdio: 'ignore' });
      }
    };
    const groups = { game: [game.pid], x: [xvfb.pid] };
    const keys = { left: 'Left', right: 'Right', next: 'u' };
    const press = async (name) => key(keys[name]);
    const scene = async (name, drive) => ({ name, ...(await measure(groups, { drive })) });
    await pause(2500);
    const results = [];
    key('space');
    await pause(4000);
    results.push(await scene('menu'));
    key('d');
    await pause(8000);
    results.push(await scene('demo'));
    key('Escape');
    await pause(4000);
    key('u');
    await pause(6000);
    key('p');
    await pause(1000);
    results.push(await scene('paused'));
    key('p');
    await pause(1000);
    results.push(await scene('game', (end) => play(press, end)));
    return results;
  } finally {
    game?.kill('SIGTERM');
    await pause(500);
    xvfb.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const page = await measurePage();
const windowResults = await measureWindow();
console.log(`The picture's CPU, ${seconds} s a scene, ${viewW} x ${viewH}, in % of one core:`);
console.log('the page: its renderer and the GPU process that composites it; the native window: the game and the X server\n');
console.log('scene    renderer     GPU    page  draws/s    game  X server  window   page / window');
let met = true;
page.forEach((p, i) => {
  const w = windowResults[i];
  const pageTotal = p.renderer + p.gpu;
  const windowTotal = w.game + w.x;
  const ratio = pageTotal / Math.max(windowTotal, 0.1);
  // At most 3 times the window's where the picture moves and a player looks (the menu and a
  // game); never more than a draw a retrace, and none while paused.
  const goals = [];
  if ((p.name === 'menu' || p.name === 'game') && ratio > 3) goals.push('at most 3x the window');
  if (p.name === 'paused' && p.drawsPerSecond !== 0) goals.push('no draws while paused');
  if (p.drawsPerSecond > 71) goals.push('at most a draw a retrace');
  met &&= goals.length === 0;
  const pc = (v, width) => `${v.toFixed(1)} %`.padStart(width);
  console.log(`${p.name.padEnd(8)} ${pc(p.renderer, 8)} ${pc(p.gpu, 7)} ${pc(pageTotal, 7)} ${p.drawsPerSecond.toFixed(1).padStart(8)} ` +
    `${pc(w.game, 7)} ${pc(w.x, 9)} ${pc(windowTotal, 7)} ${ratio.toFixed(2).padStart(9)}x` +
    `${goals.length ? `  (goal missed: ${goals.join(', ')})` : ''}`);
});
console.log(met ? 'page goals met' : 'page goals missed');
