// Keys for the program: the keyboard, the on-screen keys, a tap at a pause;
// F12 for a screenshot.
import { $, afterPress } from './dom.js';
import { arrowKey, listenForProbe, tapWasHold } from './probe.js';
import { keyForProgram, waitingAtPause } from './run.js';
import { saveScreenshot } from './screenshots.js';

// The controls keep their own keys (Enter and Space press a button, a
// menu takes its letters); keys go to the program when the screen, or
// nothing in particular, has the focus. The on-screen keys are the
// screen's: with the focus on one, typed keys and Enter still reach the
// program, and only Space presses it, so that Enter never presses the
// key that has the focus (Backspace, say) and a keyboard run goes on.
const isControl = (element) => element instanceof Element
  && !!element.closest('button, input, select, textarea, a[href], [contenteditable="true"]')
  && !isScreenKey(element);
const isScreenKey = (element) => element instanceof Element && !!element.closest('#keypad [data-key]');

export function listenForKeys() {
  document.addEventListener('keydown', (event) => {
    if (event.key === 'F12') {
      event.preventDefault();
      if (!event.repeat) saveScreenshot();
      return;
    }
    if (isControl(event.target)) return;
    if (event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return;
    if (isScreenKey(event.target) && event.key === ' ') return;  // the key's own press
    if (arrowKey(event.key)) {
      event.preventDefault();
      return;
    }
    if (event.key !== 'Enter' && event.key !== 'Backspace' && [...event.key].length !== 1) return;
    keyForProgram(event.key);
    event.preventDefault();
  });

  listenForProbe();

  // The answers the program asks for, for tablets without a keyboard.
  for (const button of document.querySelectorAll('#keypad [data-key]')) {
    button.addEventListener('click', (event) => {
      keyForProgram(button.dataset.key);
      afterPress(event);
    });
  }

  // On a touch screen a tap on the screen is ENTER at a pause.
  $('monitor').addEventListener('pointerup', (event) => {
    if (event.pointerType === 'mouse' || !waitingAtPause() || tapWasHold()) return;
    keyForProgram('Enter');
  });
}
