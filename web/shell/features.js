// The features of the page, in the order they install. A feature's object,
// commands and start-up steps arrive with it (see feature.js).

import { installOrder } from './feature.js';
import { feature as workbench } from '../workbench/workbench.feature.js';
import { feature as skins } from '../skins/skins.feature.js';
import { feature as zoom } from '../desktop/zoom.feature.js';
import { feature as documents } from '../documents/documents.feature.js';
import { feature as editor } from '../editor/editor.feature.js';
import { feature as panes } from '../workbench/panes.feature.js';
import { feature as opening } from '../documents/opening.feature.js';
import { feature as encodings } from '../documents/encodings.feature.js';
import { feature as history } from '../recovery/history.feature.js';
import { feature as editorconfig } from '../editorconfig/editorconfig.feature.js';
import { feature as saving } from '../documents/saving.feature.js';
import { feature as closing } from '../documents/closing.feature.js';
import { feature as tabs } from '../workbench/tabs.feature.js';
import { feature as viewers } from '../viewers/viewers.feature.js';
import { feature as session } from '../recovery/session.feature.js';
import { feature as diskWatch } from '../recovery/disk-watch.feature.js';
import { feature as autosave } from '../recovery/autosave.feature.js';
import { feature as quit } from '../workbench/quit.feature.js';
import { feature as lines } from '../editor/lines.feature.js';
import { feature as minimap } from '../editor/minimap.feature.js';
import { feature as outline } from '../editor/outline.feature.js';
import { feature as snippets } from '../editor/snippets.feature.js';
import { feature as viewOptions } from '../editor/view-options.feature.js';
import { feature as printing } from '../viewers/printing.feature.js';
import { feature as commands } from '../commands/commands.feature.js';
import { feature as tools } from '../tools/tools.feature.js';
import { feature as macros } from '../commands/macros.feature.js';
import { feature as palette } from '../commands/palette.feature.js';
import { feature as bars } from '../commands/bars.feature.js';
import { feature as git } from '../search/git.feature.js';
import { feature as compare } from '../search/compare.feature.js';
import { feature as primary } from '../editor/primary.feature.js';
import { feature as openers } from '../desktop/openers.feature.js';
import { feature as update } from '../desktop/update.feature.js';
import { feature as spelling } from '../tools/spelling.feature.js';
import { feature as contextMenus } from '../commands/context-menus.feature.js';
import { feature as textTools } from '../tools/text-tools.feature.js';
import { feature as help } from '../help/help.feature.js';
import { feature as associations } from '../desktop/associations.feature.js';
import { feature as settings } from '../settings/settings.feature.js';
import { feature as workspace } from '../workspace/workspace.feature.js';
import { feature as search } from '../search/search.feature.js';
import { feature as findInFiles } from '../search/find-in-files.feature.js';
import { feature as preview } from '../preview/preview.feature.js';
import { feature as table } from '../table/table.feature.js';
import { feature as lsp } from '../lsp/lsp.feature.js';
import { feature as formats } from '../format/formats.feature.js';
import { feature as skinwork } from '../skins/skinwork.feature.js';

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
