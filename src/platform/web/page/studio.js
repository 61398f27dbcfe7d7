// The detail studio: the description in the editor, read by the solver as
// it is typed (its messages on their lines, the drawing of what it read),
// kept in the address (#detail=), downloaded, opened from a file or an
// example. The calculation's results come through keepComputed().
import examples from 'varn-example-details';
import { $ } from './dom.js';
import { offerDownload } from './download.js';
import { markLowest, showDrawing } from './drawing.js';
import { editorMounted, editorText, mountEditor, onEditorChange, putCursorOnLine, setEditorText, showMessages } from './editor.js';
import { EXAMPLES, onLanguage, text } from './language.js';
import { notice } from './notice.js';
import { decodeDescription, encodeDescription } from './share.js';
import { describe } from './solver_client.js';
import { isLatestSource, nextSource } from './run.js';
import { looksLikeDescription } from './description_language.js';
import { studioHooks, startExample } from './sources.js';

const TEXTS = {
  badLink: {
    ru: (why) => `Ссылка не содержит описания детали (${why}); открыт первый пример.`,
    en: (why) => `The link holds no detail description (${why}); the first example is open.`,
  },
  counts: {
    ru: (errors, warnings) => (errors || warnings ? `Ошибок: ${errors}, предупреждений: ${warnings}.` : 'Описание читается без замечаний.'),
    en: (errors, warnings) => (errors || warnings ? `Errors: ${errors}, warnings: ${warnings}.` : 'The description reads without remarks.'),
  },
  absent: { ru: 'Расчётной программы в этой странице нет: описание не проверяется.', en: 'The calculation program is not in this page: the description is not checked.' },
};
const t = (key) => text(key, TEXTS);

// Of a chosen description the editor takes at most this much.
const DESCRIPTION_BYTES = 1 << 20;

let checked = { text: null, result: null };   // the last answer of the solver's reader
let computed = null;                           // { varnfld, json } of the description on show
let checkTimer = null, addressTimer = null;
let described = 0;

function showCounts() {
  const status = $('editor-status');
  const r = checked.result;
  if (!r) { status.textContent = ''; return; }
  if (r.absent) { status.textContent = t('absent'); return; }
  const errors = r.messages.filter((m) => m.severity !== 'warning').length;
  status.textContent = t('counts')(errors, r.messages.length - errors);
}

// The solver reads the text as it stands; an answer for a text since
// changed is dropped.
async function check() {
  const text = editorText();
  const number = ++described;
  let result;
  try {
    result = await describe(text);
  } catch (error) {
    result = { ok: false, messages: [{ severity: 'error', line: 0, column: 0, text: String((error && error.message) || error) }] };
  }
  if (number !== described) return;
  checked = { text, result };
  showMessages(result.messages || [], text);
  showDrawing(result.ok ? result.detail : null, putCursorOnLine);
  showCounts();
  $('editor').dataset.checked = String(number);
}

// A description put in whole (an example, a file, a link) is where the
// address already points; one typed goes into the address.
function changed(_text, { replaced = false } = {}) {
  computed = null;
  markLowest(null);
  showDownloads();
  clearTimeout(checkTimer);
  if (editorMounted()) checkTimer = setTimeout(check, replaced ? 0 : 120);
  clearTimeout(addressTimer);
  if (!replaced) addressTimer = setTimeout(keepInAddress, 400);
}

async function keepInAddress() {
  const code = await encodeDescription(editorText());
  history.replaceState(null, '', location.pathname + location.search + '#detail=' + code);
  $('example-menu').value = '';
}

function showDownloads() {
  $('download-field').disabled = !computed;
  $('download-json').disabled = !computed;
}

// The calculation's result for the description on show: what the VARNFLD
// and JSON downloads give (studio28b's Compute hands it here).
export function keepComputed({ varnfld, json, text: solved = editorText() }) {
  if (solved !== editorText()) return;
  computed = { varnfld, json };
  showDownloads();
}

export function openStudio() {
  document.documentElement.dataset.studio = 'open';
  $('studio-toggle').setAttribute('aria-expanded', 'true');
  if (editorMounted()) return;
  mountEditor();
  check();
}

function openDescription(description) {
  openStudio();
  setEditorText(description);
}

// A text file that reads as a description opens in the editor; any other
// file, and one the browser cannot read, runs as a field file, as before.
async function openFile(file, fileName, runAsField) {
  const number = nextSource();
  let description = null;
  try {
    if (file.size <= DESCRIPTION_BYTES) {
      const bytes = new Uint8Array(await file.slice(0, DESCRIPTION_BYTES).arrayBuffer());
      description = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    }
  } catch {
    description = null;
  }
  if (!isLatestSource(number)) return;
  if (description === null || !looksLikeDescription(description)) {
    runAsField();
    return;
  }
  openDescription(description);
  keepInAddress();
}

async function openLink(code, atStart) {
  try {
    openDescription(await decodeDescription(code));
    if (atStart) startExample(EXAMPLES[0].name, { keepEditor: true });
  } catch (error) {
    const why = (error && error.message) || String(error);
    notice(() => t('badLink')(why));
    startExample(EXAMPLES[0].name);
  }
}

export function mountStudio() {
  onEditorChange(changed);
  studioHooks.exampleChosen = (name) => { if (examples[name] !== undefined) setEditorText(examples[name]); };
  studioHooks.descriptionFile = openFile;
  studioHooks.detailAddress = openLink;
  $('studio-toggle').addEventListener('click', () => {
    const open = document.documentElement.dataset.studio !== 'open';
    if (open) openStudio();
    else {
      delete document.documentElement.dataset.studio;
      $('studio-toggle').setAttribute('aria-expanded', 'false');
    }
    try { localStorage.setItem('varnplot-studio', open ? 'open' : 'closed'); } catch { /* for this page only */ }
  });
  $('download-detail').addEventListener('click', () => {
    offerDownload(new Blob([editorText()], { type: 'text/plain;charset=utf-8' }), 'detail.txt');
  });
  $('download-field').addEventListener('click', () => {
    if (computed) offerDownload(new Blob([computed.varnfld], { type: 'application/octet-stream' }), 'VARNFLD');
  });
  $('download-json').addEventListener('click', () => {
    if (computed) offerDownload(new Blob([computed.json], { type: 'application/json' }), 'detail.json');
  });
  showDownloads();
  if (document.documentElement.dataset.studio === 'open') openStudio();
}

onLanguage(showCounts);
