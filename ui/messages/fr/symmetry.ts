import type { messages as english } from '../en/symmetry';
import type { Translation } from '../message-keys';

export const messages = {
  "symmetry.singleAxis": "Ce motif possède déjà un axe de symétrie.",
  "symmetry.dissolveFirst": "Dissolvez d’abord la symétrie de ces objets.",
  "symmetry.conflict": "Cette modification est en conflit avec la symétrie du motif.",
  "symmetry.tooLarge": "La symétrie créerait plus de 10 000 objets liés. Réduisez le nombre d’axes ou de sources.",
} satisfies Translation<typeof english>;
