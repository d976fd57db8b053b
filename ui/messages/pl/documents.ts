import type { messages as english } from '../en/documents';
import type { Translation } from '../message-keys';

export const messages = {
  "project.restored": "Przywrócono otwarte projekty.",
  "project.autosaveFailed": "Automatyczny zapis się nie powiódł. Zapisz swoją pracę.",
  "project.autosavePartial": "Nie wszystko udało się zapisać automatycznie. Zapisz swoją pracę.",
} satisfies Translation<typeof english>;
