// The web page in headless Chromium against the native program: the same
// run, typed the same way, must show the same pixels at every wait and at
// the end as the native snapshots, end with the same status, and report a
// run-time error in the same words as the native error output.
//
// Environment: VARNPLOT_PAGE (default build/web/varnplot.html),
// VARNPLOT_NATIVE (default build/release/varnplot), VARNPLOT_CHROMIUM.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { PNG } from 'pngjs';
import { findChromium, launchBrowser } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pagePath = resolve(process.env.VARNPLOT_PAGE || join(root, 'build/web/varnplot.html'));
const nativeProgram = resolve(process.env.VARNPLOT_NATIVE || join(root, 'build/release/varnplot'));
const scratch = mkdtempSync(join(tmpdir(), 'varnplot-web-'));

// --- The native run: plain display, snapshots at every wait and at the end.

function nativeRun(field, answers) {
  const folder = mkdtempSync(join(scratch, 'native-'));
  writeFileSync(join(folder, 'VARNFLD'), field);
  const snapshots = join(folder, 'snap');
  const run = spawnSync(nativeProgram, ['--display=plain', '--snapshot-dir', snapshots], {
    cwd: folder, input: answers.map((a) => a + '\n').join(''), encoding: 'utf8',
  });
  assert.equal(run.error, undefined, `cannot run ${nativeProgram}`);
  const pictures = readdirSync(snapshots).filter((f) => f.endsWith('.png')).sort()
    .map((f) => PNG.sync.read(readFileSync(join(snapshots, f))));
  return { status: run.status, stderr: run.stderr, pictures };
}

// --- The page.

// The canvas at wait `wait` (or at the end, for wait 'end'), once it shows
// the blink phase `blink` (visible unless told): its pixels, size and the
// cursor cell. Read in the same task as the check, so no redraw can come
// between.
async function canvasAt(page, wait, blink = '1') {
  const handle = await page.waitForFunction((wait, blink) => {
    const canvas = document.getElementById('screen');
    const ready = wait === 'end' ? canvas.dataset.exitStatus !== undefined
      : canvas.dataset.wait === String(wait) && canvas.dataset.exitStatus === undefined;
    if (!ready || canvas.dataset.blink !== blink) return false;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000)
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, cursor: canvas.dataset.cursor, rgba: btoa(binary) };
  }, { polling: 10, timeout: 20000 }, wait, blink);
  const shot = await handle.jsonValue();
  await handle.dispose();
  return { ...shot, rgba: Buffer.from(shot.rgba, 'base64') };
}

// Pixels that differ between the canvas and a native snapshot, outside the
// cursor cell (which blinks on the page and is never in a snapshot).
function differences(shot, picture) {
  assert.deepEqual([shot.width, shot.height], [picture.width, picture.height], 'picture size');
  const [row, column] = shot.cursor ? shot.cursor.split(',').map(Number) : [-1, -1];
  let count = 0, first = null;
  for (let y = 0; y < shot.height; ++y) {
    for (let x = 0; x < shot.width; ++x) {
      if (Math.floor(y / 16) === row && Math.floor(x / 8) === column) continue;
      const i = 4 * (y * shot.width + x);
      if (shot.rgba.compare(picture.data, i, i + 4, i, i + 4) !== 0) {
        if (!first) first = { x, y, page: [...shot.rgba.subarray(i, i + 4)], native: [...picture.data.subarray(i, i + 4)] };
        ++count;
      }
    }
  }
  return { count, first };
}

function assertSame(shot, picture, what) {
  const diff = differences(shot, picture);
  assert.equal(diff.count, 0, `${what}: ${diff.count} pixels differ, first ${JSON.stringify(diff.first)}`);
}

