// The whole table of this language, merged from the texts of each area.
import documents from './documents.js';
import engine from './engine.js';
import zoom from './zoom.js';
import files from './files.js';
import editor from './editor.js';
import skins from './skins.js';
import shell from './shell.js';
import commands from './commands.js';

export default { ...commands, ...documents, ...engine, ...zoom, ...files, ...editor, ...skins, ...shell };
