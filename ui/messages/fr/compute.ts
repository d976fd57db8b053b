export const messages: Readonly<Record<string, string>> = {
  "compute.retry": "Réessayer",
};
