// Files and folders dropped onto the page, as the browser's own drag and
// drop delivers them (files from the disk, by the DevTools protocol): a
// folder's VARNFLD, as the native program takes a folder; of several files
// the one named VARNFLD, else the first, saying so.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import {
  canvasAt, compareRun, exampleField, nativeRun, openPage, pageUrl, pause, scratch, skip, useBrowser, waitFor,
} from './harness.mjs';

// Drags `paths` from the disk onto the page at (x, y) and drops them there.
async function dropFiles(page, paths, { x = 300, y = 300 } = {}) {
  const cdp = await page.createCDPSession();
  const data = { items: [], files: paths, dragOperationsMask: 1 };
  await cdp.send('Input.dispatchDragEvent', { type: 'dragEnter', x, y, data });
  await cdp.send('Input.dispatchDragEvent', { type: 'dragOver', x, y, data });
  await cdp.send('Input.dispatchDragEvent', { type: 'drop', x, y, data });
  await cdp.detach();
}

const statusOf = (page) => page.$eval('#status', (s) => s.textContent);
const noticeOf = (page) => page.$eval('#notice', (n) => (n.hidden ? '' : n.textContent));

function folderWith(files) {
  const folder = mkdtempSync(join(scratch, 'drop-'));
  for (const [name, content] of Object.entries(files)) {
    mkdirSync(join(folder, name, '..'), { recursive: true });
    writeFileSync(join(folder, name), content);
  }
  return folder;
}

const answers = ['', '', '0', '0', ''];
const malformed = 'this is no field file\n';

describe('drag and drop', { skip }, () => {
  useBrowser();

  test('a folder: the VARNFLD inside it runs, as the native program runs it', async () => {
    const folder = folderWith({ 'slab/VARNFLD': exampleField('floor-slab'), 'slab/detail.txt': 'a description', 'slab/notes': 'x' });
    const native = nativeRun(exampleField('floor-slab'), answers);
    const { page, errors } = await openPage(pageUrl('#example=wall-corner'));
    await canvasAt(page, 1);
    await dropFiles(page, [join(folder, 'slab')]);
    await page.waitForFunction(() => /slab\/VARNFLD/.test(document.getElementById('status').textContent));
    await compareRun(page, native, answers);
    assert.equal(await noticeOf(page), '');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a pair of files: the one named VARNFLD runs, whichever comes first', async () => {
    const folder = folderWith({ 'notes.txt': malformed, VARNFLD: exampleField('floor-slab') });
    const native = nativeRun(exampleField('floor-slab'), answers);
    const { page } = await openPage(pageUrl());
    await canvasAt(page, 1);
    await dropFiles(page, [join(folder, 'notes.txt'), join(folder, 'VARNFLD')]);
    await page.waitForFunction(() => /file VARNFLD|файл VARNFLD/.test(document.getElementById('status').textContent));
    await compareRun(page, native, answers);
    assert.equal(await noticeOf(page), '');
    await page.close();
  });

  test('a pair of files, neither named VARNFLD: the first runs, and the page says which', async () => {
    const folder = folderWith({ 'first.txt': malformed, 'second.txt': exampleField('floor-slab') });
    const native = nativeRun(Buffer.from(malformed), []);
    const { page } = await openPage(pageUrl());
    await canvasAt(page, 1);
    await dropFiles(page, [join(folder, 'first.txt'), join(folder, 'second.txt')]);
    await page.waitForFunction(() => /first\.txt/.test(document.getElementById('status').textContent));
    await compareRun(page, native, []);
    assert.match(await noticeOf(page), /2.*first\.txt/);
    await page.close();
  });

  test('a folder without a VARNFLD: the page says so and the run on show goes on', async () => {
    const folder = folderWith({ 'empty/readme': 'nothing here' });
    const { page, errors } = await openPage(pageUrl('#example=floor-slab'));
    await canvasAt(page, 1);
    const before = await statusOf(page);
    await dropFiles(page, [join(folder, 'empty')]);
    await page.waitForFunction(() => !document.getElementById('notice').hidden);
    assert.match(await noticeOf(page), /«empty».*VARNFLD/);
    assert.equal(await statusOf(page), before);
    await waitFor(page, 1);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('the drop outline stays while the pointer crosses the header, and goes when the drag is given up', async () => {
    const { page } = await openPage(pageUrl('#example=floor-slab'), (p) => p.setViewport({ width: 1000, height: 700 }));
    await canvasAt(page, 1);
    const folder = folderWith({ VARNFLD: exampleField('floor-slab') });
    const cdp = await page.createCDPSession();
    const data = { items: [], files: [join(folder, 'VARNFLD')], dragOperationsMask: 1 };
    const outlined = () => page.$eval('body', (b) => b.classList.contains('dragging'));
    const header = await page.$eval('header h1', (h) => { const r = h.getBoundingClientRect(); return { x: r.x + 5, y: r.y + 5 }; });
    const inside = { x: 500, y: 400 };
    await cdp.send('Input.dispatchDragEvent', { type: 'dragEnter', ...inside, data });
    await cdp.send('Input.dispatchDragEvent', { type: 'dragOver', ...inside, data });
    assert.ok(await outlined(), 'over the screen');
    for (const at of [header, { x: header.x + 200, y: header.y }, inside, header]) {
      await cdp.send('Input.dispatchDragEvent', { type: 'dragOver', ...at, data });
      await pause(20);
      assert.ok(await outlined(), `over ${JSON.stringify(at)}`);
    }
    // Given up over the page (Escape): no more drag events come, and the
    // outline goes soon after.
    await cdp.send('Input.dispatchDragEvent', { type: 'dragCancel', ...header, data });
    await page.waitForFunction(() => !document.body.classList.contains('dragging'), { timeout: 2000 });
    await cdp.detach();
    await page.close();
  });
});
