// The whole table of this language, merged from the texts of each area.
import documents from './documents.js';
import engine from './engine.js';
import lines from './lines.js';
import search from './search.js';
import update from './update.js';
import zoom from './zoom.js';
import files from './files.js';
import editor from './editor.js';
import skins from './skins.js';
import shell from './shell.js';

export default { ...documents, ...engine, ...lines, ...search, ...update, ...zoom, ...files, ...editor, ...skins, ...shell };
