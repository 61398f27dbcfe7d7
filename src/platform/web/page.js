// The page around the program: which field runs, the screen's box, the
// keys, the text form of the screen, the screenshots, the end of a run.
// Every run is a fresh instance of the program (createVarnplot); the object
// `page` below is what it talks to (see page_bridge.cpp).
//
// This script runs before the program's own is parsed, so the page has its
// language and its screen's box before it is first shown; the first run
// starts once the program is there (DOMContentLoaded).
'use strict';
(() => {
  // The examples as the menu names them, in both languages.
  const EXAMPLES = [...document.querySelectorAll('#example-menu option')].filter((o) => o.value).map((o) => {
    const named = (lang) => document.querySelector(`.menu-names [data-example="${o.value}"][lang="${lang}"]`).textContent;
    return { name: o.value, ru: named('ru'), en: named('en') };
  });
  // What the script writes; the fixed labels are in the page itself.
  const TEXTS = {
    running: { ru: 'Выполняется: ', en: 'Running: ' },
    ended: { ru: 'завершено, код выхода ', en: 'ended, exit status ' },
    chosenFile: { ru: 'файл ', en: 'file ' },
    answer: { ru: 'Ответ: ', en: 'Answer: ' },
    pause: { ru: 'Пауза: ENTER или касание экрана продолжает.', en: 'Pause: ENTER or a tap on the screen goes on.' },
    unknownExample: {
      ru: (name, names) => `Примера «${name}» нет. Примеры: ${names}.`,
      en: (name, names) => `There is no example “${name}”. The examples are: ${names}.`,
    },
    takenOfMany: {
      ru: (count, name) => `Перетащено файлов: ${count}; ни один не называется VARNFLD, выполняется «${name}».`,
      en: (count, name) => `${count} files were dropped; none is named VARNFLD, so “${name}” runs.`,
    },
    noFieldInFolder: {
      ru: (names) => `В папке ${names} нет файла VARNFLD.`,
      en: (names) => `The folder ${names} holds no VARNFLD.`,
    },
    nothingDropped: { ru: 'Перетащенное не содержит файла.', en: 'What was dropped holds no file.' },
    folderUnreadable: {
      ru: (names) => `Браузер не дал прочитать папку ${names}: перетащите сам файл VARNFLD.`,
      en: (names) => `The browser did not let the page read the folder ${names}: drop its VARNFLD itself.`,
    },
    unreadable: {
      ru: (name, why) => `Браузер не смог прочитать файл «${name}» (${why}).`,
      en: (name, why) => `The browser could not read the file “${name}” (${why}).`,
    },
    sliced: {
      ru: (name, size) => `Страница читает только первый 1 МиБ файла, а в «${name}» ${size} байт.`,
      en: (name, size) => `The page reads only the first 1 MiB of a file, and “${name}” has ${size} bytes.`,
    },
    fullScreenRefused: { ru: 'Браузер не перешёл в полноэкранный режим.', en: 'The browser did not go full screen.' },
    plot: {
      ru: (ends, levels) => `График температурного поля. Температуры по краям шкалы: ${ends}. `
        + `Изотермы (${levels.length}): ${levels.join('; ')}.`,
      en: (ends, levels) => `Plot of the temperature field. Temperatures at the ends of the scale: ${ends}. `
        + `Isotherms (${levels.length}): ${levels.join('; ')}.`,
    },
    and: { ru: ' и ', en: ' and ' },
    // The 16 colours of the screen, by index, for the isotherms' names.
    colours: {
      ru: ['чёрная', 'синяя', 'зелёная', 'бирюзовая', 'красная', 'пурпурная', 'коричневая', 'светло-серая',
        'тёмно-серая', 'голубая', 'светло-зелёная', 'светло-бирюзовая', 'светло-красная', 'светло-пурпурная',
        'жёлтая', 'белая'],
      en: ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'light grey', 'dark grey', 'light blue',
        'light green', 'light cyan', 'light red', 'light magenta', 'yellow', 'white'],
    },
  };
  // Of a chosen file the page reads only this much: a field takes some 4 KB,
  // and a file of any size (gigabytes) must neither stall the page nor fail.
  const FIELD_SLICE_BYTES = 1 << 20;
  const LANGUAGE_KEY = 'varnplot-language';  // read in the page's head

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const shrunk = $('shrunk');
  const monitor = $('monitor');
  const stage = $('stage');
  const menu = $('example-menu');
  const fileInput = $('field-file');
  const againButton = $('run-again');
  const fullScreenButton = $('full-screen');
  const reportBox = $('report');
  const reportText = $('error-report');
  const reportNote = $('report-note');
  const statusLine = $('status');
  const noticeBox = $('notice');

  // Chosen in the page's head, before anything was shown.
  let language = document.documentElement.lang === 'ru' ? 'ru' : 'en';
  let current = null;      // the page object of the run on show
  let source = null;       // what it runs: { example } or { fileName, file }
  let cleanFrame = null;   // the last frame without the cursor, for screenshots
  let screenText = null;   // the last text of the screen
  let screenshots = 0;
  let endedStatus = null;
  let sourceNumber = 0;    // the latest chosen source; older reads are dropped

  function text(key) { return TEXTS[key][language]; }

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

  // A message of the page's own (not the program's), over the top of the
  // screen, so that nothing moves when it comes or goes.
  let noticeMaker = null;
  function notice(make) {
    noticeMaker = make;
    $('notice-text').textContent = make ? make() : '';
    noticeBox.hidden = !make;
  }

  function applyLanguage() {
    document.documentElement.lang = language;
    for (const option of menu.options) {
      const example = EXAMPLES.find((e) => e.name === option.value);
      if (example) option.textContent = example[language];
    }
    showStatus();
    if (noticeMaker) notice(noticeMaker);
    if (current && current.note && endedStatus !== null) showNote(current.note);
    if (screenText) showScreenText();
  }

  // --- The screen's box.
  //
  // One 4:3 box for both screen heights, as a monitor shows them: the plot
  // fills it, the 640 x 400 text page is centred in it. Sizes are counted in
  // device pixels, so that no line of the picture is lost: whole factors
  // where they fit; on a dense screen (two or more device pixels to a CSS
  // pixel) a box between one and two times is filled, each screen pixel one
  // or two device pixels; below one device pixel per screen pixel the
  // picture is averaged down (every line then still leaves its trace).
  let fit = { boxWidth: 640, boxHeight: 480, scale: 1, shrink: false, dpr: 1, step: 1 };

  // The browser paints a canvas at whole CSS pixels: it lies on whole device
  // pixels only where the CSS pixel is a multiple of `step` (2 at 1.5 device
  // pixels a CSS pixel, 4 at 1.25).
  function alignmentStep(dpr) {
    for (let step = 1; step <= 20; ++step)
      if (Math.abs(step * dpr - Math.round(step * dpr)) < 1e-6) return step;
    return 1;
  }
  const aligned = (css, step) => Math.round(css / step) * step;

  function fitScreen() {
    const dpr = window.devicePixelRatio || 1;
    const step = alignmentStep(dpr);
    const margin = 8;
    const room = stage.getBoundingClientRect();
    const roomWidth = Math.max(1, Math.floor((room.width - 2 * margin) * dpr));
    const roomHeight = Math.max(1, Math.floor((room.height - 2 * margin) * dpr));
    const most = Math.min(roomWidth / 640, roomHeight / 480);
    let scale = most;
    if (most >= 1 && (most >= 2 || dpr < 2)) scale = Math.floor(most);
    const boxWidth = Math.max(1, Math.floor(640 * scale));
    const boxHeight = Math.max(1, Math.floor(480 * scale));
    fit = { boxWidth, boxHeight, scale: boxWidth / 640, shrink: most < 1, dpr, step };
    // Centred, its corner on a whole device pixel of the window.
    const left = aligned(room.left + margin + (roomWidth - boxWidth) / 2 / dpr, step) - room.left;
    const top = aligned(room.top + margin + (roomHeight - boxHeight) / 2 / dpr, step) - room.top;
    Object.assign(monitor.style, {
      left: left + 'px', top: top + 'px', width: boxWidth / dpr + 'px', height: boxHeight / dpr + 'px',
    });
    monitor.classList.add('fitted');
    placePicture();
  }

  // The picture in the box: its own pixels, or averaged down; the text
  // page in the middle (to the nearest whole device pixel that keeps it on
  // whole device pixels).
  function placePicture() {
    const { dpr, step } = fit;
    const pictureHeight = canvas.height === 480 ? fit.boxHeight : Math.round(canvas.height * fit.scale);
    const place = '0 ' + aligned((fit.boxHeight - pictureHeight) / 2 / dpr, step) + 'px';
    canvas.style.objectPosition = place;
    monitor.classList.toggle('shrunk', fit.shrink);
    shrunk.hidden = !fit.shrink;
    if (!fit.shrink) return;
    shrunk.style.objectPosition = place;
    if (shrunk.width !== fit.boxWidth || shrunk.height !== pictureHeight) {
      shrunk.width = fit.boxWidth;
      shrunk.height = pictureHeight;
    }
    if (shownFrame) drawShrunk();
  }

  // Each device pixel the average of the screen pixels it covers, weighted
  // by how much of each it covers (a box filter, one axis after the other).
  function areaWeights(from, to) {
    const ratio = from / to, weights = [];
    for (let d = 0; d < to; ++d) {
      const start = d * ratio, end = (d + 1) * ratio, row = [];
      for (let s = Math.floor(start); s < end && s < from; ++s) {
        const part = Math.min(end, s + 1) - Math.max(start, s);
        if (part > 0) row.push(s, part / ratio);
      }
      weights.push(row);
    }
    return weights;
  }

  let shownFrame = null;   // the RGBA frame on the canvas
  let weightCache = null;
  function drawShrunk() {
    const { width, height, rgba } = shownFrame;
    const dw = shrunk.width, dh = shrunk.height;
    const key = [width, height, dw, dh].join();
    if (!weightCache || weightCache.key !== key)
      weightCache = { key, across: areaWeights(width, dw), down: areaWeights(height, dh) };
    const { across, down } = weightCache;
    const rows = new Float32Array(height * dw * 3);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < dw; ++x) {
        const w = across[x];
        let r = 0, g = 0, b = 0;
        for (let k = 0; k < w.length; k += 2) {
          const i = 4 * (y * width + w[k]);
          r += rgba[i] * w[k + 1];
          g += rgba[i + 1] * w[k + 1];
          b += rgba[i + 2] * w[k + 1];
        }
        const o = 3 * (y * dw + x);
        rows[o] = r; rows[o + 1] = g; rows[o + 2] = b;
      }
    }
    const out = new ImageData(dw, dh);
    for (let y = 0; y < dh; ++y) {
      const w = down[y];
      for (let x = 0; x < dw; ++x) {
        let r = 0, g = 0, b = 0;
        for (let k = 0; k < w.length; k += 2) {
          const i = 3 * (w[k] * dw + x);
          r += rows[i] * w[k + 1];
          g += rows[i + 1] * w[k + 1];
          b += rows[i + 2] * w[k + 1];
        }
        const o = 4 * (y * dw + x);
        out.data[o] = Math.round(r); out.data[o + 1] = Math.round(g); out.data[o + 2] = Math.round(b);
        out.data[o + 3] = 255;
      }
    }
    shrunk.getContext('2d').putImageData(out, 0, 0);
  }

  // --- Screenshots: 16-colour palette PNGs, as the native snapshots are.

  const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function pngChunk(type, data) {
    const chunk = new Uint8Array(12 + data.length);
    const view = new DataView(chunk.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) chunk[4 + i] = type.charCodeAt(i);
    chunk.set(data, 8);
    let crc = 0xFFFFFFFF;
    for (let i = 4; i < 8 + data.length; ++i) crc = CRC_TABLE[(crc ^ chunk[i]) & 0xFF] ^ (crc >>> 8);
    view.setUint32(8 + data.length, (crc ^ 0xFFFFFFFF) >>> 0);
    return chunk;
  }

  // width x height pixels as 4-bit indices (two a byte, the left one high)
  // into 16 RGB colours.
  async function palettePng({ width, height, indices, palette }) {
    const stride = width / 2;
    const rows = new Uint8Array((stride + 1) * height);  // each row: filter 0 (none), then its bytes
    for (let y = 0; y < height; ++y) rows.set(indices.subarray(y * stride, (y + 1) * stride), y * (stride + 1) + 1);
    const zlib = new Response(new Blob([rows]).stream().pipeThrough(new CompressionStream('deflate')));
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    header.set([4, 3, 0, 0, 0], 8);  // 4 bits, palette, deflate, no filter choice, no interlace
    return new Blob([
      new Uint8Array([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
      pngChunk('IHDR', header), pngChunk('PLTE', palette),
      pngChunk('IDAT', new Uint8Array(await zlib.arrayBuffer())), pngChunk('IEND', new Uint8Array(0)),
    ], { type: 'image/png' });
  }

  function saveScreenshot() {
    if (!cleanFrame) return;
    const name = 'varnplot-' + String(++screenshots).padStart(3, '0') + '.png';
    palettePng(cleanFrame).then((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    });
  }

  // --- The screen as text: what a screen reader reads of it.

  // Lines made only of box drawing and blocks are pictures (the banner, the
  // table's details): kept in the text, but not read out.
  const isPicture = (line) => /^[\s\u2500-\u259f]*$/.test(line) && /\S/.test(line);

  // The plot's text read as a summary: the temperatures with their unit are
  // the ends of the scale, the bare numbers the isotherms' levels, each in
  // the colour of its line.
  function plotSummary(rows, colours) {
    const ends = [], levels = [];
    rows.forEach((row, r) => {
      for (const match of row.matchAll(/-?\d+(\s+°C)?/g)) {
        if (match[1]) ends.push(match[0].replace(/\s+/, ' '));
        else {
          const colour = parseInt(colours[r][[...row.slice(0, match.index)].length], 16);
          levels.push(`${match[0]} °C (${text('colours')[colour] || ''})`);
        }
      }
    });
    if (!ends.length && !levels.length) return '';
    return text('plot')(ends.join(text('and')), levels);
  }

  function showScreenText() {
    const { rows, colours, graphics } = screenText;
    const lines = $('screen-lines');
    lines.replaceChildren(...rows.flatMap((row, r) => {
      if (!row.trim()) return [];
      const line = document.createElement('p');
      line.dataset.row = String(r);
      line.textContent = row;
      if (isPicture(row)) line.setAttribute('aria-hidden', 'true');
      return [line];
    }));
    const summary = $('plot-summary');
    summary.textContent = graphics ? plotSummary(rows, colours) : '';
    summary.hidden = !summary.textContent;
  }

  // At a wait the live region says what is new since the last wait: a new
  // page whole, on the same page the lines that came (the answer given, the
  // program's echo of it, the next question).
  function speakWait(page, pause) {
    const rows = screenText ? screenText.rows : [];
    const before = page.rowsAtLastWait;
    const said = [];
    if (screenText && screenText.graphics && !(before && page.graphicsAtLastWait)) said.push($('plot-summary').textContent);
    // On the plot the summary has said what its numbers are.
    const spoken = (row) => row.trim() && !isPicture(row)
      && !(screenText.graphics && /^\s*-?\d+(\s+°C)?\s*$/.test(row));
    rows.forEach((row, r) => {
      if (spoken(row) && (!before || before[r] !== row)) said.push(row.trim());
    });
    if (pause) said.push(text('pause'));
    $('spoken').textContent = said.filter(Boolean).join('\n');
    $('typed').textContent = '';
    page.rowsAtLastWait = rows;
    page.graphicsAtLastWait = screenText && screenText.graphics;
    page.answerAt = screenText ? { row: screenText.cursorRow, column: screenText.cursorColumn } : null;
  }

  function speakTyped(page) {
    if (!page.waiting || !page.answerAt || !screenText) return;
    const { row, column } = page.answerAt;
    if (screenText.cursorRow !== row) return;
    const typed = [...(screenText.rows[row] || '')].slice(column, screenText.cursorColumn).join('');
    $('typed').textContent = typed ? text('answer') + typed : '';
  }

  // --- Runs.

  function newPage() {
    const page = {
      keys: [],
      cancelled: false,
      waiting: false,
      pause: false,
      wake: null,
      note: null,
      showFrame(shown, indices, palette, width, height, blinkVisible, cursorRow, cursorColumn) {
        if (page !== current) return;
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
          placePicture();
        }
        const rgba = new Uint8ClampedArray(shown);
        context.putImageData(new ImageData(rgba, width, height), 0, 0);
        shownFrame = { width, height, rgba };
        if (fit.shrink) drawShrunk();
        cleanFrame = { width, height, indices: indices.slice(), palette: palette.slice() };
        // For tests and tools: the blink phase drawn, and the cursor cell.
        canvas.dataset.blink = blinkVisible ? '1' : '0';
        canvas.dataset.cursor = cursorRow >= 0 ? cursorRow + ',' + cursorColumn : '';
      },
      showText(lines, colours, graphics, cursorRow, cursorColumn) {
        if (page !== current) return;
        screenText = { rows: lines.split('\n'), colours: colours.split('\n'), graphics, cursorRow, cursorColumn };
        showScreenText();
        speakTyped(page);
      },
      waitBegins(pause) {
        if (page !== current) return;
        page.waiting = true;
        page.pause = pause;
        speakWait(page, pause);
        canvas.dataset.wait = String(Number(canvas.dataset.wait || 0) + 1);
      },
      // The program sleeps here until a key comes, the run is stopped, or
      // (for the cursor's blink) the time asked for is over.
      keyOrTimeout(ms) {
        if (page.keys.length || page.cancelled) return Promise.resolve();
        return new Promise((resolve) => {
          const timer = ms >= 0 ? setTimeout(() => page.wake(), ms) : null;
          page.wake = () => {
            clearTimeout(timer);
            page.wake = null;
            if (page === current) canvas.dataset.wakeUps = String(Number(canvas.dataset.wakeUps || 0) + 1);
            resolve();
          };
        });
      },
      runEnded(status, report) {
        if (page !== current || endedStatus !== null) return;
        endRun(page, status, report);
      },
      // The program itself failed (an abort, an exception it did not
      // catch): it can do nothing more, so the page ends the run for it.
      fault(reason) {
        if (page !== current || endedStatus !== null) return;
        console.error('varnplot: the program failed:', reason);
        page.cancelled = true;
        page.faulted = true;
        page.wake = null;
        endRun(page, 1, 'varnplot: ' + faultText(reason) + '\n');
      },
    };
    return page;
  }

  function faultText(reason) {
    let why = reason instanceof Error ? reason.message : String(reason);
    why = why.replace(/^Aborted\((.*)\)(\. Build with.*)?$/s, '$1');
    if (why === 'OOM' || /enlarge memory/i.test(why)) return 'out of memory';
    return (why || 'the program failed').replace(/[\x00-\x1f\x7f]+/g, ' ').trim();
  }

  function endRun(page, status, report) {
    endedStatus = status;
    page.keys.length = 0;
    page.waiting = false;
    if (report) {
      reportText.textContent = report;
      reportBox.hidden = false;
    }
    if (page.source.sliced && status !== 0)
      page.note = () => text('sliced')(page.source.fileName, page.source.size);
    if (page.note) showNote(page.note);
    canvas.dataset.exitStatus = String(status);
    againButton.hidden = false;
    showStatus();
  }

  function showNote(make) {
    reportNote.textContent = make();
    reportNote.hidden = false;
    reportBox.hidden = false;
  }

  function stopCurrent() {
    if (!current) return;
    current.cancelled = true;
    if (current.wake) current.wake();
  }

  // Starts a run of `src` once its field is read: an example is in the
  // program; a chosen file is read here, only as much of it as a field can
  // take. A file that cannot be read runs all the same, as a VARNFLD whose
  // reading fails, so that the program reports it in its own words.
  function start(src) {
    const number = ++sourceNumber;
    if (src.example) return run(src, null);
    src.file.slice(0, FIELD_SLICE_BYTES).arrayBuffer().then(
      (buffer) => {
        if (number !== sourceNumber) return;
        run({ ...src, sliced: src.file.size > FIELD_SLICE_BYTES, size: src.file.size }, { bytes: new Uint8Array(buffer) });
      },
      (error) => {
        if (number !== sourceNumber) return;
        const why = (error && (error.name || error.message)) || String(error);
        run(src, { unreadable: why });
      });
  }

  function run(src, field) {
    stopCurrent();
    const page = newPage();
    page.source = src;
    current = page;
    source = src;
    endedStatus = null;
    cleanFrame = null;
    screenText = null;
    reportBox.hidden = true;
    reportText.textContent = '';
    reportNote.hidden = true;
    reportNote.textContent = '';
    $('spoken').textContent = '';
    $('typed').textContent = '';
    againButton.hidden = true;
    delete canvas.dataset.exitStatus;
    canvas.dataset.wait = '0';
    canvas.dataset.wakeUps = '0';
    if (field && field.unreadable) page.note = () => text('unreadable')(src.fileName, field.unreadable);
    showStatus();
    try {
      createVarnplot({
        arguments: [src.example ? '/examples/' + src.example : '/field'],
        page,
        print: (line) => console.log(line),
        printErr: (line) => console.warn(line),
        onAbort: (what) => page.fault(what),
        preRun: [(module) => {
          if (!field) return;
          module.FS.mkdir('/field');
          module.FS.writeFile('/field/VARNFLD', field.bytes || new Uint8Array(0));
          if (field.unreadable) {
            // Every read fails as a bad disk's does (EIO).
            const node = module.FS.lookupPath('/field/VARNFLD').node;
            node.stream_ops = { ...node.stream_ops, read() { throw new module.FS.ErrnoError(29); } };
          }
        }],
      }).catch((error) => page.fault(error));
    } catch (error) {
      page.fault(error);
    }
  }

  // Whatever escapes a run is the program's failure, not the page's: the
  // run is over, and it is said so on the page.
  function faultOfCurrent(event, reason) {
    if (!current) return;
    if (endedStatus === null) current.fault(reason);
    else if (!current.faulted) return;
    event.preventDefault();
  }
  window.addEventListener('error', (event) => faultOfCurrent(event, event.error || event.message));
  window.addEventListener('unhandledrejection', (event) => faultOfCurrent(event, event.reason));

  function startExample(name) {
    menu.value = name;
    start({ example: name });
  }

  function startFile(file, fileName = file.name) {
    // A chosen file is not an example: the address no longer names one.
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
    menu.value = '';
    start({ fileName, file });
  }

  // --- The address: #example=NAME.

  function exampleOfAddress() {
    if (!location.hash) return { name: EXAMPLES[0].name };
    const match = /^#example=(.*)$/s.exec(location.hash);
    if (!match) return { name: null };
    let name = match[1];
    try { name = decodeURIComponent(name); } catch { /* shown as written */ }
    return EXAMPLES.some((e) => e.name === name) ? { name } : { name: null, unknown: name };
  }

  function followAddress(atStart) {
    const { name, unknown } = exampleOfAddress();
    const names = EXAMPLES.map((e) => e.name).join(', ');
    notice(unknown === undefined ? null : () => text('unknownExample')(unknown, names));
    if (name) startExample(name);
    else if (atStart) startExample(EXAMPLES[0].name);
  }

  // --- Keys.

  // A key for the program, from the keyboard, the on-screen keys or a tap;
  // none once the run is over.
  function keyForProgram(key) {
    if (!current || endedStatus !== null) return;
    // Read and gone on from: the notice has done its part.
    if (noticeMaker) notice(null);
    current.keys.push(key);
    if (current.wake) current.wake();
  }

  // The controls keep their own keys (Enter and Space press a button, a
  // menu takes its letters); keys go to the program when the screen, or
  // nothing in particular, has the focus.
  const isControl = (element) => element instanceof Element
    && !!element.closest('button, input, select, textarea, a[href], [contenteditable="true"]');

  document.addEventListener('keydown', (event) => {
    if (event.key === 'F12') {
      event.preventDefault();
      if (!event.repeat) saveScreenshot();
      return;
    }
    if (isControl(event.target)) return;
    if (event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return;
    if (event.key !== 'Enter' && event.key !== 'Backspace' && [...event.key].length !== 1) return;
    keyForProgram(event.key);
    event.preventDefault();
  });

  // A press by pointer leaves the focus where typing reaches the program; a
  // press by keyboard leaves it on the control, for the next one.
  function afterPress(event) {
    if (event.detail > 0) monitor.focus({ preventScroll: true });
  }

  // The answers the program asks for, for tablets without a keyboard.
  for (const button of document.querySelectorAll('#keypad [data-key]')) {
    button.addEventListener('click', (event) => {
      keyForProgram(button.dataset.key);
      afterPress(event);
    });
  }

  // On a touch screen a tap on the screen is ENTER at a pause.
  monitor.addEventListener('pointerup', (event) => {
    if (event.pointerType === 'mouse' || !current || !current.waiting || !current.pause) return;
    keyForProgram('Enter');
  });

  // --- The controls.

  menu.addEventListener('change', () => {
    const hash = '#example=' + menu.value;
    if (!menu.value) return;
    notice(null);
    if (location.hash === hash) startExample(menu.value);
    else location.hash = hash;
  });
  window.addEventListener('hashchange', () => followAddress(false));
  fileInput.addEventListener('change', () => {
    notice(null);
    if (fileInput.files[0]) startFile(fileInput.files[0]);
    fileInput.value = '';
  });
  $('save-png').addEventListener('click', (event) => {
    saveScreenshot();
    afterPress(event);
  });
  againButton.addEventListener('click', () => {
    if (source) start(source);
    // The button goes while the run lasts: the focus goes to the screen.
    monitor.focus({ preventScroll: true });
  });
  $('language').addEventListener('click', (event) => {
    language = language === 'ru' ? 'en' : 'ru';
    try { localStorage.setItem(LANGUAGE_KEY, language); } catch { /* kept for this page only */ }
    applyLanguage();
    afterPress(event);
  });
  $('notice-close').addEventListener('click', () => {
    notice(null);
    monitor.focus({ preventScroll: true });
  });

  // Shown unless the browser has no full screen for a page (an iPhone's):
  // a button that went would move the rest less often than one that came.
  fullScreenButton.hidden = !document.fullscreenEnabled;
  if (document.fullscreenEnabled) {
    fullScreenButton.addEventListener('click', (event) => {
      const done = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
      done.catch(() => notice(() => text('fullScreenRefused')));
      afterPress(event);
    });
    document.addEventListener('fullscreenchange', () => {
      const full = !!document.fullscreenElement;
      document.body.classList.toggle('compact', full);
      fullScreenButton.setAttribute('aria-pressed', String(full));
    });
  }

  // --- Drag and drop: a file, several, or a folder that holds a VARNFLD.

  const carriesFiles = (event) => !!event.dataTransfer && [...event.dataTransfer.types].includes('Files');
  // Entering a child fires before leaving its parent: the outline stays
  // while the pointer crosses the header, and goes when it leaves the page.
  // A drag given up without leaving (Escape) sends nothing more: the
  // outline also goes a second after the last word of the drag.
  let dragDepth = 0;
  let dragWatch = null;
  function dragOutline(on) {
    clearTimeout(dragWatch);
    document.body.classList.toggle('dragging', on);
    if (!on) return;
    dragWatch = setTimeout(() => {
      dragDepth = 0;
      dragOutline(false);
    }, 1000);
  }
  document.addEventListener('dragenter', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    ++dragDepth;
    dragOutline(true);
  });
  document.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    dragOutline(true);
  });
  document.addEventListener('dragleave', (event) => {
    if (!carriesFiles(event)) return;
    if (--dragDepth <= 0) {
      dragDepth = 0;
      dragOutline(false);
    }
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    dragDepth = 0;
    dragOutline(false);
    takeDropped(event.dataTransfer);
  });

  // What was dropped, as a file or a folder. The browser hands it in up to
  // three forms: a file-system handle (which also works in a page opened
  // from a file), an entry (elsewhere), the bare file (for a file, always).
  const fileOfEntry = (entry) => new Promise((resolve, reject) => entry.file(resolve, reject));

  async function childrenOfEntry(folder) {
    const reader = folder.createReader(), all = [];
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (!batch.length) break;
      all.push(...batch);
    }
    return all.filter((e) => e.isFile).map((e) => ({ name: e.name, file: () => fileOfEntry(e) }));
  }

  async function childrenOfHandle(folder) {
    const all = [];
    for await (const [name, child] of folder.entries())
      if (child.kind === 'file') all.push({ name, file: () => child.getFile() });
    return all;
  }

  async function droppedThing({ handle, entry, file }) {
    const opened = await handle;
    if (opened && opened.kind === 'directory') return { name: opened.name, children: () => childrenOfHandle(opened) };
    if (!opened && entry && entry.isDirectory) return { name: entry.name, children: () => childrenOfEntry(entry) };
    if (file) return { name: file.name, file: () => Promise.resolve(file) };
    if (opened) return { name: opened.name, file: () => opened.getFile() };
    if (entry && entry.isFile) return { name: entry.name, file: () => fileOfEntry(entry) };
    return null;
  }

  // The forms must be taken while the drop event lasts; they are read
  // afterwards.
  function takeDropped(transfer) {
    if (!transfer) return;
    const forms = [];
    const items = transfer.items || [];
    for (let i = 0; i < items.length; ++i) {
      const item = items[i];
      if (item.kind !== 'file') continue;
      let handle = null;
      try {
        handle = item.getAsFileSystemHandle ? item.getAsFileSystemHandle().catch(() => null) : null;
      } catch {
        handle = null;
      }
      forms.push({ handle, entry: item.webkitGetAsEntry ? item.webkitGetAsEntry() : null, file: item.getAsFile() });
    }
    if (!forms.length) for (const file of transfer.files || []) forms.push({ file });
    chooseDropped(forms).catch((error) => notice(() => String((error && error.message) || error)));
  }

  // A file named VARNFLD first, then the VARNFLD of a dropped folder (as
  // the native program takes a folder), else the first file, saying so.
  async function chooseDropped(forms) {
    const number = ++sourceNumber;
    const things = (await Promise.all(forms.map(droppedThing))).filter(Boolean);
    const files = things.filter((t) => t.file), folders = things.filter((t) => t.children);
    const named = (list, exact) => list.find((c) => (exact ? c.name === 'VARNFLD' : c.name.toUpperCase() === 'VARNFLD'));
    let chosen = named(files, true) || named(files, false);
    let fileName = chosen && chosen.name;
    const unreadable = [];
    if (!chosen) {
      for (const folder of folders) {
        let inside;
        try {
          inside = await folder.children();
        } catch {
          unreadable.push(folder.name);
          continue;
        }
        chosen = named(inside, true) || named(inside, false);
        if (chosen) {
          fileName = folder.name + '/' + chosen.name;
          break;
        }
      }
    }
    let message = null;
    if (!chosen && files.length) {
      chosen = files[0];
      fileName = chosen.name;
      if (files.length > 1) message = () => text('takenOfMany')(files.length, fileName);
    }
    if (number !== sourceNumber) return;
    if (!chosen) {
      const quoted = (names) => names.map((n) => '«' + n + '»').join(', ');
      const looked = folders.map((f) => f.name).filter((n) => !unreadable.includes(n));
      notice(() => [
        looked.length ? text('noFieldInFolder')(quoted(looked)) : '',
        unreadable.length ? text('folderUnreadable')(quoted(unreadable)) : '',
        folders.length ? '' : text('nothingDropped'),
      ].filter(Boolean).join(' '));
      return;
    }
    notice(message);
    let file;
    try {
      file = await chosen.file();
    } catch (error) {
      // Named but not readable (taken away, no permission): the program says so.
      file = { name: fileName, size: 0, slice: () => ({ arrayBuffer: () => Promise.reject(error) }) };
    }
    if (number === sourceNumber) startFile(file, fileName);
  }

  // --- The first run, once the program's script is there.

  applyLanguage();
  fitScreen();
  new ResizeObserver(fitScreen).observe(stage);
  // A change of zoom or of screen changes the device pixels, not the stage.
  (function watchDensity() {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      fitScreen();
      watchDensity();
    }, { once: true });
  })();
  document.addEventListener('DOMContentLoaded', () => followAddress(true));
})();
