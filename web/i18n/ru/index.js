// The whole table of this language, merged from the texts of each area.
import shell from './shell.js';
import skins from './skins.js';
import editor from './editor.js';
import files from './files.js';
import commands from './commands.js';

export default { ...commands, ...files, ...editor, ...skins, ...shell };
