// When the program fails, or a file cannot be read, the page says so as it
// says every other end of a run: the report, the exit status, Run again.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import {
  assertSame, canvasAt, compareRun, endOf, exampleField, nativeRun, openPage, pageUrl, pause, scratch, skip,
  typeAnswer, useBrowser, waitFor,
} from './harness.mjs';

// Keeps each instance of the program the page makes in window.programs, so
// that a test can make it fail from inside.
function keepPrograms() {
  window.programs = [];
  let make = null;
  Object.defineProperty(window, 'createVarnplot', {
    configurable: true,
    set(value) { make = value; },
    get() {
      return make && ((options) => {
        const made = make(options);
        made.then((program) => window.programs.push(program), () => {});
        return made;
      });
    },
  });
}

const faults = [
  {
    name: 'an out-of-memory abort',
    report: 'varnplot: out of memory\n',
    // The heap is fixed; an allocation of a gigabyte aborts the program.
    make: (page) => page.evaluate(() => {
      try { window.programs.at(-1)._malloc(0x40000000); } catch { /* the abort, as thrown */ }
    }),
  },
  {
    name: 'an exception no one catches',
    report: 'varnplot: the bridge broke\n',
    // The next wait of the program fails in its call to the page. (A
    // script of the page's own: the browser hides what fails in a function
    // the test driver makes.)
    make: async (page) => {
      await page.addScriptTag({ content: "window.programs.at(-1).page.keyOrTimeout = () => { throw new Error('the bridge broke'); };" });
      await page.keyboard.press('0');
    },
  },
];

describe('failures', { skip }, () => {
  useBrowser();

  for (const fault of faults) {
    test(`${fault.name}: the report on the page, status 1, Run again, the keys dead`, async () => {
      const { page, errors } = await openPage(pageUrl('#example=floor-slab'), (p) => p.evaluateOnNewDocument(keepPrograms));
      await canvasAt(page, 1);
      await typeAnswer(page, '');
      await canvasAt(page, 2);
      await fault.make(page);
      await waitFor(page, 'end');
      const end = await endOf(page);
      assert.deepEqual(end, { status: '1', report: fault.report, note: '', reportShown: true, againShown: true });
      assert.match(await page.$eval('#status', (s) => s.textContent), /1$/, 'the status line says how it ended');
      // Nothing reaches the dead program, and nothing is left unhandled.
      await typeAnswer(page, '');
      await pause(300);
      assert.equal(await page.$eval('#screen', (c) => c.dataset.wait), '2');
      assert.deepEqual(errors, []);
      // Run again starts afresh.
      const native = nativeRun(exampleField('floor-slab'), ['']);
      await page.click('#run-again');
      assertSame(await canvasAt(page, 1), native.pictures[0], 'the title page again');
      assert.equal(await page.$eval('#run-error', (r) => r.hidden), true);
      await page.close();
    });
  }

  test('a file the browser cannot read (3 GB, its reading fails): the program\'s own report, why, and no unhandled rejection', async () => {
    const { page, errors } = await openPage(pageUrl('#example=floor-slab'));
    await canvasAt(page, 1);
    await page.evaluate(() => {
      const file = new File(['never read'], 'VARNFLD');
      Object.defineProperty(file, 'size', { value: 3 * 2 ** 30 });
      const failing = () => Promise.reject(new DOMException('The requested file could not be read.', 'NotReadableError'));
      file.slice = () => ({ arrayBuffer: failing, text: failing, stream() { throw new DOMException('no', 'NotReadableError'); } });
      file.arrayBuffer = failing;
      // The DataTransfer of a synthetic drop cannot hold a made-up File:
      // hand the page the drop as the browser would with this one file.
      const drop = new Event('drop', { bubbles: true, cancelable: true });
      Object.defineProperty(drop, 'dataTransfer', { value: { types: ['Files'], items: [{ kind: 'file', getAsFile: () => file }], files: [file] } });
      document.body.dispatchEvent(drop);
    });
    await canvasAt(page, 'end');
    const end = await endOf(page);
    assert.equal(end.status, '1');
    assert.match(end.report, /^\nrun-time error F\d+: READ\(VARNFLD\)\n- the file cannot be read: I\/O error\n/);
    assert.match(end.note, /NotReadableError/);
    assert.match(end.note, /VARNFLD/);
    assert.ok(end.againShown);
    assert.match(await page.$eval('#status', (s) => s.textContent), /VARNFLD/, 'the file is what ran, not the example');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a 3 GB field file: only its start is read, and it runs as the native program runs it', async () => {
    const folder = mkdtempSync(join(scratch, 'huge-'));
    const file = join(folder, 'VARNFLD');
    writeFileSync(file, exampleField('wall-corner'));
    truncateSync(file, 3 * 2 ** 30);  // sparse: it takes no room on the disk
    try {
      const answers = ['', '', '1', '0', ''];
      const native = nativeRun(null, answers, { folder });
      assert.equal(native.status, 0);
      const { page, errors } = await openPage(pageUrl());
      await canvasAt(page, 1);
      await (await page.$('#field-file')).uploadFile(file);
      await page.waitForFunction(() => /VARNFLD/.test(document.getElementById('status').textContent));
      await compareRun(page, native, answers);
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('a file whose field lies beyond the part the page reads: the program\'s report, and the page says what it read', async () => {
    const folder = mkdtempSync(join(scratch, 'long-'));
    const file = join(folder, 'VARNFLD');
    // A first line of 2 MiB: the native program passes over it, the page
    // reads only the first MiB of the file.
    writeFileSync(file, Buffer.concat([Buffer.alloc(2 * 2 ** 20, 'x'), Buffer.from('\n'), exampleField('floor-slab')]));
    const { page } = await openPage(pageUrl());
    await canvasAt(page, 1);
    await (await page.$('#field-file')).uploadFile(file);
    await page.waitForFunction(() => /VARNFLD/.test(document.getElementById('status').textContent));
    await canvasAt(page, 'end');
    const end = await endOf(page);
    assert.equal(end.status, '1');
    assert.match(end.report, /end of file/);
    assert.match(end.note, /1 MiB/);
    assert.match(end.note, new RegExp(String(2 * 2 ** 20 + 1 + exampleField('floor-slab').length)));
    await page.close();
    rmSync(folder, { recursive: true, force: true });
  });
});
