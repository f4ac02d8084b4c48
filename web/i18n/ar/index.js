// The whole table of this language, merged from the texts of each area.
import shell from './shell.js';
import skins from './skins.js';
import editor from './editor.js';
import files from './files.js';
import zoom from './zoom.js';
import tools from './tools.js';

export default { ...tools, ...zoom, ...files, ...editor, ...skins, ...shell };
