// Compute: the description in the editor solved in the solver's workers
// (the button #compute, and Ctrl+Enter anywhere on the page). The field,
// once solved, starts the program's ordinary run as a chosen VARNFLD would;
// the report follows with its mesh check. While it lasts the button says
// so and cancels when pressed again.
import { $, afterPress } from './dom.js';
import { text } from './language.js';
import { runField } from './run.js';
import { showReport } from './report.js';
import { markLowest } from './drawing.js';
import { compute, computeReady, prepare, readiness, solverPresent } from './solver_client.js';

const TEXTS = {
  computedField: { ru: 'рассчитанное поле', en: 'the computed field' },
};

const button = $('compute');

// 'computed' (detail { varnfld, json, text }): a whole report came, for what
// offers it for download.
export const computes = new EventTarget();
let job = null;
let source = () => '';
let told = () => {};

// What the page computes, and who is told of the messages each compute
// gives (the editor marks them at their lines).
// Until one is given the button stays hidden.
export function computeFrom(description, tell = () => {}) {
  source = description;
  told = tell;
  button.hidden = !solverPresent;
}

function busy(on) {
  button.dataset.state = on ? 'working' : 'idle';
}

// When the last compute's answers came, ms after the press, for the page's
// benchmark: data-field-ms and data-report-ms.
function mark(what, start) {
  button.dataset[what + 'Ms'] = (performance.now() - start).toFixed(1);
}

export function startCompute() {
  if (job) {
    job.cancel();
    return;
  }
  const start = performance.now();
  const description = source();
  delete button.dataset.fieldMs;
  delete button.dataset.reportMs;
  busy(true);
  showReport('solving');
  markLowest(null);
  const mine = compute(description, {
    field(answer) {
      mark('field', start);
      runField({ name: 'VARNFLD', bytes: new TextEncoder().encode(answer.varnfld), label: () => text('computedField', TEXTS) });
      showReport('field', { answer });
      markLowest(answer.report);
    },
    report(answer) {
      mark('report', start);
      showReport('report', { answer });
      computes.dispatchEvent(new CustomEvent('computed', { detail: { varnfld: answer.varnfld, json: answer.json, text: description } }));
    },
  });
  job = mine;
  mine.done.then((result) => {
    if (job !== mine) return;
    job = null;
    busy(false);
    told(result.messages || []);
    if (result.ok) return;
    if (result.cancelled) showReport('cancelled');
    else if (result.died) showReport('died', { why: result.died });
    else showReport('refused', { messages: result.messages });
  });
}

export function listenForCompute() {
  if (!solverPresent) return;
  busy(false);
  button.addEventListener('click', (event) => {
    startCompute();
    afterPress(event);
  });
  // Ctrl+Enter computes from anywhere, the editor too; the program's own
  // keys never include it.
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || !(event.ctrlKey || event.metaKey) || event.altKey || event.repeat) return;
    event.preventDefault();
    event.stopPropagation();
    startCompute();
  }, true);
  // data-ready: both compute workers can start at once (for the benchmark).
  readiness.addEventListener('change', () => { button.dataset.ready = computeReady() ? '1' : '0'; });
  // The compute workers' WebAssembly compiled while nothing else is done,
  // once the studio that holds the button is open: a page used only for
  // plots never starts them.
  const idle = window.requestIdleCallback || ((run) => setTimeout(run, 200));
  const root = document.documentElement;
  const whenOpen = () => {
    if (root.dataset.studio !== 'open') return false;
    idle(() => prepare());
    return true;
  };
  if (!whenOpen()) {
    const watch = new MutationObserver(() => { if (whenOpen()) watch.disconnect(); });
    watch.observe(root, { attributes: true, attributeFilter: ['data-studio'] });
  }
}
