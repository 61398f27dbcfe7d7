// What runs: an example from the menu or the address (#example=NAME), or a
// file chosen or dropped.
import { $ } from './dom.js';
import { EXAMPLES, onLanguage, text } from './language.js';
import { notice } from './notice.js';
import { runExample, runFile } from './run.js';

const menu = $('example-menu');

// Where the studio takes over (studio.js sets them): an example's
// description, a description file, a description in the address.
export const studioHooks = { exampleChosen: null, descriptionFile: null, detailAddress: null };

// A description is a text file (detail.txt and the like), which the studio
// looks into; a field file has no extension (VARNFLD).
const isDescription = (name) => /\.txt$/i.test(name);

export function startExample(name, { keepEditor = false } = {}) {
  menu.value = name;
  if (!keepEditor && studioHooks.exampleChosen) studioHooks.exampleChosen(name);
  runExample(name);
}

export function startFile(file, fileName = file.name) {
  // A chosen file is not an example: the address no longer names one.
  if (location.hash) history.replaceState(null, '', location.pathname + location.search);
  menu.value = '';
  if (studioHooks.descriptionFile && isDescription(fileName))
    studioHooks.descriptionFile(file, fileName, () => runFile(file, fileName));
  else runFile(file, fileName);
}

function exampleOfAddress() {
  if (!location.hash) return { name: EXAMPLES[0].name };
  const match = /^#example=(.*)$/s.exec(location.hash);
  if (!match) return { name: null };
  let name = match[1];
  try { name = decodeURIComponent(name); } catch { /* shown as written */ }
  return EXAMPLES.some((e) => e.name === name) ? { name } : { name: null, unknown: name };
}

export function followAddress(atStart) {
  const detail = /^#detail=(.*)$/s.exec(location.hash);
  if (detail && studioHooks.detailAddress) {
    notice(null);
    studioHooks.detailAddress(detail[1], atStart);
    return;
  }
  const { name, unknown } = exampleOfAddress();
  const names = EXAMPLES.map((e) => e.name).join(', ');
  notice(unknown === undefined ? null : () => text('unknownExample')(unknown, names));
  if (name) startExample(name);
  else if (atStart) startExample(EXAMPLES[0].name);
}

export function listenForSources() {
  const openChosen = () => {
    const hash = '#example=' + menu.value;
    notice(null);
    if (location.hash === hash) startExample(menu.value);
    else location.hash = hash;
  };
  menu.addEventListener('change', () => { if (menu.value) openChosen(); });
  // Enter opens the example chosen, also the one already open (a menu
  // changed with the arrow keys may have said nothing yet).
  menu.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || !menu.value) return;
    event.preventDefault();
    openChosen();
  });
  window.addEventListener('hashchange', () => followAddress(false));
  const fileInput = $('field-file');
  fileInput.addEventListener('change', () => {
    notice(null);
    if (fileInput.files[0]) startFile(fileInput.files[0]);
    fileInput.value = '';
  });
}

onLanguage((language) => {
  for (const option of menu.options) {
    const example = EXAMPLES.find((e) => e.name === option.value);
    if (example) option.textContent = example[language];
  }
});
