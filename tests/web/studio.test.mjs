// The detail studio: the description in the editor, from an example, a
// shared link or a dropped file, and the solver's messages on its lines as
// it is typed. The description the page holds is read back as a student
// gets it: the detail.txt it downloads.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { deflateRawSync } from 'node:zlib';
import { allowDownloads, canvasAt, downloaded, examples, openPage, pageUrl, root, scratch, skip, useBrowser } from './harness.mjs';

const heatsolver = process.env.VARNPLOT_HEATSOLVER || join(root, 'build/release/varn-heatsolver');
const detailOf = (name) => readFileSync(join(root, 'examples', name, 'detail.txt'), 'utf8');
const base64url = (bytes) => Buffer.from(bytes).toString('base64url');
const linkOf = (text) => '#detail=' + base64url(deflateRawSync(Buffer.from(text, 'utf8')));
const firstExample = () => readFileSync(join(root, 'src/platform/web/page.html'), 'utf8').match(/<option value="([\w-]+)">/)[1];

// The description as the page's detail.txt download gives it (the studio
// opened for it if it is closed).
async function editorText(page) {
  if (await page.evaluate(() => document.documentElement.dataset.studio !== 'open')) await page.click('#studio-toggle');
  const folder = await allowDownloads(page);
  await page.click('#download-detail');
  return (await downloaded(folder, 'detail.txt')).toString('utf8');
}

