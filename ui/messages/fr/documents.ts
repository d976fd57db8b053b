import type { messages as english } from '../en/documents';
import type { Translation } from '../message-keys';

export const messages = {
  "documents.invalid": "Ce fichier n’est pas un document Tessaryn valide.",
  "documents.version": "Ce fichier nécessite une version plus récente de Tessaryn.",
  "documents.key": "Cette version de l’application ne possède pas la clé du fichier. Mets Tessaryn à jour.",
  "documents.keyRing": "Le trousseau de clés des documents {path} est inutilisable : {reason}. Les projets ne peuvent être ni enregistrés ni restaurés tant que ce fichier n’est pas réparé.",
  "documents.authentication": "Le fichier est endommagé ou a été modifié en dehors de Tessaryn.",
  "documents.tooLarge": "Ce fichier est trop volumineux pour être traité sur cet appareil.",
  "documents.tooLargeToSave": "Ce document est trop volumineux pour être rouvert ; il n'a donc pas été enregistré. Votre travail reste ouvert : réduisez-le, par exemple sans l'image de fond, puis enregistrez à nouveau.",
  "documents.random": "La préparation sécurisée des fichiers n’est pas disponible. Redémarre l’application et réessaie.",
  "documents.io": "Le document n’a pas pu être lu ou entièrement enregistré. Réessaie.",
  "documents.access": "L’accès au fichier précédent n’est plus disponible. Choisis à nouveau son emplacement.",
  "documents.nativeRequired": "Les projets protégés ne peuvent être enregistrés ou ouverts que dans l’application Tessaryn installée.",
  "publication.invalid": "Le paquet d’exportation préparé n’est pas valide. Prépare à nouveau l’exportation.",
} satisfies Translation<typeof english>;
