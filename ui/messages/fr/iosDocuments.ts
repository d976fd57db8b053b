import type { messages as english } from '../en/iosDocuments';
import type { Translation } from '../message-keys';

export const messages = {
  "iosDocuments.replaceTitle": "Remplacer les fichiers existants ?",
  "iosDocuments.replaceAction": "Remplacer",
  "iosDocuments.error.access": "L’accès à cet emplacement n’est plus disponible. Sélectionne à nouveau le dossier.",
  "iosDocuments.error.unavailable": "Le fichier n’a pas pu être lu ou enregistré à cet emplacement. Vérifie la connexion et l’espace disponible, ou choisis un autre dossier.",
  "iosDocuments.error.changed": "Un fichier a changé depuis la confirmation. Sélectionne à nouveau la destination pour confirmer le remplacement.",
  "iosDocuments.error.targetRequired": "Choisis une destination pour l’exportation interrompue.",
  "iosDocuments.error.busy": "Le sélecteur de fichiers est déjà ouvert.",
  "iosDocuments.error.name": "Le nom de fichier n’est pas valide.",
  "iosDocuments.error.collision": "Un fichier portant ce nom existe déjà.",
  "iosDocuments.resumeChoose": "Choisir la destination…",
  "iosDocuments.resumeTitle": "Terminer l’exportation interrompue",
  "iosDocuments.chooseFolder": "Choisis à nouveau le dossier des documents pour que Tessaryn puisse y ouvrir et enregistrer tes projets.",
} satisfies Translation<typeof english>;
