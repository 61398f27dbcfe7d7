// The calculation's client: the heat solver, built for the page, in a Web
// Worker. Until the page carries the solver, every request answers that it
// is not there, so that what asks can show the description without it.
//
// describe(text) -> Promise<{ ok, messages: [{ severity, line, column, text, native }], detail? }>
// compute(text, { field(r), report(r) }) -> { cancel(), done: Promise<{ ok, messages, died? }> }

export const solverPresent = false;

const absent = { ok: false, messages: [], absent: true };

export const describe = async () => absent;

export function compute() {
  return { cancel() {}, done: Promise.resolve(absent) };
}
