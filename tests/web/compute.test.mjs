// Compute in the page: the calculation's library, built for the page, in
// its workers. Each example gives the report varn-heatsolver gives, then the
// run of the program on the computed field, pixel for pixel the native run
// of the native field; a faulty description gets the native message at its
// place, a worker that dies is told, and the page never stops answering.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, test } from 'node:test';
import { deflateRawSync } from 'node:zlib';
import {
  allowDownloads, compareRun, downloaded, examples, nativeRun, openPage, pageUrl, pause, root, scratch, skip, useBrowser,
} from './harness.mjs';

const solver = resolve(process.env.VARNPLOT_HEATSOLVER || join(root, 'build/release/varn-heatsolver'));
const detailOf = (example) => readFileSync(join(root, 'examples', example, 'detail.txt'), 'utf8');
const linkOf = (text) => '#detail=' + Buffer.from(deflateRawSync(Buffer.from(text, 'utf8'))).toString('base64url');

// varn-heatsolver on `text` as detail.txt: its field file, its --json
// report, its error output.
function nativeSolve(text) {
  const folder = mkdtempSync(join(scratch, 'solve-'));
  writeFileSync(join(folder, 'detail.txt'), text);
  const run = spawnSync(solver, ['--json', 'report.json', '-o', 'VARNFLD', 'detail.txt'], { cwd: folder, encoding: 'utf8' });
  assert.equal(run.error, undefined, `cannot run ${solver}`);
  const read = (name) => { try { return readFileSync(join(folder, name), 'utf8'); } catch { return null; } };
  return { status: run.status, stderr: run.stderr, json: read('report.json'), varnfld: read('VARNFLD') };
}

// Equal as JSON, numbers within 1e-9 of each other relatively.
function assertCloseJson(actual, expected, where = '$') {
  if (typeof expected === 'number' && typeof actual === 'number') {
    const scale = Math.max(Math.abs(actual), Math.abs(expected));
    assert.ok(Math.abs(actual - expected) <= 1e-9 * scale, `${where}: ${actual} against ${expected}`);
    return;
  }
  if (expected === null || typeof expected !== 'object') {
    assert.equal(actual, expected, where);
    return;
  }
  assert.equal(Array.isArray(actual), Array.isArray(expected), `${where}: array or object`);
  assert.deepEqual(Object.keys(actual), Object.keys(expected), `${where}: members`);
  for (const key of Object.keys(expected)) assertCloseJson(actual[key], expected[key], `${where}.${key}`);
}

const ended = ['report', 'refused', 'died', 'cancelled'];

// A detail.txt dropped onto the page, which puts it in the editor in place
// of what was there.
async function dropDescription(page, text) {
  const folder = mkdtempSync(join(scratch, 'drop-'));
  writeFileSync(join(folder, 'detail.txt'), text);
  const cdp = await page.createCDPSession();
  const data = { items: [], files: [join(folder, 'detail.txt')], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) await cdp.send('Input.dispatchDragEvent', { type, x: 300, y: 300, data });
  await cdp.detach();
  // The editor holds it once the file is read: as its detail.txt download tells.
  for (let tries = 0; ; ++tries) {
    const folder = await allowDownloads(page);
    await page.click('#download-detail');
    if ((await downloaded(folder, 'detail.txt')).toString('utf8') === text) return;
    assert.ok(tries < 40, 'the dropped description is not in the editor');
    await pause(50);
  }
}

// Presses Compute (by `press`) once it can be, and waits until the
// calculation has ended: what the report then says.
async function computed(page, press = () => page.click('#compute')) {
  await page.waitForFunction(() => {
    const button = document.getElementById('compute');
    return button && !button.hidden && button.dataset.state === 'idle';
  }, { polling: 20, timeout: 20000 });
  await page.$eval('#report', (r) => { delete r.dataset.state; });
  await press();
  await page.waitForFunction((ended) => ended.includes(document.getElementById('report').dataset.state),
    { polling: 10, timeout: 60000 }, ended);
  return page.$eval('#report', (r) => ({ state: r.dataset.state, json: r.dataset.json, text: r.textContent }));
}

const ctrlEnter = (page) => async () => {
  await page.keyboard.down('Control');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Control');
};

