import type { messages as english } from '../en/documents';
import type { Translation } from '../message-keys';

export const messages = {
  "project.restored": "Geöffnete Projekte wurden wiederhergestellt.",
  "project.autosaveFailed": "Die automatische Sicherung ist fehlgeschlagen. Speichere deine Arbeit.",
  "project.autosavePartial": "Nicht alles konnte automatisch gesichert werden. Speichere deine Arbeit.",
} satisfies Translation<typeof english>;
