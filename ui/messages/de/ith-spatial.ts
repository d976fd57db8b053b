import type { messages as english } from '../en/ith-spatial';
import type { Translation } from '../message-keys';

export const messages = {
  "ith.motifs.status.partial": "Motiv liegt nur teilweise im ITH-Umriss",
  "ith.motifs.status.overlap": "ITH-Objekte überlappen sich",
  "ith.motifs.one": "1 Motiv",
  "ith.motifs.automatic": "Motive, die ganz im ITH-Umriss liegen, werden automatisch zugeordnet und vor der Verbindungsnaht gestickt.",
  "ith.motifs.count": "{n} Motive",
  "ith.motifs.empty": "Noch kein Motiv im Umriss.",
  "ith.motifs.moreErrors": "(+{n} weitere)",
  "ith.error.motifOutside": "Das Motiv liegt nur teilweise im ITH-Umriss. Schieb es ganz hinein oder ganz heraus.",
  "ith.error.motifGeometry": "Die Lage des Motivs zum ITH-Umriss ließ sich nicht prüfen. Prüfe seinen Umriss.",
  "ith.error.overlap": "ITH-Objekte dürfen sich nicht überlappen oder ineinanderliegen. Schieb sie auseinander.",
} satisfies Translation<typeof english>;
