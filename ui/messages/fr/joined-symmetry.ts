import type { messages as english } from '../en/joined-symmetry';
import type { Translation } from '../message-keys';

export const messages = {
  "symmetry.drawing.copiesHint": "Tout ce que tu dessines est répété en copies miroir autour de l’axe.",
  "symmetry.joined.drawHint": "Dessine dans une zone : le dessin est reflété dans toutes les zones et relié en une seule forme.",
  "symmetry.drawing.enable": "Activer le dessin symétrique : {mode}",
  "symmetry.drawing.disable": "Désactiver le dessin symétrique : {mode}",
  "symmetry.drawing.hold": "Appui long pour choisir le mode",
  "symmetry.joined.zones": "Zones",
  "symmetry.joined.activate": "Dessiner dans la zone {n}",
  "symmetry.joined.locked": "Zone {n} (verrouillée)",
  "symmetry.joined.unlocked": "Zone {n}",
  "symmetry.joined.unlockHint": "Appui long pour déverrouiller",
  "symmetry.joined.busy": "La forme reliée est en cours de calcul …",
  "symmetry.drawing.off": "Dessin symétrique désactivé",
  "symmetry.drawing.copies": "Copies miroir",
  "symmetry.joined.active": "Zone active {n}",
  "symmetry.joined.failed": "La symétrie reliée n’a pas pu être calculée. Les objets existants sont conservés.",
  "symmetry.joined.trail": "Branche",
  "symmetry.joined.trailNumber": "Branche {n}",
  "symmetry.joined.draw": "Forme reliée",
  "symmetry.joined.invalidRegion": "La zone de travail n’est pas valide. Choisis-la à nouveau.",
  "symmetry.joined.empty": "La source ne produit aucun contour utilisable. Les objets existants sont conservés.",
  "symmetry.joined.unsupported": "Ce type de dessin ne peut pas être utilisé pour une symétrie reliée.",
  "symmetry.joined.wholeOnly": "Déplace toute la symétrie avec son axe, pas une seule partie.",
} satisfies Translation<typeof english>;
