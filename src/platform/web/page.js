// The page around the program: which field runs, the canvas, the keys, the
// screenshots, the end of a run. Every run is a fresh instance of the
// program (createVarnplot); the object `page` below is what it talks to
// (see page_bridge.cpp).
'use strict';
(() => {
  const EXAMPLES = [
    { name: 'floor-slab', ru: 'Перекрытие на стене (тип 0)', en: 'Floor slab on a wall (type 0)' },
    { name: 'panel-joint', ru: 'Стык панелей (тип 0)', en: 'Panel joint (type 0)' },
    { name: 'wall-corner', ru: 'Угол стен (тип 1)', en: 'Wall corner (type 1)' },
    { name: 'corner-panel-joint', ru: 'Угловой стык панелей (тип 1)', en: 'Corner panel joint (type 1)' },
  ];
  const LABELS = {
    example: { ru: 'Пример:', en: 'Example:' },
    file: { ru: 'Свой VARNFLD:', en: 'Your VARNFLD:' },
    save: { ru: 'Снимок экрана (F12)', en: 'Screenshot (F12)' },
    again: { ru: 'Запустить снова', en: 'Run again' },
    error: { ru: 'Ошибка выполнения', en: 'Run-time error' },
    hint: {
      ru: 'Файл VARNFLD можно перетащить на страницу. Клавиши: цифры, ENTER, Backspace.',
      en: 'A VARNFLD file can be dropped onto the page. Keys: digits, ENTER, Backspace.',
    },
    keypad: { ru: 'Клавиши:', en: 'Keys:' },
    language: { ru: 'English', en: 'Русский' },
    running: { ru: 'Выполняется: ', en: 'Running: ' },
    ended: { ru: 'завершено, код выхода ', en: 'ended, exit status ' },
    chosenFile: { ru: 'файл ', en: 'file ' },
  };

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const menu = document.getElementById('example-menu');
  const fileInput = document.getElementById('field-file');
  const againButton = document.getElementById('run-again');
  const reportBox = document.getElementById('report');
  const reportText = document.getElementById('error-report');
  const statusLine = document.getElementById('status');

  let language = (navigator.language || '').toLowerCase().startsWith('ru') ? 'ru' : 'en';
  let current = null;      // the page object of the run on show
  let source = null;       // what it runs: { example } or { fileName, bytes }
  let cleanFrame = null;   // the last frame without the cursor, for screenshots
  let screenshots = 0;
  let endedStatus = null;

  function text(key) { return LABELS[key][language]; }

  function sourceName(src) {
    if (src.example) return EXAMPLES.find((e) => e.name === src.example)[language];
    return text('chosenFile') + src.fileName;
  }

  function showStatus() {
    if (!source) return;
    statusLine.textContent = endedStatus === null
      ? text('running') + sourceName(source)
      : sourceName(source) + ' — ' + text('ended') + endedStatus;
  }

  function applyLanguage() {
    document.documentElement.lang = language;
    for (const element of document.querySelectorAll('[data-label]'))
      element.textContent = text(element.dataset.label);
    document.getElementById('language').textContent = text('language');
    for (const option of menu.options) {
      const example = EXAMPLES.find((e) => e.name === option.value);
      if (example) option.textContent = example[language];
    }
    showStatus();
  }

  // The largest whole scale that fits the window beside the page's own
  // parts (the stage's padding included); below 1 it shrinks to fit.
  function fitCanvas() {
    const others = document.querySelector('header').offsetHeight + document.querySelector('footer').offsetHeight
      + (reportBox.hidden ? 0 : reportBox.offsetHeight + 8);
    const width = Math.max(1, document.documentElement.clientWidth - 16);
    const height = Math.max(1, window.innerHeight - others - 16);
    let scale = Math.floor(Math.min(width / canvas.width, height / canvas.height));
    if (scale < 1) scale = Math.min(width / canvas.width, height / canvas.height, 1);
    canvas.style.width = canvas.width * scale + 'px';
    canvas.style.height = canvas.height * scale + 'px';
  }

  function newPage() {
    const page = {
      keys: [],
      cancelled: false,
      showFrame(shown, clean, width, height, blinkVisible, cursorRow, cursorColumn) {
        if (page !== current) return;
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
          fitCanvas();
        }
        context.putImageData(new ImageData(new Uint8ClampedArray(shown), width, height), 0, 0);
        cleanFrame = new ImageData(new Uint8ClampedArray(clean), width, height);
        // For tests and tools: the blink phase drawn, and the cursor cell.
        canvas.dataset.blink = blinkVisible ? '1' : '0';
        canvas.dataset.cursor = cursorRow >= 0 ? cursorRow + ',' + cursorColumn : '';
      },
      waitBegins() {
        if (page !== current) return;
        canvas.dataset.wait = String(Number(canvas.dataset.wait || 0) + 1);
      },
      runEnded(status, report) {
        if (page !== current) return;
        endedStatus = status;
        page.keys.length = 0;
        if (report) {
          reportText.textContent = report;
          reportBox.hidden = false;
          fitCanvas();
        }
        canvas.dataset.exitStatus = String(status);
        againButton.hidden = false;
        showStatus();
      },
    };
    return page;
  }

  function start(src) {
    if (current) current.cancelled = true;
    const page = newPage();
    current = page;
    source = src;
    endedStatus = null;
    reportBox.hidden = true;
    reportText.textContent = '';
    fitCanvas();
    againButton.hidden = true;
    delete canvas.dataset.exitStatus;
    canvas.dataset.wait = '0';
    showStatus();
    createVarnplot({
      arguments: [src.example ? '/examples/' + src.example : '/field'],
      page,
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      preRun: [(module) => {
        if (src.bytes) {
          module.FS.mkdir('/field');
          module.FS.writeFile('/field/VARNFLD', src.bytes);
        }
      }],
    });
  }

  function exampleFromHash() {
    const match = /^#example=([\w-]+)$/.exec(location.hash);
    return match && EXAMPLES.some((e) => e.name === match[1]) ? match[1] : null;
  }

  function startExample(name) {
    menu.value = name;
    start({ example: name });
  }

  function startFile(file) {
    if (!file) return;
    file.arrayBuffer().then((buffer) => {
      // A chosen file is not an example: the address no longer names one.
      if (location.hash) history.replaceState(null, '', location.pathname + location.search);
      menu.value = '';
      start({ fileName: file.name, bytes: new Uint8Array(buffer) });
    });
  }

  function saveScreenshot() {
    if (!cleanFrame) return;
    const picture = document.createElement('canvas');
    picture.width = cleanFrame.width;
    picture.height = cleanFrame.height;
    picture.getContext('2d').putImageData(cleanFrame, 0, 0);
    const name = 'varnplot-' + String(++screenshots).padStart(3, '0') + '.png';
    picture.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  // A key for the program, from the keyboard or the on-screen keys; none
  // once the run is over.
  function keyForProgram(key) {
    if (!current || endedStatus !== null) return;
    current.keys.push(key);
  }

  // Keys typed anywhere on the page go to the program, by the text each key
  // makes in the user's layout; the controls keep their own keys.
  document.addEventListener('keydown', (event) => {
    if (event.key === 'F12') {
      event.preventDefault();
      if (!event.repeat) saveScreenshot();
      return;
    }
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLSelectElement) return;
    if (event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return;
    if (event.key !== 'Enter' && event.key !== 'Backspace' && [...event.key].length !== 1) return;
    keyForProgram(event.key);
    event.preventDefault();
  });

  // The answers the program asks for, for tablets without a keyboard.
  for (const button of document.querySelectorAll('#keypad [data-key]')) {
    button.addEventListener('click', () => {
      keyForProgram(button.dataset.key);
      button.blur();
    });
  }

  for (const example of EXAMPLES) {
    const option = document.createElement('option');
    option.value = example.name;
    menu.append(option);
  }
  const fileOption = document.createElement('option');
  fileOption.value = '';
  fileOption.disabled = true;
  fileOption.textContent = '—';
  menu.append(fileOption);

  menu.addEventListener('change', () => {
    const hash = '#example=' + menu.value;
    if (menu.value && location.hash === hash) startExample(menu.value);
    else if (menu.value) location.hash = hash;
    menu.blur();
  });
  window.addEventListener('hashchange', () => {
    const name = exampleFromHash();
    if (name) startExample(name);
  });
  fileInput.addEventListener('change', () => {
    startFile(fileInput.files[0]);
    fileInput.value = '';
    fileInput.blur();
  });
  document.getElementById('save-png').addEventListener('click', (event) => {
    saveScreenshot();
    event.currentTarget.blur();
  });
  againButton.addEventListener('click', (event) => {
    event.currentTarget.blur();
    if (source) start(source);
  });
  document.getElementById('language').addEventListener('click', (event) => {
    language = language === 'ru' ? 'en' : 'ru';
    applyLanguage();
    event.currentTarget.blur();
  });

  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    startFile(event.dataTransfer.files[0]);
  });
  window.addEventListener('resize', fitCanvas);

  applyLanguage();
  fitCanvas();
  startExample(exampleFromHash() || EXAMPLES[0].name);
})();
