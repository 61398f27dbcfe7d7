// The web page in headless Chromium against the native program: the same
// run, typed the same way, must show the same pixels at every wait and at
// the end as the native snapshots, end with the same status, and report a
// run-time error in the same words as the native error output.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { PNG } from 'pngjs';
import {
  allowDownloads, assertSame, canvasAt, compareRun, downloaded, exampleField, examples, nativeRun, openPage,
  pagePath, pageUrl, scratch, session, skip, typeAnswer, useBrowser,
} from './harness.mjs';

describe('the web page', { skip }, () => {
  useBrowser();

  test('is one self-contained file of at most 3 MB', () => {
    const html = readFileSync(pagePath, 'utf8');
    assert.ok(html.length <= 3 * 1024 * 1024, `${html.length} bytes`);
    assert.doesNotMatch(html, /<script[^>]+src=|<link[^>]+href="(?!data:)|\.wasm["']/, 'nothing loaded from elsewhere');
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

  // A 16-colour palette PNG as the native snapshots are: 4 bits a pixel,
  // 16 palette entries, not much larger than the native file (the
  // browser's deflate makes the plot of the corner panel joint 1.51 times
  // the native file).
  function assertPalettePng(bytes, native, what) {
    const picture = PNG.sync.read(bytes);
    assert.equal(bytes.toString('latin1', 12, 16), 'IHDR');
    assert.deepEqual([bytes[24], bytes[25]], [4, 3], `${what}: bit depth 4, colour type 3 (palette)`);
    assert.equal(bytes.readUInt32BE(33), 48, `${what}: 16 palette entries`);
    assert.ok(bytes.length <= native.length * 1.6, `${what}: ${bytes.length} bytes, the native snapshot ${native.length}`);
    return { width: picture.width, height: picture.height, rgba: picture.data, cursor: '' };
  }

  for (const how of ['F12', 'the button']) {
    test(`a screenshot by ${how}: a palette PNG of the screen as the native snapshot has it, cursor cell too`, async () => {
      const answers = ['', '', '0', '0', ''];
      const native = nativeRun(exampleField(examples[0]), answers);
      const { page } = await openPage(pageUrl('#example=' + examples[0]));
      const downloads = await allowDownloads(page);
      let saved = 0;
      const screenshot = async (wait) => {
        if (how === 'F12') await page.keyboard.press('F12');
        else await page.click('#save-png');
        const name = `varnplot-${String(++saved).padStart(3, '0')}.png`;
        return assertPalettePng(await downloaded(downloads, name), native.pngBytes[wait - 1], name);
      };
      await canvasAt(page, 1);
      assertSame(await screenshot(1), native.pictures[0], 'the title page');
      for (let wait = 1; wait < 5; ++wait) {
        await canvasAt(page, wait);
        await typeAnswer(page, answers[wait - 1]);
      }
      await canvasAt(page, 5);
      assertSame(await screenshot(5), native.pictures[4], 'the plot');
      await page.close();
    });
  }

  test('page labels in Russian and in English, switched by the language button', async () => {
    const page = await session.browser.newPage();
    await page.goto(pageUrl('#example=' + examples[0]));
    const labels = () => page.evaluate(() => ({
      lang: document.documentElement.lang,
      save: document.getElementById('save-png').innerText,
      keypad: document.getElementById('keypad').innerText,
      example: document.getElementById('example-menu').selectedOptions[0].textContent,
    }));
    const first = await labels();
    await page.click('#language');
    const second = await labels();
    assert.deepEqual(new Set([first.lang, second.lang]), new Set(['ru', 'en']));
    const russian = first.lang === 'ru' ? first : second, english = first.lang === 'en' ? first : second;
    assert.match(russian.save, /[а-яА-Я]/);
    assert.match(russian.keypad, /[а-яА-Я]/);
    assert.match(russian.example, /[а-яА-Я]/);
    assert.doesNotMatch(english.save + english.keypad + english.example, /[а-яА-Я]/);
    await page.close();
  });

  test('served by a static web server, with no request but the page itself, not even for an icon', async () => {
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
      assert.deepEqual(requests, ['/varnplot.html']);
      await page.close();
    } finally {
      server.close();
    }
  });
});
