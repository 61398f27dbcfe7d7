// What the page's tests share: the native run to compare with, the page in
// headless Chromium, reading its canvas and typing into it.
//
// Environment: VARNPLOT_PAGE (default build/web/varnplot.html),
// VARNPLOT_NATIVE (default build/release/varnplot), VARNPLOT_CHROMIUM.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { PNG } from 'pngjs';
import { findChromium, launchBrowser } from './browser.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pagePath = resolve(process.env.VARNPLOT_PAGE || join(root, 'build/web/varnplot.html'));
const nativeProgram = resolve(process.env.VARNPLOT_NATIVE || join(root, 'build/release/varnplot'));
export const scratch = mkdtempSync(join(tmpdir(), 'varnplot-web-'));

// The examples the page's menu offers, which are the bundled folders.
const offered = [...readFileSync(join(root, 'src/platform/web/page.html'), 'utf8')
  .matchAll(/<option value="([\w-]+)">/g)].map((m) => m[1]);
export const examples = readdirSync(join(root, 'examples'), { withFileTypes: true })
  .filter((d) => d.isDirectory() && offered.includes(d.name)).map((d) => d.name).sort();
export const exampleField = (name) => readFileSync(join(root, 'examples', name, 'VARNFLD'));
export const pageUrl = (hash = '') => pathToFileURL(pagePath).href + hash;
export const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// --- The native run: plain display, snapshots at every wait and at the end.

// The pages the plain display printed, one per snapshot: a text page has as
// many lines as its text dump shows (trailing blanks and empty lines cut);
// the one plot page of a run has the rest.
function plainPages(stdout, dumps) {
  const lines = stdout.split('\n');
  if (lines.at(-1) === '') lines.pop();
  const counts = dumps.map((dump) => {
    if (dump === null) return null;
    const rows = dump.split('\n').slice(0, 25).map((row) => row.replace(/ +$/, ''));
    while (rows.length && rows.at(-1) === '') rows.pop();
    return rows.length;
  });
  const graphics = counts.filter((c) => c === null).length;
  assert.ok(graphics <= 1, 'one plot page at most');
  const known = counts.reduce((sum, c) => sum + (c || 0), 0);
  const separators = counts.filter((c) => c !== 0).length - 1;
  const pages = [];
  let at = 0;
  for (const count of counts) {
    const n = count === null ? lines.length - known - separators : count;
    pages.push(lines.slice(at, at + n));
    if (n > 0) at += n + 1;
  }
  return pages;
}

export function nativeRun(field, answers, { folder = mkdtempSync(join(scratch, 'native-')) } = {}) {
  if (field !== null) writeFileSync(join(folder, 'VARNFLD'), field);
  const snapshots = join(folder, 'snap');
  const run = spawnSync(nativeProgram, ['--display=plain', '--snapshot-dir', snapshots], {
    cwd: folder, input: answers.map((a) => a + '\n').join(''), encoding: 'utf8',
  });
  assert.equal(run.error, undefined, `cannot run ${nativeProgram}`);
  // Snapshot NNN is the NNNth wait's; a wait whose screen was the last
  // snapshot's has none, and stands here as that one again.
  const saved = readdirSync(snapshots).filter((f) => f.endsWith('.png')).sort();
  const last = saved.length ? Number.parseInt(saved.at(-1), 10) : 0;
  const pngs = [];
  for (let n = 1; n <= last; ++n) {
    const name = String(n).padStart(3, '0') + '.png';
    pngs.push(saved.includes(name) ? name : pngs.at(-1));
  }
  const pictures = pngs.map((f) => PNG.sync.read(readFileSync(join(snapshots, f))));
  const pngBytes = pngs.map((f) => readFileSync(join(snapshots, f)));
  const dumps = pngs.map((f) => {
    const dump = join(snapshots, f.replace(/\.png$/, '.txt'));
    return existsSync(dump) ? readFileSync(dump, 'utf8') : null;
  });
  return { status: run.status, stderr: run.stderr, pictures, pngBytes, pages: plainPages(run.stdout, dumps) };
}

// --- The page.

