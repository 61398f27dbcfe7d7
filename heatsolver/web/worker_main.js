// The worker's side of the page's calculation: each message from the page
// names what to do with a description's text, and every answer is one
// message back with the request's number.
//
//   { id, op: 'describe', text }             ->  { id, op, answer }
//   { id, op: 'compute', text, meshCheck }   ->  { id, op, answer }
//
// `answer` is what worker_entry.cpp hands back. Once its WebAssembly is
// compiled the worker says { op: 'ready' } unasked. When the program itself
// fails (an abort, memory it cannot have) the answer is
// { id, op: 'died', reason } and this worker is of no further use: the page
// starts another.
'use strict';
(() => {
  let failure = null;
  const ready = createHeatSolver({
    print: () => {},
    printErr: (line) => console.warn(line),
    onAbort: (what) => { failure = String(what); },
  });
  ready.then(() => postMessage({ op: 'ready' }), () => {});

  function call(solver, name, text, ...rest) {
    const size = solver.lengthBytesUTF8(text);
    const bytes = solver._malloc(size + 1);
    if (!bytes) throw new Error('out of memory');
    try {
      solver.stringToUTF8(text, bytes, size + 1);
      return JSON.parse(solver.UTF8ToString(solver['_' + name](bytes, size, ...rest)));
    } finally {
      solver._free(bytes);
    }
  }

  function reasonOf(error) {
    const why = failure || (error instanceof Error ? error.message : String(error));
    if (/OOM|enlarge memory|Cannot allocate|out of memory/i.test(why)) return 'out of memory';
    return why.replace(/^Aborted\((.*)\).*$/s, '$1').replace(/[\x00-\x1f\x7f]+/g, ' ').trim() || 'aborted';
  }

  // One request at a time, in the order they came.
  let queue = Promise.resolve();
  self.onmessage = (event) => {
    const { id, op, text, meshCheck } = event.data;
    queue = queue.then(async () => {
      const solver = await ready;
      try {
        if (op === 'describe') {
          postMessage({ id, op, answer: call(solver, 'varn_describe', text) });
        } else if (op === 'compute') {
          postMessage({ id, op, answer: call(solver, 'varn_compute', text, meshCheck ? 1 : 0) });
        }
      } catch (error) {
        postMessage({ id, op: 'died', reason: reasonOf(error) });
        self.close();
      }
    }, (error) => {
      postMessage({ id, op: 'died', reason: reasonOf(error) });
      self.close();
    });
  };
})();
