// The page around the program: which field runs, the screen's box, the
// keys, the text form of the screen, the screenshots, the end of a run.
// Each job is a module of its own; run.js is where they meet the program.
//
// This script runs before the program's own is parsed, so the page has its
// language and its screen's box before it is first shown; the first run
// starts once the program is there (DOMContentLoaded).
import { computeFrom, computes, listenForCompute } from './compute.js';
import { listenForControls } from './controls.js';
import { acceptDrops } from './drops.js';
import { listenForKeys } from './keys.js';
import { applyLanguage } from './language.js';
import { keepScreenFitted } from './screen.js';
import { followAddress, listenForSources, startFile } from './sources.js';
import { editorText, showMessages } from './editor.js';
import { keepComputed, mountStudio } from './studio.js';

listenForKeys();
listenForSources();
listenForControls();
listenForCompute();
acceptDrops(startFile);
mountStudio();
// The studio's description is what Compute solves; its messages go back
// to the lines of the text they were made for.
let computedText = '';
computeFrom(() => (computedText = editorText()), (messages) => showMessages(messages, computedText));
computes.addEventListener('computed', (event) => keepComputed(event.detail));

applyLanguage();
keepScreenFitted();
document.addEventListener('DOMContentLoaded', () => followAddress(true));
