export const messages: Readonly<Record<string, string>> = {
  "compute.retry": "Erneut versuchen",
};
