// What the plot shows, as the program tells it (page_bridge.h): the summary
// for screen readers, and the probe, the temperature at a point of the
// field under the screen in #probe. The pointer probes where it is; the
// arrow keys move a cross, drawn on a layer above the screen and never on
// it, from cell centre to cell centre while the plot waits; on a touch
// screen a tap held probes. The reading itself is the program's (one
// piece of arithmetic for every display): the page asks for it at a
// screen pixel and shows what comes back.
import { $ } from './dom.js';
import { onLanguage, text } from './language.js';

const TEXTS = {
  reading: {
    ru: (r) => `t = ${r.temperature} °C, строка ${r.row}, столбец ${r.column}, код ${r.code}`,
    en: (r) => `t = ${r.temperature} °C, row ${r.row}, column ${r.column}, code ${r.code}`,
  },
};

const monitor = $('monitor');
const layer = $('probe-layer');
const readout = $('probe');
const HOLD_MS = 500;

let plot = null;       // the record of the plot on show, or null
let reading = null;    // the last reading shown
let cross = null;      // the keyboard's cell { column, row }, from 1
let ask = null;        // asks the run for a reading at a screen pixel

// The run's side: `askReading(x, y)` wakes it to read the field there.
export function showPlot(record, askReading) {
  plot = record;
  ask = askReading;
  cross = null;
  drawCross();
  if (!plot) showReading(null);
}

export const plotShown = () => plot;

export function showReading(r) {
  reading = r;
  readout.textContent = r ? text('reading', TEXTS)(r) : '';
}

function drawCross() {
  const context = layer.getContext('2d');
  context.clearRect(0, 0, layer.width, layer.height);
  if (!plot || !cross) return;
  const x = plot.centreX[cross.column - 1], y = plot.centreY[cross.row - 1];
  context.strokeStyle = '#ffffff';
  context.lineWidth = 1;
  context.beginPath();
  context.moveTo(x - 6, y + 0.5);
  context.lineTo(x + 7, y + 0.5);
  context.moveTo(x + 0.5, y - 6);
  context.lineTo(x + 0.5, y + 7);
  context.stroke();
}

// The screen pixel under a pointer event, the plot's frame filling the box.
function pixelOf(event) {
  const box = monitor.getBoundingClientRect();
  if (!box.width || !box.height) return null;
  return {
    x: Math.floor((event.clientX - box.left) * 640 / box.width),
    y: Math.floor((event.clientY - box.top) * 480 / box.height),
  };
}

function probeAt(at) { if (plot && ask && at) ask(at.x, at.y); }

// The arrow keys, while the plot waits: the cross from cell to cell, the
// first press putting it on the field's middle. True when a key was taken.
export function arrowKey(key) {
  const step = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[key];
  if (!plot || !step) return false;
  cross = cross
    ? { column: Math.min(20, Math.max(1, cross.column + step[0])), row: Math.min(20, Math.max(1, cross.row + step[1])) }
    : { column: 10, row: 10 };
  drawCross();
  probeAt({ x: plot.centreX[cross.column - 1], y: plot.centreY[cross.row - 1] });
  return true;
}

// True while a held tap is probing: its lifting is no tap.
let holding = null;
export const tapWasHold = () => holding !== null && holding.probed;

export function listenForProbe() {
  monitor.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'mouse') probeAt(pixelOf(event));
    else if (holding && holding.probed) probeAt(pixelOf(event));
  });
  monitor.addEventListener('pointerleave', (event) => {
    if (event.pointerType === 'mouse' && plot) probeAt({ x: -1, y: -1 });
  });
  monitor.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse' || !plot) return;
    const at = pixelOf(event);
    holding = { probed: false, timer: setTimeout(() => { holding.probed = true; probeAt(at); }, HOLD_MS) };
  });
  const endHold = () => {
    if (!holding) return;
    clearTimeout(holding.timer);
    // Read by the tap's handler first (pointerup), then gone.
    setTimeout(() => { holding = null; }, 0);
  };
  monitor.addEventListener('pointerup', endHold);
  monitor.addEventListener('pointercancel', endHold);
}

// The plot's summary for screen readers: the ends of the scale as the
// legend writes them, then each isotherm's level in the colour of its line.
export function plotSummary() {
  if (!plot) return '';
  const t = (i, j) => plot.temperature[(j - 1) * 20 + (i - 1)];
  const ends = [t(1, 2), t(18, 18)].map((v) => `${Math.trunc(v) || 0} °C`);
  const levels = plot.levels.map((l) => `${l.shown} °C (${text('colours')[l.colour] || ''})`);
  return text('plot')(ends.join(text('and')), levels);
}

onLanguage(() => showReading(reading));
