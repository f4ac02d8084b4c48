// The whole table of this language, merged from the texts of each area.
import shell from './shell.js';
import skins from './skins.js';
import editor from './editor.js';
import files from './files.js';
import lines from './lines.js';
import engine from './engine.js';

export default { ...lines, ...files, ...engine, ...editor, ...skins, ...shell };
