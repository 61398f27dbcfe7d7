// Compute in the page, in headless Chromium, for every shipped example: how
// long after the press the computed field's run shows its first screen, how
// long until the whole report (with the mesh check) is on the page, and the
// longest gap between two frames the page painted meanwhile (the solve is in
// the workers; the page's own thread should never stall). Also the page's
// size. Figures for the documentation, not a test: it fails only when a
// compute does not come.
//   node compute-benchmark.mjs [runs per example]
import { readFileSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { findChromium, launchBrowser } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pagePath = resolve(process.env.VARNPLOT_PAGE || join(root, 'build/web/varnplot.html'));
const url = pathToFileURL(pagePath).href;
const runs = Number(process.argv[2] || 5);
const examples = [...readFileSync(join(root, 'src/platform/web/page.html'), 'utf8')
  .matchAll(/<option value="([\w-]+)">/g)].map((m) => m[1]);
const chromium = findChromium();
if (!chromium) {
  console.error('no Chromium on PATH (set VARNPLOT_CHROMIUM)');
  process.exit(1);
}

// One compute, measured in the page: press, then the field's answer, the
// new run's first screen (the program's own start included), the report,
// and every frame between.
function measure() {
  return new Promise((done, failed) => {
    const button = document.getElementById('compute');
    const canvas = document.getElementById('screen');
    const report = document.getElementById('report');
    const start = performance.now();
    let runStarted = false, fieldShown = null, last = start, gap = 0;
    const frames = () => {
      const now = performance.now();
      gap = Math.max(gap, now - last);
      last = now;
      if (report.dataset.state === 'report' && fieldShown !== null) {
        return done({ solved: Number(button.dataset.fieldMs), field: fieldShown - start, report: Number(button.dataset.reportMs), gap });
      }
      if (['refused', 'died', 'cancelled'].includes(report.dataset.state)) return failed(new Error(report.textContent));
      requestAnimationFrame(frames);
    };
    new MutationObserver((changes, observer) => {
      // The computed field's run begins at wait 0 and shows its title page at wait 1.
      if (canvas.dataset.wait === '0' && button.dataset.fieldMs) runStarted = true;
      if (runStarted && canvas.dataset.wait === '1') {
        observer.disconnect();
        requestAnimationFrame(() => { fieldShown = performance.now(); });
      }
    }).observe(canvas, { attributes: true, attributeFilter: ['data-wait'] });
    requestAnimationFrame(frames);
    button.click();
  });
}

const session = await launchBrowser(chromium);
const figures = [];
try {
  const page = await session.browser.newPage();
  await page.setViewport({ width: 1600, height: 1000 });
  for (const example of examples) {
    await page.goto('about:blank');
    await page.goto(url + '#example=' + example);
    // Compute is in the studio, which a fresh profile keeps closed.
    await page.waitForSelector('#studio-toggle');
    if (await page.evaluate(() => document.documentElement.dataset.studio !== 'open')) await page.click('#studio-toggle');
    const times = [];
    for (let k = 0; k < runs; ++k) {
      await page.waitForFunction(() => {
        const button = document.getElementById('compute');
        return !button.hidden && button.dataset.ready === '1' && button.dataset.state === 'idle';
      }, { polling: 20, timeout: 60000 });
      times.push(await page.evaluate(measure));
    }
    const median = (key) => times.map((t) => t[key]).sort((a, b) => a - b)[Math.floor(times.length / 2)];
    figures.push({ example, solved: median('solved'), field: median('field'), report: median('report'), gap: Math.max(...times.map((t) => t.gap)) });
  }
} finally {
  await session.close();
}

console.log(`Compute in the page, median of ${runs} per example (largest frame gap: the worst of them):`);
console.log('| example | field solved, ms | field on screen, ms | full report, ms | largest frame gap, ms |');
console.log('| --- | ---: | ---: | ---: | ---: |');
for (const f of figures) {
  console.log(`| ${f.example} | ${f.solved.toFixed(0)} | ${f.field.toFixed(0)} | ${f.report.toFixed(0)} | ${f.gap.toFixed(0)} |`);
}
console.log(`page size: ${statSync(pagePath).size} bytes`);
