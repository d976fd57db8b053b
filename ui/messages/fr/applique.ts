import type { messages as english } from '../en/applique';
import type { Translation } from '../message-keys';

export const messages = {
  "applique.hint.placeFabric": "STOP : pose le tissu d’appliqué et lisse-le, puis continue.",
  "satin.foamStop": "STOP : pose la mousse 3D sur la zone (un peu plus grande, avec de la colle en spray si besoin), puis continue.",
  "applique.hint.trimFabric": "STOP : coupe l’excédent de tissu au ras de la ligne de fixation, puis continue.",
} satisfies Translation<typeof english>;
