export const messages = {
  "iosDocuments.error.access": "The document cannot be accessed.",
  "iosDocuments.error.unavailable": "Documents are not available here.",
  "iosDocuments.error.changed": "The document was changed in the meantime.",
  "iosDocuments.error.targetRequired": "Choose a location first.",
  "iosDocuments.error.busy": "The document is in use. Try again in a moment.",
  "iosDocuments.error.name": "The file name is not valid.",
  "iosDocuments.error.collision": "A file with this name already exists there.",
  "iosDocuments.replaceTitle": "Replace existing files?",
  "iosDocuments.replaceAction": "Replace",
} satisfies Readonly<Record<string, string>>;
