// The drawing of the description as the solver read it (describe()'s
// detail, millimetres, y downwards): rectangles in their paint's colour,
// the boundary stretches, the points, the plot's window with its 20 x 20
// cells and the edge that becomes the plot's top, the cut-off planes.
// A click on a rectangle asks for its line.
import { $ } from './dom.js';
import { onLanguage, text } from './language.js';

const SVG = 'http://www.w3.org/2000/svg';
const TEXTS = {
  material: { ru: 'материал', en: 'material' },
  environment: { ru: 'среда', en: 'environment' },
  line: { ru: 'строка', en: 'line' },
  adiabatic: { ru: 'без теплообмена', en: 'adiabatic' },
  cutOff: { ru: 'плоскость обреза', en: 'cut-off plane' },
  plotTop: { ru: 'верх графика', en: 'top of the plot' },
  window: { ru: 'окно графика, 20 × 20 клеток', en: 'plot window, 20 × 20 cells' },
  point: { ru: 'точка', en: 'point' },
  lowest: { ru: 'θsi,min', en: 'θsi,min' },
  hint: { ru: 'Наведите на прямоугольник — его имя; щелчок — к его строке.', en: 'Point at a rectangle for its name; a click goes to its line.' },
  none: { ru: 'Чертёж появится, когда описание прочитано.', en: 'The drawing appears once the description reads.' },
};
const t = (key) => text(key, TEXTS);

// Materials in earthy and stone colours, one each, in the order named.
const MATERIAL_COLOURS = ['#b5651d', '#9e9e9e', '#d8c08a', '#6d8f5a', '#c97a6a', '#7a86b5', '#b59e6d', '#8a6db5',
  '#5a9e9e', '#c9b25a'];

let drawn = null;   // { detail, goToLine }
// Where the last Compute found each environment's lowest surface
// temperature, until the description changes.
let lowest = [];

function element(name, attributes, parent) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
  if (parent) parent.appendChild(e);
  return e;
}

// The air's colour from its temperature: the coldest blue, the warmest orange.
function airColour(environments, index) {
  const temperatures = environments.map((e) => e.temperature);
  const low = Math.min(...temperatures), high = Math.max(...temperatures);
  const f = high > low ? (environments[index].temperature - low) / (high - low) : 0.5;
  const mix = (a, b) => Math.round(a + (b - a) * f);
  return `rgb(${mix(90, 240)}, ${mix(150, 160)}, ${mix(240, 80)})`;
}

function paintColour(detail, paint) {
  if (paint.kind === 'environment') return airColour(detail.environments, paint.index);
  return MATERIAL_COLOURS[paint.index % MATERIAL_COLOURS.length];
}

// Mirrored left to right first, then turned clockwise: the window's edge
// that the plot shows at its top.
function plotTopEdge({ turn = 0, mirror = false }) {
  const order = ['top', 'left', 'bottom', 'right'];
  const edge = order[(((turn / 90) % 4) + 4) % 4];
  if (!mirror) return edge;
  return edge === 'left' ? 'right' : edge === 'right' ? 'left' : edge;
}

function edgeLine(box, edge, from, to) {
  const { xmin, xmax, ymin, ymax } = box;
  const lo = from ?? (edge === 'top' || edge === 'bottom' ? xmin : ymin);
  const hi = to ?? (edge === 'top' || edge === 'bottom' ? xmax : ymax);
  if (edge === 'top') return [lo, ymin, hi, ymin];
  if (edge === 'bottom') return [lo, ymax, hi, ymax];
  if (edge === 'left') return [xmin, lo, xmin, hi];
  return [xmax, lo, xmax, hi];
}

function hover(what) { $('drawing-hover').textContent = what || t('hint'); }

