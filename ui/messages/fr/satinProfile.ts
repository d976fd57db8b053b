import type { messages as english } from '../en/satinProfile';
import type { Translation } from '../message-keys';

export const messages = {
  "satinProfile.title": "Profil de largeur",
  "satinProfile.info": "Permet à la colonne satin de changer de largeur le long de la ligne. Fais glisser les points du profil ou ajoutes-en de nouveaux.",
  "satinProfile.hint": "Clique sur le profil pour ajouter un point · fais glisser les points pour changer la position et la largeur · Suppr retire un point",
  "satinProfile.position": "Position (%)",
  "satinProfile.remove": "Supprimer le point",
  "satinProfile.smooth": "Lisser",
  "satinProfile.smoothHint": "Adoucit le profil en une transition progressive.",
  "satinProfile.point": "Point à {position} %, largeur {width} mm",
  "satinProfile.narrowWarning": "Un satin de moins de 1,5 mm est difficile à broder proprement. Fais d’abord un essai.",
} satisfies Translation<typeof english>;
