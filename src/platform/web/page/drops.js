// Drag and drop: a file, several, or a folder that holds a VARNFLD (or
// else a detail.txt).
import { text } from './language.js';
import { notice } from './notice.js';
import { isLatestSource, nextSource } from './run.js';

const carriesFiles = (event) => !!event.dataTransfer && [...event.dataTransfer.types].includes('Files');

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

// A file named VARNFLD first, then the VARNFLD of a dropped folder (as
// the native program takes a folder), else the first file, saying so.
async function chooseDropped(forms, take) {
  const number = nextSource();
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
      chosen = named(inside, true) || named(inside, false)
        || inside.find((c) => c.name.toLowerCase() === 'detail.txt');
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
  if (!isLatestSource(number)) return;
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
  if (isLatestSource(number)) take(file, fileName);
}

// The forms must be taken while the drop event lasts; they are read
// afterwards.
function takeDropped(transfer, take) {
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
  chooseDropped(forms, take).catch((error) => notice(() => String((error && error.message) || error)));
}

// Drops anywhere on the page; the file chosen goes to take(file, fileName).
export function acceptDrops(take) {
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
    takeDropped(event.dataTransfer, take);
  });
}
