import type { messages as english } from '../en/ith-spatial';
import type { Translation } from '../message-keys';

export const messages = {
  "ith.motifs.status.partial": "Motiv nur teilweise im Umriss",
  "ith.motifs.status.overlap": "überlappt ein anderes ITH-Objekt",
  "ith.motifs.one": "1 Motiv",
  "ith.motifs.automatic": "Objekte, die im ITH-Umriss liegen, werden automatisch zu seinen Motiven.",
  "ith.motifs.count": "{n} Motive",
  "ith.motifs.empty": "Noch kein Motiv im Umriss.",
  "ith.motifs.moreErrors": "(+{n} weitere)",
  "ith.error.motifOutside": "Das Motiv liegt nur teilweise im ITH-Umriss. Schieb es ganz hinein oder ganz heraus.",
  "ith.error.motifGeometry": "Die Lage des Motivs zum ITH-Umriss ließ sich nicht prüfen. Prüfe seinen Umriss.",
  "ith.error.overlap": "ITH-Objekte dürfen sich nicht überlappen oder ineinanderliegen. Schieb sie auseinander.",
} satisfies Translation<typeof english>;
