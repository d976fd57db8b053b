export const messages: Readonly<Record<string, string>> = {
  "common.close": "Cerrar",
  "common.cancel": "Cancelar",
};
