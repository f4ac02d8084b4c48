// Texts of this area in this language: English text -> translation.
// Local history, EditorConfig and the workspace tree.
export default {
  ".editorconfig files are used": "Os arquivos .editorconfig são usados",
  ".editorconfig files are ignored": "Os arquivos .editorconfig são ignorados",
  "before Replace in files": "antes de Substituir em arquivos",
  "before a save": "antes de salvar",
  "This version is no longer available.": "Esta versão não está mais disponível.",
  "Too different from the current text to show the changes; it can still be restored.":
    "Diferente demais do texto atual para mostrar as alterações; ainda assim pode ser restaurada.",
  "Same as the current text.": "Igual ao texto atual.",
  "Since this version: +{a} lines, -{r} lines (green = in the current text, red = only in this version)":
    "Desde esta versão: +{a} linhas, -{r} linhas (verde = no texto atual, vermelho = só nesta versão)",
  "line": "linha",
  "Versions": "Versões",
  "File history: {name}": "Histórico do arquivo: {name}",
  "Restore this version": "Restaurar esta versão",
  "The huge-file viewer keeps no history: the file is never changed here.":
    "O visualizador de arquivos enormes não guarda histórico: o arquivo nunca é alterado aqui.",
  "The hex viewer keeps no history: the file is never changed here.": "O visualizador hexadecimal não guarda histórico: o arquivo nunca é alterado aqui.",
  '"{name}" is not saved to a file yet: there is no history.': '"{name}" ainda não foi salvo em um arquivo: não há histórico.',
  'No earlier version of "{name}" yet. Torvane keeps the version on disk each time it saves over it.':
    'Ainda não há versão anterior de "{name}". O Torvane guarda a versão do disco sempre que a sobrescreve.',
  "Local history is off (Settings > Files).": "O histórico local está desligado (Configurações > Arquivos).",
  "Version restored in the tab. Save to write it to the file, or Ctrl+Z to go back.":
    "Versão restaurada na aba. Salve para gravá-la no arquivo, ou Ctrl+Z para voltar.",
  "Delete local history": "Apagar o histórico local",
  "Delete every kept version of every file? The files themselves are not touched.":
    "Apagar todas as versões guardadas de todos os arquivos? Os arquivos em si não são tocados.",
  "Delete": "Apagar",
  "Local history deleted.": "Histórico local apagado.",
  "A workspace needs the desktop app.": "Um espaço de trabalho precisa do aplicativo de desktop.",
  "Open a folder as a workspace": "Abrir uma pasta como espaço de trabalho",
  "Workspace: {path}": "Espaço de trabalho: {path}",
  "click to show or hide the sidebar": "clique para mostrar ou ocultar a barra lateral",
  "Workspace: {name}": "Espaço de trabalho: {name}",
  "Workspace closed: {name}": "Espaço de trabalho fechado: {name}",
  "No folder is open. Files > Open folder... starts a workspace.": "Nenhuma pasta está aberta. Arquivos > Abrir pasta... inicia um espaço de trabalho.",
  'A name cannot contain \\ / : * ? " < > |.': 'Um nome não pode conter \\ / : * ? " < > |.',
  "New file...": "Novo arquivo...",
  "New folder...": "Nova pasta...",
  "Refresh": "Atualizar",
  "Collapse all": "Recolher tudo",
  "Workspace files": "Arquivos do espaço de trabalho",
  "This folder is empty.": "Esta pasta está vazia.",
  "Open this folder?": "Abrir esta pasta?",
  '"{name}" usually holds thousands of files (dependencies or build output). Opening it in the tree can be slow.':
    '"{name}" costuma ter milhares de arquivos (dependências ou resultados de compilação). Abri-la na árvore pode ser lento.',
  "New folder": "Nova pasta",
  "New file": "Novo arquivo",
  "Name:": "Nome:",
  '"{name}" already exists here.': '"{name}" já existe aqui.',
  "Rename": "Renomear",
  "New name:": "Novo nome:",
  "This file cannot be renamed here.": "Este arquivo não pode ser renomeado aqui.",
  'Delete the folder "{name}" and everything in it? It goes to the recycle bin when the system has one.':
    'Apagar a pasta "{name}" e tudo o que há nela? Ela vai para a lixeira quando o sistema tem uma.',
  'Delete "{name}"? It goes to the recycle bin when the system has one.': 'Apagar "{name}"? Ele vai para a lixeira quando o sistema tem uma.',
  "{n} open tab is in there: it keeps its text, but saving it will write the file back.":
    "{n} aba aberta está lá: ela mantém o texto, mas salvá-la gravará o arquivo de novo.",
  "{n} open tabs are in there: they keep their text, but saving one will write the file back.":
    "{n} abas abertas estão lá: elas mantêm o texto, mas salvar uma gravará o arquivo de novo.",
  "Rename...": "Renomear...",
  "Delete...": "Apagar...",
  "Copy path": "Copiar caminho",
  "Show in the file manager": "Mostrar no gerenciador de arquivos",
};
