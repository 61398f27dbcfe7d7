// The smaller promises of the page: a Content-Security-Policy that allows
// only what a run needs, the address naming an example (or one that does
// not exist), Back to the plain address, the language kept, an icon of its
// own, and a word for a browser without JavaScript.
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import {
  allowDownloads, canvasAt, compareRun, downloaded, exampleField, nativeRun, openPage, pageUrl, scratch, session,
  skip, typeAnswer, useBrowser, waitFor,
} from './harness.mjs';

const POLICY = "default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval'; style-src 'unsafe-inline'; "
  + "img-src data: blob:; connect-src data:; worker-src blob:; base-uri 'none'; form-action 'none'";

function recordViolations() {
  window.violations = [];
  document.addEventListener('securitypolicyviolation', (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
}

const statusOf = (page) => page.$eval('#status', (s) => s.textContent);
const noticeOf = (page) => page.$eval('#notice', (n) => (n.hidden ? '' : n.querySelector('p').textContent));

describe('the page\'s smaller promises', { skip }, () => {
  useBrowser();

  test('the Content-Security-Policy holds through a whole run, a screenshot, a chosen file and Run again', async () => {
    const { page, errors } = await openPage(pageUrl('#example=wall-corner'), (p) => p.evaluateOnNewDocument(recordViolations));
    assert.equal(await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content), POLICY);
    const downloads = await allowDownloads(page);
    const answers = ['', '', '1', '0', ''];
    const native = nativeRun(exampleField('wall-corner'), answers);
    await canvasAt(page, 1);
    await page.keyboard.press('F12');
    await downloaded(downloads, 'varnplot-001.png');
    await compareRun(page, native, answers);
    await page.click('#run-again');
    await canvasAt(page, 1);
    const file = join(mkdtempSync(join(scratch, 'csp-')), 'VARNFLD');
    writeFileSync(file, exampleField('floor-slab'));
    await (await page.$('#field-file')).uploadFile(file);
    await page.waitForFunction(() => /VARNFLD/.test(document.getElementById('status').textContent));
    await canvasAt(page, 1);
    assert.deepEqual(await page.evaluate(() => window.violations), [], 'nothing the page does is refused');
    assert.deepEqual(errors, []);
    // ...and the policy is in force: what it does not allow is refused.
    // (A script of the page's own: what the test driver runs is not held to the page's policy.)
    await page.addScriptTag({ content: "try { window.evaluated = String(eval('1 + 1')); } catch (e) { window.evaluated = e.name; }" });
    const refused = await page.evaluate(async () => {
      const tried = { eval: window.evaluated };
      try { await fetch('http://127.0.0.1:9/'); tried.fetch = 'fetched'; } catch (e) { tried.fetch = e.name; }
      // Workers only from the page's own blobs (the calculation's), from nowhere else.
      tried.worker = await new Promise((done) => {
        try {
          const worker = new Worker('data:text/javascript,postMessage(1)');
          worker.onmessage = () => done('started');
          worker.onerror = () => done('refused');
        } catch (e) { done(e.name); }
      });
      await new Promise((done) => { const image = new Image(); image.onerror = done; image.onload = done; image.src = 'http://127.0.0.1:9/x.png'; });
      return { tried, violations: window.violations.map((v) => v.split(' ')[0]) };
    });
    assert.deepEqual(refused.tried, { eval: 'EvalError', fetch: 'TypeError', worker: 'refused' });
    assert.deepEqual(refused.violations.sort(), ['connect-src', 'img-src', 'script-src', 'worker-src']);
    await page.close();
  });

  test('an unknown #example: the page says so and names the examples, and the first one runs', async () => {
    const { page } = await openPage(pageUrl('#example=attic'));
    await waitFor(page, 1);
    const said = await noticeOf(page);
    assert.match(said, /attic/);
    for (const name of ['floor-slab', 'panel-joint', 'wall-corner', 'corner-panel-joint']) assert.match(said, new RegExp(name));
    assert.match(await statusOf(page), /Floor slab|Перекрытие/);
    // Changed to another unknown name while a run lasts: said, and the run goes on.
    await page.evaluate(() => { location.hash = '#example=cellar'; });
    await page.waitForFunction(() => /cellar/.test(document.getElementById('notice').textContent));
    assert.match(await statusOf(page), /Floor slab|Перекрытие/);
    // Read and gone on from: the first key takes the notice away.
    await typeAnswer(page, '');
    await waitFor(page, 2);
    assert.equal(await noticeOf(page), '');
    // A known name runs it.
    await page.evaluate(() => { location.hash = '#example=panel-joint'; });
    await page.waitForFunction(() => /Panel joint|Стык панелей/.test(document.getElementById('status').textContent));
    await page.close();
  });

  test('Back to the address without an example returns to the first example', async () => {
    const { page } = await openPage(pageUrl());
    await waitFor(page, 1);
    await page.select('#example-menu', 'corner-panel-joint');
    await page.waitForFunction(() => /Corner panel joint|Угловой стык/.test(document.getElementById('status').textContent));
    await page.goBack();
    await page.waitForFunction(() => /Floor slab|Перекрытие/.test(document.getElementById('status').textContent));
    assert.equal(await page.$eval('#example-menu', (m) => m.value), 'floor-slab');
    await waitFor(page, 1);
    await page.goForward();
    await page.waitForFunction(() => /Corner panel joint|Угловой стык/.test(document.getElementById('status').textContent));
    await page.close();
  });

  test('the language chosen is kept for the next visit', async () => {
    const { page } = await openPage(pageUrl('#example=floor-slab'));
    const first = await page.evaluate(() => document.documentElement.lang);
    await page.click('#language');
    const chosen = await page.evaluate(() => document.documentElement.lang);
    assert.notEqual(chosen, first);
    await page.reload();
    assert.equal(await page.evaluate(() => document.documentElement.lang), chosen);
    const other = await session.browser.newPage();
    await other.goto(pageUrl());
    assert.equal(await other.evaluate(() => document.documentElement.lang), chosen);
    assert.match(await other.$eval('#save-png', (b) => b.innerText), chosen === 'ru' ? /Снимок/ : /Screenshot/);
    await other.close();
    await page.bringToFront();
    await page.click('#language');  // as it was, for the other tests
    await page.close();
  });

  test('an icon of its own, in the page', async () => {
    const { page } = await openPage(pageUrl('#example=floor-slab'), (p) => p.evaluateOnNewDocument(recordViolations));
    const icon = await page.$eval('link[rel="icon"]', (l) => l.href);
    assert.match(icon, /^data:image\/svg\+xml,/);
    const svg = decodeURIComponent(icon.slice(icon.indexOf(',') + 1));
    const shown = await page.evaluate((svg) => new Promise((done) => {
      const image = new Image();
      image.onload = () => done([image.naturalWidth, image.naturalHeight]);
      image.onerror = () => done('not an image');
      image.src = 'data:image/svg+xml,' + encodeURIComponent(svg);
    }), svg);
    assert.ok(Array.isArray(shown), `the icon is a picture: ${shown}`);
    assert.deepEqual(await page.evaluate(() => window.violations), []);
    await page.close();
  });

  test('without JavaScript the page says what it needs, in both languages, and shows no dead controls', async () => {
    const page = await session.browser.newPage();
    await page.setJavaScriptEnabled(false);
    await page.goto(pageUrl());
    const shown = await page.evaluate(() => document.body.innerText);
    assert.match(shown, /needs JavaScript/);
    assert.match(shown, /нужен JavaScript/);
    assert.doesNotMatch(shown, /Screenshot|Снимок|ENTER/);
    await page.close();
  });
});
