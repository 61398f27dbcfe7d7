// The page's elements by id, and where the focus goes after a press.

export const $ = (id) => document.getElementById(id);

// A press by pointer leaves the focus where typing reaches the program; a
// press by keyboard leaves it on the control, for the next one.
export function afterPress(event) {
  if (event.detail > 0) $('monitor').focus({ preventScroll: true });
}
