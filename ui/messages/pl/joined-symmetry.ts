import type { messages as english } from '../en/joined-symmetry';
import type { Translation } from '../message-keys';

export const messages = {
  "symmetry.drawing.copiesHint": "Wszystko, co narysujesz, powtarza się jako odbite kopie wokół osi.",
  "symmetry.joined.drawHint": "Rysuj w jednym sektorze: rysunek zostaje odbity we wszystkich sektorach i połączony w jeden kształt.",
  "symmetry.drawing.enable": "Włącz rysowanie symetryczne: {mode}",
  "symmetry.drawing.disable": "Wyłącz rysowanie symetryczne: {mode}",
  "symmetry.drawing.hold": "Przytrzymaj, aby wybrać tryb",
  "symmetry.joined.zones": "Sektory",
  "symmetry.joined.activate": "Rysuj w sektorze {n}",
  "symmetry.joined.locked": "Sektor {n} (zablokowany)",
  "symmetry.joined.unlocked": "Sektor {n}",
  "symmetry.joined.unlockHint": "Przytrzymaj, aby odblokować",
  "symmetry.joined.busy": "Trwa obliczanie spójnego kształtu …",
  "symmetry.drawing.off": "Rysowanie symetryczne wyłączone",
  "symmetry.drawing.copies": "Odbite kopie",
  "symmetry.joined.active": "Aktywny sektor {n}",
  "symmetry.joined.failed": "Nie udało się obliczyć symetrii spójnej. Istniejące obiekty zostają zachowane.",
  "symmetry.joined.trail": "Gałąź",
  "symmetry.joined.trailNumber": "Gałąź {n}",
  "symmetry.joined.draw": "Spójny kształt",
  "symmetry.joined.invalidRegion": "Sektor roboczy jest nieprawidłowy. Wybierz go ponownie.",
  "symmetry.joined.empty": "Źródło nie daje żadnego użytecznego konturu. Istniejące obiekty zostają zachowane.",
  "symmetry.joined.unsupported": "Tego rodzaju rysunku nie można użyć do symetrii spójnej.",
  "symmetry.joined.wholeOnly": "Przesuń całą symetrię razem z jej osią, a nie pojedynczą część.",
} satisfies Translation<typeof english>;
