export const messages = {
  "documents.invalid": "This is not a valid Tessaryn document.",
  "documents.version": "This file requires a newer version of Tessaryn.",
  "documents.key": "This app version does not have the file key. Update Tessaryn.",
  "documents.keyRing": "The document key ring {path} cannot be used: {reason}. Projects cannot be saved or restored until that file is repaired.",
  "documents.authentication": "The file is damaged or was changed outside Tessaryn.",
  "documents.tooLarge": "This file is too large to process on this device.",
  "documents.tooLargeToSave": "This document is too large to be opened again, so it was not saved. Your work is still open: make it smaller, for example without the backdrop picture, and save again.",
  "documents.random": "Secure file preparation is unavailable. Restart the app and try again.",
  "documents.io": "The document could not be read or fully saved. Please try again.",
  "documents.access": "Access to the previous file is no longer available. Choose its location again.",
  "documents.nativeRequired": "Protected projects can only be saved or opened in the installed Tessaryn app.",
  "publication.invalid": "The prepared export package is invalid. Prepare the export again.",
} satisfies Readonly<Record<string, string>>;
