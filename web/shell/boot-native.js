// Imported by the page's entry right after the settings carry-over: the
// back end's information record is asked for while the rest of the page
// loads, so its answer is there when the start needs it.
import { preloadNativeInfo } from './native.js';

preloadNativeInfo();
