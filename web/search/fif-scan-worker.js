// The worker of find in files: decodes and matches one batch of files,
// telling the page before each file so that its time budget is per file.
import { runScanJob } from './fif.js';

self.onmessage = (event) => runScanJob(event.data, (reply) => self.postMessage(reply));
