export const messages = {
  "exportLocation.title": "Export saved",
  "exportLocation.filesHint": "The stitch files are in the Files app, in the Tessaryn folder:",
  "exportLocation.filesPath": "Files → On My iPad → Tessaryn",
  "exportLocation.photosHint": "The picture is in the Photos app, in your library:",
  "exportLocation.photosPath": "Photos → Library → Recent",
  "exportLocation.never": "Don’t show again",
} satisfies Readonly<Record<string, string>>;
