import type { messages as english } from '../en/patch';
import type { Translation } from '../message-keys';

export const messages = {
  "patch.sectionTitle": "Aufnäher",
  "patch.isPatchLabel": "Ist ein Aufnäher",
  "patch.isPatchHint": "Markiert diese Applikation als Grundstoff eines Aufnähers. Aufnäher werden zuerst gestickt und lassen sich gemeinsam verarbeiten.",
  "patch.bundleLabel": "Alle {count} Aufnäher gemeinsam verarbeiten",
  "patch.bundleHint": "Du legst den Stoff einmal für alle Aufnäher auf und schneidest ihn einmal für alle zu, statt für jeden Aufnäher einzeln. Das spart Maschinenstopps.",
  "patch.blockedSingle": "Gemeinsam verarbeiten geht erst ab zwei Aufnähern.",
  "patch.blockedRehooping": "Beim Umspannen auf mehrere Rahmen lassen sich Aufnäher nicht gemeinsam verarbeiten.",
  "patch.tackStopLabel": "Vor jedem Aufnäher zum Auflegen anhalten",
  "patch.tackStopHint": "Ein: Die Maschine hält vor jedem Aufnäher an, damit du seinen Stoff auflegen kannst. Aus: Du legst den Stoff vorher einmal für alle auf.",
  "patch.stopSummary": "{bundled} Stopps statt {plain}",
  "patch.hint.placeFabricNth": "STOPP: Lege den Stoff auf Aufnäher {n} von {count} und streiche ihn glatt, dann geht es weiter.",
  "patch.hint.placeFabricAll": "STOPP: Lege den Stoff auf alle {count} Aufnäher und streiche ihn glatt, dann geht es weiter.",
  "patch.hint.trimFabricAll": "STOPP: Schneide bei allen {count} Aufnähern den überstehenden Stoff dicht an der Heftlinie ab, dann geht es weiter.",
} satisfies Translation<typeof english>;
