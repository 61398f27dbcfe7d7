// A phone or a tablet: fingers instead of a keyboard and a mouse. Keys large
// enough to hit, a tap on the screen for ENTER at a pause, full screen with
// a compact header, no hints about keys and dragging that touch has not.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  assertSame, canvasAt, exampleField, nativeRun, openPage, pageUrl, pause, skip, useBrowser, waitFor,
} from './harness.mjs';

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const phoneOnItsSide = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const tapScreen = async (page) => {
  const box = await page.$eval('#monitor', (m) => { const r = m.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
  await page.touchscreen.tap(box.x, box.y);
};

describe('touch', { skip }, () => {
  useBrowser();

  test('a whole run by taps: the screen at every pause, the on-screen keys for the answers', async () => {
    const answers = ['', '', '1', '0', ''];
    const native = nativeRun(exampleField('panel-joint'), answers);
    const { page } = await openPage(pageUrl('#example=panel-joint'), (p) => p.setViewport(phone));
    for (let wait = 1; wait <= answers.length; ++wait) {
      assertSame(await canvasAt(page, wait), native.pictures[wait - 1], `wait ${wait}`);
      if (wait === 3 || wait === 4) {
        // A question: a tap on the screen is no answer, and changes nothing.
        await tapScreen(page);
        await pause(150);
        assertSame(await canvasAt(page, wait), native.pictures[wait - 1], `wait ${wait} after a tap`);
        await page.tap(`#keypad [data-key="${answers[wait - 1]}"]`);
        await page.tap('#keypad [data-key="Enter"]');
      } else {
        await tapScreen(page);
      }
    }
    assertSame(await canvasAt(page, 'end'), native.pictures[answers.length], 'the end');
    await page.close();
  });

  test('keys of at least 44 x 44 CSS pixels, and no hints about F12 or dragging', async () => {
    const { page } = await openPage(pageUrl('#example=floor-slab'), (p) => p.setViewport(phone));
    await canvasAt(page, 1);
    const sizes = await page.$$eval('#keypad button, header button:not([hidden]), .file-button', (buttons) => buttons
      .map((b) => ({ name: b.textContent.trim(), w: b.getBoundingClientRect().width, h: b.getBoundingClientRect().height }))
      .filter((b) => b.w > 0));
    for (const size of sizes) assert.ok(size.w >= 44 && size.h >= 44, `${size.name}: ${size.w} x ${size.h}`);
    const visible = await page.evaluate(() => document.body.innerText);
    assert.doesNotMatch(visible, /F12|dropped|перетащить/, 'no keyboard or drag hints');
    await page.close();
  });

  test('full screen: the Fullscreen API, a compact header, a larger screen; tapped again, back', async () => {
    const { page } = await openPage(pageUrl('#example=floor-slab'), (p) => p.setViewport(phone));
    await canvasAt(page, 1);
    const state = () => page.evaluate(() => ({
      full: !!document.fullscreenElement,
      pressed: document.getElementById('full-screen').getAttribute('aria-pressed'),
      header: document.querySelector('header').getBoundingClientRect().height,
      box: document.getElementById('monitor').getBoundingClientRect().height,
    }));
    const before = await state();
    await page.tap('#full-screen');
    await page.waitForFunction(() => !!document.fullscreenElement);
    await pause(100);
    const full = await state();
    assert.equal(full.pressed, 'true');
    assert.ok(full.header < before.header * 0.8, `the header ${before.header} -> ${full.header} px`);
    assert.ok(full.box >= before.box, `the screen ${before.box} -> ${full.box} px`);
    // The program keeps going in full screen.
    await tapScreen(page);
    await waitFor(page, 2);
    await page.tap('#full-screen');
    await page.waitForFunction(() => !document.fullscreenElement);
    await pause(100);
    const after = await state();
    assert.deepEqual({ ...after, box: undefined }, { ...before, box: undefined });
    await page.close();
  });

  test('a phone on its side: the plot large, the keys beside it', async () => {
    const { page } = await openPage(pageUrl('#example=floor-slab'), (p) => p.setViewport(phoneOnItsSide));
    await canvasAt(page, 1);
    const layout = await page.evaluate(() => {
      const box = document.getElementById('monitor').getBoundingClientRect();
      const keys = document.getElementById('keypad').getBoundingClientRect();
      return { w: box.width, h: box.height, keysLeft: keys.left, boxRight: box.right };
    });
    assert.ok(layout.w >= 420 && layout.h >= 315, `the screen ${layout.w} x ${layout.h} CSS pixels`);
    assert.ok(layout.keysLeft >= layout.boxRight, 'the keys to the right of the screen');
    await page.close();
  });
});
