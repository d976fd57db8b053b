import type { messages as english } from '../en/linear';
import type { Translation } from '../message-keys';

export const messages = {
  "linear.title": "Disposer en rangées",
  "linear.countX": "Colonnes",
  "linear.countY": "Rangées",
  "linear.gapX": "Espace horizontal (mm)",
  "linear.gapY": "Espace vertical (mm)",
  "linear.apply": "Disposer",
  "linear.hint": "Répète la sélection en grille. L’aperçu montre le résultat sur la zone de travail.",
  "linear.summary": "{n} positions · {w} × {h} mm",
  "linear.limit": "Jusqu’à {n} positions et 10 000 objets au total. Réduis le nombre.",
} satisfies Translation<typeof english>;
