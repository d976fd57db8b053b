import type { messages as english } from '../en/export';
import type { Translation } from '../message-keys';

export const messages = {
  "export.progress.preparing": "Export wird vorbereitet …",
  "export.progress.destination": "Warte auf die Wahl des Ziels …",
  "export.progress.writing": "Dateien werden gespeichert …",
  "ith.export.done": "Stickdateien exportiert.",
  "ith.export.doneNoVp3": "Stickdateien exportiert. VP3 wurde ausgelassen, weil es sichere Umwege der Sprungstiche nicht beibehält.",
  "ith.worksheet.instructions": "Arbeitsschritte",
} satisfies Translation<typeof english>;
