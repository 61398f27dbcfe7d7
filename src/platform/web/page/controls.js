// The header's buttons: screenshot, run again, full screen, language, and
// the notice's close.
import { $, afterPress } from './dom.js';
import { switchLanguage, text } from './language.js';
import { notice } from './notice.js';
import { runAgain } from './run.js';
import { saveScreenshot } from './screenshots.js';

export function listenForControls() {
  const monitor = $('monitor');
  $('save-png').addEventListener('click', (event) => {
    saveScreenshot();
    afterPress(event);
  });
  $('run-again').addEventListener('click', () => {
    runAgain();
    // The button goes while the run lasts: the focus goes to the screen.
    monitor.focus({ preventScroll: true });
  });
  $('language').addEventListener('click', (event) => {
    switchLanguage();
    afterPress(event);
  });
  $('notice-close').addEventListener('click', () => {
    notice(null);
    monitor.focus({ preventScroll: true });
  });

  // Shown unless the browser has no full screen for a page (an iPhone's):
  // a button that went would move the rest less often than one that came.
  const fullScreenButton = $('full-screen');
  fullScreenButton.hidden = !document.fullscreenEnabled;
  if (document.fullscreenEnabled) {
    fullScreenButton.addEventListener('click', (event) => {
      const done = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
      done.catch(() => notice(() => text('fullScreenRefused')));
      afterPress(event);
    });
    document.addEventListener('fullscreenchange', () => {
      const full = !!document.fullscreenElement;
      document.body.classList.toggle('compact', full);
      fullScreenButton.setAttribute('aria-pressed', String(full));
    });
  }
}
