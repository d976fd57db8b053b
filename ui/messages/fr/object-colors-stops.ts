import type { messages as english } from '../en/object-colors-stops';
import type { Translation } from '../message-keys';

export const messages = {
  "color.pickObject": "Prendre la couleur d’un objet",
  "color.pickObjectHint": "Clique sur un objet de la zone de travail pour reprendre sa couleur.",
  "object.stopAfter": "Arrêt après cet objet",
  "object.stopAfterSelection": "Arrêt après la sélection",
  "object.stopAfterInfo": "La machine s’arrête après « {name} », par exemple pour poser du tissu. Relance-la pour continuer.",
  "object.stopAfterHint": "Arrêt après « {name} ». Relance la machine pour continuer.",
} satisfies Translation<typeof english>;
