// Runs of the program. Every run is a fresh instance of the program
// (createVarnplot); the object `page` made here is what it talks to (see
// page_bridge.cpp). This is where the rest of the page meets the program:
//   runExample(name)        an example bundled in the program
//   runFile(file, name)     a chosen or dropped VARNFLD (a File or Blob)
//   runField({ name, bytes, label })
//                           a field the page has made (bytes: Uint8Array;
//                           label, if given, a function naming it in the
//                           status line in the language on show)
//   runAgain()              the last of these once more
//   runs                    an EventTarget: 'runstart' and 'runend' (detail:
//                           { source, status }) for the run on show
import { $ } from './dom.js';
import { EXAMPLES, currentLanguage, onLanguage, text } from './language.js';
import { noticeShown, notice } from './notice.js';
import { drawFrame } from './screen.js';
import { keepCleanFrame } from './screenshots.js';
import { showPlot, showReading } from './probe.js';
import { forgetText, showText, speakTyped, speakWait } from './text_layer.js';

// Of a chosen file the page reads only this much: a field takes some 4 KB,
// and a file of any size (gigabytes) must neither stall the page nor fail.
const FIELD_SLICE_BYTES = 1 << 20;

const canvas = $('screen');
const againButton = $('run-again');
const reportBox = $('run-error');
const reportText = $('error-report');
const reportNote = $('report-note');
const statusLine = $('status');

export const runs = new EventTarget();

let current = null;      // the page object of the run on show
let source = null;       // what it runs: { example }, { fileName, file } or { fileName, bytes }
let endedStatus = null;
let sourceNumber = 0;    // the latest chosen source; older reads are dropped

// A source being chosen (a drop being read): whatever is chosen after it wins.
export const nextSource = () => ++sourceNumber;
export const isLatestSource = (number) => number === sourceNumber;

function sourceName(src) {
  if (src.example) return EXAMPLES.find((e) => e.name === src.example)[currentLanguage()];
  if (src.label) return src.label();
  return text('chosenFile') + src.fileName;
}

// The field's own title (line 1 of its VARNFLD) once its plot is drawn.
let fieldTitle = '';

function showStatus() {
  if (!source) return;
  const name = sourceName(source) + (fieldTitle ? ' — ' + fieldTitle : '');
  statusLine.textContent = endedStatus === null
    ? text('running') + name
    : name + ' — ' + text('ended') + endedStatus;
}

function newPage() {
  const page = {
    keys: [],
    cancelled: false,
    waiting: false,
    pause: false,
    wake: null,
    note: null,
    probeAt: null,   // a screen pixel the program is to read the field at
    showPlot(record) {
      if (page !== current) return;
      showPlot(record, (x, y) => {
        page.probeAt = { x, y };
        if (page.wake) page.wake();
      });
      if (record && record.title !== fieldTitle) {
        fieldTitle = record.title;
        showStatus();
      }
    },
    showReading(reading) {
      if (page !== current) return;
      showReading(reading);
    },
    showFrame(shown, indices, palette, width, height, blinkVisible, cursorRow, cursorColumn) {
      if (page !== current) return;
      drawFrame(shown, width, height);
      keepCleanFrame({ width, height, indices: indices.slice(), palette: palette.slice() });
      // For tests and tools: the blink phase drawn, and the cursor cell.
      canvas.dataset.blink = blinkVisible ? '1' : '0';
      canvas.dataset.cursor = cursorRow >= 0 ? cursorRow + ',' + cursorColumn : '';
    },
    showText(lines, colours, graphics, cursorRow, cursorColumn) {
      if (page !== current) return;
      showText(lines, colours, graphics, cursorRow, cursorColumn);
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
      if (page.keys.length || page.probeAt || page.cancelled) return Promise.resolve();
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
  runs.dispatchEvent(new CustomEvent('runend', { detail: { source: page.source, status } }));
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
  if (src.bytes) return run(src, { bytes: src.bytes });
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
  keepCleanFrame(null);
  forgetText();
  fieldTitle = '';
  showPlot(null, null);
  reportBox.hidden = true;
  reportText.textContent = '';
  reportNote.hidden = true;
  reportNote.textContent = '';
  againButton.hidden = true;
  delete canvas.dataset.exitStatus;
  canvas.dataset.wait = '0';
  canvas.dataset.wakeUps = '0';
  if (field && field.unreadable) page.note = () => text('unreadable')(src.fileName, field.unreadable);
  showStatus();
  runs.dispatchEvent(new CustomEvent('runstart', { detail: { source: src } }));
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

export const runExample = (name) => start({ example: name });
export const runFile = (file, fileName = file.name) => start({ fileName, file });
export const runField = ({ name, bytes, label }) => start({ fileName: name, bytes, label });
export function runAgain() { if (source) start(source); }

// A key for the program, from the keyboard, the on-screen keys or a tap;
// none once the run is over.
export function keyForProgram(key) {
  if (!current || endedStatus !== null) return;
  // Read and gone on from: the notice has done its part.
  if (noticeShown()) notice(null);
  current.keys.push(key);
  if (current.wake) current.wake();
}

// The program waits at a pause (where a tap goes on).
export const waitingAtPause = () => !!current && current.waiting && current.pause;

onLanguage(() => {
  showStatus();
  if (current && current.note && endedStatus !== null) showNote(current.note);
});
