import type { messages as english } from '../en/image-import';
import type { Translation } from '../message-keys';

export const messages = {
  "imageImport.readFailed": "Le fichier image n’a pas pu être lu. Télécharge-le sur la tablette et sélectionne-le à nouveau avec « Image depuis Fichiers… ». (IMG-A01)",
  "imageImport.inputLimit": "L’image dépasse 128 Mo. Enregistre un fichier PNG ou JPG plus petit. (IMG-A04)",
  "imageImport.dimensionsLimit": "L’image dépasse la limite d’importation de 250 millions de pixels. (IMG-A07)",
  "imageImport.decodeFailed": "Android n’a pas pu décoder l’image. Essaie une copie en PNG ou JPG. (IMG-A02)",
  "imageImport.writeFailed": "L’image n’a pas pu être préparée en interne. Vérifie l’espace de stockage libre sur la tablette. (IMG-A03)",
  "imageImport.pickerUnavailable": "Le sélecteur d’images d’Android n’est pas disponible. Essaie « Image depuis Fichiers… ». (IMG-A05)",
  "imageImport.transferFailed": "Le transfert de l’image a été interrompu. Sélectionne à nouveau l’image. (IMG-A06)",
  "imageImport.targetHeight": "Hauteur cible",
  "imageImport.sizeAxis": "Définir la taille par",
  "imageImport.loadMemory": "Il n’y a pas assez de mémoire pour cette image. Ferme d’autres applis ou choisis une image plus petite.",
  "imageImport.memory": "Il n’y a pas assez de mémoire pour cette analyse. Tu peux réduire la résolution à 1200 pixels ou annuler l’importation.",
  "imageImport.reduce": "Analyser à 1200 pixels",
  "imageImport.resolution": "Analyse : {width} × {height} px",
  "imageImport.backgroundLabel": "Arrière-plan seul",
  "imageImport.noiseLabel": "Bruit de l’image",
  "imageImport.autoColorsLabel": "Couleurs automatiques",
  "imageImport.circlesLabel": "Cercles/anneaux",
  "imageImport.angleLabel": "Angle de remplissage",
  "imageImport.colorsPendingCompact": "Pas encore d’analyse.",
  "imageImport.thresholdLabel": "Seuil",
} satisfies Translation<typeof english>;
