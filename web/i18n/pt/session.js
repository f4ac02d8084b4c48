// Texts of this area in this language: English text -> translation.
// Sessions, backups, files changed on disk, autosave and quitting.
export default {
  "Could not save the session backup: {msg}": "Não foi possível guardar a cópia da sessão: {msg}",
  "Backups in web storage": "Cópias no armazenamento web",
  "The backup folder cannot be written ({msg}); unsaved text is kept in the web view's storage until it can.":
    "Não é possível gravar na pasta de cópias ({msg}); o texto não salvo fica no armazenamento da visualização web até que seja possível.",
  "Reopening your tabs...": "A reabrir os seus separadores...",
  'The unsaved text of "{name}" could not be read now; its backup is kept for the next start.':
    "O texto não guardado de «{name}» não pôde ser lido agora; a sua cópia é mantida para o próximo arranque.",
  "{n} tab of the last session could not be restored.": "{n} separador da última sessão não pôde ser restaurado.",
  "{n} tabs of the last session could not be restored.": "{n} separadores da última sessão não puderam ser restaurados.",
  'The unsaved changes of "{name}" could not be recovered; the tab shows the file on disk.':
    "As alterações não guardadas de «{name}» não puderam ser recuperadas; o separador mostra o ficheiro do disco.",
  "Torvane will reopen your tabs, unsaved changes included": "O Torvane vai reabrir os seus separadores, incluindo as alterações não guardadas",
  "Forget unsaved changes?": "Esquecer as alterações não guardadas?",
  "A backup holds the unsaved text of {n} tab. Switching this off deletes it for good.":
    "Uma cópia contém o texto não guardado de {n} separador. Desligar isto apaga-a de vez.",
  "Backups hold the unsaved text of {n} tabs. Switching this off deletes them for good.":
    "Há cópias com o texto não guardado de {n} separadores. Desligar isto apaga-as de vez.",
  "Switch off": "Desligar",
  "Open tabs are no longer remembered; Torvane asks about unsaved changes on exit":
    "Os separadores abertos já não são lembrados; o Torvane pergunta pelas alterações não guardadas ao sair",
  '"{name}" was deleted or moved by another program. The tab is kept: save it to write the file again.':
    "«{name}» foi apagado ou movido por outro programa. O separador fica: guarde-o para voltar a escrever o ficheiro.",
  '"{name}" was deleted or moved by another program.': "«{name}» foi apagado ou movido por outro programa.",
  "File changed on disk": "Ficheiro alterado no disco",
  '"{name}" was changed by another program, and it has unsaved changes here. Keep your version, or reload the file from disk?':
    "«{name}» foi alterado por outro programa e tem aqui alterações não guardadas. Manter a sua versão ou recarregar o ficheiro do disco?",
  '"{name}" is a link that another program pointed to another file, "{target}", and it has unsaved changes here. Keep your version (a save writes it into that file), or reload that file?':
    "«{name}» é uma ligação que outro programa apontou para outro ficheiro, «{target}», e tem aqui alterações não guardadas. Manter a sua versão (guardar escreve-a nesse ficheiro) ou recarregar esse ficheiro?",
  "Keep mine": "Manter a minha",
  "Reload from disk": "Recarregar do disco",
  '"{name}" is back on disk with other content; your version in the tab is kept as unsaved.':
    "«{name}» voltou ao disco com outro conteúdo; a sua versão no separador fica como não guardada.",
  '"{name}" was changed by another program and has been reloaded.': "«{name}» foi alterado por outro programa e foi recarregado.",
  "Files changed by other programs are reloaded": "Os ficheiros alterados por outros programas são recarregados",
  "Files changed by other programs are no longer checked": "Os ficheiros alterados por outros programas já não são verificados",
  "Close this browser tab or window to exit.": "Feche este separador ou janela do navegador para sair.",
  "Settings not kept": "Configurações não guardadas",
  "The web view's storage cannot be written ({msg}); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile.":
    "Não é possível escrever no armazenamento da vista web ({msg}); as configurações e a lista de abas abertas não são guardadas até ser possível, e entretanto nenhuma cópia do texto não salvo é apagada.",
  "Unsaved text found": "Texto não salvo encontrado",
  "A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?":
    "Uma cópia de texto não salvo não está na lista de abas que a última sessão guardou. Abri-la numa nova aba?",
  "{n} backups of unsaved text are not in the list of tabs the last session kept. Open them in new tabs?":
    "{n} cópias de texto não salvo não estão na lista de abas que a última sessão guardou. Abri-las em novas abas?",
  "Recovered text": "Texto recuperado",
};
