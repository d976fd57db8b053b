import type { messages as english } from '../en/symmetry';
import type { Translation } from '../message-keys';

export const messages = {
  "symmetry.singleAxis": "Este diseño ya tiene un eje de simetría.",
  "symmetry.dissolveFirst": "Primero deshaz la simetría de estos objetos.",
  "symmetry.conflict": "Este cambio entra en conflicto con la simetría del diseño.",
  "symmetry.tooLarge": "La simetría crearía más de 10.000 objetos vinculados. Reduce el número de ejes u orígenes.",
} satisfies Translation<typeof english>;
