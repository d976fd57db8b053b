import type { messages as english } from '../en/patch';
import type { Translation } from '../message-keys';

export const messages = {
  "patch.sectionTitle": "Aufnäher",
  "patch.isPatchLabel": "Aufnäher",
  "patch.isPatchHint": "Markiert diese Applikation als Aufnäher. Mehrere Aufnäher lassen sich in einem Durchgang sticken, jeder mit eigenem Stoff.",
  "patch.bundleLabel": "{count} Aufnäher in einem Durchgang sticken",
  "patch.bundleHint": "Legt den Stoff auf alle Aufnäher auf einmal und schneidet sie gemeinsam zu, sodass die Maschine seltener anhält.",
  "patch.blockedSingle": "Ein gemeinsamer Durchgang braucht mindestens zwei Aufnäher.",
  "patch.blockedRehooping": "Ein gemeinsamer Durchgang ist nicht möglich, solange das Design auf mehrere Rahmen verteilt ist.",
  "patch.tackStopLabel": "Nach jeder Heftlinie anhalten",
  "patch.tackStopHint": "Aus: Die Maschine hält nur einmal an, nachdem alle Aufnäher geheftet sind.",
  "patch.stopSummary": "{bundled} Maschinenstopps statt {plain}",
  "patch.hint.placeFabricNth": "STOPP: Lege den Stoff auf Aufnäher {n} von {count} und streiche ihn glatt, dann geht es weiter.",
  "patch.hint.placeFabricAll": "STOPP: Lege den Stoff auf alle {count} Aufnäher und streiche ihn glatt, dann geht es weiter.",
  "patch.hint.trimFabricAll": "STOPP: Schneide bei allen {count} Aufnähern den überstehenden Stoff dicht an der Heftlinie ab, dann geht es weiter.",
} satisfies Translation<typeof english>;
