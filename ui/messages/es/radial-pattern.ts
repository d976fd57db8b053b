import type { messages as english } from '../en/radial-pattern';
import type { Translation } from '../message-keys';

export const messages = {
  "pattern.radial.title": "Patrón radial",
  "pattern.radial.frame": "Alrededor del centro del bastidor",
  "pattern.radial.pick": "Elegir centro…",
  "pattern.radial.pickHint": "Haz clic en el punto alrededor del cual debe girar el patrón. Esc cancela.",
  "pattern.radial.makeHint": "Repite la selección en filas, alrededor de un centro o a lo largo de un trazado. Las copias siguen unidas al original.",
  "pattern.radial.countHint": "Las copias se reparten por igual en todo el círculo.",
  "pattern.radial.pivot": "Centro del patrón radial",
  "pattern.radial.pivotX": "Centro X (mm)",
  "pattern.radial.pivotY": "Centro Y (mm)",
} satisfies Translation<typeof english>;
