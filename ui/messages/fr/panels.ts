import type { messages as english } from '../en/panels';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.title": "Paramètres",
  "settings.hideStatusBar": "Masquer la barre d’état",
  "about.menu": "À propos de Tessaryn",
  "about.version": "Version {version}",
  "tabs.limitReached": "Au plus {n} documents peuvent être ouverts en même temps. Fermez d’abord un onglet.",
} satisfies Translation<typeof english>;
