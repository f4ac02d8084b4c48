// The features of the page, in the order they install. A feature's object
// (or methods), commands and start-up steps arrive with it (see feature.js).

import { defineFeatureMethods, installOrder } from './feature.js';
import { feature as workbench } from './workbench.js';
import { feature as skins } from '../skins/feature.js';
import { feature as zoom } from './zoom-feature.js';
import { feature as documents } from '../documents/documents.js';
import { feature as editor } from '../editor/feature.js';
import { feature as panes } from './panes.js';
import { feature as testDriver } from './test-driver.js';
import { feature as opening } from '../documents/opening.js';
import { feature as encodings } from '../documents/encoding-feature.js';
import { feature as history } from '../recovery/history-feature.js';
import { feature as editorconfig } from '../editorconfig/editorconfig-feature.js';
import { feature as saving } from '../documents/saving.js';
import { feature as closing } from '../documents/closing.js';
import { feature as tabs } from './tabs.js';
import { feature as viewers } from '../viewers/viewers-feature.js';
import { feature as session } from '../recovery/session.js';
import { feature as diskWatch } from '../recovery/disk-watch.js';
import { feature as autosave } from '../recovery/autosave.js';
import { feature as quit } from './quit.js';
import { feature as lines } from '../editor/lines-feature.js';
import { feature as minimap } from '../editor/minimap-feature.js';
import { feature as outline } from '../editor/outline-feature.js';
import { feature as snippets } from '../editor/snippet-feature.js';
import { feature as viewOptions } from '../editor/view-options.js';
import { feature as printing } from '../viewers/printing.js';
import { feature as commands } from './commands.js';
import { feature as tools } from '../tools/feature.js';
import { feature as macros } from './macros.js';
import { feature as palette } from './palette.js';
import { feature as bars } from './bars.js';
import { feature as git } from '../search/git.js';
import { feature as compare } from '../search/compare.js';
import { feature as primary } from '../editor/primary-feature.js';
import { feature as openers } from './openers.js';
import { feature as update } from './update-feature.js';
import { feature as spelling } from '../tools/spell-feature.js';
import { feature as contextMenus } from './context-menus.js';
import { feature as textTools } from '../tools/texttools-feature.js';
import { feature as help } from './help.js';
import { feature as associations } from './associations.js';
import { feature as settings } from './settings-feature.js';
import { feature as workspace } from '../workspace/feature.js';
import { feature as search } from '../search/search-feature.js';
import { feature as findInFiles } from '../search/fif-feature.js';
import { feature as preview } from '../preview/feature.js';
import { feature as table } from '../table/feature.js';
import { feature as lsp } from '../lsp/feature.js';
import { feature as formats } from '../format/feature.js';
import { feature as skinwork } from '../skins/skinwork-feature.js';

// Listed in the order they install: each after the features it requires.
// A required feature missing from the list, or features that require one
// another in a cycle, fail here with a sentence that names them.
export const FEATURES = Object.freeze(
  installOrder([
    workbench,
    skins,
    zoom,
    documents,
    editor,
    panes,
    testDriver,
    opening,
    encodings,
    history,
    editorconfig,
    saving,
    closing,
    tabs,
    viewers,
    session,
    diskWatch,
    autosave,
    quit,
    lines,
    minimap,
    outline,
    snippets,
    viewOptions,
    printing,
    commands,
    tools,
    macros,
    palette,
    bars,
    git,
    compare,
    primary,
    openers,
    update,
    spelling,
    contextMenus,
    textTools,
    help,
    associations,
    settings,
    workspace,
    search,
    findInFiles,
    preview,
    table,
    lsp,
    formats,
    skinwork,
  ]),
);

for (const feature of FEATURES) defineFeatureMethods(feature);