describe('Compute in the page', { skip }, () => {
  useBrowser();

  for (const [k, example] of examples.entries()) {
    const how = k % 2 ? 'Ctrl+Enter' : 'the button';
    test(`${example}, by ${how}: varn-heatsolver's report, then the native run of its field`, async () => {
      const text = detailOf(example);
      const native = nativeSolve(text);
      assert.equal(native.status, 0, native.stderr);
      const { page, errors } = await openPage(pageUrl(linkOf(text)));
      const report = await computed(page, k % 2 ? ctrlEnter(page) : undefined);
      assert.equal(report.state, 'report', report.text);
      assertCloseJson(JSON.parse(report.json), JSON.parse(native.json));
      // The drawing marks where each environment's inside surface is coldest.
      const coldest = JSON.parse(native.json).surfaces.filter((s) => Number.isFinite(s.x) && Number.isFinite(s.y))
        .map((s) => [s.x, s.y]);
      await page.waitForFunction((n) => document.querySelectorAll('#drawing circle.lowest').length === n,
        { polling: 20, timeout: 10000 }, coldest.length);
      const rings = await page.$$eval('#drawing circle.lowest',
        (all) => all.map((c) => [Number(c.getAttribute('cx')), Number(c.getAttribute('cy'))]));
      assert.deepEqual(rings, coldest);
      // The field computed here starts the program's run, which is the
      // native run of the native field.
      const answers = ['', '', String(JSON.parse(native.json).problem_type ?? 0), '0', ''];
      await compareRun(page, nativeRun(Buffer.from(native.varnfld), answers), answers);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // Faults of every stage: the reading, the mesh (the cell limit, before
  // anything is solved), the calculation.
  const wall = detailOf('wall-corner');
  const faulty = [
    ['an unknown paint', wall.replace('rect brick ', 'rect brik ')],
    ['no title', wall.replace(/^title .*$/m, '')],
    ['a number out of range', wall.replace(/^environment outside .*$/m, 'environment outside -26e999 0.04')],
    ['a Cyrillic letter for a Latin one', wall.replace('rect brick ', 'rect brіck ')],
    ['more cells than the limit', wall + '\nmesh 0.2 1.0\n'],
    ['an area no rectangle paints', wall.replace(/^rect outside .*$/m, '')],
  ];
  for (const [what, text] of faulty) {
    test(`${what}: refused with the native message at its line and column, and no script error`, async () => {
      const native = nativeSolve(text);
      assert.equal(native.status, 1);
      const { page, errors } = await openPage(pageUrl(linkOf(text)));
      const report = await computed(page);
      assert.equal(report.state, 'refused');
      assert.ok(report.text.includes(native.stderr.trim()), `${report.text} against ${native.stderr}`);
      assert.equal(await page.$eval('#report', (r) => r.dataset.json), undefined);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // Makes a compute worker fail as one whose WebAssembly traps does, when it
  // is handed a description holding "# fail here". The failing listener is
  // put before the worker's script, so that it is the first to hear of a
  // request, and takes it from the worker's own handler: no answer can
  // overtake the error.
  function failingWorkers() {
    const RealBlob = window.Blob;
    window.Blob = class extends RealBlob {
      constructor(parts, options) {
        if (options && options.type === 'text/javascript') {
          parts = [`self.addEventListener('message', (event) => {
  if (event.data.op === 'compute' && event.data.text.includes('# fail here')) {
    event.stopImmediatePropagation();
    throw new WebAssembly.RuntimeError('unreachable');
  }
});
`, ...parts];
        }
        super(parts, options);
      }
    };
  }

  test('a worker that dies is told, and the next Compute works in a fresh one', async () => {
    const text = detailOf('iso10211-case2');
    const { page, errors } = await openPage(pageUrl(linkOf(text + '\n# fail here\n')), (p) => p.evaluateOnNewDocument(failingWorkers));
    const died = await computed(page);
    assert.equal(died.state, 'died');
    assert.match(died.text, /unreachable/);
    // The description mended: computed in fresh workers, on the same page.
    await dropDescription(page, text);
    const report = await computed(page);
    assert.equal(report.state, 'report');
    assertCloseJson(JSON.parse(report.json), JSON.parse(nativeSolve(text).json));
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The largest detail the limits accept: the wall corner on 246,016 cells.
  const largest = wall.replace(/^window .*$/m, (line) => line + '\nmesh 0.1 1.065');

  test('Cancel ends a long solve at once, and the next Compute is answered', async () => {
    const { page, errors } = await openPage(pageUrl(linkOf(largest)));
    await computed(page, async () => {
      await page.click('#compute');
      await page.waitForFunction(() => document.getElementById('compute').dataset.state === 'working');
      await page.click('#compute');
    });
    assert.equal(await page.$eval('#report', (r) => r.dataset.state), 'cancelled');
    assert.equal(await page.$eval('#compute', (b) => b.dataset.state), 'idle');
    // A light description in its place: computed by the fresh workers.
    await dropDescription(page, detailOf('iso10211-case2'));
    assert.equal((await computed(page)).state, 'report');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('the page keeps painting frames while the largest accepted detail solves', async () => {
    const { page, errors } = await openPage(pageUrl(linkOf(largest)));
    await page.evaluate(() => {
      window.frameGaps = { last: performance.now(), largest: 0, count: 0 };
      const frame = () => {
        const now = performance.now();
        window.frameGaps.largest = Math.max(window.frameGaps.largest, now - window.frameGaps.last);
        window.frameGaps.last = now;
        ++window.frameGaps.count;
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
    // From the computed field's title page (the program's own start, which
    // is not the solve's, lies before it) to the whole report.
    let started = 0;
    const report = await computed(page, async () => {
      await page.click('#compute');
      await page.waitForFunction(() => document.getElementById('report').dataset.state === 'field'
        && document.getElementById('screen').dataset.wait === '1', { polling: 10, timeout: 60000 });
      await page.evaluate(() => { window.frameGaps.largest = 0; window.frameGaps.count = 0; window.frameGaps.last = performance.now(); });
      started = Date.now();
    });
    const took = Date.now() - started;
    assert.equal(report.state, 'report');
    const gaps = await page.evaluate(() => window.frameGaps);
    // A solve on the page's own thread would stall it for the whole solve
    // (seconds); a worker's leaves it painting, a loaded machine's hiccups aside.
    assert.ok(took > 1000, `the solve took ${took} ms, too short to tell`);
    assert.ok(gaps.largest < Math.min(500, took / 4), `a frame gap of ${gaps.largest.toFixed(0)} ms in a ${took} ms solve`);
    assert.ok(gaps.count > took / 100, `${gaps.count} frames in ${took} ms`);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
