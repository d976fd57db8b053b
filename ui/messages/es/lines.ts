import type { messages as english } from '../en/lines';
import type { Translation } from '../message-keys';

export const messages = {
  "lines.stitching": "Bordado",
  "lines.single": "Línea simple",
  "lines.double": "Línea doble (redwork)",
  "lines.mode.redwork": "Redwork",
  "lines.routingHint": "Simple sigue cada línea una vez y salta entre los extremos. Redwork borda cada línea dos veces en un recorrido continuo sin saltos. Línea central recorre el centro de una forma.",
  "lines.mixedHint": "Los objetos seleccionados usan recorridos distintos. Elige uno para aplicarlo a todos.",
} satisfies Translation<typeof english>;
