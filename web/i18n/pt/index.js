// The whole table of this language, merged from the texts of each area.
import commands from "./commands.js";
import compare from "./compare.js";
import documents from "./documents.js";
import engine from "./engine.js";
import formats from "./formats.js";
import lines from "./lines.js";
import lsp from "./lsp.js";
import search from "./search.js";
import session from "./session.js";
import skinwork from "./skinwork.js";
import texttools from "./texttools.js";
import tools from "./tools.js";
import update from "./update.js";
import viewers from "./viewers.js";
import views from "./views.js";
import workspace from "./workspace.js";
import zoom from "./zoom.js";
import files from "./files.js";
import editor from "./editor.js";
import skins from "./skins.js";
import shell from "./shell.js";

export default {
  ...commands,
  ...compare,
  ...documents,
  ...engine,
  ...formats,
  ...lines,
  ...lsp,
  ...search,
  ...session,
  ...skinwork,
  ...texttools,
  ...tools,
  ...update,
  ...viewers,
  ...views,
  ...workspace,
  ...zoom,
  ...files,
  ...editor,
  ...skins,
  ...shell,
};
