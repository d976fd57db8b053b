import type { messages as english } from '../en/ith-spatial';
import type { Translation } from '../message-keys';

export const messages = {
  "ith.motifs.status.partial": "motyw tylko częściowo w konturze ITH",
  "ith.motifs.status.overlap": "obiekty ITH nachodzą na siebie",
  "ith.motifs.one": "1 motyw",
  "ith.motifs.automatic": "Obiekty leżące w całości wewnątrz konturu ITH są przypisywane jako motywy automatycznie.",
  "ith.motifs.count": "Motywy: {n}",
  "ith.motifs.empty": "W konturze nie ma jeszcze motywu.",
  "ith.motifs.moreErrors": "(kolejne obiekty z problemami: {n})",
  "ith.error.motifOutside": "Motyw leży tylko częściowo wewnątrz konturu ITH. Przesuń go całkowicie do środka albo na zewnątrz.",
  "ith.error.motifGeometry": "Nie udało się sprawdzić położenia motywu względem konturu ITH. Sprawdź jego kontur.",
  "ith.error.overlap": "Obiekty ITH nie mogą na siebie nachodzić ani leżeć jeden w drugim. Rozsuń je.",
} satisfies Translation<typeof english>;
