import type { messages as english } from '../en/ith-spatial';
import type { Translation } from '../message-keys';

export const messages = {
  "ith.motifs.status.partial": "motif en partie seulement à l’intérieur",
  "ith.motifs.status.overlap": "chevauche un autre objet ITH",
  "ith.motifs.one": "1 motif",
  "ith.motifs.automatic": "Les objets situés dans le contour ITH deviennent automatiquement ses motifs.",
  "ith.motifs.count": "{n} motifs",
  "ith.motifs.empty": "Aucun motif dans le contour pour l’instant.",
  "ith.motifs.moreErrors": "(+{n} autres)",
  "ith.error.motifOutside": "Le motif n’est qu’en partie dans le contour ITH. Place-le entièrement à l’intérieur ou à l’extérieur.",
  "ith.error.motifGeometry": "La position du motif par rapport au contour ITH n’a pas pu être vérifiée. Vérifie son contour.",
  "ith.error.overlap": "Les objets ITH ne doivent pas se chevaucher ni se trouver l’un dans l’autre. Écarte-les.",
} satisfies Translation<typeof english>;
