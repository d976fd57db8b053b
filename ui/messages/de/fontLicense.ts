import type { messages as english } from '../en/fontLicense';
import type { Translation } from '../message-keys';

export const messages = {
  "fontLicense.never": "Nicht mehr fragen",
  "fontLicense.title": "Schriftlizenzen",
  "fontLicense.project": "Das Projekt enthält die verwendeten Schriften, damit es überall gleich aussieht. Wer die Datei bekommt, bekommt diese Schriften mit.",
  "fontLicense.backup": "Die Sicherung enthält die vollständigen Schriftdateien. Wer die Datei bekommt, kann die Schriften verwenden.",
  "fontLicense.responsibility": "Gib Schriften nur weiter, wenn ihre Lizenz das erlaubt. Dafür bist du selbst verantwortlich.",
} satisfies Translation<typeof english>;
