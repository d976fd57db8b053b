import type { messages as english } from '../en/documents';
import type { Translation } from '../message-keys';

export const messages = {
  "project.restored": "Les projets ouverts ont été restaurés.",
  "project.autosaveFailed": "La sauvegarde automatique a échoué. Enregistre ton travail.",
  "project.autosavePartial": "Tout n’a pas pu être sauvegardé automatiquement. Enregistre ton travail.",
  "documents.nativeRequired": "Les projets protégés ne peuvent être enregistrés ou ouverts que dans l’application Tessaryn installée.",
  "documents.io": "Le document n’a pas pu être lu ou entièrement enregistré. Veuillez réessayer.",
  "documents.access": "L’accès au fichier précédent n’est plus possible. Choisissez à nouveau son emplacement.",
  "documents.invalid": "Ce n’est pas un document Tessaryn valide.",
  "documents.version": "Ce fichier nécessite une version plus récente de Tessaryn.",
  "documents.key": "Cette version de l’application ne possède pas la clé du fichier. Mettez Tessaryn à jour.",
  "documents.authentication": "Le fichier est endommagé ou a été modifié en dehors de Tessaryn.",
  "documents.tooLarge": "Ce fichier est trop volumineux pour être traité sur cet appareil.",
  "documents.random": "La préparation sécurisée des fichiers n’est pas disponible. Redémarrez l’application et réessayez.",
} satisfies Translation<typeof english>;
