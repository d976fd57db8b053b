import type { messages as english } from '../en/joined-symmetry';
import type { Translation } from '../message-keys';

export const messages = {
  "symmetry.drawing.copiesHint": "Wszystko, co narysujesz, zostaje odbite na osiach jako połączone kopie.",
  "symmetry.joined.drawHint": "Rysuj w jednym sektorze: kształt zostaje odbity we wszystkich sektorach i połączony w jeden spójny kształt.",
  "symmetry.drawing.enable": "Włącz rysowanie symetryczne: {mode}",
  "symmetry.drawing.disable": "Wyłącz rysowanie symetryczne: {mode}",
  "symmetry.drawing.hold": "Przytrzymaj, aby zmienić tryb",
  "symmetry.joined.zones": "Sektory",
  "symmetry.joined.activate": "Aktywuj sektor {n}",
  "symmetry.joined.locked": "Sektor {n} (zablokowany)",
  "symmetry.joined.unlocked": "Sektor {n} — dotknij, aby zablokować",
  "symmetry.joined.unlockHint": "Przytrzymaj, aby odblokować",
  "symmetry.joined.busy": "Obliczanie spójnego kształtu …",
  "symmetry.drawing.off": "Wyłączone",
  "symmetry.drawing.copies": "Odbite kopie",
  "symmetry.joined.active": "Aktywny sektor {n}",
  "symmetry.joined.failed": "Nie udało się utworzyć spójnego kształtu. Istniejące obiekty zostają zachowane.",
  "symmetry.joined.trail": "Gałąź",
  "symmetry.joined.trailNumber": "Gałąź {n}",
  "symmetry.joined.draw": "Spójny kształt",
  "symmetry.joined.invalidRegion": "Sektor roboczy jest nieprawidłowy. Wybierz go ponownie.",
  "symmetry.joined.empty": "Źródło nie daje żadnego użytecznego konturu. Istniejące obiekty zostają zachowane.",
  "symmetry.joined.unsupported": "Tego rodzaju rysunku nie można użyć do symetrii spójnej.",
  "symmetry.joined.wholeOnly": "Przesuwać i obracać można tylko całą symetrię naraz.",
} satisfies Translation<typeof english>;
