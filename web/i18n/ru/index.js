// The whole table of this language, merged from the texts of each area.
import documents from './documents.js';
import engine from './engine.js';
import lines from './lines.js';
import search from './search.js';
import tools from './tools.js';
import zoom from './zoom.js';
import viewers from './viewers.js';
import files from './files.js';
import editor from './editor.js';
import skins from './skins.js';
import shell from './shell.js';

export default { ...viewers, ...documents, ...engine, ...lines, ...search, ...tools, ...zoom, ...files, ...editor, ...skins, ...shell };
