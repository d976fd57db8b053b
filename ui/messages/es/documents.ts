export const messages: Readonly<Record<string, string>> = {
  "project.restored": "Se restauraron los proyectos abiertos.",
  "project.autosaveFailed": "El guardado automático falló. Guarda tu trabajo.",
  "project.autosavePartial": "No todo pudo guardarse automáticamente. Guarda tu trabajo.",
};
