import type { messages as english } from '../en/panels';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.title": "Einstellungen",
  "settings.hideStatusBar": "Statusleiste ausblenden",
  "about.menu": "Über Tessaryn",
  "about.version": "Version {version}",
} satisfies Translation<typeof english>;
