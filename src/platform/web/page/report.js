// The calculation's report beside the screen, in the language on show: ψ,
// fRsi against the requirement, the lowest surface temperature and where,
// the points, the mesh check, the warnings and the problem type the plot
// should be answered with. `#report` carries the report as varn-heatsolver
// --json writes it, in data-json.
//
// The report is read as it comes: a member the calculation does not give
// (an older report, a detail without flanking elements) is left out, never
// guessed.
import { $ } from './dom.js';
import { onLanguage, text } from './language.js';

const TEXTS = {
  title: { ru: 'Расчёт', en: 'Calculation' },
  solving: { ru: 'Решается…', en: 'Solving…' },
  checking: { ru: 'Проверка сетки решается…', en: 'Solving the mesh check…' },
  cancelled: { ru: 'Расчёт отменён.', en: 'The calculation was cancelled.' },
  died: {
    ru: (why) => `Расчёт прерван (${why === 'out of memory' ? 'не хватило памяти' : why}); страница работает дальше.`,
    en: (why) => `The calculation stopped (${why}); the page goes on working.`,
  },
  refused: { ru: 'Описание не принято:', en: 'The description is refused:' },
  psi: { ru: 'ψ', en: 'ψ' },
  psiExternal: { ru: 'по наружным размерам', en: 'external dimensions' },
  psiInternal: { ru: 'по внутренним размерам', en: 'internal dimensions' },
  noPsi: { ru: 'не вычисляется', en: 'not given' },
  lowest: { ru: 'θsi,min', en: 'θsi,min' },
  at: { ru: (x, y) => `в точке x = ${x}, y = ${y} мм`, en: (x, y) => `at x = ${x}, y = ${y} mm` },
  fRsi: { ru: 'fRsi', en: 'fRsi' },
  met: { ru: (r) => `требование ${r} выполнено`, en: (r) => `meets the requirement ${r}` },
  notMet: { ru: (r) => `требование ${r} НЕ выполнено`, en: (r) => `does NOT meet the requirement ${r}` },
  points: { ru: 'Точки, °C', en: 'Points, °C' },
  pointsSurface: { ru: 'с сопротивлением для температур поверхности', en: 'with the surface resistances for surface temperatures' },
  meshCheck: { ru: 'Проверка сетки', en: 'Mesh check' },
  meshPassed: { ru: 'пройдена', en: 'passed' },
  meshFailed: { ru: 'НЕ пройдена', en: 'NOT passed' },
  meshChanges: {
    ru: (cols, rows, flow, surface, points) => `при сетке ${cols} × ${rows} поток меняется на ${flow}`
      + (surface ? `, θsi,min на ${surface} K` : '') + `, точки до ${points} K`,
    en: (cols, rows, flow, surface, points) => `on the halved mesh of ${cols} × ${rows} the heat flow changes by ${flow}`
      + (surface ? `, θsi,min by ${surface} K` : '') + `, the points by up to ${points} K`,
  },
  whole: { ru: 'Отчёт целиком (как varn-heatsolver --report)', en: 'The whole report (as varn-heatsolver --report)' },
  warnings: { ru: 'Предупреждения', en: 'Warnings' },
  problemType: { ru: (n) => `Ответ на вопрос о типе задачи: ${n}`, en: (n) => `Answer problem type ${n}` },
  noProblemType: { ru: 'Тип задачи не определён', en: 'No problem type fits' },
};

const box = $('report');
const body = $('report-body');
const say = (key) => text(key, TEXTS);

let shown = null;  // { state, answer?, detail? } as last shown

const number = (value, digits) => (typeof value === 'number' && Number.isFinite(value) ? value.toFixed(digits) : '?');
const signed = (value, digits) => (value > 0 ? '+' : '') + number(value, digits);

function element(tag, content, className) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (content !== undefined) e.textContent = content;
  return e;
}

function row(list, name, value, className) {
  list.append(element('dt', name), element('dd', value, className));
}

function messageLine(m) {
  return (m.line > 0 ? `${m.line}:${m.column}: ` : '') + m.text;
}

