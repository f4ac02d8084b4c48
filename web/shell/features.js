// The features of the page, in the order they install. A feature's methods,
// fields, commands and start-up steps arrive with it (see feature.js).

import { defineFeatureMethods } from './feature.js';
import { feature as pendingFields } from './pending-fields.js';
import { feature as skins } from '../skins/feature.js';
import { feature as tools } from '../tools/feature.js';
import { feature as zoom } from './zoom-feature.js';
import { feature as editor } from '../editor/feature.js';
import { feature as documents } from '../files/documents.js';
import { feature as panes } from './panes.js';
import { feature as tabs } from './tabs.js';
import { feature as opening } from '../files/opening.js';
import { feature as saving } from '../files/saving.js';
import { feature as closing } from '../files/closing.js';
import { feature as lines } from '../editor/lines-feature.js';
import { feature as commands } from './commands.js';
import { feature as macros } from './macros.js';
import { feature as palette } from './palette.js';
import { feature as bars } from './bars.js';
import { feature as contextMenus } from './context-menus.js';
import { feature as openers } from './openers.js';
import { feature as update } from './update-feature.js';
import { feature as lsp } from '../lsp/feature.js';

export const FEATURES = Object.freeze([
  pendingFields,
  skins,
  tools,
  zoom,
  editor,
  documents,
  panes,
  tabs,
  opening,
  saving,
  closing,
  lines,
  commands,
  macros,
  palette,
  bars,
  contextMenus,
  openers,
  update,
  lsp,
]);

for (const feature of FEATURES) defineFeatureMethods(feature);
