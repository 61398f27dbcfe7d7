// A message of the page's own (not the program's), over the top of the
// screen, so that nothing moves when it comes or goes.
import { $ } from './dom.js';
import { onLanguage } from './language.js';

let noticeMaker = null;

export function notice(make) {
  noticeMaker = make;
  $('notice-text').textContent = make ? make() : '';
  $('notice').hidden = !make;
}

export const noticeShown = () => noticeMaker !== null;

onLanguage(() => { if (noticeMaker) notice(noticeMaker); });
