import type { messages as english } from '../en/startup';
import type { Translation } from '../message-keys';

export const messages = {
  "startup.starting": "App wird gestartet …",
  "startup.restoring": "Geöffnete Projekte werden wiederhergestellt …",
  "startup.failed": "Die Projekte konnten noch nicht vollständig geladen werden. Versuche es erneut. Deine gespeicherte Sitzung bleibt erhalten.",
} satisfies Translation<typeof english>;
