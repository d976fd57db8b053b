import type { messages as english } from '../en/updates';
import type { Translation } from '../message-keys';

export const messages = {
  "updates.heading": "Updates",
  "updates.automatic": "Beim Start nach Updates suchen",
  "updates.available": "Version {version} verfügbar",
  "updates.download": "Herunterladen",
  "updates.check": "Nach Updates suchen",
  "updates.checking": "Suche läuft …",
  "updates.current": "Du verwendest die aktuelle Version.",
  "updates.failed": "Die Suche nach Updates ist fehlgeschlagen. Versuche es später erneut.",
} satisfies Translation<typeof english>;
