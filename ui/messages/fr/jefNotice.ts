import type { messages as english } from '../en/jefNotice';
import type { Translation } from '../message-keys';

export const messages = {
  "jefNotice.title": "Arrêts machine dans le fichier JEF",
  "jefNotice.body": "Ce motif contient des arrêts machine, par exemple pour poser ou découper le tissu d’appliqué. Les machines qui lisent les fichiers JEF peuvent ignorer ces arrêts lorsqu’elles regroupent les sections de même couleur de fil.",
  "jefNotice.setting": "Désactive le regroupement des couleurs identiques sur ta machine avant de broder.",
  "jefNotice.path": "Sur beaucoup de machines, il se trouve dans le menu des réglages de l’unité de broderie, sous le tri des couleurs de fil.",
  "jefNotice.never": "Exporter et ne plus demander",
  "jefNotice.export": "Exporter",
} satisfies Translation<typeof english>;
