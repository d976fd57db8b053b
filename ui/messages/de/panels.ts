import type { messages as english } from '../en/panels';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.title": "Einstellungen",
  "settings.hideStatusBar": "Statusleiste ausblenden",
  "about.menu": "Über Tessaryn",
  "about.version": "Version {version}",
  "tabs.limitReached": "Es können höchstens {n} Dokumente gleichzeitig geöffnet sein. Bitte schließe zuerst einen Tab.",
} satisfies Translation<typeof english>;