function draw() {
  const svg = $('drawing');
  svg.replaceChildren();
  if (!drawn || !drawn.detail) {
    svg.removeAttribute('viewBox');
    $('drawing-hover').textContent = t('none');
    return;
  }
  const { detail, goToLine } = drawn;
  const d = detail.domain;
  const width = d.xmax - d.xmin, height = d.ymax - d.ymin;
  const margin = Math.max(width, height) * 0.04;
  svg.setAttribute('viewBox', [d.xmin - margin, d.ymin - margin, width + 2 * margin, height + 2 * margin].join(' '));
  const stroke = Math.max(width, height) / 300;
  const label = stroke * 9;
  for (const rect of detail.rects) {
    const x = Math.min(rect.x1, rect.x2), y = Math.min(rect.y1, rect.y2);
    const shape = element('rect', {
      x, y, width: Math.abs(rect.x2 - rect.x1), height: Math.abs(rect.y2 - rect.y1),
      fill: paintColour(detail, rect.paint), stroke: '#202020', 'stroke-width': stroke / 2, 'data-line': rect.line,
      class: 'paint',
    }, svg);
    const what = `${rect.paint.name} (${t(rect.paint.kind)}, ${t('line')} ${rect.line})`;
    element('title', {}, shape).textContent = what;
    shape.addEventListener('pointerenter', () => hover(what));
    shape.addEventListener('pointerleave', () => hover(null));
    shape.addEventListener('click', () => goToLine(rect.line));
  }
  for (const s of detail.stretches || []) {
    const env = s.environment === null ? -1 : detail.environments.findIndex((e) => e.name === s.environment);
    const [x1, y1, x2, y2] = edgeLine(d, s.edge, s.whole ? null : s.from, s.whole ? null : s.to);
    const line = element('line', {
      x1, y1, x2, y2, 'stroke-width': stroke * 3, 'stroke-linecap': 'butt',
      stroke: env < 0 ? '#f0f0f0' : airColour(detail.environments, env), 'stroke-dasharray': env < 0 ? `${stroke * 4} ${stroke * 2}` : 'none',
    }, svg);
    element('title', {}, line).textContent = `${s.edge}: ${s.environment ?? t('adiabatic')} (${t('line')} ${s.line})`;
  }
  for (const f of detail.flanking || []) {
    const [x1, y1, x2, y2] = edgeLine(d, f.edge);
    const line = element('line', { x1, y1, x2, y2, stroke: '#ff5555', 'stroke-width': stroke * 2, 'stroke-dasharray': `${stroke * 8} ${stroke * 3}` }, svg);
    element('title', {}, line).textContent = `${t('cutOff')}: ${f.edge}, ${f.length} mm (${t('line')} ${f.line})`;
  }
  const w = detail.window;
  if (w) {
    const wx = Math.min(w.x1, w.x2), wy = Math.min(w.y1, w.y2), ww = Math.abs(w.x2 - w.x1), wh = Math.abs(w.y2 - w.y1);
    const cells = element('g', { stroke: '#ffff55', 'stroke-width': stroke / 3, fill: 'none', opacity: 0.8, 'pointer-events': 'none' }, svg);
    for (let k = 1; k < 20; ++k) {
      element('line', { x1: wx + (ww * k) / 20, y1: wy, x2: wx + (ww * k) / 20, y2: wy + wh }, cells);
      element('line', { x1: wx, y1: wy + (wh * k) / 20, x2: wx + ww, y2: wy + (wh * k) / 20 }, cells);
    }
    const frame = element('rect', { x: wx, y: wy, width: ww, height: wh, fill: 'none', stroke: '#ffff55', 'stroke-width': stroke * 1.5, 'pointer-events': 'stroke' }, svg);
    element('title', {}, frame).textContent = t('window') + (w.line ? ` (${t('line')} ${w.line})` : '');
    const top = plotTopEdge(w);
    const [x1, y1, x2, y2] = edgeLine({ xmin: wx, xmax: wx + ww, ymin: wy, ymax: wy + wh }, top);
    const edge = element('line', { x1, y1, x2, y2, stroke: '#ffff55', 'stroke-width': stroke * 5 }, svg);
    element('title', {}, edge).textContent = t('plotTop');
  }
  for (const p of detail.points || []) {
    const mark = element('g', { stroke: '#ffffff', 'stroke-width': stroke }, svg);
    element('line', { x1: p.x - label / 2, y1: p.y - label / 2, x2: p.x + label / 2, y2: p.y + label / 2 }, mark);
    element('line', { x1: p.x - label / 2, y1: p.y + label / 2, x2: p.x + label / 2, y2: p.y - label / 2 }, mark);
    element('title', {}, mark).textContent = `${t('point')} ${p.name} (${t('line')} ${p.line})`;
    element('text', { x: p.x + label * 0.7, y: p.y - label * 0.3, fill: '#ffffff', 'font-size': label * 1.4, 'pointer-events': 'none' }, svg).textContent = p.name;
  }
  for (const spot of lowest) {
    const ring = element('circle', {
      cx: spot.x, cy: spot.y, r: label * 0.8, fill: 'none', stroke: '#00ffff', 'stroke-width': stroke * 1.5,
      class: 'lowest',
    }, svg);
    element('title', {}, ring).textContent =
      `${t('lowest')}${spot.environment ? ` (${spot.environment})` : ''}: ${spot.temperature.toFixed(2)} °C`;
  }
  hover(null);
}

// A detail to draw (null: the description does not read; the last drawing
// stays until one reads again, so that a half-typed line does not blank it).
export function showDrawing(detail, goToLine) {
  if (!detail && drawn) return;
  drawn = detail ? { detail, goToLine } : null;
  draw();
}

// The lowest surface temperatures of a report (its surfaces), or null to
// take the marks away.
export function markLowest(report) {
  const surfaces = report && Array.isArray(report.surfaces) ? report.surfaces : [];
  lowest = surfaces.filter((s) => [s.x, s.y, s.lowest_temperature].every(Number.isFinite))
    .map((s) => ({ x: s.x, y: s.y, temperature: s.lowest_temperature, environment: surfaces.length > 1 ? s.environment : '' }));
  draw();
}

onLanguage(draw);