// Types one answer the way a person does: each key, then ENTER. A key given
// as { key } is sent as the text a keyboard layout makes, like a Russian
// layout's letters, which no US key map of the test driver holds.
async function typeAnswer(page, answer) {
  for (const key of [...answer]) {
    if (/^[\x20-\x7e]$/.test(key)) await page.keyboard.type(key);
    else await page.evaluate((key) => document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })), key);
  }
  await page.keyboard.press('Enter');
}

// Runs the page through the whole run the native program made: compares
// every wait, answers it, then compares the end and the report.
async function compareRun(page, native, answers) {
  const waits = native.pictures.length - 1;
  assert.ok(waits <= answers.length, `the native run waited ${waits} times for ${answers.length} answers`);
  for (let wait = 1; wait <= waits; ++wait) {
    assertSame(await canvasAt(page, wait), native.pictures[wait - 1], `wait ${wait}`);
    await typeAnswer(page, answers[wait - 1]);
  }
  assertSame(await canvasAt(page, 'end'), native.pictures[waits], 'the end');
  const end = await page.evaluate(() => ({
    status: document.getElementById('screen').dataset.exitStatus,
    report: document.getElementById('error-report').textContent,
    reportShown: !document.getElementById('report').hidden,
    againShown: !document.getElementById('run-again').hidden,
  }));
  assert.equal(end.status, String(native.status), 'exit status');
  assert.equal(end.report, native.stderr, 'error report');
  assert.equal(end.reportShown, native.stderr !== '', 'report shown');
  assert.ok(end.againShown, 'the run-again button appears');
}

const examples = readdirSync(join(root, 'examples'), { withFileTypes: true })
  .filter((d) => d.isDirectory()).map((d) => d.name).sort();
const exampleField = (name) => readFileSync(join(root, 'examples', name, 'VARNFLD'));
const pageUrl = (hash = '') => pathToFileURL(pagePath).href + hash;

const chromium = findChromium();
const skip = chromium ? false : 'no Chromium on PATH (set VARNPLOT_CHROMIUM)';
let session = null;

async function openPage(url) {
  const page = await session.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('requestfailed', (r) => errors.push('request failed: ' + r.url()));
  await page.goto(url);
  return { page, errors };
}

