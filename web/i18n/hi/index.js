// The whole table of this language, merged from the texts of each area.
import shell from './shell.js';
import skins from './skins.js';
import editor from './editor.js';
import files from './files.js';
import lines from './lines.js';

export default { ...lines, ...files, ...editor, ...skins, ...shell };
