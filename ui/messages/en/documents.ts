export const messages = {
  "project.restored": "Open projects were restored.",
  "project.autosaveFailed": "Autosave failed. Save your work.",
  "project.autosavePartial": "Not everything could be saved automatically. Save your work.",
  "documents.nativeRequired": "Protected projects can only be saved or opened in the installed Tessaryn app.",
  "documents.io": "The document could not be read or fully saved. Please try again.",
  "documents.access": "Access to the previous file is no longer available. Choose its location again.",
  "documents.invalid": "This is not a valid Tessaryn document.",
  "documents.version": "This file requires a newer version of Tessaryn.",
  "documents.key": "This app version does not have the file key. Update Tessaryn.",
  "documents.authentication": "The file is damaged or was changed outside Tessaryn.",
  "documents.tooLarge": "This file is too large to process on this device.",
  "documents.random": "Secure file preparation is unavailable. Restart the app and try again.",
} satisfies Readonly<Record<string, string>>;
