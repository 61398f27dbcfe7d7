// The page around the program: which field runs, the screen's box, the
// keys, the text form of the screen, the screenshots, the end of a run.
// Each job is a module of its own; run.js is where they meet the program.
//
// This script runs before the program's own is parsed, so the page has its
// language and its screen's box before it is first shown; the first run
// starts once the program is there (DOMContentLoaded).
import { listenForCompute } from './compute.js';
import { listenForControls } from './controls.js';
import { acceptDrops } from './drops.js';
import { listenForKeys } from './keys.js';
import { applyLanguage } from './language.js';
import { keepScreenFitted } from './screen.js';
import { followAddress, listenForSources, startFile } from './sources.js';

listenForKeys();
listenForSources();
listenForControls();
listenForCompute();
acceptDrops(startFile);

applyLanguage();
keepScreenFitted();
document.addEventListener('DOMContentLoaded', () => followAddress(true));
