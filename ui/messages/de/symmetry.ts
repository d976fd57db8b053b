import type { messages as english } from '../en/symmetry';
import type { Translation } from '../message-keys';

export const messages = {
  "symmetry.singleAxis": "Dieses Design hat bereits eine Symmetrieachse.",
  "symmetry.dissolveFirst": "Löse zuerst die Symmetrie dieser Objekte auf.",
  "symmetry.conflict": "Diese Änderung widerspricht der Symmetrie des Designs.",
  "symmetry.tooLarge": "Die Symmetrie würde mehr als 10.000 verknüpfte Objekte erzeugen. Verringere die Zahl der Achsen oder Quellen.",
} satisfies Translation<typeof english>;
