// The probe on the page: the temperature at the pointer and at the arrow
// keys' cross under the screen in a polite live region, the cross on a layer
// above the screen and never in its picture or its F12 picture, the field's
// title in the status line, the screen readers' summary from what the plot
// drew; and Enter on the example menu.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { PNG } from 'pngjs';
import {
  allowDownloads, assertSame, canvasAt, downloaded, exampleField, nativeRun, openPage, pageUrl, skip, useBrowser,
  waitFor,
} from './harness.mjs';

const EXAMPLE = 'floor-slab';
const ANSWERS = ['', '', '0', '0', ''];

// Cell (i, j) of a field file as it reads: its temperature to a tenth as
// written, and its code.
function fieldCells(bytes) {
  const lines = bytes.toString('latin1').split(/\r?\n/);
  return {
    title: lines[0].trim(),
    cell(i, j) {
      const t = Number.parseFloat(lines[22 + j].slice(1 + 6 * (i - 1), 1 + 6 * i));
      const code = Number.parseInt(lines[1 + j].slice(4 + 3 * (i - 1), 4 + 3 * i), 10);
      return { temperature: (Math.abs(t) < 0.05 ? 0 : t).toFixed(1), code };
    },
  };
}

const readout = (page) => page.$eval('#probe', (p) => p.textContent);
// The reading of cell (i, j) in either language.
const readingOf = (field, i, j) => {
  const { temperature, code } = field.cell(i, j);
  return new RegExp(`^t = ${temperature.replace('.', '\\.')} °C, (строка|row) ${j}, (столбец|column) ${i}, (код|code) ${code}$`);
};
async function readoutIs(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('probe').textContent),
    { polling: 10, timeout: 5000 }, pattern.source).catch(async () => {
    assert.fail(`#probe says "${await readout(page)}", not ${pattern}`);
  });
}

async function toThePlot(page) {
  await canvasAt(page, 1);
  await page.focus('#monitor');
  for (const [wait, answer] of [[2, ''], [3, ''], [4, '0'], [5, '0']]) {
    if (answer) await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
    await waitFor(page, wait);
  }
}

// The page point over screen pixel (x, y) of the plot.
async function pointOf(page, x, y) {
  const box = await page.$eval('#monitor', (m) => {
    const r = m.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return { x: box.left + (x + 0.5) * box.width / 640, y: box.top + (y + 0.5) * box.height / 480 };
}

describe('the probe', { skip }, () => {
  useBrowser();

  test('the pointer and the arrow keys read the field at cell centres, beside the picture', async () => {
    const field = fieldCells(exampleField(EXAMPLE));
    const native = nativeRun(exampleField(EXAMPLE), ANSWERS);
    const { page, errors } = await openPage(pageUrl('#example=' + EXAMPLE));
    const downloads = await allowDownloads(page);
    await toThePlot(page);
    assertSame(await canvasAt(page, 5), native.pictures[4], 'the plot');

    assert.equal(await page.$eval('#probe', (p) => p.getAttribute('aria-live')), 'polite');
    const status = await page.$eval('#status', (p) => p.textContent);
    assert.ok(status.includes(field.title), `the status line "${status}" names the field "${field.title}"`);
    const summary = await page.$eval('#plot-summary', (p) => p.textContent);
    assert.match(summary, /(Изотермы|Isotherms) \(\d+\)/, `the summary: ${summary}`);

    // The pointer at cell centres (50 + 20 (i - 1), 50 + 20 (j - 1)).
    for (const [i, j] of [[1, 1], [7, 5], [12, 9], [20, 20]]) {
      const at = await pointOf(page, 50 + 20 * (i - 1), 50 + 20 * (j - 1));
      await page.mouse.move(at.x, at.y);
      await readoutIs(page, readingOf(field, i, j));
    }
    // Off the field, no reading.
    const off = await pointOf(page, 600, 100);
    await page.mouse.move(off.x, off.y);
    await readoutIs(page, /^$/);

    // The arrow keys: the cross starts in the middle, then cell by cell.
    await page.focus('#monitor');
    for (const [key, i, j] of [['ArrowRight', 10, 10], ['ArrowRight', 11, 10], ['ArrowDown', 11, 11], ['ArrowLeft', 10, 11]]) {
      await page.keyboard.press(key);
      await readoutIs(page, readingOf(field, i, j));
    }
    const crossDrawn = await page.$eval('#probe-layer', (layer) => {
      const data = layer.getContext('2d').getImageData(0, 0, layer.width, layer.height).data;
      return data.some((v, k) => k % 4 === 3 && v > 0);
    });
    assert.ok(crossDrawn, 'the cross is on its layer');
    assertSame(await canvasAt(page, 5), native.pictures[4], 'the picture under the cross');

    // F12 with the cross shown and the pointer over the plot: the screen alone.
    const over = await pointOf(page, 170, 130);
    await page.mouse.move(over.x, over.y);
    await page.keyboard.press('F12');
    const saved = PNG.sync.read(await downloaded(downloads, 'varnplot-001.png'));
    assertSame({ width: saved.width, height: saved.height, rgba: saved.data, cursor: '' }, native.pictures[4], 'F12');
    assert.equal(await page.$eval('#screen', (c) => Number(c.dataset.wait)), 5, 'no key reached the program');

    await page.keyboard.press('Enter');
    await waitFor(page, 'end');
    assert.equal(await readout(page), '', 'no reading once the plot is gone');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('Enter on the example menu opens the example chosen', async () => {
    const { page, errors } = await openPage(pageUrl('#example=' + EXAMPLE));
    await canvasAt(page, 1);
    await page.focus('#example-menu');
    // Chosen without a change event, as the arrow keys may leave a closed menu.
    await page.$eval('#example-menu', (menu) => { menu.value = 'wall-corner'; });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => location.hash === '#example=wall-corner', { timeout: 5000 });
    await waitFor(page, 1);
    const status = await page.$eval('#status', (p) => p.textContent);
    assert.match(status, /(Угол стен|Wall corner)/, `the status line: ${status}`);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
