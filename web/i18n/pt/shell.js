// Texts of the application shell and the page toolkit: English text -> translation.
export default {
  "This needs the desktop application.": "Isto requer o aplicativo para desktop.",
  "Cancelled": "Cancelado",
  "Close": "Fechar",
  "OK": "OK",
  "Cancel": "Cancelar",
  "Type to filter...": "Digite para filtrar...",
  "Nothing matches.": "Nada corresponde.",
  "Preparing...": "Preparando...",
  "Cancel (Esc)": "Cancelar (Esc)",
  "{done} / {total} items": "{done} / {total} itens",
  "{done} / {total} bytes": "{done} / {total} bytes",
  "Portable": "Portátil",
  "Portable mode: settings, session and history are kept in a data folder next to the program.":
    "Modo portátil: as configurações, a sessão e o histórico ficam em uma pasta de dados ao lado do programa.",
  "Torvane failed to start: ": "Falha ao iniciar o Torvane: ",
  "Quick access": "Acesso rápido",
  "Drag to resize the sidebar": "Arraste para redimensionar a barra lateral",
  // Help, the guide and the About box
  "A fast, professional, skinnable text and code editor.": "Um editor de texto e código rápido, profissional e personalizável com temas.",
  "Built on web technology (CodeMirror 6 in a native web view) and made for Windows, macOS and Linux.":
    "Feito com tecnologia web (CodeMirror 6 em uma visualização web nativa) para Windows, macOS e Linux.",
  "Contents": "Conteúdo",
  "Everything works from the keyboard. Shortcuts can be changed in Config > Edit keyboard shortcuts.":
    "Tudo funciona pelo teclado. Os atalhos podem ser alterados em Configuração > Editar atalhos de teclado.",
  "Torvane help": "Ajuda do Torvane",
  "Version {v}": "Versão {v}",
  // The file-associations dialog
  "Associate selected": "Associar os selecionados",
  "Associated": "Associados",
  "Associations are per-user and need no administrator rights. Windows may ask you to confirm protected file types. The original handlers are backed up before any change and can be restored here.":
    "As associações são por usuário e não precisam de direitos de administrador. O Windows pode pedir que você confirme tipos de arquivo protegidos. Os manipuladores originais são salvos antes de qualquer alteração e podem ser restaurados aqui.",
  "Config and data": "Configuração e dados",
  "File associations": "Associações de arquivos",
  "File associations can only be managed by the desktop app on Windows.":
    "As associações de arquivos só podem ser gerenciadas pelo aplicativo de desktop no Windows.",
  "Nothing to do.": "Nada a fazer.",
  "Restore all originals": "Restaurar todos os originais",
  "Restore selected": "Restaurar os selecionados",
  "Restored": "Restaurados",
  "Select none": "Não selecionar nada",
  "Source code": "Código-fonte",
  "Text documents": "Documentos de texto",
  "Web and markup": "Web e marcação",
  "changed by another app": "alterado por outro aplicativo",
  "no default app": "nenhum aplicativo padrão",
  "none": "nenhum",
  "opened with Torvane": "aberto com o Torvane",
  "original: {n}": "original: {n}",
  "unknown": "desconhecido",
  "{n} failed: {list}": "{n} falharam: {list}",
  "{verb}: {list}": "{verb}: {list}",
  // The settings dialog
  "0 turns it off. Files saved on disk are saved again while they have unsaved changes; tabs without a file are left alone.":
    "0 desativa. Arquivos salvos no disco são salvos de novo enquanto tiverem alterações; abas sem arquivo ficam como estão.",
  "A command line in the status bar: type a command name and press Enter.":
    "Uma linha de comando na barra de status: digite o nome de um comando e pressione Enter.",
  "A scaled-down view of the whole document on the right; click it to jump.": "Uma visão reduzida de todo o documento à direita; clique para saltar.",
  "Appearance": "Aparência",
  "Autosave every N minutes": "Salvar automaticamente a cada N minutos",
  "Autosave when the window loses the focus": "Salvar automaticamente quando a janela perde o foco",
  "Classic (1.2)": "Clássico (1.2)",
  "Closing Torvane asks nothing; the next start brings everything back.": "Fechar o Torvane não pergunta nada; a próxima inicialização traz tudo de volta.",
  "Delete all local history...": "Excluir todo o histórico local...",
  "Edit keyboard shortcuts...": "Editar atalhos de teclado...",
  "Editor": "Editor",
  "Editor engine": "Motor do editor",
  "Encoding of new files": "Codificação de arquivos novos",
  "Enter selects; Torvane restarts in that language.": "Enter seleciona; o Torvane reinicia nesse idioma.",
  "Everything grows, like Ctrl+ / Ctrl- in a browser. The editor font has its own size (Editor).":
    "Tudo cresce, como Ctrl+ / Ctrl- em um navegador. A fonte do editor tem seu próprio tamanho (Editor).",
  "Files > File history shows them and restores one. Kept in Torvane, not next to your files.":
    "Arquivos > Histórico do arquivo mostra e restaura uma. Guardadas no Torvane, não ao lado dos seus arquivos.",
  "Font size": "Tamanho da fonte",
  "Intellisense from a language server (typescript-language-server, pylsp, rust-analyzer...) installed on the PATH.":
    "Intellisense de um servidor de linguagem (typescript-language-server, pylsp, rust-analyzer...) instalado no PATH.",
  "Interface language...": "Idioma da interface...",
  "Keep the versions Torvane saves over (local history)": "Manter as versões que o Torvane sobrescreve (histórico local)",
  "Keys and system": "Teclas e sistema",
  "Line endings of new files": "Finais de linha de arquivos novos",
  "Marks the words a 163,000-word English dictionary does not know, in plain text, Markdown, HTML, LaTeX and similar files. Right-click a marked word for suggestions.":
    "Marca as palavras que um dicionário inglês de 163.000 palavras não conhece, em texto simples, Markdown, HTML, LaTeX e arquivos semelhantes. Clique com o botão direito em uma palavra marcada para ver sugestões.",
  "New (recommended)": "Novo (recomendado)",
  "Open file types with Torvane from Explorer (desktop app).": "Abrir tipos de arquivo com o Torvane pelo Explorer (aplicativo de desktop).",
  "Open the same folder again at start": "Abrir a mesma pasta ao iniciar",
  "Reload files changed by other programs": "Recarregar arquivos alterados por outros programas",
  "Remember open tabs and unsaved changes": "Lembrar as abas abertas e as alterações não salvas",
  "Reset": "Redefinir",
  "Reset all settings...": "Redefinir todas as configurações...",
  "Reset settings": "Redefinir configurações",
  "Reset skin, shortcuts, font size and remembered files? Your documents are not touched.":
    "Redefinir tema, atalhos, tamanho da fonte e arquivos lembrados? Seus documentos não são alterados.",
  "Reset this section": "Redefinir esta seção",
  "Settings": "Configurações",
  "Skin, shortcuts, font size, recent files... Your open tabs and documents are kept.":
    "Tema, atalhos, tamanho da fonte, arquivos recentes... Suas abas abertas e documentos são mantidos.",
  "The classic engine is the one of Torvane 1.2: no folding, completion or clones. The undo history restarts when switching.":
    "O motor clássico é o do Torvane 1.2: sem dobra, conclusão ou clones. O histórico de desfazer recomeça ao trocar.",
  "The file and the symbol under the caret, above the text.": "O arquivo e o símbolo sob o cursor, acima do texto.",
  "The functions, types and headings of the file, in the sidebar; click one to jump to it.":
    "As funções, tipos e títulos do arquivo, na barra lateral; clique em um para ir até ele.",
  "The workspace folder, its open folders and the sidebar come back with the tabs.":
    "A pasta do espaço de trabalho, suas pastas abertas e a barra lateral voltam com as abas.",
  "Torvane restarts in that language; your tabs come back.": "O Torvane reinicia nesse idioma; suas abas voltam.",
  "Use .editorconfig files": "Usar arquivos .editorconfig",
  "Use the shortcuts you know: Notepad++ (Ctrl+Q comment, Ctrl+Shift+L delete line...) or VS Code (Ctrl+D next occurrence, Alt+Up/Down move line...). Your own changes stay on top.":
    "Use os atalhos que você conhece: Notepad++ (Ctrl+Q comentar, Ctrl+Shift+L excluir linha...) ou VS Code (Ctrl+D próxima ocorrência, Alt+Cima/Baixo mover linha...). Suas próprias alterações ficam por cima.",
  "Versions kept per file": "Versões mantidas por arquivo",
  "Window zoom": "Zoom da janela",
  "Words of the document and the language after 2 letters; Ctrl+Space any time.":
    "Palavras do documento e da linguagem após 2 letras; Ctrl+Espaço a qualquer momento.",
  "Your own commands in the Tools menu: run the file with Python, git status... with a shortcut each.":
    "Seus próprios comandos no menu Ferramentas: executar o arquivo com Python, git status... cada um com um atalho.",
  "Indentation, line endings and clean-ups on save from the project's .editorconfig":
    "Recuo, finais de linha e limpeza ao salvar a partir do .editorconfig do projeto",
};
