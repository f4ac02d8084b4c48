// The page's first script, built on its own ahead of the main one: the
// commands every start sends are asked for while the rest of the page
// loads, so their answers are there when the start needs them. The entry
// imports it too, for a page served without the build.
import { askEarly } from './early.js';

askEarly(['fs_info', 'cli_args']);
