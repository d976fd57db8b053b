import type { messages as english } from '../en/spread';
import type { Translation } from '../message-keys';

export const messages = {
  "spread.title": "Auseinanderrücken",
  "spread.amount": "Abstand vergrößern um",
  "spread.apply": "Auseinanderrücken",
  "spread.hint": "100 % verdoppelt die Abstände zwischen den Objektmitten. Die Objekte behalten ihre Größe.",
  "spread.units": "{n} Teile werden verschoben",
  "spread.tooFew": "Wähle mindestens zwei Objekte oder Gruppen aus, die sich verschieben lassen.",
  "spread.skipped": "Gesperrt und nicht verschoben: {names}",
  "spread.limit": "Höchstens {n} %, sonst würden Objekte zu weit aus dem Arbeitsbereich rücken.",
  "spread.coincident": "Alle Teile haben dieselbe Mitte und lassen sich deshalb nicht auseinanderrücken.",
  "spread.positionLimit": "Die Objekte lassen sich nicht weiter auseinanderrücken, ohne den Arbeitsbereich zu verlassen.",
} satisfies Translation<typeof english>;
