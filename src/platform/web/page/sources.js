// What runs: an example from the menu or the address (#example=NAME), or a
// file chosen or dropped.
import { $ } from './dom.js';
import { EXAMPLES, onLanguage, text } from './language.js';
import { notice } from './notice.js';
import { runExample, runFile } from './run.js';

const menu = $('example-menu');

export function startExample(name) {
  menu.value = name;
  runExample(name);
}

export function startFile(file, fileName = file.name) {
  // A chosen file is not an example: the address no longer names one.
  if (location.hash) history.replaceState(null, '', location.pathname + location.search);
  menu.value = '';
  runFile(file, fileName);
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
  const { name, unknown } = exampleOfAddress();
  const names = EXAMPLES.map((e) => e.name).join(', ');
  notice(unknown === undefined ? null : () => text('unknownExample')(unknown, names));
  if (name) startExample(name);
  else if (atStart) startExample(EXAMPLES[0].name);
}

export function listenForSources() {
  menu.addEventListener('change', () => {
    const hash = '#example=' + menu.value;
    if (!menu.value) return;
    notice(null);
    if (location.hash === hash) startExample(menu.value);
    else location.hash = hash;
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
