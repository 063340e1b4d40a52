// The CPU the game's picture costs: the page's renderer process in headless Chromium and the
// native window under Xvfb, side by side in the same run, at the menu (its snow moves), in a
// demo and in a paused game. CPU time is read from /proc (user + system), so it is what the
// processes used, whatever else the machine does; only the ratio between the two is compared.
// Also the page's draws a second: at most one a retrace, and none while paused.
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

// User + system CPU seconds of a process so far.
function cpuSeconds(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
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

async function measure(pids, draws) {
  const cpu0 = pids.map(cpuSeconds);
  const d0 = draws ? await draws() : 0;
  const t0 = performance.now();
  await pause(seconds * 1000);
  const wall = (performance.now() - t0) / 1000;
  const d1 = draws ? await draws() : 0;
  const cpu = pids.map(cpuSeconds).reduce((s, v, i) => s + v - cpu0[i], 0);
  return { percent: (100 * cpu) / wall, drawsPerSecond: (d1 - d0) / wall };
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
    const renderers = processesWith(browserPid, '--type=renderer');
    const gpu = processesWith(browserPid, '--type=gpu-process');
    const draws = () => page.evaluate(() => window.giftRelayPage.draws);
    const scene = async (name) => ({ name, ...(await measure(renderers, draws)) });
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
    // The GPU process composites the page: measured over the whole of a menu scene apart.
    await page.keyboard.press('KeyP');
    await page.keyboard.press('Escape');
    await pause(3000);
    await page.keyboard.press('Space');
    await pause(4000);
    const gpuMenu = gpu.length ? (await measure(gpu)).percent : NaN;
    return { results, gpuMenu };
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// --- the native window under Xvfb ----------------------------------------------------------------
function freeDisplay() {
  for (let n = 90; n < 200; n++) if (!fs.existsSync(`/tmp/.X11-unix/X${n}`) && !fs.existsSync(`/tmp/.X${n}-lock`)) return n;
  throw new Error('no free X display number');
}

async function measureWindow() {
  const display = `:${freeDisplay()}`;
  const xvfb = spawn('Xvfb', [display, '-screen', '0', `${viewW}x${viewH}x24`, '-nolisten', 'tcp'], { stdio: 'ignore' });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gr-bench-window-'));
  let game = null;
  try {
    for (let i = 0; i < 50 && !fs.existsSync(`/tmp/.X11-unix/X${display.slice(1)}`); i++) await pause(100);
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
    await pause(2500);
    const results = [];
    key('space');
    await pause(4000);
    results.push({ name: 'menu', ...(await measure([game.pid])) });
    key('d');
    await pause(8000);
    results.push({ name: 'demo', ...(await measure([game.pid])) });
    key('Escape');
    await pause(4000);
    key('u');
    await pause(6000);
    key('p');
    await pause(1000);
    results.push({ name: 'paused', ...(await measure([game.pid])) });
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
console.log(`The picture's CPU, ${seconds} s a scene, ${viewW} x ${viewH} (percent of one core, user + system):`);
console.log('scene    page renderer   page draws/s   native window   page / window');
let met = true;
page.results.forEach((p, i) => {
  const w = windowResults[i];
  const ratio = p.percent / Math.max(w.percent, 0.1);
  // At most 3 times the window's; while paused the page draws nothing.
  const ok = ratio <= 3 && (p.name !== 'paused' || p.drawsPerSecond === 0) && p.drawsPerSecond <= 71;
  met &&= ok;
  console.log(`${p.name.padEnd(8)} ${p.percent.toFixed(1).padStart(9)} %   ${p.drawsPerSecond.toFixed(1).padStart(10)}   ` +
    `${w.percent.toFixed(1).padStart(11)} %   ${ratio.toFixed(2).padStart(9)}x ${ok ? '' : ' (goal: at most 3x, 0 draws paused)'}`);
});
console.log(`page GPU process at the menu: ${page.gpuMenu.toFixed(1)} %`);
console.log(met ? 'goals met' : 'goals missed');
