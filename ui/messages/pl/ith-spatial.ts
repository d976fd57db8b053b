import type { messages as english } from '../en/ith-spatial';
import type { Translation } from '../message-keys';

export const messages = {
  "ith.motifs.status.partial": "motyw tylko częściowo wewnątrz",
  "ith.motifs.status.overlap": "nachodzi na inny obiekt ITH",
  "ith.motifs.one": "1 motyw",
  "ith.motifs.automatic": "Obiekty leżące wewnątrz konturu ITH automatycznie stają się jego motywami.",
  "ith.motifs.count": "Motywy: {n}",
  "ith.motifs.empty": "W konturze nie ma jeszcze motywu.",
  "ith.motifs.moreErrors": "(+{n} więcej)",
  "ith.error.motifOutside": "Motyw leży tylko częściowo wewnątrz konturu ITH. Przesuń go całkowicie do środka albo na zewnątrz.",
  "ith.error.motifGeometry": "Nie udało się sprawdzić położenia motywu względem konturu ITH. Sprawdź jego kontur.",
  "ith.error.overlap": "Obiekty ITH nie mogą na siebie nachodzić ani leżeć jeden w drugim. Rozsuń je.",
} satisfies Translation<typeof english>;
