// The screen on the page as the window shows it, read back from the pixels
// the browser paints (device pixels): at whole factors exactly the native
// snapshot, each pixel k x k; in a box too small for one device pixel per
// screen pixel, or between whole factors on a dense screen, no line lost and
// the legend still reading what the program wrote. One 4:3 box for both
// the text pages and the plot.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { PNG } from 'pngjs';
import {
  canvasAt, exampleField, nativeRun, openPage, pageUrl, screenTextOf, skip, typeAnswer, useBrowser,
} from './harness.mjs';

const answers = ['', '', '0', '0', ''];

// Opens the floor-slab example at `view` and goes to wait `wait`.
async function pageAt(view, wait) {
  const { page } = await openPage(pageUrl('#example=' + 'floor-slab'), (p) => p.setViewport(view));
  for (let w = 1; w < wait; ++w) {
    await canvasAt(page, w);
    await typeAnswer(page, answers[w - 1]);
  }
  await canvasAt(page, wait);
  return page;
}

// What the browser painted of an element, in device pixels, and where the
// element's box lies in CSS pixels. For a canvas, what its picture takes of
// its box (which is the screen's whole box, whichever the screen's height).
async function painted(page, selector) {
  const box = await page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    const box = { x: r.x, y: r.y, width: r.width, height: r.height, dpr: window.devicePixelRatio };
    if (e instanceof HTMLCanvasElement) {
      const [, top] = getComputedStyle(e).objectPosition.split(' ').map(parseFloat);
      box.y += top;
      box.height = r.width * e.height / e.width;
    }
    return box;
  });
  const whole = PNG.sync.read(Buffer.from(await page.screenshot({ captureBeyondViewport: false })));
  const [x, y] = [Math.round(box.x * box.dpr), Math.round(box.y * box.dpr)];
  const png = new PNG({ width: Math.round(box.width * box.dpr), height: Math.round(box.height * box.dpr) });
  PNG.bitblt(whole, png, x, y, png.width, png.height, 0, 0);
  return { box, png };
}

const rgbAt = (image, x, y) => {
  const i = 4 * (y * image.width + x);
  return [image.data[i], image.data[i + 1], image.data[i + 2]];
};
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

// The device pixels of the whole picture equal the snapshot, each screen
// pixel k x k of them (the cursor cell, which blinks, left out).
function assertReplicated(png, picture, k, cursor, what) {
  assert.deepEqual([png.width, png.height], [picture.width * k, picture.height * k], `${what}: device size`);
  const [row, column] = cursor ? cursor.split(',').map(Number) : [-1, -1];
  let wrong = 0, first = null;
  for (let y = 0; y < png.height; ++y) {
    for (let x = 0; x < png.width; ++x) {
      const sx = Math.floor(x / k), sy = Math.floor(y / k);
      if (Math.floor(sy / 16) === row && Math.floor(sx / 8) === column) continue;
      if (!same(rgbAt(png, x, y), rgbAt(picture, sx, sy))) {
        ++wrong;
        first ??= { x, y, painted: rgbAt(png, x, y), native: rgbAt(picture, sx, sy) };
      }
    }
  }
  assert.equal(wrong, 0, `${what}: ${wrong} device pixels differ, first ${JSON.stringify(first)}`);
}

// Where screen pixel coordinate v lands among n device pixels for m screen
// pixels: the device pixels that take any part of it, and one more on each
// side (the browser's own scaling of a dense screen may place a pixel one
// device pixel off).
const covering = (v, m, n) => {
  const s = n / m;
  return [Math.max(0, Math.floor(v * s) - 1), Math.min(n - 1, Math.ceil((v + 1) * s))];
};

// Every isolated straight line of the snapshot (frames, the grid, the
// legend's box; a line is a run of one colour at least 12 pixels long whose
// neighbours on both sides are of another colour) must leave its trace: in
// the device pixels it covers, one row (or column) along it is, on
// average, at least a fifth of the way from its surroundings to its colour.
function assertLinesKept(png, picture, what) {
  const W = picture.width, H = picture.height;
  const lost = [];
  let lines = 0;
  for (const horizontal of [true, false]) {
    const [along, across] = horizontal ? [W, H] : [H, W];
    const at = (a, c) => (horizontal ? rgbAt(picture, a, c) : rgbAt(picture, c, a));
    for (let c = 1; c < across - 1; ++c) {
      for (let a = 0; a < along;) {
        const colour = at(a, c);
        let end = a;
        while (end < along && same(at(end, c), colour) && !same(at(end, c - 1), colour) && !same(at(end, c + 1), colour)) ++end;
        if (end - a >= 12) {
          ++lines;
          const [d0, d1] = covering(c, across, horizontal ? png.height : png.width);
          const [e0, e1] = [covering(a, along, horizontal ? png.width : png.height)[1],
            covering(end - 1, along, horizontal ? png.width : png.height)[0]];
          let best = 0;
          for (let d = d0; d <= d1; ++d) {
            let sum = 0, n = 0;
            for (let e = e0; e <= e1; ++e) {
              const device = horizontal ? rgbAt(png, e, d) : rgbAt(png, d, e);
              const source = Math.min(along - 1, Math.floor(e * along / (horizontal ? png.width : png.height)));
              const around = at(source, c - 1);
              const full = distance(around, colour);
              if (full === 0) continue;
              sum += Math.max(0, 1 - distance(device, colour) / full);
              ++n;
            }
            if (n) best = Math.max(best, sum / n);
          }
          if (best < 0.2) lost.push({ [horizontal ? 'y' : 'x']: c, from: a, to: end - 1, strength: best.toFixed(2) });
        }
        a = Math.max(end, a + 1);
      }
    }
  }
  assert.ok(lines > 40, `${what}: the plot's lines found (${lines})`);
  assert.deepEqual(lost, [], `${what}: lines lost of ${lines}`);
}

