export const messages: Readonly<Record<string, string>> = {
  "common.close": "Fermer",
  "common.cancel": "Annuler",
};
