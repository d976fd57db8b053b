import type { messages as english } from '../en/radial-pattern';
import type { Translation } from '../message-keys';

export const messages = {
  "pattern.radial.title": "Wzór kołowy",
  "pattern.radial.frame": "Wokół środka tamborka",
  "pattern.radial.pick": "Wybierz środek…",
  "pattern.radial.pickHint": "Kliknij punkt, wokół którego ma się obracać wzór. Esc anuluje.",
  "pattern.radial.makeHint": "Powtarza zaznaczenie w rzędach, wokół środka albo wzdłuż ścieżki. Kopie pozostają połączone z oryginałem.",
  "pattern.radial.countHint": "Kopie są rozłożone równomiernie na pełnym okręgu.",
  "pattern.radial.pivot": "Środek wzoru kołowego",
  "pattern.radial.pivotX": "Środek X (mm)",
  "pattern.radial.pivotY": "Środek Y (mm)",
} satisfies Translation<typeof english>;
