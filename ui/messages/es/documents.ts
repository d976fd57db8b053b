import type { messages as english } from '../en/documents';
import type { Translation } from '../message-keys';

export const messages = {
  "project.restored": "Se restauraron los proyectos abiertos.",
  "project.autosaveFailed": "El guardado automático falló. Guarda tu trabajo.",
  "project.autosavePartial": "No todo pudo guardarse automáticamente. Guarda tu trabajo.",
} satisfies Translation<typeof english>;
