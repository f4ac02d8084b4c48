// Texts of the language-server client in this language.
export default {
  "Language server on": "Servidor de linguagem ativado",
  "Language server off": "Servidor de linguagem desativado",
  "The language server for {language} exited.": "O servidor de linguagem de {language} terminou.",
  "The language server was stopped.": "O servidor de linguagem foi parado.",
  "The language server did not answer in time.": "O servidor de linguagem não respondeu a tempo.",
  "Cannot start the language server for {language}: {error}": "Não é possível iniciar o servidor de linguagem de {language}: {error}",
  "Turn the language server on first (Config > Settings).": "Ative primeiro o servidor de linguagem (Configuração > Definições).",
  "No language server for {language}.": "Não há servidor de linguagem para {language}.",
  "The language server for {language} cannot do this.": "O servidor de linguagem de {language} não consegue fazer isto.",
  "No definition found.": "Nenhuma definição encontrada.",
  "Nothing to rename here.": "Nada para renomear aqui.",
  "Cannot open {name}.": "Não é possível abrir {name}.",
  "Rename symbol": "Renomear símbolo",
  "New name:": "Novo nome:",
  "{n} change in {files} file(s): review and save.": "{n} alteração em {files} arquivo(s): revise e salve.",
  "{n} changes in {files} file(s): review and save.": "{n} alterações em {files} arquivo(s): revise e salve.",
};
