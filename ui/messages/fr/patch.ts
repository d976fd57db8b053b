import type { messages as english } from '../en/patch';
import type { Translation } from '../message-keys';

export const messages = {
  "patch.sectionTitle": "Écussons",
  "patch.isPatchLabel": "Écusson",
  "patch.isPatchHint": "Marque cet appliqué comme écusson. Plusieurs écussons peuvent être brodés en un seul lot, chacun avec son propre tissu.",
  "patch.bundleLabel": "Broder {count} écussons en un seul lot",
  "patch.bundleHint": "Pose le tissu sur tous les écussons en une fois et découpe-les ensemble, pour que la machine s’arrête moins souvent.",
  "patch.blockedSingle": "Un lot nécessite au moins deux écussons.",
  "patch.blockedRehooping": "Les lots ne sont pas disponibles tant que le motif est réparti sur plusieurs cadres.",
  "patch.tackStopLabel": "Arrêt après chaque fixation",
  "patch.tackStopHint": "Désactivé, la machine ne s’arrête qu’une fois, après la fixation de tous les écussons.",
  "patch.stopSummary": "{bundled} arrêts machine au lieu de {plain}",
  "patch.hint.placeFabricNth": "STOP : pose le tissu sur l’écusson {n} sur {count} et lisse-le, puis continue.",
  "patch.hint.placeFabricAll": "STOP : pose le tissu sur les {count} écussons et lisse-le, puis continue.",
  "patch.hint.trimFabricAll": "STOP : sur les {count} écussons, coupe l’excédent de tissu au ras de la ligne de fixation, puis continue.",
} satisfies Translation<typeof english>;
