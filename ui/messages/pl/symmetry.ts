import type { messages as english } from '../en/symmetry';
import type { Translation } from '../message-keys';

export const messages = {
  "symmetry.singleAxis": "Ten projekt ma już oś symetrii.",
  "symmetry.dissolveFirst": "Najpierw rozwiąż symetrię tych obiektów.",
  "symmetry.conflict": "Ta zmiana jest sprzeczna z symetrią projektu.",
  "symmetry.tooLarge": "Symetria utworzyłaby ponad 10 000 połączonych obiektów. Zmniejsz liczbę osi lub źródeł.",
} satisfies Translation<typeof english>;
