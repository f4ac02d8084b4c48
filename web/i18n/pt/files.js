// Texts of this area in this language: English text -> translation.
// The back end's error sentences of the file commands and the command bridge.
export default {
  "Not found": "Não encontrado",
  "Access denied": "Acesso negado",
  "Already exists": "Já existe",
  "The folder is not empty": "A pasta não está vazia",
  "The drive is read-only": "A unidade é somente leitura",
  "The disk is full": "O disco está cheio",
  "The file is in use by another program": "O arquivo está sendo usado por outro programa",
  "Bad drive": "Unidade inválida",
  "Invalid path": "Caminho inválido",
  "The path is too long for the system": "O caminho é longo demais para o sistema",
  "Is a folder": "É uma pasta",
  "Not a regular file": "Não é um arquivo comum",
  "A folder with this name exists": "Já existe uma pasta com este nome",
  "Refusing to delete a drive root": "Não é possível excluir a raiz de uma unidade",
  "The source and the target are the same file": "A origem e o destino são o mesmo arquivo",
  "Cannot start the digests": "Não foi possível iniciar o cálculo das somas de verificação",
  "The command ended without an answer": "O comando terminou sem resposta",
  "The answer is no longer there": "A resposta não está mais disponível",
  "No app data folder": "Não há pasta de dados do aplicativo",
  "Only http(s) links can be opened": "Só é possível abrir links http(s)",
};