// The legend read back from the device pixels: each character cell of the
// level values (and the cell before each, where a minus would be) compared
// with every glyph the plot shows, each drawn in the cell's colours and
// averaged down to the same device pixels; the nearest is what a person
// reads there.
function readLegend(png, picture, rows) {
  const W = picture.width, H = picture.height;
  const cellPixels = (row, column) => {
    const out = [];
    for (let y = 0; y < 16; ++y) for (let x = 0; x < 8; ++x) out.push(rgbAt(picture, column * 8 + x, row * 16 + y));
    return out;
  };
  // The glyphs of the plot's own text, as masks over their cells.
  const glyphs = new Map([[' ', new Array(128).fill(false)]]);
  rows.forEach((row, r) => [...row].forEach((ch, c) => {
    if (ch === ' ' || glyphs.has(ch)) return;
    const pixels = cellPixels(r, c);
    const counts = new Map();
    for (const p of pixels) counts.set(p.join(), (counts.get(p.join()) || 0) + 1);
    const background = [...counts.entries()].sort((x, y) => y[1] - x[1])[0][0];
    glyphs.set(ch, pixels.map((p) => p.join() !== background));
  }));
  const [sx, sy] = [png.width / W, png.height / H];
  const readCell = (row, column, fg, bg) => {
    const [x0, x1] = [Math.ceil(column * 8 * sx), Math.floor((column + 1) * 8 * sx) - 1];
    const [y0, y1] = [Math.ceil(row * 16 * sy), Math.floor((row + 1) * 16 * sy) - 1];
    let best = null;
    // Up to two device pixels off, for the browser's own scaling.
    for (const [ch, mask] of glyphs) for (let dy = -2; dy <= 2; ++dy) for (let dx = -2; dx <= 2; ++dx) {
      let error = 0;
      for (let y = y0; y <= y1; ++y) {
        for (let x = x0; x <= x1; ++x) {
          // The device pixel's share of each screen pixel it covers.
          const acc = [0, 0, 0];
          let weight = 0;
          for (let v = Math.floor(y / sy); v < (y + 1) / sy; ++v) {
            const wy = Math.min(v + 1, (y + 1) / sy) - Math.max(v, y / sy);
            for (let u = Math.floor(x / sx); u < (x + 1) / sx; ++u) {
              const wx = Math.min(u + 1, (x + 1) / sx) - Math.max(u, x / sx);
              const inside = u - column * 8, down = v - row * 16;
              const on = inside >= 0 && inside < 8 && down >= 0 && down < 16 && mask[down * 8 + inside];
              const c = on ? fg : bg;
              for (let i = 0; i < 3; ++i) acc[i] += c[i] * wx * wy;
              weight += wx * wy;
            }
          }
          const [px, py] = [Math.min(png.width - 1, Math.max(0, x + dx)), Math.min(png.height - 1, Math.max(0, y + dy))];
          error += distance(acc.map((v) => v / weight), rgbAt(png, px, py)) ** 2;
        }
      }
      if (!best || error < best.error) best = { ch, error };
    }
    return best.ch;
  };
  const read = [];
  rows.forEach((row, r) => {
    for (const match of row.matchAll(/-?\d+/g)) {
      if (/°/.test(row.slice(match.index))) continue;  // the ends of the scale
      const first = [...row.slice(0, match.index)].length;
      // The level's colour: the colour of the most glyph pixels of its cells.
      const counts = new Map();
      for (let c = first; c < first + match[0].length; ++c)
        for (const p of cellPixels(r, c)) counts.set(p.join(), (counts.get(p.join()) || 0) + 1);
      const [bgKey, fgKey] = [...counts.entries()].sort((x, y) => y[1] - x[1]).map((e) => e[0]);
      const colours = [fgKey.split(',').map(Number), bgKey.split(',').map(Number)];
      let text = '';
      for (let c = first - 1; c < first + match[0].length; ++c) text += readCell(r, c, ...colours);
      read.push(text.trim());
    }
  });
  return read;
}

