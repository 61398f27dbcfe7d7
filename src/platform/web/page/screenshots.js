// Screenshots of the screen (F12, the button): the last frame without the
// cursor, numbered as the native program numbers its own.
import { offerDownload } from './download.js';
import { palettePng } from './png.js';

let cleanFrame = null;
let screenshots = 0;

// The frame a screenshot takes: 4-bit indices and the palette; null for none.
export function keepCleanFrame(frame) { cleanFrame = frame; }

export function saveScreenshot() {
  if (!cleanFrame) return;
  const name = 'varnplot-' + String(++screenshots).padStart(3, '0') + '.png';
  palettePng(cleanFrame).then((blob) => offerDownload(blob, name));
}
