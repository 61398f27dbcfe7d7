// The calculation's client: heatsolver's library, built for the page
// (heatsolver/web/), runs in Web Workers made from the script the page
// carries in #solver-worker, so that no solve ever holds the page.
//
// describe(text) -> Promise<{ ok, messages: [{ severity, line, column, text, native }], detail? }>
//   the description read and meshed (so the cell limit's refusal comes here,
//   before anything is solved), and its geometry for the drawing.
// compute(text, { field(r), report(r) }) -> { cancel(), done: Promise<{ ok, messages, died?, cancelled? }> }
//   field(r) once the field is solved, report(r) once the mesh check is too;
//   r = { varnfld, json (as varn-heatsolver --json writes it), report (json
//   parsed), text (as --report prints it), messages }. `done` never rejects:
//   a refusal, a cancel and a worker that died all resolve it with ok false.
//
// Three workers, each one instance of the solver: one reads what is typed,
// and two compute, one the field alone and one the whole report with its
// mesh check (the field's solve is most of the first answer and a small part
// of the second, so the two run side by side rather than one after the
// other). A worker that dies, or is cancelled, is replaced by a fresh one.

const script = document.getElementById('solver-worker');
export const solverPresent = !!(script && script.textContent.trim());

let scriptUrl = null;

// One worker and its requests in flight.
class Solver {
  constructor() {
    this.worker = null;
    this.ready = false;  // its WebAssembly compiled
    this.pending = new Map();
    this.next = 0;
  }

  start() {
    if (this.worker) return;
    if (!scriptUrl) scriptUrl = URL.createObjectURL(new Blob([script.textContent], { type: 'text/javascript' }));
    const worker = new Worker(scriptUrl);
    this.worker = worker;
    this.ready = false;
    worker.onmessage = (event) => {
      const { id, op, answer, reason } = event.data || {};
      const request = this.pending.get(id);
      if (op === 'ready') {
        this.ready = true;
        return readiness.dispatchEvent(new Event('change'));
      }
      if (op === 'died') return this.died(worker, reason);
      if (!request) return;
      this.pending.delete(id);
      request.resolve(answer);
    };
    // What the worker could not even start with (its WebAssembly, its memory).
    worker.onerror = (event) => {
      event.preventDefault();
      this.died(worker, event.message || 'the worker failed');
    };
    worker.onmessageerror = () => this.died(worker, 'a message could not be read');
  }

  // The worker is gone: what it was asked is answered so, and the next
  // request starts a fresh one.
  died(worker, reason) {
    if (worker !== this.worker) return;
    this.stop({ ok: false, messages: [], died: diedReason(reason) });
  }

  // Ends the worker and starts a fresh one, ready for the next request.
  stop(answer) {
    if (this.worker) this.worker.terminate();
    this.worker = null;
    this.ready = false;
    readiness.dispatchEvent(new Event('change'));
    this.start();
    const requests = [...this.pending.values()];
    this.pending.clear();
    for (const request of requests) request.resolve(answer);
  }

  ask(message) {
    this.start();
    const id = ++this.next;
    return new Promise((resolve) => {
      this.pending.set(id, { resolve });
      this.worker.postMessage({ ...message, id });
    });
  }

  get busy() { return this.pending.size > 0; }
}

function diedReason(reason) {
  const why = String(reason || '').replace(/^(Uncaught )?(RuntimeError: )?/, '').trim();
  if (/OOM|out of memory|enlarge memory|Cannot allocate|Array buffer allocation failed/i.test(why)) return 'out of memory';
  return why || 'the worker stopped';
}

const absent = { ok: false, messages: [], absent: true };
const reader = new Solver();
const fieldSolver = new Solver();
const reportSolver = new Solver();

// 'change' whenever a worker has become ready; computeReady() says whether
// both compute workers are.
export const readiness = new EventTarget();
export const computeReady = () => fieldSolver.ready && reportSolver.ready;

// The compute workers started ahead of the first Compute, so that it does
// not wait for their WebAssembly to be compiled.
export function prepare() {
  if (!solverPresent) return;
  fieldSolver.start();
  reportSolver.start();
}

export async function describe(text) {
  if (!solverPresent) return absent;
  return reader.ask({ op: 'describe', text });
}

function withReport(answer) {
  return { ...answer, report: JSON.parse(answer.json) };
}

let running = null;

export function compute(text, { field = () => {}, report = () => {} } = {}) {
  if (!solverPresent) return { cancel() {}, done: Promise.resolve(absent) };
  // One calculation at a time: a new one ends the one before.
  if (running) running.cancel();
  let finish;
  const done = new Promise((resolve) => { finish = resolve; });
  let over = false, fieldShown = false;
  const end = (result) => {
    if (over) return;
    over = true;
    if (running === job) running = null;
    finish(result);
  };
  const showField = (answer) => {
    if (fieldShown) return;
    fieldShown = true;
    field(withReport(answer));
  };
  // A worker still busy with what it was asked before is of no use now.
  const stopped = { ok: false, messages: [], cancelled: true };
  for (const solver of [fieldSolver, reportSolver]) if (solver.busy) solver.stop(stopped);
  // An answer `cancelled` is a worker this client stopped: whoever stopped
  // it has ended the calculation. A refusal or a death of either ends it.
  fieldSolver.ask({ op: 'compute', text, meshCheck: false }).then((answer) => {
    if (over || answer.cancelled) return;
    if (answer.ok) return showField(answer);
    if (reportSolver.busy) reportSolver.stop(stopped);
    end(answer);
  });
  reportSolver.ask({ op: 'compute', text, meshCheck: true }).then((answer) => {
    if (over || answer.cancelled) return;
    if (answer.ok) {
      showField(answer);
      report(withReport(answer));
    }
    if (fieldSolver.busy) fieldSolver.stop(stopped);
    end(answer.ok ? { ok: true, messages: answer.messages } : answer);
  });
  const job = {
    done,
    cancel() {
      if (over) return;
      fieldSolver.stop(stopped);
      reportSolver.stop(stopped);
      end(stopped);
    },
  };
  running = job;
  return job;
}