// The canvas at wait `wait` (or at the end, for wait 'end'), once it shows
// the blink phase `blink` (visible unless told): its pixels, size and the
// cursor cell. Read in the same task as the check, so no redraw can come
// between.
export async function canvasAt(page, wait, blink = '1') {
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

// Waits until the program waits for the `wait`th time (or has ended).
export async function waitFor(page, wait) {
  await page.waitForFunction((wait) => {
    const canvas = document.getElementById('screen');
    return wait === 'end' ? canvas.dataset.exitStatus !== undefined
      : canvas.dataset.wait === String(wait) && canvas.dataset.exitStatus === undefined;
  }, { polling: 10, timeout: 20000 }, wait);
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

export function assertSame(shot, picture, what) {
  const diff = differences(shot, picture);
  assert.equal(diff.count, 0, `${what}: ${diff.count} pixels differ, first ${JSON.stringify(diff.first)}`);
}

// Types one answer the way a person does: each key, then ENTER. A key given
// as { key } is sent as the text a keyboard layout makes, like a Russian
// layout's letters, which no US key map of the test driver holds.
export async function typeAnswer(page, answer) {
  for (const key of [...answer]) {
    if (/^[\x20-\x7e]$/.test(key)) await page.keyboard.type(key);
    else await page.evaluate((key) => document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })), key);
  }
  await page.keyboard.press('Enter');
}

// How a run ended on the page.
export const endOf = (page) => page.evaluate(() => ({
  status: document.getElementById('screen').dataset.exitStatus,
  report: document.getElementById('error-report').textContent,
  note: document.getElementById('report-note').hidden ? '' : document.getElementById('report-note').textContent,
  reportShown: !document.getElementById('run-error').hidden,
  againShown: !document.getElementById('run-again').hidden,
}));

// Runs the page through the whole run the native program made: compares
// every wait, answers it, then compares the end and the report.
export async function compareRun(page, native, answers) {
  const waits = native.pictures.length - 1;
  assert.ok(waits <= answers.length, `the native run waited ${waits} times for ${answers.length} answers`);
  for (let wait = 1; wait <= waits; ++wait) {
    assertSame(await canvasAt(page, wait), native.pictures[wait - 1], `wait ${wait}`);
    await typeAnswer(page, answers[wait - 1]);
  }
  assertSame(await canvasAt(page, 'end'), native.pictures[waits], 'the end');
  const end = await endOf(page);
  assert.equal(end.status, String(native.status), 'exit status');
  assert.equal(end.report, native.stderr, 'error report');
  assert.equal(end.reportShown, native.stderr !== '', 'report shown');
  assert.ok(end.againShown, 'the run-again button appears');
}

// The screen's text as the page holds it for screen readers: one string a
// row, trailing empty rows cut, as the plain display prints a page.
export const screenTextOf = (page) => page.evaluate(() => {
  const rows = [];
  for (const line of document.querySelectorAll('#screen-lines [data-row]')) rows[Number(line.dataset.row)] = line.textContent;
  return Array.from(rows, (row) => row || '');
});

// --- The browser, one per test file.

const chromium = findChromium();
export const skip = chromium ? false : 'no Chromium on PATH (set VARNPLOT_CHROMIUM)';
export const session = { browser: null };

export function useBrowser() {
  let launched = null;
  before(async () => {
    if (skip) return;
    launched = await launchBrowser(chromium);
    session.browser = launched.browser;
  });
  after(async () => {
    if (launched) await launched.close();
    rmSync(scratch, { recursive: true, force: true });
  });
}

// A new tab on `url`, collecting the page's uncaught errors and failed
// requests. `setUp(page)` runs before the page loads (viewport, hooks).
export async function openPage(url, setUp = null) {
  const page = await session.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('requestfailed', (r) => errors.push('request failed: ' + r.url()));
  if (setUp) await setUp(page);
  await page.goto(url);
  return { page, errors };
}

// Lets the page download into a fresh folder; returns it.
export async function allowDownloads(page) {
  const downloads = mkdtempSync(join(scratch, 'downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  return downloads;
}

// The file `name` once the page has downloaded it.
export async function downloaded(folder, name) {
  for (let tries = 0; !readdirSync(folder).includes(name); ++tries) {
    assert.ok(tries < 200, `${name} was not downloaded`);
    await pause(25);
  }
  return readFileSync(join(folder, name));
}
