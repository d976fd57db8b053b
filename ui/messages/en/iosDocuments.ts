export const messages = {
  "iosDocuments.replaceTitle": "Replace existing files?",
  "iosDocuments.replaceAction": "Replace",
  "iosDocuments.error.access": "Access to this location is no longer available. Select the folder again.",
  "iosDocuments.error.unavailable": "The file could not be read or saved at this location. Check the connection and available space, or choose another folder.",
  "iosDocuments.error.changed": "A file has changed since confirmation. Select the destination again to confirm replacement.",
  "iosDocuments.error.targetRequired": "Choose a destination for the interrupted export.",
  "iosDocuments.error.busy": "The file picker is already open.",
  "iosDocuments.error.name": "The filename is invalid.",
  "iosDocuments.error.collision": "A file with this name already exists.",
  "iosDocuments.resumeChoose": "Choose destination…",
  "iosDocuments.resumeTitle": "Finish the interrupted export",
  "iosDocuments.chooseFolder": "Choose the documents folder again so Tessaryn can open and save your projects there.",
} satisfies Readonly<Record<string, string>>;
