import type { messages as english } from '../en/ith-spatial';
import type { Translation } from '../message-keys';

export const messages = {
  "ith.motifs.status.partial": "motivo solo en parte dentro",
  "ith.motifs.status.overlap": "se solapa con otro objeto ITH",
  "ith.motifs.one": "1 motivo",
  "ith.motifs.automatic": "Los objetos que están dentro del contorno ITH se asignan automáticamente como motivos.",
  "ith.motifs.count": "{n} motivos",
  "ith.motifs.empty": "Todavía no hay ningún motivo dentro del contorno.",
  "ith.motifs.moreErrors": "(+{n} más)",
  "ith.error.motifOutside": "El motivo está solo en parte dentro del contorno ITH. Muévelo del todo dentro o fuera.",
  "ith.error.motifGeometry": "No se pudo comprobar la posición del motivo respecto al contorno ITH. Revisa su contorno.",
  "ith.error.overlap": "Los objetos ITH no deben solaparse ni estar uno dentro de otro. Sepáralos.",
} satisfies Translation<typeof english>;
