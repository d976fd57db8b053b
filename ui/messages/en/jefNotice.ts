export const messages = {
  "jefNotice.title": "Machine stops in a JEF file",
  "jefNotice.body": "This design contains machine stops, for example to lay on or trim appliqué fabric. Machines that read JEF files can skip these stops when they group sections of the same thread colour.",
  "jefNotice.setting": "Turn off the grouping of same colours on your machine before stitching.",
  "jefNotice.path": "On many machines it is in the settings menu of the embroidery unit, under thread colour sorting.",
  "jefNotice.never": "Export and don’t ask again",
  "jefNotice.export": "Export",
} satisfies Readonly<Record<string, string>>;
