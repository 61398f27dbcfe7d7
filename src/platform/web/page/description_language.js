// The description's words coloured as the student types: the key that
// starts a line, numbers, the options a line may carry, comments. Only
// colours: whether a line is right is the solver's to say (the editor's
// diagnostics).
import { StreamLanguage } from '@codemirror/language';

// The keys of both forms of a description (rectangles, grid), and the
// words a line may hold after its key.
export const KEYS = new Set(['title', 'material', 'environment', 'rect', 'boundary', 'point', 'window', 'mesh',
  'flanking', 'outside', 'inside', 'cell', 'grid']);
const OPTIONS = new Set(['code', 'turn', 'mirror', 'adiabatic', 'top', 'bottom', 'left', 'right']);

// Whether a text reads as a description: its first line that is neither
// blank nor a comment starts with a key. (A field file starts with two
// lines of free text and then numbers.)
export function looksLikeDescription(text) {
  for (const line of text.split('\n')) {
    const trimmed = line.trim();
    if (!trimmed || trimmed.startsWith('#')) continue;
    return KEYS.has(trimmed.split(/\s/)[0]);
  }
  return false;
}

export const descriptionLanguage = StreamLanguage.define({
  name: 'detail',
  startState: () => ({ title: false }),
  token(stream, state) {
    if (stream.sol()) state.title = false;
    if (stream.eatSpace()) return null;
    if (stream.peek() === '#') {
      stream.skipToEnd();
      return 'comment';
    }
    // A title is free text to the end of its line.
    if (state.title) {
      stream.skipTo('#') || stream.skipToEnd();
      return 'string';
    }
    const start = stream.column() === stream.indentation();
    stream.match(/^[^\s#]+/);
    const word = stream.current();
    if (start && KEYS.has(word)) {
      state.title = word === 'title';
      return 'keyword';
    }
    if (/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(word)) return 'number';
    if (OPTIONS.has(word)) return 'atom';
    return 'variableName';
  },
  languageData: { commentTokens: { line: '#' } },
});
