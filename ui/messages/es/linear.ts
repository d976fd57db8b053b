import type { messages as english } from '../en/linear';
import type { Translation } from '../message-keys';

export const messages = {
  "linear.title": "Disposición en filas",
  "linear.countX": "Columnas",
  "linear.countY": "Filas",
  "linear.gapX": "Separación horizontal (mm)",
  "linear.gapY": "Separación vertical (mm)",
  "linear.apply": "Disponer",
  "linear.hint": "Repite la selección en una cuadrícula. La vista previa muestra el resultado en el lienzo.",
  "linear.summary": "{n} posiciones · {w} × {h} mm",
  "linear.limit": "Hasta {n} posiciones y 10.000 objetos en total. Reduce la cantidad.",
} satisfies Translation<typeof english>;
