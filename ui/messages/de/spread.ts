import type { messages as english } from '../en/spread';
import type { Translation } from '../message-keys';

export const messages = {
  "spread.title": "Auseinanderrücken",
  "spread.amount": "Auseinanderrücken um",
  "spread.apply": "Auseinanderrücken",
  "spread.hint": "100 % verdoppelt die Abstände zwischen den Objektmitten. Die Objekte behalten ihre Größe.",
  "spread.units": "{n} Einheiten",
  "spread.tooFew": "Wähle mindestens zwei Objekte oder Gruppen zum Auseinanderrücken aus.",
  "spread.skipped": "Übersprungen (gesperrt): {names}",
  "spread.limit": "Hier höchstens {n} %, sonst würden Objekte den Arbeitsbereich verlassen.",
  "spread.coincident": "Alle ausgewählten Objekte haben dieselbe Mitte, daher gibt es keine Richtung zum Auseinanderrücken.",
  "spread.positionLimit": "Die Objekte lassen sich nicht weiter auseinanderrücken, ohne den Arbeitsbereich zu verlassen.",
} satisfies Translation<typeof english>;
