export const messages = {
  "app.title": "Tessaryn",
  "app.notAvailable": "Not available in this build.",
  "common.ok": "OK",
  "common.cancel": "Cancel",
  "common.apply": "Apply",
  "common.close": "Close",
  "common.delete": "Delete",
  "common.width": "Width",
  "common.height": "Height",
  "common.mm": "mm",
  "lang.aria": "Language",
} satisfies Readonly<Record<string, string>>;
