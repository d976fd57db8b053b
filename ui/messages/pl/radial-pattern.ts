import type { messages as english } from '../en/radial-pattern';
import type { Translation } from '../message-keys';

export const messages = {
  "pattern.radial.title": "Wzór kołowy",
  "pattern.radial.frame": "Wokół środka tamborka",
  "pattern.radial.pick": "Wybierz punkt obrotu",
  "pattern.radial.pickHint": "Kliknij na obszarze roboczym punkt, wokół którego mają się układać kopie.",
  "pattern.radial.makeHint": "Powiela zaznaczenie w siatce, w okręgu wokół punktu albo wzdłuż ścieżki. Kopie pozostają połączone i można je później zmieniać razem.",
  "pattern.radial.countHint": "Kopie są rozmieszczone równomiernie na pełnym okręgu wokół punktu obrotu.",
  "pattern.radial.pivot": "Punkt obrotu",
  "pattern.radial.pivotX": "Punkt obrotu X",
  "pattern.radial.pivotY": "Punkt obrotu Y",
} satisfies Translation<typeof english>;
