// Waiting for a key costs nothing but the cursor's blink: the program wakes
// on the key itself, and on a still screen only a timer of the blink's
// period runs (none at all on the plot, which does not blink).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { canvasAt, openPage, pageUrl, pause, skip, typeAnswer, useBrowser } from './harness.mjs';

// Counts every timer and frame callback the page asks for.
function countTimers() {
  window.timersAsked = [];
  const wrap = (name) => {
    const real = window[name];
    window[name] = function (callback, delay, ...rest) {
      window.timersAsked.push({ name, delay: Number(delay) || 0, at: performance.now() });
      return real.call(this, callback, delay, ...rest);
    };
  };
  wrap('setTimeout');
  wrap('setInterval');
  const frame = window.requestAnimationFrame;
  window.requestAnimationFrame = function (callback) {
    window.timersAsked.push({ name: 'requestAnimationFrame', delay: 0, at: performance.now() });
    return frame.call(this, callback);
  };
}

// What the page asked for and how often the program woke in `ms`.
async function idleFor(page, ms) {
  const before = await page.evaluate(() => ({ timers: window.timersAsked.length, wakeUps: Number(document.getElementById('screen').dataset.wakeUps) }));
  await pause(ms);
  return page.evaluate((before) => ({
    timers: window.timersAsked.slice(before.timers),
    wakeUps: Number(document.getElementById('screen').dataset.wakeUps) - before.wakeUps,
  }), before);
}

const BLINK_MS = 267;

describe('an idle page', { skip }, () => {
  useBrowser();

  test('on the title page: one timer each blink, nothing faster, and a key wakes the program at once', async () => {
    const { page } = await openPage(pageUrl('#example=floor-slab'), (p) => p.evaluateOnNewDocument(countTimers));
    await canvasAt(page, 1);
    const idle = await idleFor(page, 3000);
    const blinks = 3000 / BLINK_MS;
    assert.ok(idle.wakeUps >= blinks - 2 && idle.wakeUps <= blinks + 2, `${idle.wakeUps} wake-ups in 3 s`);
    assert.ok(idle.timers.length <= blinks + 2, `${idle.timers.length} timers in 3 s`);
    // Each timer runs to the blink's next change, so one that wakes late asks
    // for the rest of the period only: they are told apart by when they fall
    // due, about a blink apart. The program reads its clock a moment before
    // the page starts the timer, so under load that is only about; a timer
    // faster than the blink, as the page once had (15 ms), falls far below.
    for (const timer of idle.timers) {
      assert.equal(timer.name, 'setTimeout');
      assert.ok(timer.delay > 0 && timer.delay <= BLINK_MS, `a timer of ${timer.delay} ms`);
    }
    const due = idle.timers.map((timer) => timer.at + timer.delay);
    for (let k = 1; k < due.length; ++k) {
      assert.ok(due[k] - due[k - 1] >= BLINK_MS / 2, `timers due ${Math.round(due[k] - due[k - 1])} ms apart`);
    }
    // ENTER goes on at once, not at the next look at the keys.
    const start = Date.now();
    await typeAnswer(page, '');
    await page.waitForFunction(() => document.getElementById('screen').dataset.wait === '2', { polling: 'mutation' });
    assert.ok(Date.now() - start < BLINK_MS, `the next page after ${Date.now() - start} ms`);
    await page.close();
  });

  test('on the plot: no timer and no wake-up at all', async () => {
    const { page } = await openPage(pageUrl('#example=floor-slab'), (p) => p.evaluateOnNewDocument(countTimers));
    const answers = ['', '', '0', '0'];
    for (let wait = 1; wait <= 4; ++wait) {
      await canvasAt(page, wait);
      await typeAnswer(page, answers[wait - 1]);
    }
    await canvasAt(page, 5);
    await pause(100);
    const idle = await idleFor(page, 3000);
    assert.deepEqual(idle, { timers: [], wakeUps: 0 });
    // ...and the program still answers: ENTER ends the run.
    await typeAnswer(page, '');
    await canvasAt(page, 'end');
    await page.close();
  });
});
