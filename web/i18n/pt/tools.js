// Texts of this area in this language: English text -> translation.
// The back end's sentences of the language servers and the user tools.
export default {
  "The working folder was not found.": "A pasta de trabalho não foi encontrada.",
  "No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).":
    "Nenhum programa de terminal encontrado (tentados: x-terminal-emulator, gnome-terminal, konsole, xterm ...).",
  "No language server command": "Nenhum comando de servidor de linguagem",
  "Unknown language server command": "Comando de servidor de linguagem desconhecido",
  "The language server's folder must be an absolute path": "A pasta do servidor de linguagem deve ser um caminho absoluto",
  "The language server is not running": "O servidor de linguagem não está em execução",
  "No stdin for the language server": "Sem entrada padrão para o servidor de linguagem",
  "No stdout for the language server": "Sem saída padrão para o servidor de linguagem",
  "Cannot write to the language server: it stopped reading its input and was stopped":
    "Não é possível escrever no servidor de linguagem: ele deixou de ler a entrada e foi parado",
};
