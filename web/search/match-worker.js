// The matching worker: runs the user's query away from the window, so a
// pattern that backtracks for ever costs only this worker, which the page
// ends when its time budget is spent. It keeps the text of the document
// between queries, so a query typed letter by letter sends the text once.
import { matchRequests } from './match-job.js';

const receive = matchRequests((reply, transfer) => self.postMessage(reply, transfer ?? []));
self.onmessage = (event) => receive(event.data);
