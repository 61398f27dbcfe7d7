// The editor of the detail's description: line numbers, undo, the keys
// coloured, and the solver's own messages at their line and column as the
// student types.
//   mountEditor()               makes it in #editor (when the studio first
//                               opens: a closed studio costs the page nothing)
//   editorText()                the description as it stands
//   setEditorText(text)         a new description (an example, a file, a link)
//   onEditorChange(fn)          fn(text) after each change by the student
//   putCursorOnLine(line)       the cursor to the start of a line, focused
//   showMessages(messages)      the solver's messages as marks (see solver_client.js)
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { lintGutter, setDiagnostics } from '@codemirror/lint';
import { EditorState } from '@codemirror/state';
import { EditorView, drawSelection, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers } from '@codemirror/view';
import { tags } from '@lezer/highlight';
import { descriptionLanguage } from './description_language.js';
import { $ } from './dom.js';

const colours = HighlightStyle.define([
  { tag: tags.keyword, color: '#7ab0ff', fontWeight: 'bold' },
  { tag: tags.number, color: '#ffd27a' },
  { tag: tags.atom, color: '#c89bff' },
  { tag: tags.comment, color: '#8fa88f', fontStyle: 'italic' },
  { tag: tags.string, color: '#f0f0f0' },
  { tag: tags.variableName, color: '#e0e0e0' },
]);

const theme = EditorView.theme({
  '&': { height: '100%', backgroundColor: '#161616', color: '#e0e0e0', fontSize: '14px' },
  '.cm-content': { fontFamily: 'monospace', caretColor: '#fff' },
  '.cm-scroller': { fontFamily: 'monospace', lineHeight: '1.4' },
  '.cm-gutters': { backgroundColor: '#262626', color: '#a0a0a0', border: 'none' },
  '.cm-activeLine': { backgroundColor: '#ffffff0d' },
  '.cm-activeLineGutter': { backgroundColor: '#ffffff14' },
  '&.cm-focused .cm-cursor': { borderLeftColor: '#fff' },
  '&.cm-focused .cm-selectionBackground, .cm-selectionBackground, ::selection': { backgroundColor: '#3a5a8a' },
  '.cm-tooltip': { backgroundColor: '#303030', color: '#f0f0f0', border: '1px solid #777' },
}, { dark: true });

let view = null;
let pending = '';   // the description while there is no editor yet
const listeners = [];
let settingText = false;

export function mountEditor() {
  if (view) return;
  const box = $('editor');
  view = new EditorView({
    parent: box,
    state: EditorState.create({
      doc: pending,
      extensions: [
        lineNumbers(), highlightActiveLineGutter(), history(), drawSelection(), highlightActiveLine(),
        descriptionLanguage, syntaxHighlighting(colours), lintGutter(), theme,
        keymap.of([...defaultKeymap, ...historyKeymap, indentWithTab]),
        EditorView.contentAttributes.of({ 'aria-labelledby': 'editor-name', 'aria-multiline': 'true', spellcheck: 'false' }),
        EditorView.updateListener.of((update) => {
          if (!update.docChanged || settingText) return;
          const text = update.state.doc.toString();
          for (const listener of listeners) listener(text);
        }),
      ],
    }),
  });
}

export const editorText = () => (view ? view.state.doc.toString() : pending);
export const editorMounted = () => view !== null;

// A new description replaces the old one as one step that undo takes back.
export function setEditorText(text) {
  if (!view) {
    pending = text;
    for (const listener of listeners) listener(text, { replaced: true });
    return;
  }
  settingText = true;
  try {
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, selection: { anchor: 0 } });
  } finally {
    settingText = false;
  }
  for (const listener of listeners) listener(text, { replaced: true });
}

export function onEditorChange(listener) { listeners.push(listener); }

export function putCursorOnLine(number) {
  if (!view) return;
  const { doc } = view.state;
  if (number < 1 || number > doc.lines) return;
  const line = doc.line(number);
  view.dispatch({ selection: { anchor: line.from }, scrollIntoView: true });
  view.focus();
}

// The solver counts columns in characters (code points) from 1; the editor
// in UTF-16 units. A message marks the word that starts at its column, the
// whole line where it names none (column 0), the first line where it names
// the description as a whole (line 0).
function rangeOf(doc, lineNumber, column) {
  const line = doc.line(Math.min(Math.max(lineNumber, 1), doc.lines));
  if (lineNumber < 1 || column < 1) return { from: line.from, to: Math.max(line.to, line.from) };
  const chars = [...line.text];
  const before = chars.slice(0, Math.min(column - 1, chars.length)).join('').length;
  const from = line.from + before;
  const rest = line.text.slice(before);
  const word = /^\S+/.exec(rest);
  return { from, to: from + (word ? word[0].length : 0) };
}

// Messages of the text they were made for: one that has changed since
// keeps its own, newer ones will come.
export function showMessages(messages, forText) {
  if (!view || forText !== editorText()) return;
  const { doc } = view.state;
  const diagnostics = messages.map((m) => ({
    ...rangeOf(doc, m.line, m.column),
    severity: m.severity === 'warning' ? 'warning' : 'error',
    message: m.text,
  }));
  view.dispatch(setDiagnostics(view.state, diagnostics));
  const box = $('editor');
  box.dataset.marks = diagnostics.map((d, k) => {
    const line = doc.lineAt(d.from);
    return `${messages[k].severity}:${line.number}:${[...line.text.slice(0, d.from - line.from)].length + 1}`;
  }).join(' ');
}
