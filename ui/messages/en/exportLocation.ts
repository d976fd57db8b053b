export const messages = {
  "exportLocation.title": "Export saved",
  "exportLocation.filesHint": "The files were saved in the Files app, in the Tessaryn folder.",
  "exportLocation.filesPath": "Files app → Tessaryn",
  "exportLocation.photosHint": "The picture was saved in the Photos app.",
  "exportLocation.photosPath": "Photos app → Recents",
  "exportLocation.never": "Don’t show again",
} satisfies Readonly<Record<string, string>>;
