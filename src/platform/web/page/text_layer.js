// The screen as text: what a screen reader reads of it, and what the live
// regions say at each wait.
import { $ } from './dom.js';
import { onLanguage, text } from './language.js';
import { plotSummary } from './probe.js';

let screenText = null;   // the last text of the screen

// Lines made only of box drawing and blocks are pictures (the banner, the
// table's details): kept in the text, but not read out.
const isPicture = (line) => /^[\s\u2500-\u259f]*$/.test(line) && /\S/.test(line);

function showScreenText() {
  const { rows, graphics } = screenText;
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
  // What the plot shows comes from the program itself, not from its text.
  summary.textContent = graphics ? plotSummary() : '';
  summary.hidden = !summary.textContent;
}

// The program's text of its screen: rows and their colours (a hex digit a
// cell), whether it is the plot, and the cursor's cell.
export function showText(lines, colours, graphics, cursorRow, cursorColumn) {
  screenText = { rows: lines.split('\n'), colours: colours.split('\n'), graphics, cursorRow, cursorColumn };
  showScreenText();
}

// A new run: nothing on the screen yet, nothing said.
export function forgetText() {
  screenText = null;
  $('spoken').textContent = '';
  $('typed').textContent = '';
}

// At a wait the live region says what is new since the last wait: a new
// page whole, on the same page the lines that came (the answer given, the
// program's echo of it, the next question).
export function speakWait(page, pause) {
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

export function speakTyped(page) {
  if (!page.waiting || !page.answerAt || !screenText) return;
  const { row, column } = page.answerAt;
  if (screenText.cursorRow !== row) return;
  const typed = [...(screenText.rows[row] || '')].slice(column, screenText.cursorColumn).join('');
  $('typed').textContent = typed ? text('answer') + typed : '';
}

onLanguage(() => { if (screenText) showScreenText(); });
