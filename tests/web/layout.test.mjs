// The page does not jump: its labels are in the page and the screen's box
// is reserved before the program starts, one box for both screen heights.
// Layout shift as the page's own PerformanceObserver reports it, counted
// from the start of a slow load through a whole run (shifts right after a
// key included, which the usual score would leave out).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { canvasAt, openPage, pagePath, pause, skip, typeAnswer, useBrowser } from './harness.mjs';

// The page as a slow connection brings it: in pieces, so that the browser
// shows what it has before the scripts have run.
function slowServer() {
  const html = readFileSync(pagePath);
  return createServer(async (request, response) => {
    if (request.url !== '/varnplot.html') return response.writeHead(404).end();
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    for (let at = 0; at < html.length; at += 16384) {
      response.write(html.subarray(at, at + 16384));
      await pause(25);
    }
    response.end();
  });
}

function observeShifts() {
  window.layoutShift = { load: 0, all: 0, loaded: false, entries: [] };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      window.layoutShift.all += entry.value;
      if (!window.layoutShift.loaded) window.layoutShift.load += entry.value;
      window.layoutShift.entries.push({ value: entry.value, sources: (entry.sources || []).map((s) => s.node && (s.node.id || s.node.nodeName)) });
    }
  }).observe({ type: 'layout-shift', buffered: true });
}

const views = [
  { name: 'a desktop', width: 1280, height: 800 },
  { name: 'a small laptop window', width: 1024, height: 560 },
  { name: 'a phone', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'a phone on its side', width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
];

describe('layout shift', { skip }, () => {
  useBrowser();
  let server = null;
  before(async () => {
    server = slowServer();
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
  });
  after(() => server && server.close());

  for (const view of views) {
    test(`on ${view.name}: below 0.05 at load and over a whole run`, async () => {
      const url = `http://127.0.0.1:${server.address().port}/varnplot.html#example=panel-joint`;
      const { page } = await openPage(url, async (p) => {
        await p.setViewport(view);
        await p.evaluateOnNewDocument(observeShifts);
      });
      await canvasAt(page, 1);
      // The title page painted: what came so far is the load.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 100))));
      await page.evaluate(() => { window.layoutShift.loaded = true; });
      const answers = ['', '', '1', '0', ''];
      for (let wait = 1; wait <= answers.length; ++wait) {
        await canvasAt(page, wait);
        await typeAnswer(page, answers[wait - 1]);
      }
      await canvasAt(page, 'end');
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 100))));
      const shift = await page.evaluate(() => window.layoutShift);
      assert.ok(shift.load < 0.05, `at load ${shift.load}: ${JSON.stringify(shift.entries)}`);
      assert.ok(shift.all < 0.05, `over the run ${shift.all}: ${JSON.stringify(shift.entries)}`);
      await page.close();
    });
  }
});
