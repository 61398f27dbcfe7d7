// The page with the keyboard alone: Tab reaches every control, Enter and
// Space press buttons as browsers do and send nothing to the program, and
// keys go to the program when the screen, an on-screen key (which only
// Space presses) or nothing in particular has the focus; Enter on the
// example menu opens the example chosen.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import {
  allowDownloads, assertSame, canvasAt, downloaded, exampleField, nativeRun, openPage, pageUrl, pause, scratch,
  skip, useBrowser, waitFor,
} from './harness.mjs';

// Presses Tab until `selector` has the focus; the names of what had it on
// the way.
async function tabTo(page, selector, { back = false } = {}) {
  const passed = [];
  for (let i = 0; i < 30; ++i) {
    if (back) await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    if (back) await page.keyboard.up('Shift');
    const at = await page.evaluate((selector) => ({
      here: document.activeElement.matches(selector),
      name: document.activeElement.id || document.activeElement.dataset.key || document.activeElement.nodeName,
    }), selector);
    passed.push(at.name);
    if (at.here) return passed;
  }
  throw new Error(`Tab never reached ${selector}: ${passed.join(' ')}`);
}

const waitNow = (page) => page.$eval('#screen', (c) => Number(c.dataset.wait));
const langNow = (page) => page.evaluate(() => document.documentElement.lang);

describe('the keyboard alone', { skip }, () => {
  useBrowser();

  test('Tab reaches every control, in the order they are shown', async () => {
    const { page } = await openPage(pageUrl('#example=floor-slab'));
    await canvasAt(page, 1);
    const order = await tabTo(page, '#keypad [data-key="Enter"]');
    assert.deepEqual(order, ['example-menu', 'field-file', 'save-png', 'full-screen', 'studio-toggle', 'language', 'monitor', '0', '1', 'Backspace', 'Enter']);
    await page.close();
  });

  test('a whole run by keyboard, every control used on the way', async () => {
    const answers = ['', '', '0', '0', ''];
    const native = nativeRun(exampleField('floor-slab'), answers);
    const { page, errors } = await openPage(pageUrl('#example=floor-slab'));
    const downloads = await allowDownloads(page);
    await canvasAt(page, 1);

    // The screen takes the keys.
    await tabTo(page, '#monitor');
    await page.keyboard.press('Enter');
    assertSame(await canvasAt(page, 2), native.pictures[1], 'wait 2');

    // Screenshot by Enter and by Space: a picture each, and the program stays where it is.
    await tabTo(page, '#save-png', { back: true });
    await page.keyboard.press('Enter');
    await downloaded(downloads, 'varnplot-001.png');
    await page.keyboard.press('Space');
    await downloaded(downloads, 'varnplot-002.png');
    await pause(100);
    assert.equal(await waitNow(page), 2, 'no key reached the program');

    // The language by Enter, and back by Space.
    const lang = await langNow(page);
    await tabTo(page, '#language');
    await page.keyboard.press('Enter');
    assert.notEqual(await langNow(page), lang);
    await page.keyboard.press('Space');
    assert.equal(await langNow(page), lang);

    // Full screen by Enter, and out of it by Space.
    await tabTo(page, '#full-screen', { back: true });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !!document.fullscreenElement);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => !document.fullscreenElement);
    assert.equal(await waitNow(page), 2, 'no key reached the program');

    // The on-screen keys answer to Space; with the focus on one, Enter and
    // typed keys are the program's. Enter on Backspace is ENTER.
    await tabTo(page, '#keypad [data-key="Backspace"]');
    await page.keyboard.press('Enter');  // the pause after the explanation
    assertSame(await canvasAt(page, 3), native.pictures[2], 'wait 3');
    await tabTo(page, '#keypad [data-key="1"]', { back: true });
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.getElementById('typed').textContent.endsWith(': 1'));
    assert.equal(await waitNow(page), 3, '"1" is typed, not ENTER');
    await tabTo(page, '#keypad [data-key="Backspace"]');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => !document.getElementById('typed').textContent.endsWith(': 1'));
    await page.keyboard.type('0');  // typed with the focus on Backspace
    await page.waitForFunction(() => document.getElementById('typed').textContent.endsWith(': 0'));
    await page.keyboard.press('Enter');
    assertSame(await canvasAt(page, 4), native.pictures[3], 'wait 4');

    // Typed on the screen again.
    await tabTo(page, '#monitor', { back: true });
    await page.keyboard.type('0');
    await page.keyboard.press('Enter');
    assertSame(await canvasAt(page, 5), native.pictures[4], 'wait 5, the plot');
    await page.keyboard.press('Enter');
    assertSame(await canvasAt(page, 'end'), native.pictures[5], 'the end');

    // Run again: by Enter, and the focus on the screen for the new run.
    await tabTo(page, '#run-again', { back: true });
    await page.keyboard.press('Enter');
    assertSame(await canvasAt(page, 1), native.pictures[0], 'the title page again');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'monitor');

    // The example menu: an arrow key chooses the next example.
    await tabTo(page, '#example-menu', { back: true });
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => location.hash === '#example=panel-joint');
    await page.waitForFunction(() => /joint|стык/i.test(document.getElementById('status').textContent));

    // The file input: Space opens the chooser; the chosen file runs.
    const file = join(mkdtempSync(join(scratch, 'chosen-')), 'VARNFLD');
    writeFileSync(file, exampleField('wall-corner'));
    await tabTo(page, '#field-file');
    // The browser is told to hand the chooser to the test by a message that
    // may arrive after the key on a loaded machine; a chooser opened before
    // that is cancelled at once, and the key is pressed again.
    let chooser;
    for (let attempt = 1; !chooser; ++attempt) {
      const waiting = page.waitForFileChooser({ timeout: 5000 });
      await page.keyboard.press('Space');
      chooser = await waiting.catch((error) => { if (attempt === 3) throw error; });
    }
    await chooser.accept([file]);
    await page.waitForFunction(() => /VARNFLD/.test(document.getElementById('status').textContent));
    assertSame(await canvasAt(page, 1), native.pictures[0], 'the chosen field\'s title page');
    assert.equal(readdirSync(downloads).length, 2);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a notice is closed by keyboard, and the focus goes back to the screen', async () => {
    const { page } = await openPage(pageUrl('#example=no-such-example'));
    await waitFor(page, 1);
    assert.equal(await page.$eval('#notice', (n) => n.hidden), false);
    await tabTo(page, '#notice-close');
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#notice', (n) => n.hidden), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'monitor');
    await page.close();
  });
});
