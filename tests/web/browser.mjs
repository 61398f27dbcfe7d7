// Headless Chromium for the page's tests, driven over the DevTools protocol
// by puppeteer-core. The browser is the one installed on the machine.
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import puppeteer from 'puppeteer-core';

// VARNPLOT_CHROMIUM names the browser; otherwise the first one on PATH.
export function findChromium() {
  if (process.env.VARNPLOT_CHROMIUM) return process.env.VARNPLOT_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const file = join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  return null;
}

export async function launchBrowser(executablePath) {
  const profile = mkdtempSync(join(tmpdir(), 'varnplot-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
  ];
  // Chromium refuses to start as root with its sandbox on; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath, headless: true, args, userDataDir: profile, ignoreDefaultArgs: ['--headless=new'],
  });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