describe('the web page', { skip }, () => {
  before(async () => { session = await launchBrowser(chromium); });
  after(async () => {
    if (session) await session.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  test('is one self-contained file of at most 3 MB', () => {
    const html = readFileSync(pagePath, 'utf8');
    assert.ok(html.length <= 3 * 1024 * 1024, `${html.length} bytes`);
    assert.doesNotMatch(html, /<script[^>]+src=|<link[^>]+href=|\.wasm["']/, 'nothing loaded from elsewhere');
  });

  for (const example of examples) {
    for (const type of ['0', '1']) {
      test(`${example}, problem type ${type}: every wait and the end equal the native snapshots`, async () => {
        const answers = ['', '', type, '0', ''];
        const native = nativeRun(exampleField(example), answers);
        const { page, errors } = await openPage(pageUrl('#example=' + example));
        await compareRun(page, native, answers);
        assert.deepEqual(errors, []);
        await page.close();
      });
    }
  }

  test('a Cyrillic letter for the problem type: echoed, then reported as the native run reports it', async () => {
    const answers = ['', '', 'й'];
    const native = nativeRun(exampleField(examples[0]), answers);
    assert.equal(native.status, 1);
    const { page } = await openPage(pageUrl('#example=' + examples[0]));
    await compareRun(page, native, answers);
    await page.close();
  });

  const malformed = Buffer.from('this is no field file\n');
  for (const how of ['file input', 'drop']) {
    test(`a malformed field chosen by ${how}: the report on the page, status 1, the last screen kept`, async () => {
      const native = nativeRun(malformed, []);
      assert.equal(native.status, 1);
      assert.notEqual(native.stderr, '');
      const { page } = await openPage(pageUrl());
      await canvasAt(page, 1);  // the first example runs until another is chosen
      if (how === 'file input') {
        const file = join(mkdtempSync(join(scratch, 'upload-')), 'VARNFLD');
        writeFileSync(file, malformed);
        const input = await page.$('#field-file');
        await input.uploadFile(file);
      } else {
        await page.evaluate((bytes) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([new Uint8Array(bytes)], 'VARNFLD'));
          document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }, [...malformed]);
      }
      await compareRun(page, native, []);
      await page.close();
    });
  }

  test('the on-screen keys alone run the program to its end, Backspace too', async () => {
    const answers = ['', '', '1', '0', ''];
    const native = nativeRun(exampleField(examples[2]), answers);
    const { page } = await openPage(pageUrl('#example=' + examples[2]));
    const press = (key) => page.click(`#keypad [data-key="${key}"]`);
    for (let wait = 1; wait <= answers.length; ++wait) {
      assertSame(await canvasAt(page, wait), native.pictures[wait - 1], `wait ${wait}`);
      if (answers[wait - 1]) {
        await press('0');
        await press('Backspace');
        await press(answers[wait - 1]);
      }
      await press('Enter');
    }
    assertSame(await canvasAt(page, 'end'), native.pictures[answers.length], 'the end');
    await page.close();
  });

  test('run again: a new run of the same field from its title page', async () => {
    const { page } = await openPage(pageUrl('#example=' + examples[0]));
    const native = nativeRun(exampleField(examples[0]), ['', '', '0', '0', '']);
    await compareRun(page, native, ['', '', '0', '0', '']);
    await page.click('#run-again');
    assertSame(await canvasAt(page, 1), native.pictures[0], 'the title page again');
    assert.ok(await page.$eval('#run-again', (b) => b.hidden), 'the button goes while the run lasts');
    await page.close();
  });

  test('the cursor blinks as in the window: an underline in the visible phase, the bare cell in the other', async () => {
    const native = nativeRun(exampleField(examples[0]), ['']);
    const { page } = await openPage(pageUrl('#example=' + examples[0]));
    const hidden = await canvasAt(page, 1, '0');
    assertSame({ ...hidden, cursor: '' }, native.pictures[0], 'the hidden phase, cursor cell too');
    const shown = await canvasAt(page, 1, '1');
    const [row, column] = shown.cursor.split(',').map(Number);
    const pixel = (y, x) => shown.rgba.readUInt32BE(4 * (y * shown.width + x));
    const underline = new Set(), above = [];
    for (let y = row * 16; y < row * 16 + 16; ++y)
      for (let x = column * 8; x < column * 8 + 8; ++x)
        if (y % 16 >= 14) underline.add(pixel(y, x));
        else above.push(pixel(y, x) === hidden.rgba.readUInt32BE(4 * (y * shown.width + x)));
    assert.equal(underline.size, 1, 'the underline is one colour');
    assert.notEqual([...underline][0], hidden.rgba.readUInt32BE(4 * ((row * 16 + 15) * shown.width + column * 8)));
    assert.ok(above.every(Boolean), 'rows 0 to 13 of the cell as without the cursor');
    await page.close();
  });

  for (const how of ['F12', 'the button']) {
    test(`a screenshot by ${how}: a PNG of the screen as the native snapshot has it, cursor cell too`, async () => {
      const answers = ['', '', '0', '0', ''];
      const native = nativeRun(exampleField(examples[0]), answers);
      const { page } = await openPage(pageUrl('#example=' + examples[0]));
      const downloads = mkdtempSync(join(scratch, 'downloads-'));
      const cdp = await page.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      let saved = 0;
      const screenshot = async () => {
        if (how === 'F12') await page.keyboard.press('F12');
        else await page.click('#save-png');
        const name = `varnplot-${String(++saved).padStart(3, '0')}.png`;
        for (let tries = 0; !readdirSync(downloads).includes(name); ++tries) {
          assert.ok(tries < 200, `${name} was not downloaded`);
          await new Promise((done) => setTimeout(done, 25));
        }
        const picture = PNG.sync.read(readFileSync(join(downloads, name)));
        return { width: picture.width, height: picture.height, rgba: picture.data, cursor: '' };
      };
      await canvasAt(page, 1);
      assertSame(await screenshot(), native.pictures[0], 'the title page');
      for (let wait = 1; wait < 5; ++wait) {
        await canvasAt(page, wait);
        await typeAnswer(page, answers[wait - 1]);
      }
      await canvasAt(page, 5);
      assertSame(await screenshot(), native.pictures[4], 'the plot');
      await page.close();
    });
  }

  // The canvas keeps its own size; CSS shows it at the largest whole scale
  // that leaves room for the page's controls.
  const viewports = [
    { width: 800, height: 600, wait: 1, scale: 1 },
    { width: 1400, height: 1000, wait: 1, scale: 2 },
    { width: 2000, height: 1400, wait: 1, scale: 3 },
    { width: 1400, height: 1000, wait: 5, scale: 1 },
    { width: 1340, height: 1080, wait: 5, scale: 2 },
  ];
  for (const view of viewports) {
    test(`scaled by whole ${view.scale} in ${view.width} x ${view.height}, ${view.wait === 1 ? 'text page' : 'plot'}`, async () => {
      const page = await session.browser.newPage();
      await page.setViewport({ width: view.width, height: view.height });
      await page.goto(pageUrl('#example=' + examples[0]));
      const answers = ['', '', '0', '0'];
      for (let wait = 1; wait < view.wait; ++wait) {
        await canvasAt(page, wait);
        await typeAnswer(page, answers[wait - 1]);
      }
      await canvasAt(page, view.wait);
      const shown = await page.$eval('#screen', (c) => {
        const box = c.getBoundingClientRect();
        return { w: box.width, h: box.height, cw: c.width, ch: c.height, bottom: box.bottom, right: box.right,
          rendering: getComputedStyle(c).imageRendering };
      });
      assert.deepEqual([shown.w, shown.h], [shown.cw * view.scale, shown.ch * view.scale]);
      assert.ok(shown.bottom <= view.height && shown.right <= view.width, 'inside the window');
      assert.equal(shown.rendering, 'pixelated');
      await page.close();
    });
  }

  test('page labels in Russian and in English, switched by the language button', async () => {
    const page = await session.browser.newPage();
    await page.goto(pageUrl('#example=' + examples[0]));
    const labels = () => page.evaluate(() => ({
      lang: document.documentElement.lang,
      save: document.getElementById('save-png').textContent,
      example: document.getElementById('example-menu').selectedOptions[0].textContent,
    }));
    const first = await labels();
    await page.click('#language');
    const second = await labels();
    assert.deepEqual(new Set([first.lang, second.lang]), new Set(['ru', 'en']));
    const russian = first.lang === 'ru' ? first : second, english = first.lang === 'en' ? first : second;
    assert.match(russian.save, /[а-яА-Я]/);
    assert.match(russian.example, /[а-яА-Я]/);
    assert.doesNotMatch(english.save + english.example, /[а-яА-Я]/);
    await page.close();
  });

  test('served by a static web server, with no request but the page itself', async () => {
    const html = readFileSync(pagePath);
    const requests = [];
    const server = createServer((request, response) => {
      requests.push(request.url);
      if (request.url === '/varnplot.html') response.writeHead(200, { 'content-type': 'text/html' }).end(html);
      else response.writeHead(404).end();
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    try {
      const answers = ['', '', '1', '0', ''];
      const native = nativeRun(exampleField(examples[1]), answers);
      const { page, errors } = await openPage(`http://127.0.0.1:${server.address().port}/varnplot.html#example=${examples[1]}`);
      await compareRun(page, native, answers);
      assert.deepEqual(errors, []);
      assert.deepEqual(requests.filter((u) => u !== '/favicon.ico'), ['/varnplot.html']);
      await page.close();
    } finally {
      server.close();
    }
  });
});
