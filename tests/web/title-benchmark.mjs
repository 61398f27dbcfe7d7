// How long after the page starts to load its title page shows, in headless
// Chromium: from the navigation's start to the first painted frame after the
// program's first wait. A benchmark for docs/performance.md, not a test.
//   node title-benchmark.mjs [runs]
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { findChromium, launchBrowser } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const url = pathToFileURL(resolve(process.env.VARNPLOT_PAGE || join(root, 'build/web/varnplot.html'))).href;
const runs = Number(process.argv[2] || 20);
const chromium = findChromium();
if (!chromium) {
  console.error('no Chromium on PATH (set VARNPLOT_CHROMIUM)');
  process.exit(1);
}

const session = await launchBrowser(chromium);
const times = [];
try {
  const page = await session.browser.newPage();
  await page.evaluateOnNewDocument(() => {
    new MutationObserver((changes, observer) => {
      const canvas = document.getElementById('screen');
      if (canvas?.dataset.wait !== '1') return;
      observer.disconnect();
      requestAnimationFrame(() => { window.titleShownAt = performance.now(); });
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-wait'] });
  });
  for (let i = 0; i < runs; ++i) {
    await page.goto('about:blank');
    await page.goto(url);
    const handle = await page.waitForFunction(() => window.titleShownAt, { polling: 5 });
    times.push(await handle.jsonValue());
  }
} finally {
  await session.close();
}
times.sort((a, b) => a - b);
const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(0);
console.log(`title page shown after ${runs} loads: median ${at(0.5)} ms, fastest ${at(0)} ms, slowest ${times[times.length - 1].toFixed(0)} ms`);
