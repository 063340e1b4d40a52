// Debian's Chromium as the browser tests and the page scripts start it: headless, making no
// connections of its own to the network, the sandbox off only for root (Chromium will not start
// as root with it), in a profile folder of the caller's.
import puppeteer from 'puppeteer-core';

export const chromium = process.env.GR_CHROMIUM || '/usr/bin/chromium';

export function launchChromium(profile, options = {}) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--mute-audio'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile, ...options });
}