function renderReport(r, messages, checking, whole) {
  const parts = [];
  const facts = element('dl');
  if ('psi' in r) {
    const units = ' W/(m·K)';
    if (r.psi === null) row(facts, say('psi'), say('noPsi'));
    else if ('psi_internal' in r) {
      row(facts, say('psi'), `${number(r.psi, 3)}${units} (${say('psiExternal')}); `
        + `${number(r.psi_internal, 3)}${units} (${say('psiInternal')})`);
    } else row(facts, say('psi'), number(r.psi, 3) + units);
  }
  for (const s of Array.isArray(r.surfaces) ? r.surfaces : []) {
    const name = r.surfaces.length > 1 ? ` (${s.environment})` : '';
    row(facts, say('lowest') + name, `${number(s.lowest_temperature, 2)} °C, ${say('at')(number(s.x, 1), number(s.y, 1))}`);
    if (s.f_rsi !== undefined && s.f_rsi !== null) {
      let value = number(s.f_rsi, 3);
      let className;
      if (typeof s.meets_requirement === 'boolean' && typeof r.f_rsi_required === 'number') {
        const required = number(r.f_rsi_required, 2);
        value += ', ' + (s.meets_requirement ? say('met')(required) : say('notMet')(required));
        className = s.meets_requirement ? 'met' : 'not-met';
      }
      row(facts, say('fRsi') + name, value, className);
    }
  }
  if ('problem_type' in r) {
    facts.append(element('dt', r.problem_type === null ? say('noProblemType') : say('problemType')(r.problem_type),
      'problem-type'));
  }
  parts.push(facts);

  const pointsOf = (points, title) => {
    const names = points && typeof points === 'object' ? Object.keys(points) : [];
    if (!names.length) return;
    parts.push(element('h3', title));
    const list = element('dl');
    for (const name of names) row(list, name, number(points[name], 2));
    parts.push(list);
  };
  pointsOf(r.points, say('points'));
  pointsOf(r.points_surface, say('points') + ' (' + say('pointsSurface') + ')');

  parts.push(element('h3', say('meshCheck')));
  const check = r.mesh_check;
  if (checking || !check) {
    parts.push(element('p', say('checking'), 'checking'));
  } else {
    const flow = check.heat_flow_bounded === false ? '—' : signed(100 * check.heat_flow_change, 2) + ' %';
    const surface = typeof check.lowest_surface === 'number' && typeof check.halved_lowest_surface === 'number'
      ? signed(check.halved_lowest_surface - check.lowest_surface, 3) : null;
    parts.push(element('p', `${check.passed ? say('meshPassed') : say('meshFailed')}; `
      + say('meshChanges')(check.columns, check.rows, flow, surface, number(check.point_change, 3)),
    check.passed ? 'met' : 'not-met'));
  }

  const warnings = messages.filter((m) => m.severity === 'warning');
  if (warnings.length) {
    parts.push(element('h3', say('warnings')));
    const list = element('ul');
    for (const m of warnings) list.append(element('li', messageLine(m)));
    parts.push(list);
  }
  if (whole) {
    const details = element('details');
    const pre = element('pre', whole);
    pre.lang = 'en';
    details.append(element('summary', say('whole')), pre);
    parts.push(details);
  }
  return parts;
}

function render() {
  if (!shown) return;
  const { state, answer, why, messages = [] } = shown;
  let parts;
  if (state === 'solving') parts = [element('p', say('solving'))];
  else if (state === 'cancelled') parts = [element('p', say('cancelled'))];
  else if (state === 'died') parts = [element('p', say('died')(why), 'not-met')];
  else if (state === 'refused') {
    const list = element('ul');
    for (const m of messages) list.append(element('li', m.native || messageLine(m)));
    parts = [element('p', say('refused')), list];
  } else parts = renderReport(answer.report, answer.messages || [], state === 'field', state === 'report' && answer.text);
  body.replaceChildren(element('h2', say('title')), ...parts);
}

// What the report shows: 'solving'; 'field' (the report without its mesh
// check, which is coming) and 'report', with the worker's answer; 'refused'
// with the messages; 'cancelled'; 'died' with the reason.
export function showReport(state, { answer, messages, why } = {}) {
  shown = { state, answer, messages, why };
  // data-json is the whole report only, as --json writes it.
  if (state === 'report') box.dataset.json = answer.json;
  else delete box.dataset.json;
  box.dataset.state = state;
  box.setAttribute('aria-busy', String(state === 'solving' || state === 'field'));
  render();
}

onLanguage(render);
