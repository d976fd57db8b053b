import type { messages as english } from '../en/radial-pattern';
import type { Translation } from '../message-keys';

export const messages = {
  "pattern.radial.title": "Motif circulaire",
  "pattern.radial.frame": "Autour du centre du cadre",
  "pattern.radial.pick": "Choisir le centre…",
  "pattern.radial.pickHint": "Clique sur le point autour duquel le motif doit tourner. Échap pour annuler.",
  "pattern.radial.makeHint": "Répète la sélection en rangées, autour d’un centre ou le long d’un tracé. Les copies restent liées à l’original.",
  "pattern.radial.countHint": "Les copies sont réparties régulièrement sur tout le cercle.",
  "pattern.radial.pivot": "Centre du motif circulaire",
  "pattern.radial.pivotX": "Centre X (mm)",
  "pattern.radial.pivotY": "Centre Y (mm)",
} satisfies Translation<typeof english>;
