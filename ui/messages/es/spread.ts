import type { messages as english } from '../en/spread';
import type { Translation } from '../message-keys';

export const messages = {
  "spread.title": "Separar objetos",
  "spread.amount": "Separación (%)",
  "spread.apply": "Separar",
  "spread.hint": "Con 100 % se duplican las distancias entre los centros de los objetos. Los objetos conservan su tamaño.",
  "spread.units": "{n} unidades",
  "spread.tooFew": "Selecciona al menos dos objetos o grupos para separarlos.",
  "spread.skipped": "Omitidos (bloqueados): {names}",
  "spread.limit": "Aquí como máximo {n} %; si no, los objetos saldrían del área de trabajo.",
  "spread.coincident": "Todos los objetos seleccionados comparten el mismo centro, así que no hay dirección para separarlos.",
  "spread.positionLimit": "Los objetos no pueden moverse más sin salir del área de trabajo.",
} satisfies Translation<typeof english>;
