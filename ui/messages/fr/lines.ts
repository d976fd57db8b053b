import type { messages as english } from '../en/lines';
import type { Translation } from '../message-keys';

export const messages = {
  "lines.stitching": "Parcours des points",
  "lines.single": "Ligne simple",
  "lines.double": "Ligne double (redwork)",
  "lines.mode.redwork": "Redwork",
  "lines.routingHint": "Simple suit chaque ligne une fois et saute entre les extrémités. Redwork brode chaque ligne deux fois en un seul parcours continu, sans sauts. Ligne médiane suit le milieu d’une forme.",
  "lines.mixedHint": "Les objets sélectionnés utilisent des parcours différents. Choisis-en un pour l’appliquer à tous.",
} satisfies Translation<typeof english>;