describe('the screen in its box', { skip }, () => {
  useBrowser();

  // Whole factors of device pixels, on ordinary and on fractional and
  // dense screens: the painted pixels are the snapshot's, replicated.
  const whole = [
    { width: 1280, height: 720, deviceScaleFactor: 1, wait: 1, k: 1 },
    { width: 1280, height: 720, deviceScaleFactor: 1, wait: 5, k: 1 },
    { width: 1400, height: 1100, deviceScaleFactor: 1, wait: 1, k: 2 },
    { width: 1400, height: 1100, deviceScaleFactor: 1, wait: 5, k: 2 },
    { width: 2000, height: 1600, deviceScaleFactor: 1, wait: 5, k: 3 },
    { width: 1280, height: 720, deviceScaleFactor: 1.5, wait: 5, k: 1 },
    { width: 1280, height: 720, deviceScaleFactor: 1.5, wait: 1, k: 1 },
    { width: 1280, height: 720, deviceScaleFactor: 1.25, wait: 1, k: 1 },
    { width: 1280, height: 800, deviceScaleFactor: 2, wait: 5, k: 2 },
    { width: 1280, height: 800, deviceScaleFactor: 2, wait: 1, k: 2 },
  ];
  for (const view of whole) {
    const what = `${view.width} x ${view.height} at ${view.deviceScaleFactor} device pixels a CSS pixel, ${view.wait === 1 ? 'title page' : 'plot'}`;
    test(`${what}: whole ${view.k}, every device pixel the snapshot's`, async () => {
      const native = nativeRun(exampleField('floor-slab'), answers);
      const page = await pageAt(view, view.wait);
      const shot = await canvasAt(page, view.wait);
      const { png } = await painted(page, '#screen');
      assertReplicated(png, native.pictures[view.wait - 1], view.k, shot.cursor, what);
      // One box for both heights: 4:3, the text page in its middle.
      const picture = (await painted(page, '#screen')).box;
      const layout = await page.evaluate(() => {
        const box = document.getElementById('monitor').getBoundingClientRect();
        return { box: [box.width, box.height], top: box.top,
          rendering: getComputedStyle(document.getElementById('screen')).imageRendering, right: box.right, bottom: box.bottom };
      });
      layout.screenTop = picture.y - layout.top;
      const dpr = view.deviceScaleFactor;
      assert.deepEqual(layout.box.map((v) => Math.round(v * dpr)), [640 * view.k, 480 * view.k], 'the box');
      assert.ok(Math.abs(layout.screenTop * dpr - (view.wait === 1 ? 40 * view.k : 0)) <= 1, 'the picture centred in it');
      assert.equal(layout.rendering, 'pixelated');
      assert.ok(layout.right <= view.width && layout.bottom <= view.height, 'inside the window');
      await page.close();
    });
  }

  // Too small for one device pixel per screen pixel (the first two), a
  // laptop that just fits (whole 1) and a phone whose dense screen fills
  // the box between whole factors: no line lost, the legend readable.
  const small = [
    { width: 600, height: 560, deviceScaleFactor: 1, shrunk: true },
    { width: 1024, height: 560, deviceScaleFactor: 1, shrunk: true },
    { width: 1280, height: 720, deviceScaleFactor: 1, shrunk: false },
    { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, shrunk: false },
    { width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true, shrunk: true },
  ];
  for (const view of small) {
    test(`${view.width} x ${view.height} at ${view.deviceScaleFactor}: the frame's edges, the grid and the legend read back`, async () => {
      const native = nativeRun(exampleField('floor-slab'), answers);
      const page = await pageAt(view, 5);
      const rows = await screenTextOf(page);
      const { box, png } = await painted(page, '#monitor');
      const shrunk = await page.$eval('#monitor', (m) => m.classList.contains('shrunk'));
      assert.equal(shrunk, view.shrunk, 'averaged down');
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= view.width + 0.5 && box.y + box.height <= view.height + 0.5, 'inside the window');
      const picture = native.pictures[4];
      assertLinesKept(png, picture, `${view.width} x ${view.height}`);
      const legend = readLegend(png, picture, rows);
      assert.deepEqual(legend, ['-16', '-6', '4', '14'], 'the legend as read off the page');
      await page.close();
    });
  }

  test('the box stays where it is from the title page to the plot', async () => {
    const page = await pageAt({ width: 1000, height: 700 }, 1);
    const boxAt = () => page.$eval('#monitor', (m) => JSON.stringify(m.getBoundingClientRect()));
    const title = await boxAt();
    for (let w = 1; w < 5; ++w) {
      await canvasAt(page, w);
      await typeAnswer(page, answers[w - 1]);
    }
    await canvasAt(page, 5);
    assert.equal(await boxAt(), title);
    await page.close();
  });
});
