import type { messages as english } from '../en/startup';
import type { Translation } from '../message-keys';

export const messages = {
  "startup.starting": "App wird gestartet …",
  "startup.restoring": "Geöffnete Projekte werden wiederhergestellt …",
  "startup.failed": "Die Projekte konnten noch nicht vollständig geladen werden. Versuche es erneut. Deine gespeicherte Sitzung bleibt erhalten.",
  "crash.title": "Etwas ist schiefgelaufen",
  "crash.body": "Das Programm konnte nicht weiter angezeigt werden. Das passiert meist nach einer Aktualisierung, wenn der Browser noch Teile der alten Fassung im Zwischenspeicher hat.",
  "crash.saved": "Deine Arbeit wurde vor dem Fehler gesichert und sollte nach dem Neuladen wieder da sein.",
  "crash.reload": "Neu laden",
  "crash.details": "Technische Angaben",
} satisfies Translation<typeof english>;
