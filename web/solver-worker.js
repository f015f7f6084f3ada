// pyoko-solve beside the game, so that a long search never holds up a frame.
// The page posts one message, the command line's arguments; the worker
// answers { line } for each line the solver writes to its standard output,
// { error } for each on its standard error, and last { status }: its exit
// status, or -1 if it could not run or broke off. One search per worker: the
// page ends a search early by terminating the worker.
'use strict';

let ended = false;
function end(status, line) {
  if (ended) return;
  ended = true;
  if (line) postMessage({ line });
  postMessage({ status });
}

self.onmessage = (event) => {
  self.onmessage = null;
  try {
    importScripts('pyoko-solve.js');
  } catch (fault) {
    end(-1, `pyoko-solve: could not be loaded (${fault})`);
    return;
  }
  createPyokoSolve({
    noInitialRun: true,
    print: (line) => postMessage({ line }),
    printErr: (line) => postMessage({ error: line }),
    onExit: (status) => end(status),
    // Past the heap's bound (which --max-memory keeps the search within)
    // or any other fault: said, not hidden.
    onAbort: (what) => end(-1, `pyoko-solve: broke off in the page (${what})`),
  }).then((solver) => {
    try {
      solver.callMain(event.data);
    } catch (fault) {
      // What it does not catch, a want of memory above all: a search given
      // no --max-memory may outgrow the heap.
      if (!ended) end(-1, `pyoko-solve: broke off in the page, most likely out of memory (${fault})`);
    }
  }, (fault) => end(-1, `pyoko-solve: could not start (${fault})`));
};
