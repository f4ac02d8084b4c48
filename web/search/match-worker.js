// The matching worker: runs the user's query away from the window, so a
// pattern that backtracks for ever costs only this worker, which the page
// ends when its time budget is spent.
import { runMatchJob } from './match-job.js';

self.onmessage = (event) => {
  self.postMessage(runMatchJob(event.data));
};
