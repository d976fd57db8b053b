import type { messages as english } from '../en/linear';
import type { Translation } from '../message-keys';

export const messages = {
  "linear.title": "In Reihen anordnen",
  "linear.countX": "Spalten",
  "linear.countY": "Reihen",
  "linear.gapX": "Abstand waagerecht",
  "linear.gapY": "Abstand senkrecht",
  "linear.apply": "Anordnen",
  "linear.hint": "Wiederholt die Auswahl in Reihen und Spalten. Die Vorschau zeigt das Ergebnis auf der Arbeitsfläche.",
  "linear.summary": "{n} Positionen · {w} × {h} mm",
  "linear.limit": "Höchstens {n} Positionen und insgesamt 10.000 Objekte. Verringere die Anzahl.",
} satisfies Translation<typeof english>;
