import type { messages as english } from '../en/spread';
import type { Translation } from '../message-keys';

export const messages = {
  "spread.title": "Écarter",
  "spread.amount": "Écartement (%)",
  "spread.apply": "Écarter",
  "spread.hint": "100 % double les distances entre les centres des objets. Les objets gardent leur taille.",
  "spread.units": "{n} éléments",
  "spread.tooFew": "Sélectionne au moins deux objets ou groupes à écarter.",
  "spread.skipped": "Ignorés (verrouillés) : {names}",
  "spread.limit": "Au maximum {n} % ici, sinon les objets quitteraient la zone de travail.",
  "spread.coincident": "Tous les objets sélectionnés ont le même centre ; il n’y a donc aucune direction pour les écarter.",
  "spread.positionLimit": "Les objets ne peuvent pas aller plus loin sans quitter la zone de travail.",
} satisfies Translation<typeof english>;