// Waits until the editor holds `text` (it fills in after the page loads).
async function editorHolds(page, text) {
  for (let tries = 0; ; ++tries) {
    const held = await editorText(page);
    if (held === text) return;
    assert.ok(tries < 40, `the editor holds ${JSON.stringify(held.slice(0, 80))}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// The native reader's messages for a description: "FILE:LINE:COLUMN: text".
function nativeMessages(text) {
  const folder = mkdtempSync(join(scratch, 'detail-'));
  writeFileSync(join(folder, 'detail.txt'), text);
  const run = spawnSync(heatsolver, ['detail.txt'], { cwd: folder, encoding: 'utf8' });
  assert.equal(run.error, undefined, `cannot run ${heatsolver}`);
  return [...run.stderr.matchAll(/^detail\.txt:(\d+):(\d+): (.*)$/gm)].map((m) => ({ line: Number(m[1]), column: Number(m[2]), text: m[3] }));
}

describe('the detail studio', { skip }, () => {
  useBrowser();

  for (const name of examples) {
    test(`the example ${name} opens with its description in the editor`, async () => {
      const { page, errors } = await openPage(pageUrl('#example=' + name));
      await canvasAt(page, 1);
      await editorHolds(page, detailOf(name));
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('a shared link opens its description, and typing puts the new one in the address', async () => {
    const shared = detailOf('wall-corner').replace(/^title .*$/m, 'title Угол стен, изменённый');
    const { page, errors } = await openPage(pageUrl(linkOf(shared)));
    await canvasAt(page, 1);
    await editorHolds(page, shared);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.studio), 'open');
    // A line typed at the end goes into the address, which a fresh page opens.
    await page.click('#editor .cm-line');
    await page.keyboard.down('Control');
    await page.keyboard.press('End');
    await page.keyboard.up('Control');
    await page.keyboard.type('\npoint probe 10 20');
    const typed = shared + '\npoint probe 10 20';
    await page.waitForFunction((link) => location.hash !== link, {}, linkOf(shared));
    const address = await page.evaluate(() => location.hash);
    assert.match(address, /^#detail=[A-Za-z0-9_-]+$/, 'base64url without padding');
    assert.equal(Buffer.from(address.slice('#detail='.length), 'base64url').length > 0, true);
    const fresh = await openPage(pageUrl(address));
    await canvasAt(fresh.page, 1);
    await editorHolds(fresh.page, typed);
    assert.deepEqual([...errors, ...fresh.errors], []);
    await fresh.page.close();
    await page.close();
  });

  // Not base64url; base64url but not DEFLATE; DEFLATE of bytes that are no UTF-8; empty.
  const badLinks = [
    ['not base64url', '#detail=no*such+code'],
    ['not DEFLATE', '#detail=' + base64url(Buffer.from('plain bytes, not compressed'))],
    ['not UTF-8', '#detail=' + base64url(deflateRawSync(Buffer.from([0x74, 0xff, 0xfe, 0x0a])))],
    ['empty', '#detail='],
  ];
  for (const [what, hash] of badLinks) {
    test(`a link whose description is ${what}: named, and the first example opens`, async () => {
      const { page, errors } = await openPage(pageUrl(hash));
      await canvasAt(page, 1);
      await page.waitForFunction(() => !document.getElementById('notice').hidden);
      assert.match(await page.$eval('#notice-text', (n) => n.textContent), /link holds no detail description|Ссылка не содержит описания/);
      await editorHolds(page, detailOf(firstExample()));
      assert.equal(await page.$eval('#example-menu', (m) => m.value), firstExample());
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('a dropped detail.txt opens in the editor, and the run on show goes on', async () => {
    const folder = mkdtempSync(join(scratch, 'drop-'));
    const text = detailOf('panel-joint');
    writeFileSync(join(folder, 'detail.txt'), text);
    const { page, errors } = await openPage(pageUrl('#example=floor-slab'));
    await canvasAt(page, 1);
    const status = await page.$eval('#status', (s) => s.textContent);
    const cdp = await page.createCDPSession();
    const data = { items: [], files: [join(folder, 'detail.txt')], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) await cdp.send('Input.dispatchDragEvent', { type, x: 300, y: 300, data });
    await cdp.detach();
    await page.waitForFunction(() => document.documentElement.dataset.studio === 'open');
    await editorHolds(page, text);
    assert.equal(await page.$eval('#status', (s) => s.textContent), status);
    assert.equal(await page.$eval('#screen', (c) => c.dataset.exitStatus), undefined);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('the drawing: every rectangle of the description, named on hover; a click puts the cursor on its line', async (t) => {
    const { page, errors } = await openPage(pageUrl('#example=floor-slab'), (p) => p.setViewport({ width: 1280, height: 800 }));
    await canvasAt(page, 1);
    await editorHolds(page, detailOf('floor-slab'));
    await page.waitForFunction(() => document.getElementById('editor').dataset.checked !== undefined);
    if (await page.$eval('#editor-status', (s) => /not in this page|нет:/.test(s.textContent))) {
      t.skip('the page carries no calculation program to read the description');
      await page.close();
      return;
    }
    const lines = detailOf('floor-slab').split('\n');
    const rects = lines.flatMap((l, k) => (l.startsWith('rect ') ? [{ line: k + 1, paint: l.split(/\s+/)[1] }] : []));
    const drawn = await page.$$eval('#drawing rect.paint', (all) => all.map((r) => Number(r.dataset.line)));
    assert.deepEqual(drawn, rects.map((r) => r.line));
    // The last one is drawn on top of the others.
    const last = rects.at(-1);
    const shape = `#drawing rect.paint[data-line="${last.line}"]`;
    await page.hover(shape);
    assert.match(await page.$eval('#drawing-hover', (h) => h.textContent), new RegExp(`^${last.paint} \\(`));
    await page.click(shape);
    await page.waitForFunction((n) => document.querySelector('#editor .cm-activeLineGutter')?.textContent === String(n), {}, last.line);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a fault typed marks its line and column as the native reader gives them; undoing it clears the mark', async (t) => {
    const { page, errors } = await openPage(pageUrl('#example=floor-slab'));
    await canvasAt(page, 1);
    await editorHolds(page, detailOf('floor-slab'));
    await page.waitForFunction(() => document.getElementById('editor').dataset.checked !== undefined);
    if (await page.$eval('#editor-status', (s) => /not in this page|нет:/.test(s.textContent))) {
      t.skip('the page carries no calculation program to check the description');
      await page.close();
      return;
    }
    const marks = () => page.$eval('#editor', (e) => e.dataset.marks || '');
    const errorMarks = async () => (await marks()).split(' ').filter((m) => m.startsWith('error:'));
    assert.deepEqual(await errorMarks(), []);
    // "rect brick   -1700    0 1700  500": its third number becomes "0x".
    const lines = detailOf('floor-slab').split('\n');
    const number = lines.findIndex((l) => l.startsWith('rect brick')) + 1;
    const faulty = lines.map((l, k) => (k === number - 1 ? l.replace(/ 0 /, ' 0x ') : l)).join('\n');
    const expected = nativeMessages(faulty)[0];
    assert.ok(expected, 'the native reader refuses the faulty description');
    const column = [...lines[number - 1]].indexOf('0', 'rect brick   -1700'.length) + 2;
    await page.click('#editor .cm-line');
    // To the line's start, then along it to just after the 0.
    await page.keyboard.down('Control');
    await page.keyboard.press('Home');
    await page.keyboard.up('Control');
    for (let k = 1; k < number; ++k) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Home');
    for (let k = 1; k < column; ++k) await page.keyboard.press('ArrowRight');
    await page.keyboard.type('x');
    await page.waitForFunction((want) => (document.getElementById('editor').dataset.marks || '').includes(want), { timeout: 10000 },
      `error:${expected.line}:${expected.column}`);
    assert.equal(await editorText(page), faulty);
    await page.keyboard.down('Control');
    await page.keyboard.press('z');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => !(document.getElementById('editor').dataset.marks || '').includes('error:'), { timeout: 10000 });
    assert.equal(await editorText(page), detailOf('floor-slab'));
    assert.deepEqual(errors, []);
    await page.close();
  });
});
