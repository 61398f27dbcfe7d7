// What reaches a screen reader: the text form of every page (the same
// lines the native plain display prints), a summary of the plot, the
// question and the answers in a live region, the error report in an alert,
// and a name for every control.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  canvasAt, exampleField, nativeRun, openPage, pageUrl, screenTextOf, skip, typeAnswer, useBrowser,
} from './harness.mjs';

// The accessibility tree as Chromium hands it to a screen reader: the
// nodes it exposes, each with its role and name.
async function exposedNodes(page) {
  const cdp = await page.createCDPSession();
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  return nodes.filter((n) => !n.ignored).map((n) => ({ role: n.role?.value, name: n.name?.value || '' }));
}

const spoken = (page) => page.evaluate(() => ({
  said: document.getElementById('spoken').textContent,
  typed: document.getElementById('typed').textContent,
}));

describe('the text of the screen', { skip }, () => {
  useBrowser();

  for (const [example, answers] of [['floor-slab', ['', '', '0', '0', '']], ['wall-corner', ['', '', '1', '1', '', '', '1', '0', '']]]) {
    test(`${example}: at every wait and at the end the text is the native plain display's page`, async () => {
      const native = nativeRun(exampleField(example), answers);
      const { page } = await openPage(pageUrl('#example=' + example));
      const waits = native.pages.length - 1;
      for (let wait = 1; wait <= waits; ++wait) {
        await canvasAt(page, wait);
        assert.deepEqual(await screenTextOf(page), native.pages[wait - 1], `wait ${wait}`);
        await typeAnswer(page, answers[wait - 1]);
      }
      await canvasAt(page, 'end');
      assert.deepEqual(await screenTextOf(page), native.pages[waits], 'the end');
      await page.close();
    });
  }

  test('the plot in words: the ends of the scale and each isotherm with its value and colour, in either language', async () => {
    const { page } = await openPage(pageUrl('#example=floor-slab'));
    const answers = ['', '', '0', '0'];
    for (let wait = 1; wait <= 4; ++wait) {
      await canvasAt(page, wait);
      await typeAnswer(page, answers[wait - 1]);
    }
    await canvasAt(page, 5);
    const summary = () => page.$eval('#plot-summary', (p) => ({ text: p.textContent, lang: document.documentElement.lang }));
    const first = await summary();
    await page.click('#language');
    const second = await summary();
    const english = first.lang === 'en' ? first.text : second.text;
    const russian = first.lang === 'ru' ? first.text : second.text;
    assert.equal(english, 'Plot of the temperature field. Temperatures at the ends of the scale: -26 °C and 20 °C. '
      + 'Isotherms (4): -16 °C (light green); -6 °C (light cyan); 4 °C (light red); 14 °C (light magenta).');
    assert.equal(russian, 'График температурного поля. Температуры по краям шкалы: -26 °C и 20 °C. '
      + 'Изотермы (4): -16 °C (светло-зелёная); -6 °C (светло-бирюзовая); 4 °C (светло-красная); 14 °C (светло-пурпурная).');
    // The live region said it when the plot came, with the pause.
    const { said } = await spoken(page);
    assert.match(said, /Isotherms \(4\)|Изотермы \(4\)/);
    assert.match(said, /PRESS KEY " ENTER "/);
    await page.close();
  });

  test('the live region: each page when it comes, the question, the answer as it is typed, the echo', async () => {
    const { page } = await openPage(pageUrl('#example=floor-slab'));
    const lang = await page.evaluate(() => document.documentElement.lang);
    const pauseWords = lang === 'en' ? 'Pause: ENTER or a tap on the screen goes on.' : 'Пауза: ENTER или касание экрана продолжает.';
    await canvasAt(page, 1);
    let now = await spoken(page);
    assert.match(now.said, /ДЛЯ НАЧАЛА РАБОТЫ НАЖМИТЕ КЛАВИШУ "ENTER"/, 'the title page');
    assert.ok(now.said.endsWith(pauseWords), 'a pause says how to go on');
    assert.doesNotMatch(now.said, /[▀▄█]/, 'the banner picture is not read out');
    await typeAnswer(page, '');
    await canvasAt(page, 2);
    await typeAnswer(page, '');
    await canvasAt(page, 3);
    now = await spoken(page);
    assert.match(now.said, /\* \? \* ВВЕДИТЕ ТИП ЗАДАЧИ$/, 'the question last, no pause words');
    await page.keyboard.type('0');
    await page.waitForFunction(() => document.getElementById('typed').textContent !== '');
    now = await spoken(page);
    assert.equal(now.typed, (lang === 'en' ? 'Answer: ' : 'Ответ: ') + '0');
    await page.keyboard.press('Enter');
    await canvasAt(page, 4);
    now = await spoken(page);
    assert.deepEqual(now.said.split('\n'), [
      '* ? * ВВЕДИТЕ ТИП ЗАДАЧИ0',
      'ТИП ЗАДАЧИ -  0',
      'ВЫ ХОТИТЕ ВHЕСТИ ИЗМЕHЕHИЯ ?  ЕСЛИ ДА, ВВЕДИТЕ 1,  ЕСЛИ НЕТ - 0',
    ], 'what came on the page since the question: the answer, its echo, the next question');
    assert.equal(now.typed, '');
    await page.close();
  });

  test('a run-time error: the report in the alert, the native words', async () => {
    const native = nativeRun(exampleField('floor-slab'), ['', '', 'й']);
    const { page } = await openPage(pageUrl('#example=floor-slab'));
    for (const [wait, answer] of [[1, ''], [2, ''], [3, 'й']]) {
      await canvasAt(page, wait);
      await typeAnswer(page, answer);
    }
    await canvasAt(page, 'end');
    const alert = await page.evaluate(() => {
      const report = document.getElementById('run-error');
      return { role: report.getAttribute('role'), shown: !report.hidden, text: document.getElementById('error-report').textContent };
    });
    assert.deepEqual(alert, { role: 'alert', shown: true, text: native.stderr });
    const alerts = (await exposedNodes(page)).filter((n) => n.role === 'alert');
    assert.equal(alerts.length, 1, 'one alert in the accessibility tree');
    await page.close();
  });

  test('every control has a name, in the page\'s language; the screen and its picture too', async () => {
    const { page } = await openPage(pageUrl('#example=floor-slab'));
    await canvasAt(page, 1);
    for (const lang of ['en', 'ru']) {
      if (await page.evaluate(() => document.documentElement.lang) !== lang) await page.click('#language');
      const nodes = await exposedNodes(page);
      const named = (role) => nodes.filter((n) => n.role === (role === 'img' ? 'image' : role)).map((n) => n.name);
      const buttons = named('button');
      assert.ok(buttons.every((name) => name && name.trim()), `${lang}: every button named: ${JSON.stringify(buttons)}`);
      const expected = lang === 'en'
        ? ['Screenshot', 'Full screen', 'Русский', '0', '1', 'Backspace', 'ENTER']
        : ['Снимок экрана', 'Во весь экран', 'English', '0', '1', 'Стереть', 'ENTER'];
      for (const name of expected) assert.ok(buttons.includes(name), `${lang}: a button "${name}" in ${JSON.stringify(buttons)}`);
      assert.deepEqual(named('application'), [lang === 'en' ? 'VARNPLOT screen: type the answers here' : 'Экран VARNPLOT: здесь набираются ответы']);
      assert.deepEqual(named('img'), [lang === 'en' ? 'Picture of the screen; its text follows under “Screen text”'
        : 'Изображение экрана; его текст ниже, в разделе «Текст экрана»']);
      assert.ok(named('combobox').some((name) => name === (lang === 'en' ? 'Example:' : 'Пример:')), `${lang}: the example menu`);
    }
    await page.close();
  });
});
